#pragma once
// Pieces shared by the flood benchmarks: a pseudo-terminal pair, a writer
// thread that floods its master, the process's CPU time and resident memory,
// and the plain readers that a flood through the program is measured against.
//
// Threads: TWriter runs its own thread; everything else runs on the caller's.
#include "tests/support/RandomBytes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace flood {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kWriteChunk = 64 * 1024;
constexpr std::size_t kPlainReadBytes = 64 * 1024;

// Pseudo-random bytes, every value included (tests/support/RandomBytes.h).
using ::RandomBytes;

// Text lines of 70 bytes: 68 printable characters, then CR LF.
inline std::vector<std::uint8_t> TextLines(std::size_t size)
{
    constexpr std::size_t kLine = 70;
    std::vector<std::uint8_t> data(size);
    std::uint32_t x = 0x2545F491u;
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t column = i % kLine;
        if (column >= kLine - 2) {
            data[i] = column == kLine - 2 ? '\r' : '\n';
            continue;
        }
        x = x * 1103515245u + 12345u;
        data[i] = static_cast<std::uint8_t>(32 + (x >> 16) % 95);
    }
    return data;
}

// A coloured boot log: lines of ESC[0;3Xm, a level letter, a counter, a
// UTF-8 degree sign and ESC[0m, then CR LF; at most 50 bytes before the CR,
// so that no line wraps whether the escapes show or not.
inline std::vector<std::uint8_t> ColourLines(std::size_t size)
{
    static const char* const kLevels[] = {"\x1B[0;32mI", "\x1B[0;33mW", "\x1B[0;31mE", "\x1B[1;36mD"};
    std::vector<std::uint8_t> data;
    data.reserve(size + 64);
    for (std::uint32_t n = 0; data.size() < size; ++n) {
        char line[64];
        const int length = std::snprintf(line, sizeof line, "%s (%07u) temp: %2u.5 \xC2\xB0" "C\x1B[0m\r\n",
                                         kLevels[n % 4], n, n % 40);
        data.insert(data.end(), line, line + length);
    }
    data.resize(size);
    return data;
}

// Colour runs across lines: each short line sets the next of four colours
// and never resets it, so that every line starts in another style than the
// line before (the most a layout keeps per line for colours).
inline std::vector<std::uint8_t> ColourRuns(std::size_t size)
{
    static const char* const kColours[] = {"\x1B[32m", "\x1B[33m", "\x1B[31m", "\x1B[1;36m"};
    std::vector<std::uint8_t> data;
    data.reserve(size + 64);
    for (std::uint32_t n = 0; data.size() < size; ++n) {
        char line[64];
        const int length = std::snprintf(line, sizeof line, "%s(%07u) ok\r\n", kColours[n % 4], n);
        data.insert(data.end(), line, line + length);
    }
    data.resize(size);
    return data;
}

// CPU seconds of the process (all threads) or of the calling thread.
inline double CpuSeconds(int who = RUSAGE_SELF)
{
    struct rusage usage {};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A field of /proc/self/status in bytes ("VmRSS:", "VmHWM:"); 0 when absent.
inline double StatusBytes(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    double kib = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0)
            kib = std::strtod(line + length, nullptr);
    }
    std::fclose(status);
    return kib * 1024.0;
}

// Gives freed memory back to the system and starts a new peak of resident
// memory at the current size; returns that size in bytes.
inline double StartMemoryPeak()
{
    ::malloc_trim(0);
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
    return StatusBytes("VmRSS:");
}

inline double PeakResidentBytes() { return StatusBytes("VmHWM:"); }

inline double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

inline double Max(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

class TPseudoTerminal {
public:
    TPseudoTerminal()
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        slave_ = ::ptsname(master_);
    }
    ~TPseudoTerminal()
    {
        if (master_ >= 0)
            ::close(master_);
    }
    TPseudoTerminal(const TPseudoTerminal&) = delete;
    TPseudoTerminal& operator=(const TPseudoTerminal&) = delete;

    bool Ok() const { return !slave_.empty(); }
    int Master() const { return master_; }
    const std::string& Slave() const { return slave_; }

private:
    int master_ = -1;
    std::string slave_;
};

// Writes data into the master on its own thread, blocking while the
// terminal's buffers are full; the destructor stops and joins it.
class TWriter {
public:
    TWriter(int master, const std::vector<std::uint8_t>& data)
        : thread_([master, &data, this] {
            std::size_t sent = 0;
            while (sent < data.size() && !stop_) {
                const std::size_t n = std::min(kWriteChunk, data.size() - sent);
                const ssize_t w = ::write(master, data.data() + sent, n);
                if (w > 0)
                    sent += static_cast<std::size_t>(w);
                else if (w < 0 && errno != EINTR)
                    break;
            }
        })
    {
    }
    ~TWriter()
    {
        stop_ = true;
        thread_.join();
    }
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// How a plain reader sets the slave up.
// - Raw: raw termios, nothing marked: the terminal's fastest path.
// - PortLine: raw with PARMRK and INPCK, as the port sets a real line (the
//   terminal then looks at every character, and FF arrives as FF FF).
enum class TPlainLine { Raw, PortLine };

struct TPlainResult {
    double Seconds = 0;
    double CpuSeconds = 0;
    bool Ok = false;
};

inline bool SetPlainLine(int fd, TPlainLine line)
{
    struct termios tio {};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    if (line == TPlainLine::PortLine)
        tio.c_iflag |= PARMRK | INPCK;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// A tight loop of blocking reads of kPlainReadBytes on the slave while a
// writer floods the master with data.
inline TPlainResult PlainRead(const TPseudoTerminal& pty, const std::vector<std::uint8_t>& data,
                              TPlainLine line)
{
    TPlainResult result;
    const int fd = ::open(pty.Slave().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return result;
    if (!SetPlainLine(fd, line)) {
        ::close(fd);
        return result;
    }
    ::tcflush(fd, TCIOFLUSH);
    std::size_t expected = data.size();
    if (line == TPlainLine::PortLine)
        expected += static_cast<std::size_t>(std::count(data.begin(), data.end(), 0xFF));
    std::vector<std::uint8_t> buffer(kPlainReadBytes);
    const double cpu0 = CpuSeconds();
    const Clock::time_point start = Clock::now();
    std::size_t got = 0;
    {
        TWriter writer(pty.Master(), data);
        while (got < expected) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n > 0)
                got += static_cast<std::size_t>(n);
            else if (n < 0 && errno != EINTR)
                break;
        }
        result.Seconds = Seconds(Clock::now() - start);
        result.CpuSeconds = CpuSeconds() - cpu0;
    }
    result.Ok = got == expected;
    ::close(fd);
    return result;
}

}

// Receive throughput of the serial port component under a flood.
//
//   FloodBench    all benchmarks
//
// PtyFlood: bytes written into the master of a pseudo-terminal pair reach a
// port on its slave (the termios code, the event thread, the hand-over to the
// UI thread) and are taken out by the receive handler, one byte or 64 KiB per
// Read. PtyPlainRaw: the same flood through a plain raw reader, the ceiling. SimFlood: the same over the simulated device (socket pair), without
// the terminal line discipline. Decode: the PARMRK decoder alone over
// pseudo-random bytes, every 256th an escaped FF.
#include "bench/FloodSupport.h"
#include "platform/serial/ComPortN.h"
#include "platform/serial/thread/ParmrkDecoder.h"
#include "tests/support/SimulatedDevice.h"
#include "platform/serial/tty/TermiosDevice.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kFlood = 1 << 20;

// Pseudo-random bytes without FF, so that the decoder's input below is marked
// only where it puts the marks.
std::vector<std::uint8_t> Pattern(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    std::uint32_t x = 12345;
    for (auto& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
        if (b == 0xFF)
            b = 0xFE;
    }
    return data;
}

// Counts the bytes taken out by the receive handler, step bytes per Read.
void Drain(TComPortN& port, std::size_t& received, std::size_t step = 1)
{
    port.OnRxChar = [&port, &received, step, block = std::vector<std::uint8_t>(step)](std::size_t) mutable {
        std::size_t n = 0;
        while ((n = port.Read(block.data(), step)) > 0)
            received += n;
    };
}

void PtyFlood(benchmark::State& state)
{
    const auto step = static_cast<std::size_t>(state.range(0));
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    TComPortN port(std::make_unique<TTermiosDevice>(""));
    port.SetPort(::ptsname(master));
    port.SetBaudRate(br256000);
    port.SetStopBits(sbOneStopBit);
    std::size_t received = 0;
    Drain(port, received, step);
    port.Open();
    const auto data = Pattern(kFlood);
    for (auto _ : state) {
        received = 0;
        std::size_t sent = 0;
        while (received < data.size()) {
            if (sent < data.size()) {
                const ssize_t n = ::write(master, data.data() + sent, data.size() - sent);
                if (n > 0)
                    sent += static_cast<std::size_t>(n);
            }
            QCoreApplication::processEvents();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    port.Close();
    ::close(master);
}
// One byte per Read, as the channel port module once read; 64 KiB per Read,
// every waiting byte at once, as it reads now.
BENCHMARK(PtyFlood)->Arg(1)->Arg(64 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same flood read from the slave by a plain loop of 64 KiB reads on raw
// termios: what the terminal itself delivers.
void PtyPlainRaw(benchmark::State& state)
{
    flood::TPseudoTerminal pty;
    if (!pty.Ok()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const auto data = Pattern(kFlood);
    for (auto _ : state) {
        const flood::TPlainResult plain = flood::PlainRead(pty, data, flood::TPlainLine::Raw);
        if (!plain.Ok) {
            state.SkipWithError("the plain reader did not get the whole flood");
            return;
        }
        state.SetIterationTime(plain.Seconds);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(PtyPlainRaw)->Unit(benchmark::kMillisecond)->UseManualTime();

void SimFlood(benchmark::State& state)
{
    auto device = std::make_unique<TSimulatedDevice>();
    TSimulatedDevice* sim = device.get();
    TComPortN port(std::move(device));
    std::size_t received = 0;
    Drain(port, received);
    port.Open();
    const std::vector<std::uint8_t> chunk = Pattern(16 * 1024);
    for (auto _ : state) {
        received = 0;
        std::size_t sent = 0;
        while (received < kFlood) {
            // Keep what is in flight below the socket's buffer: Receive
            // waits for room, and the room is made by this thread.
            if (sent < kFlood && sent - received < 4 * chunk.size()) {
                sim->Receive(chunk);
                sent += chunk.size();
            }
            QCoreApplication::processEvents();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFlood));
    port.Close();
}
BENCHMARK(SimFlood)->Unit(benchmark::kMillisecond)->UseRealTime();

void Decode(benchmark::State& state)
{
    auto wire = Pattern(kFlood);
    for (std::size_t i = 0; i + 1 < wire.size(); i += 256)
        wire[i] = wire[i + 1] = 0xFF;
    std::vector<std::uint8_t> out(wire.size() + TParmrkDecoder::kExtraOut);
    for (auto _ : state) {
        TParmrkDecoder decoder;
        benchmark::DoNotOptimize(decoder.Feed(wire.data(), wire.size(), out.data()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
}
BENCHMARK(Decode)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Receive throughput of the serial port component under a flood.
//
//   FloodBench    all benchmarks
//
// PtyFlood: bytes written into the master of a pseudo-terminal pair reach a
// port on its slave (the termios code, the event thread, the hand-over to the
// UI thread) and are taken out one byte per Read, as the channel port module
// does. SimFlood: the same over the simulated device (socket pair), without
// the terminal line discipline. Decode: the PARMRK decoder alone over
// pseudo-random bytes, every 256th an escaped FF.
#include "platform/serial/ComPortN.h"
#include "platform/serial/ParmrkDecoder.h"
#include "platform/serial/SimulatedDevice.h"
#include "platform/serial/TermiosDevice.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kFlood = 1 << 20;

std::vector<std::uint8_t> Pattern(std::size_t size)
{
    std::vector<std::uint8_t> data(size);
    std::uint32_t x = 12345;
    for (auto& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(x >> 16);
        if (b == 0xFF)
            b = 0xFE;   // the pty doubles FF; keep byte counts equal
    }
    return data;
}

// Counts the bytes taken out one at a time by the receive handler.
void Drain(TComPortN& port, std::size_t& received)
{
    port.OnRxChar = [&port, &received](std::size_t) {
        std::uint8_t b;
        while (port.Read(&b, 1) == 1)
            ++received;
    };
}

void PtyFlood(benchmark::State& state)
{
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
    Drain(port, received);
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
BENCHMARK(PtyFlood)->Unit(benchmark::kMillisecond)->UseRealTime();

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

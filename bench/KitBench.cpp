// Cost of the kit's frequent work: one tick over the entries of a full main
// window (eight LEDs, four of them blinking), lighting one LED, and a full
// repaint of one LED for comparison.
#include "bench/BenchmarkMain.h"
#include "kit/Tasten.h"

#include <QApplication>
#include <QFont>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<TLedCheck>> MakeLeds(int count, bool blinking)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    std::vector<std::unique_ptr<TLedCheck>> leds;
    for (int i = 0; i < count; ++i) {
        auto led = std::make_unique<TLedCheck>(nullptr);
        led->setFont(font);
        led->SetBounds(0, 0, 33, 40);
        led->SetCaptPos(orTop);
        led->SetCaption(QStringLiteral("CTS"));
        led->SetLedCol(clLime);
        led->PaintNow();
        led->SetChecked(true);
        led->SetLedBlink(blinking && i % 2 == 0);
        led->SetLedFlash(true);
        leds.push_back(std::move(led));
    }
    return leds;
}

void BM_TickWithEightLeds(benchmark::State& state)
{
    const auto leds = MakeLeds(8, true);
    for (auto _ : state)
        TickTimerProc();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TickWithEightLeds);

void BM_LightAndDarkenLed(benchmark::State& state)
{
    const auto leds = MakeLeds(1, false);
    bool on = false;
    for (auto _ : state) {
        on = !on;
        leds.front()->SetChecked(on);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LightAndDarkenLed);

void BM_FullLedPaint(benchmark::State& state)
{
    const auto leds = MakeLeds(1, false);
    for (auto _ : state)
        leds.front()->PaintNow();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullLedPaint);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksInApplication(argc, argv);
}

// What presenting a frame costs on the real window host, at 1x and 2x and
// at the size that fits the display (0; shrunk on a display smaller than the
// screen): converting the changed rows and handing them to the display.
#include <benchmark/benchmark.h>

#include <string>

#include "desktop/sdl_host.h"
#include "surface/surface.h"

namespace {

using namespace vh;

void fillStripes(Surface& s, int phase) {
    s.EnterGraphicsScreen();
    for (int y = 0; y < kScreenHeight; y += 8) s.FillBox(0, y, kScreenWidth - 1, y + 7, (y / 8 + phase) % 16);
}

// Every row changes from one frame to the next.
void BM_PresentWholeFrame(benchmark::State& state) {
    SdlHostOptions options;
    options.scale = static_cast<int>(state.range(0));
    std::string error;
    auto host = CreateSdlHost(error, options);
    if (!host) {
        state.SkipWithError(error.c_str());
        return;
    }
    Surface a, b;
    fillStripes(a, 0);
    fillStripes(b, 1);
    host->Present(a);
    bool flip = false;
    for (auto _ : state) {
        host->Present(flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(BM_PresentWholeFrame)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

// One text row (16 pixel rows) changes, as when a menu entry is highlighted.
void BM_PresentTextRow(benchmark::State& state) {
    SdlHostOptions options;
    options.scale = static_cast<int>(state.range(0));
    std::string error;
    auto host = CreateSdlHost(error, options);
    if (!host) {
        state.SkipWithError(error.c_str());
        return;
    }
    Surface screen;
    fillStripes(screen, 0);
    host->Present(screen);
    int colour = 0;
    for (auto _ : state) {
        colour = (colour + 1) % 16;
        screen.FillBox(0, 224, kScreenWidth - 1, 239, colour);
        host->Present(screen);
    }
}
BENCHMARK(BM_PresentTextRow)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int RunPresentBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

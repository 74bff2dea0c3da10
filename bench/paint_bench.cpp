// The painter's cost on a memory surface in the window's format, with the
// real game form: a reel tick repaints one reel window, and the first frame
// paints it all.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "support/virtual_platform.h"

namespace {

struct Screen {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 867, 681, 32, SDL_PIXELFORMAT_XRGB8888);
    ~Screen() { SDL_FreeSurface(surface); }
};

// One tick of a spinning reel: a new digit, then the loop's repaint of
// exactly what changed.
void BM_ReelTick(benchmark::State& state) {
    testing_support::Game g;
    g.runUntil(0);
    ui::Painter painter(g.fonts);
    Screen screen;
    painter.paint(*g.form, screen.surface, g.form->clientRect());
    ui::Label* reels[] = {&g.form->Label1, &g.form->Label2, &g.form->Label3};
    ui::Label& reel = *reels[state.range(0)];
    int digit = 0;
    long pixels = 0;
    for (auto _ : state) {
        reel.setCaption(std::to_string(digit));
        digit = (digit + 1) % 10;
        ui::Rect dirty = g.form->takeDirty();
        painter.paint(*g.form, screen.surface, dirty);
        pixels += static_cast<long>(dirty.w) * dirty.h;
    }
    state.counters["px"] = benchmark::Counter(static_cast<double>(pixels) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ReelTick)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The whole window, as at the first frame or an expose.
void BM_WholeWindow(benchmark::State& state) {
    testing_support::Game g;
    g.runUntil(0);
    ui::Painter painter(g.fonts);
    Screen screen;
    for (auto _ : state) painter.paint(*g.form, screen.surface, g.form->clientRect());
}
BENCHMARK(BM_WholeWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// A window of the game's size painted once in one colour, and nothing else:
// what the game's start-up is measured against.
//   bare_window surface   software window surface, as the game paints
//   bare_window renderer  SDL's default renderer
//   bare_window surface WxH   the same at another size (the game's at a scale)
#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    bool renderer = argc > 1 && std::strcmp(argv[1], "renderer") == 0;
    int width = 867, height = 681;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "bare_window: size as WxH\n");
        return 2;
    }
    if (!renderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_BORDERLESS);
    if (!w) return 1;
    if (renderer) {
        SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
        if (!r) return 1;
        SDL_SetRenderDrawColor(r, 192, 192, 192, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
    } else {
        SDL_Surface* s = SDL_GetWindowSurface(w);
        if (!s) return 1;
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 192, 192, 192));
        SDL_UpdateWindowSurface(w);
    }
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        if (e.type == SDL_QUIT) break;
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) break;
    }
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

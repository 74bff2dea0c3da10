// A window of the game's size and nothing else, cross-built with the
// Windows libraries, to try them and the end-to-end harness under Wine:
// borderless, 867 x 681, centred, painted in one colour. Space plays
// "coins.wav", then "in.wav" 2.0, 2.5 and 3.0 s later, each found in the
// working folder, then beside the program, and each played to its end
// before anything else happens; a missing one is skipped. Esc ends it with
// status 0.
//   smoke_window [TITLE]                  the window
//   smoke_window --error-box TITLE TEXT   the toolkit's error box, alone
#include "ui/windows/system.h"
#include "ui/windows/win32_files.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

SDL_AudioDeviceID device = 0;
SDL_AudioSpec have{};

// From the first folder holding anything of the name, as the game looks.
void play(const char* bareName) {
    std::optional<std::vector<std::uint8_t>> bytes;
    for (const std::filesystem::path& folder : {std::filesystem::path("."), ui::windows::programFolder()}) {
        bool present = false;
        bytes = ui::windows::readRegularFile(folder / ui::windows::bareName(bareName), 16u << 20, present);
        if (present) break;
    }
    if (!bytes || !device) return;
    SDL_AudioSpec wave{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1, &wave, &buf, &len))
        return;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wave.format, wave.channels, wave.freq, have.format, have.channels, have.freq) >= 0) {
        std::vector<Uint8> work(static_cast<std::size_t>(len) * static_cast<std::size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
        SDL_memcpy(work.data(), buf, len);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(len);
        if (SDL_ConvertAudio(&cvt) == 0) {
            SDL_QueueAudio(device, work.data(), static_cast<Uint32>(cvt.len_cvt));
            while (SDL_GetQueuedAudioSize(device) > 0) SDL_Delay(5);  // blocks, as the game's sounds do
        }
    }
    SDL_FreeWAV(buf);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--error-box") {
        ui::windows::showErrorBox(argv[2], argv[3]);
        return 0;
    }
    const char* title = argc > 1 ? argv[1] : "Brimvale smoke";
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "smoke_window: %s\n", SDL_GetError());
        return 1;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16LSB;
        want.channels = 2;
        want.samples = 1024;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device) SDL_PauseAudioDevice(device, 0);
    }
    SDL_Window* w = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 867, 681,
                                     SDL_WINDOW_BORDERLESS);
    if (!w) return 1;
    SDL_Surface* s = SDL_GetWindowSurface(w);
    if (!s) return 1;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 192, 192, 192));
    SDL_Rect mark{60, 192, 613, 321};
    SDL_FillRect(s, &mark, SDL_MapRGB(s->format, 255, 0, 0));
    SDL_UpdateWindowSurface(w);

    Uint32 spinAt = 0;
    int stops = 0;
    for (;;) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 5)) {
            if (e.type == SDL_QUIT) break;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) break;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_SPACE && !e.key.repeat && stops == 0 && !spinAt) {
                spinAt = SDL_GetTicks();
                play("coins.wav");
            }
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(w);
        }
        if (spinAt && SDL_GetTicks() - spinAt >= 2000u + 500u * static_cast<unsigned>(stops)) {
            play("in.wav");
            if (++stops == 3) stops = 0, spinAt = 0;
        }
    }
    if (device) SDL_CloseAudioDevice(device);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

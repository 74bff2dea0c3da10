// Brimvale: the program's entry. It takes no arguments and reads no settings.
#include <SDL_main.h>  // on Windows, SDL's WinMain calls main()

#include <cstdio>
#include <optional>

#include "game/avt.h"
#include "ui/application.h"
#include "ui/random.h"
#include "ui/sdl/fonts.h"
#include "ui/sdl/picture.h"
#include "ui/sdl/sdl_platform.h"
#include "ui/sdl/sound.h"

#ifndef BRIMVALE_DATADIR
#define BRIMVALE_DATADIR ""
#endif

int main(int, char**) {
    try {
        ui::FontCache fonts;
        ui::SdlPlatform platform(fonts);
        ui::MixerSoundPlayer sound(ui::MixerSoundPlayer::defaultSearchDirs(BRIMVALE_DATADIR));
        ui::StdRandomSource random;
        ui::Application app(platform, sound, random, fonts);
        app.setTitle("Brimvale  \"777\"");

        // The form is made while SDL connects to the display, which takes
        // about as long: fontconfig reads its configuration, the pictures
        // are decoded, the fonts found and the texts rendered. Nothing else
        // touches the form, the fonts or the application until it is done.
        std::optional<avt::TForm1> Form1;
        platform.openWhile([&] {
            Form1.emplace(app);
            fonts.prerender(*Form1);
            ui::decodePictures(*Form1);
        });
        app.run(*Form1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brimvale: %s\n", e.what());
        return 1;
    }
    return 0;
}

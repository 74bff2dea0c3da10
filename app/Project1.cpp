// Brimvale: the program's entry. It takes no arguments and reads no settings.
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <exception>
#include <thread>

#include "game/avt.h"
#include "ui/application.h"
#include "ui/fonts.h"
#include "ui/random.h"
#include "ui/sdl_platform.h"
#include "ui/sound.h"

#ifndef BRIMVALE_DATADIR
#define BRIMVALE_DATADIR ""
#endif

int main() {
    try {
        // Fontconfig reads its configuration and caches while SDL connects
        // to the display, instead of after it.
        std::jthread fontsReady([] { FcInit(); });
        ui::FontCache fonts;
        ui::SdlPlatform platform(fonts);
        fontsReady.join();
        ui::MixerSoundPlayer sound(ui::MixerSoundPlayer::defaultSearchDirs(BRIMVALE_DATADIR));
        ui::StdRandomSource random;
        ui::Application app(platform, sound, random, fonts);
        app.setTitle("Brimvale  \"777\"");
        avt::TForm1 Form1(app);
        app.run(Form1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brimvale: %s\n", e.what());
        return 1;
    }
    return 0;
}

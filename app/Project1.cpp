// Brimvale: the program's entry. It takes no arguments and reads no settings.
#include <SDL_main.h>  // on Windows, SDL's WinMain calls main()

#include <chrono>
#include <cstdio>

#include "game/avt.h"
#include "game/design_assets.h"
#include "ui/application.h"
#include "ui/random.h"
#include "ui/sdl/audio_output.h"
#include "ui/sdl/font_cache.h"
#include "ui/sdl/sdl_picture.h"
#include "ui/sdl/system_seam.h"
#include "ui/sdl/sdl_platform.h"
#include "ui/sdl/sound.h"

#ifndef BRIMVALE_DATADIR
#define BRIMVALE_DATADIR ""
#endif

namespace {
// The application's title: its window's, and its error boxes'.
const char* const kTitle = "Brimvale  \"777\"";
}

int main(int, char**) {
    // Before anything opens a file or a connection.
    ui::os::openStandardDescriptors();
    ui::os::catchEndSignals();
    try {
        ui::FontCache fonts;
        ui::SdlPlatform platform(fonts);
        const auto audio = ui::makeAudioOutput(
            [&platform] { return std::chrono::duration_cast<std::chrono::milliseconds>(platform.now()).count(); });
        ui::FileSoundPlayer sound(ui::defaultSoundDirs(BRIMVALE_DATADIR), *audio);
        ui::StdRandomSource random(ui::os::seedWords());
        ui::Application app(platform, sound, random, fonts);
        app.setTitle(kTitle);

        // While SDL connects to the display, on a thread each, the system's
        // font lookup reads its configuration (fontconfig's, on Linux) and
        // the face's JPEG is decoded, where the build decodes it without SDL:
        // plain bytes into plain memory, and no SDL at all. The form, its
        // handlers and SDL's own work stay on this thread.
        ui::PicturesAhead pictures;
        platform.openWhile({[&fonts] { fonts.readConfiguration(); },
                            [&pictures] { pictures.decode(avt::FacePicture()); }});
        avt::TForm1 Form1(app);
        // Its texts are rendered at the window's scale as the window opens.
        ui::decodePictures(Form1, &pictures);
        app.run(Form1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brimvale: %s\n", e.what());
        ui::os::showFatalError(kTitle, e.what());  // where stderr reaches no one
        return 1;
    }
    return 0;
}

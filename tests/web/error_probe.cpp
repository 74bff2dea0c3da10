// The game as the page runs it, but for its first START, whose handler
// throws: the page must show the error under the game's title, and the game
// go on, the next START spinning as ever.
#include <chrono>
#include <stdexcept>

#include "game/avt.h"
#include "ui/application.h"
#include "ui/random.h"
#include "ui/sdl/audio_output.h"
#include "ui/sdl/font_cache.h"
#include "ui/sdl/sdl_picture.h"
#include "ui/sdl/sdl_platform.h"
#include "ui/sdl/sound.h"

int main() {
    ui::FontCache fonts;
    ui::SdlPlatform platform(fonts);
    const auto audio = ui::makeAudioOutput(
        [&platform] { return std::chrono::duration_cast<std::chrono::milliseconds>(platform.now()).count(); });
    ui::FileSoundPlayer sound(ui::defaultSoundDirs(""), *audio);
    ui::StdRandomSource random;
    ui::Application app(platform, sound, random, fonts);
    app.setTitle("Brimvale  \"777\"");
    platform.openWhile({[&fonts] { fonts.readConfiguration(); }});
    avt::TForm1 Form1(app);
    fonts.prerender(Form1);
    ui::decodePictures(Form1);
    Form1.BitBtn1.onClick = [&Form1] {
        Form1.BitBtn1.onClick = [&Form1] { Form1.BitBtn1Click(); };
        throw std::runtime_error("a handler failed on purpose");
    };
    app.run(Form1);
    return 0;
}

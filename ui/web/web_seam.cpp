// The web part of the backend (ui/sdl/system_seam.h): the game runs on the browser's
// one thread, and every wait of it yields to the browser (Asyncify), so that
// the page keeps painting, hearing and taking input while a sound plays.
// The page puts the sounds and faces in the working folder before the game
// starts; there is no program folder (posix_files.cpp, shared with Linux,
// finds none).
#include <SDL.h>
#include <emscripten.h>

#include <system_error>

#include "ui/sdl/system_seam.h"

namespace ui::os {

namespace fs = std::filesystem;

namespace {

// The faces that travel with the page, under the OFL: the reels' face, as
// on every system, and for the rest Liberation Sans, made to Arial's metrics
// (its "balance" at 13 px is 45 px against Tahoma's 44), cut to the page's
// characters and so renamed Brimvale Sans.
constexpr const char* kSansFile = "BrimvaleSans-Regular.ttf";
constexpr const char* kSansBoldFile = "BrimvaleSans-Bold.ttf";

// Sleeps until the page wakes it (an event reached SDL) or `ms` pass
// (never, if negative); 1 if it was woken. No timer is set for ever.
EM_JS(int, brimvale_wait, (int ms), {
    return Asyncify.handleSleep(function(wakeUp) {
        var timer = 0;
        var woken = function(why) {
            if (Module.brimvaleWake !== woken) return;
            Module.brimvaleWake = null;
            if (timer) clearTimeout(timer);
            wakeUp(why);
        };
        Module.brimvaleWake = woken;
        if (ms >= 0) timer = setTimeout(function() { woken(0); }, ms);
    });
});

// Wakes the wait once the handler that queued an event has returned.
EM_JS(void, brimvale_wake, (), {
    var wake = Module.brimvaleWake;
    if (wake) queueMicrotask(function() { wake(1); });
});

// The page is told the game has ended: it keeps the last picture, dimmed.
EM_JS(void, brimvale_ended, (), {
    if (Module.brimvaleEnded) Module.brimvaleEnded();
});

// Shows an error in the page and sleeps until the player dismisses it.
EM_JS(void, brimvale_error, (const char* title, const char* message), {
    var t = UTF8ToString(title), m = UTF8ToString(message);
    return Asyncify.handleSleep(function(wakeUp) {
        if (!Module.brimvaleShowError) { wakeUp(); return; }
        Module.brimvaleShowError(t, m, function() { wakeUp(); });
    });
});

// Whether the page may sound yet: a browser lets it only after a gesture.
EM_JS(int, brimvale_may_sound, (), {
    return typeof navigator === 'undefined' || !navigator.userActivation || navigator.userActivation.hasBeenActive
        ? 1 : 0;
});

int wakeOnEvent(void*, SDL_Event*) {
    brimvale_wake();
    return 0;
}

// SDL queues the page's events as they come; the loop sleeps until one does.
class PageEvents : public Keyboard {
public:
    PageEvents() { SDL_AddEventWatch(wakeOnEvent, nullptr); }
    ~PageEvents() override { SDL_DelEventWatch(wakeOnEvent, nullptr); }
    void take(const std::function<void(const KeyEvent&)>&) override {}  // SDL reads the keys
    bool wait(int ms) override {
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
        return brimvale_wait(ms) != 0;
    }
};

}  // namespace

void prepareAudio() {
    // Before the page may sound, no device opens, and each sound still takes
    // its length, silently; the first gesture lets the next one play.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, brimvale_may_sound() ? "emscripten" : "none");
}

std::vector<fs::path> alertSoundFiles() { return {}; }  // a browser has no alert sound: the built-in tone
bool alertSoundOff() { return false; }

// A page has no standard descriptors to mend and no signals to end it: the
// browser closes its tab.
void openStandardDescriptors() {}
void catchEndSignals() {}
void endSignalsToLoop() {}
bool endRequested() { return false; }
int endWakeDescriptor() { return -1; }

struct FaceFinder::Impl {
    fs::path folder;
};

FaceFinder::FaceFinder(fs::path privateFaces) : impl_(std::make_unique<Impl>()) {
    impl_->folder = std::move(privateFaces);
}

FaceFinder::~FaceFinder() = default;

void FaceFinder::prepare() {}

fs::path FaceFinder::defaultFolder() {
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    return ec ? fs::path() : here;
}

std::optional<Face> FaceFinder::find(const Font& f, const std::vector<fs::path>& refused) {
    if (impl_->folder.empty() || !refused.empty()) return std::nullopt;  // one face a kind
    Face face;
    if (f.name == "Terminal") {
        face.file = impl_->folder / kReelFaceFile;
        face.size = kReelFaceSize;
    } else {
        face.file = impl_->folder / (f.bold ? kSansBoldFile : kSansFile);
    }
    std::error_code ec;
    if (!fs::is_regular_file(face.file, ec)) return std::nullopt;
    return face;
}

std::string FaceFinder::lookedFor(const std::string& name) const {
    if (name == "Terminal") return std::string(kReelFaceFile) + " beside the page";
    return std::string(kSansFile) + " and " + kSansBoldFile + " beside the page";
}

void prepareDisplay() {}

const char* videoDrivers() { return "emscripten"; }

// SDL sizes the canvas by the page's pixel ratio, which the page rounds to a
// whole number from 1 to 4; the drawable then tells the scale.
double desktopScale(SDL_Window*) { return 1; }
bool shrinksToFitScreen() { return false; }  // the page scales it down itself
void watchScreen(SDL_Window*) {}  // the page is fitted to its window by the browser
bool screenChangedBy(const void*) { return false; }
std::optional<ui::Rect> screenBounds(SDL_Window*) { return std::nullopt; }

int colourDepth(SDL_Window*) { return 0; }  // SDL names the canvas's format

std::unique_ptr<Keyboard> openKeyboard(SDL_Window*) { return std::make_unique<PageEvents>(); }

void windowClosing(SDL_Window*) { brimvale_ended(); }

void showErrorBox(SDL_Window*, const std::string& title, const std::string& message) {
    brimvale_error(title.c_str(), message.c_str());
}

// A page's stderr is the browser's console, which a player does not read.
void showFatalError(const std::string& title, const std::string& message) {
    brimvale_error(title.c_str(), message.c_str());
}

}  // namespace ui::os

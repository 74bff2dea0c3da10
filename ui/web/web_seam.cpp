// The web part of the backend (ui/sdl/system_seam.h): the game runs on the browser's
// one thread, and every wait of it yields to the browser (Asyncify), so that
// the page keeps painting, hearing and taking input while a sound plays.
// The page puts the sounds and faces in the working folder before the game
// starts; there is no program folder (ui/posix, shared with Linux, finds
// none). A browser has no alert sound (the built-in tone plays), a page no
// standard descriptors to mend and no signals to end it (the browser closes
// its tab), and the page tells of a new ratio or room itself
// (scaleChanged()): those are the plain answers (ui/defaults).
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <system_error>

#include "ui/sdl/system_seam.h"

namespace ui::os {

namespace fs = std::filesystem;

namespace {

// The faces that travel with the page, under the OFL: the reels' face, as
// on every system, and for the rest Liberation Sans, made to Arial's metrics
// (its "balance" at 13 px is 45 px against Tahoma's 44), cut to the page's
// characters and so renamed Brimvale Sans: the page's Liberation Sans, and
// its face for any name that has none of its families here.
constexpr const char* kSansFamily = "Liberation Sans";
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

// The keys and the pointer, read by the page rather than SDL. Of the keys,
// the game takes those it plays with (Space, Enter, Esc, Ctrl+[) and those
// that would move the focus or scroll the page, and keeps the browser from
// acting on them; every other key, F5, Ctrl+R, zoom, Alt+Left, is left to
// the browser. A press is placed by its own event, to the fraction of a
// pixel: SDL places it where the pointer last moved, and in whole CSS
// pixels. Each comes as an array in Module.brimvaleInput: [1, down, repeat,
// key, shift, ctrl, alt] with the key as brimvale_key_code() names it, or
// [2, kind (0 down, 1 up, 2 move), primary button, x, y] across the canvas
// (0 to 1). A change of the pixel ratio, or of the room the page gives the
// canvas, sets Module.brimvaleRescale.
EM_JS(void, brimvale_listen, (), {
    if (typeof window === 'undefined' || !Module.canvas) return;
    var canvas = Module.canvas;
    var input = Module.brimvaleInput = [];
    var wake = function() {
        var w = Module.brimvaleWake;
        if (w) queueMicrotask(function() { w(1); });
    };
    var put = function(e) {
        var last = input[input.length - 1];
        if (e[0] === 2 && e[1] === 2 && last && last[0] === 2 && last[1] === 2) input[input.length - 1] = e;
        else if (input.length < 65536) input.push(e);
        wake();
    };
    var keyCode = function(e) {
        var plain = !e.ctrlKey && !e.altKey && !e.metaKey;
        switch (e.key) {
        case ' ': case 'Spacebar': return 1;
        case 'Enter': return e.code === 'NumpadEnter' ? 3 : 2;
        case 'Escape': case 'Esc': return 4;
        case '[': return e.ctrlKey && !e.altKey && !e.metaKey ? 5 : 0;
        case 'Tab': return plain ? 6 : 0;  // Shift+Tab too
        case 'ArrowLeft': case 'ArrowRight': case 'ArrowUp': case 'ArrowDown':
        case 'PageUp': case 'PageDown': case 'Home': case 'End':
            return plain ? 7 : 0;
        }
        return 0;
    };
    var key = function(e) {
        var code = keyCode(e);
        if (!code) return;
        e.preventDefault();
        put([1, e.type === 'keydown' ? 1 : 0, e.repeat ? 1 : 0, code, e.shiftKey ? 1 : 0, e.ctrlKey ? 1 : 0,
             e.altKey ? 1 : 0]);
    };
    var pressed = -1;
    var place = function(e) {
        var r = canvas.getBoundingClientRect();
        if (!r.width || !r.height) return [-1, -1];
        return [(e.clientX - r.left) / r.width, (e.clientY - r.top) / r.height];
    };
    var down = function(e) {
        if (!e.isPrimary) return;
        e.preventDefault();
        if (e.button === 0) {
            pressed = e.pointerId;
            try { canvas.setPointerCapture(e.pointerId); } catch (ignored) {}
        }
        var at = place(e);
        put([2, 0, e.button === 0 ? 1 : 0, at[0], at[1]]);
    };
    var move = function(e) {
        if (e.pointerId !== pressed) return;
        var at = place(e);
        put([2, 2, 1, at[0], at[1]]);
    };
    var up = function(e) {
        if (!e.isPrimary) return;
        var primary = e.button === 0;
        if (primary && e.pointerId !== pressed) return;
        if (primary) pressed = -1;
        // A press the browser took over (a scroll, a gesture) ends outside.
        var at = e.type === 'pointercancel' ? [-1, -1] : place(e);
        if (e.type === 'pointercancel') put([2, 2, 1, at[0], at[1]]);
        put([2, 1, primary ? 1 : 0, at[0], at[1]]);
    };
    var rescaled = function() {
        Module.brimvaleRescale = true;
        wake();
    };
    var ratio = null;
    var watchRatio = function() {
        if (typeof matchMedia !== 'function') return;
        ratio = matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)');
        ratio.addEventListener('change', changed);
    };
    var changed = function() {
        ratio.removeEventListener('change', changed);
        rescaled();
        watchRatio();
    };
    watchRatio();
    var listeners = [[window, 'keydown', key], [window, 'keyup', key], [canvas, 'pointerdown', down],
                     [canvas, 'pointermove', move], [canvas, 'pointerup', up], [canvas, 'pointercancel', up],
                     [window, 'resize', rescaled]];
    listeners.forEach(function(l) { l[0].addEventListener(l[1], l[2]); });
    Module.brimvaleUnlisten = function() {
        listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2]); });
        if (ratio) ratio.removeEventListener('change', changed);
        Module.brimvaleInput = [];
    };
});

EM_JS(void, brimvale_unlisten, (), {
    if (Module.brimvaleUnlisten) Module.brimvaleUnlisten();
    Module.brimvaleUnlisten = null;
});

// The next of the page's keys and pointer events into out[0..6]; 0 if none.
EM_JS(int, brimvale_next_input, (double* out), {
    var input = Module.brimvaleInput;
    if (!input || !input.length) return 0;
    var e = input.shift();
    for (var i = 0; i < e.length; i++) HEAPF64[(out >> 3) + i] = e[i];
    return 1;
});

EM_JS(int, brimvale_input_waiting, (), {
    return (Module.brimvaleInput && Module.brimvaleInput.length) || Module.brimvaleRescale ? 1 : 0;
});

EM_JS(int, brimvale_take_rescale, (), {
    var r = Module.brimvaleRescale;
    Module.brimvaleRescale = false;
    return r ? 1 : 0;
});

EM_JS(double, brimvale_pixel_ratio, (), {
    return (typeof window !== 'undefined' && window.devicePixelRatio) || 1;
});

// The canvas's size on the page in the screen's pixels; 0 where it has none.
EM_JS(int, brimvale_canvas_room, (int* width, int* height), {
    if (typeof window === 'undefined' || !Module.canvas) return 0;
    var r = Module.canvas.getBoundingClientRect(), ratio = window.devicePixelRatio || 1;
    if (!r.width || !r.height) return 0;
    HEAP32[width >> 2] = Math.round(r.width * ratio);
    HEAP32[height >> 2] = Math.round(r.height * ratio);
    return 1;
});

// Up to `count` words from the browser's own source of chance; how many.
EM_JS(int, brimvale_chance, (unsigned* words, int count), {
    var c = typeof crypto !== 'undefined' ? crypto : null;
    if (!c || typeof c.getRandomValues !== 'function') return 0;
    var got = new Uint32Array(count);
    c.getRandomValues(got);
    HEAPU32.set(got, words >> 2);
    return count;
});

int keyCode(int page) {
    switch (page) {
    case 1: return SDLK_SPACE;
    case 2: return SDLK_RETURN;
    case 3: return SDLK_KP_ENTER;
    case 4: return SDLK_ESCAPE;
    case 5: return SDLK_LEFTBRACKET;
    case 6: return SDLK_TAB;
    default: return SDLK_UNKNOWN;
    }
}


// The game takes input from now on: the page hands it a START pressed while
// it was loading.
EM_JS(void, brimvale_ready, (), {
    var ready = Module.brimvaleReady;
    Module.brimvaleReady = null;
    if (ready) ready();
});

int wakeOnEvent(void*, SDL_Event*) {
    brimvale_wake();
    return 0;
}

// SDL queues the page's other events as they come; the loop sleeps until
// one does, or the page brings a key or a press.
class PageEvents : public InputSource {
public:
    PageEvents() {
        SDL_AddEventWatch(wakeOnEvent, nullptr);
        brimvale_listen();
    }
    ~PageEvents() override {
        brimvale_unlisten();
        SDL_DelEventWatch(wakeOnEvent, nullptr);
    }
    void take(const std::function<void(const KeyEvent&)>& key) override {
        takeInput(key, [](const PointerEvent&) {});
    }
    void takeInput(const std::function<void(const KeyEvent&)>& key,
                   const std::function<void(const PointerEvent&)>& pointer) override {
        double e[7];
        while (brimvale_next_input(e)) {
            if (e[0] == 1) {
                KeyEvent k;
                k.down = e[1] != 0;
                k.repeat = e[2] != 0;
                k.sdlKey = keyCode(static_cast<int>(e[3]));
                k.shift = e[4] != 0;
                k.ctrl = e[5] != 0;
                k.alt = e[6] != 0;
                key(k);
            } else {
                PointerEvent p;
                p.kind = e[1] == 0 ? PointerEvent::Kind::Down : e[1] == 1 ? PointerEvent::Kind::Up : PointerEvent::Kind::Move;
                p.primaryButton = e[2] != 0;
                p.x = e[3];
                p.y = e[4];
                pointer(p);
            }
        }
    }
    bool readsPointer() const override { return true; }
    bool scaleChanged() override { return brimvale_take_rescale() != 0; }
    bool wait(int ms) override {
        if (!waited_) {
            waited_ = true;
            brimvale_ready();
        }
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || brimvale_input_waiting()) return true;
        return brimvale_wait(ms) != 0;
    }

private:
    bool waited_ = false;
};

}  // namespace

void prepareAudio() {
    // Before the page may sound, no device opens, and each sound still takes
    // its length, silently; the first gesture lets the next one play.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, brimvale_may_sound() ? "emscripten" : "none");
}

struct FaceFinder::Impl {
    fs::path folder;
};

FaceFinder::FaceFinder(fs::path privateFaces) : impl_(std::make_unique<Impl>()) {
    impl_->folder = std::move(privateFaces);
}

FaceFinder::~FaceFinder() = default;

fs::path FaceFinder::defaultFolder() {
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    return ec ? fs::path() : here;
}

namespace {

// The file of the faces beside the page: of the reels' face, or of Brimvale
// Sans, which is Liberation Sans; nothing where it is not there, or would
// not open.
std::optional<Face> besideThePage(const fs::path& folder, const char* file, const std::vector<fs::path>& refused) {
    if (folder.empty()) return std::nullopt;
    Face face;
    face.file = folder / file;
    std::error_code ec;
    if (!fs::is_regular_file(face.file, ec) || std::find(refused.begin(), refused.end(), face.file) != refused.end())
        return std::nullopt;
    return face;
}

const char* fileOf(const std::string& family, bool bold) {
    if (family == kReelFaceFamily) return kReelFaceFile;
    if (family == kSansFamily) return bold ? kSansBoldFile : kSansFile;
    return nullptr;
}

}  // namespace

std::optional<FamilyFace> FaceFinder::findFamily(const std::vector<std::string>& families, const Font& f, bool,
                                                 const std::vector<fs::path>& refused) {
    for (std::size_t i = 0; i < families.size(); ++i)
        if (const char* file = fileOf(families[i], f.bold))
            if (auto face = besideThePage(impl_->folder, file, refused)) return FamilyFace{i, std::move(*face)};
    return std::nullopt;
}

// Brimvale Sans for any name; no fixed-pitch face stands in for the reels'.
std::optional<Face> FaceFinder::findAny(const Font& f, GenericKind kind, bool, const std::vector<fs::path>& refused) {
    if (kind != GenericKind::SansSerif) return std::nullopt;
    return besideThePage(impl_->folder, f.bold ? kSansBoldFile : kSansFile, refused);
}

std::string FaceFinder::lookedForFamily(const std::string& family) const {
    if (family == kReelFaceFamily) return std::string(kReelFaceFile) + " beside the page";
    if (family == kSansFamily) return lookedForAny(family, GenericKind::SansSerif, false);
    return "";
}

std::string FaceFinder::lookedForAny(const std::string&, GenericKind kind, bool) const {
    return kind == GenericKind::SansSerif ? std::string(kSansFile) + " and " + kSansBoldFile + " beside the page" : "";
}

void prepareDisplay() {
    // SDL listens for keys where no key comes, the page's head: the page
    // reads them itself (PageEvents), and leaves the browser its own.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "head");
}

const char* videoDrivers() { return "emscripten"; }

// The canvas is the window's own size (pre.js hides the ratio from SDL),
// and the window is made larger by the scale, as on X11; the page shows it
// at its size in CSS pixels.
double desktopScale(SDL_Window*) { return brimvale_pixel_ratio(); }

Rect windowRoom(SDL_Window*, const Rect& display) {
    int w = 0, h = 0;
    if (!brimvale_canvas_room(&w, &h)) return display;
    return {0, 0, w, h};
}

std::vector<std::uint32_t> seedWords() {
    std::vector<std::uint32_t> words(8);
    words.resize(static_cast<std::size_t>(brimvale_chance(words.data(), static_cast<int>(words.size()))));
    return words;
}
bool shrinksToFitScreen() { return false; }  // the page scales it down itself

std::unique_ptr<InputSource> openInputSource(SDL_Window*) { return std::make_unique<PageEvents>(); }

void windowClosing(SDL_Window*) { brimvale_ended(); }

void showErrorBox(SDL_Window*, const std::string& title, const std::string& message) {
    brimvale_error(title.c_str(), message.c_str());
}

// A page's stderr is the browser's console, which a player does not read.
void showFatalError(const std::string& title, const std::string& message) {
    brimvale_error(title.c_str(), message.c_str());
}

}  // namespace ui::os

// The seam between the SDL backend and the one system it runs on: what SDL
// leaves to the system. The backend is SDL plus exactly one folder of ui/
// per system (ui/linux, ui/windows, ui/web), chosen by name in
// ui/CMakeLists.txt, and the folders systems share: ui/posix (files as
// POSIX reads them: Linux and the page), ui/sdl_image (pictures through
// SDL_image: Windows, and the page after its browser) and ui/defaults (the
// plain answers).
//
// A new system's folder defines what is declared here, in namespace
// ui::os, in a static library named brimvale_system that only the backend
// links. Where an entry says "plain", ui/defaults (brimvale_system_defaults)
// gives that answer: a system with nothing to add there links it and leaves
// the entry out. The folder may use SDL itself, the toolkit's headers
// (ui/*.h), the audio output's interface (ui/sdl/audio_output.h), the
// pixels a picture decoder hands over (ui/sdl/pixels.h) and the folders it
// shares, never the rest of ui/sdl. What crosses the seam from SDL: the
// window as an SDL_Window*, for the system's own calls on it (its scale,
// its error box, input read apart from SDL's events), and keys as SDL key
// codes (KeyEvent::sdlKey). Everything else is the toolkit's Font and
// standard C++: paths, bytes, samples, text in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls.h"
#include "ui/sdl/pixels.h"

struct SDL_Window;

namespace ui {
class AudioOutput;
}

namespace ui::os {

// ---- Process ----

// The process among others, set up first thing in main. Standard
// descriptors handed over closed are opened on the null device, so that
// the first file or connection opened cannot take one of them and have
// messages meant for stderr written into it. Plain: nothing to mend.
void openStandardDescriptors();
// SIGTERM, SIGINT and SIGHUP ask the game to end at once: endRequested()
// turns true and endWakeDescriptor() (-1 where there is none) turns
// readable, for a wait that must wake for it. Signals ignored when the
// program started (nohup) stay ignored. Until endSignalsToLoop() is called,
// as the event loop first looks for input, such a signal ends the process
// on the spot with status 0: start-up may be stuck where nothing wakes.
// A write to a closed pipe fails with EPIPE and ends nothing. Plain, for
// a system that asks a program to end through its window, as SDL reports:
// no signals, nothing requested, no descriptor.
void catchEndSignals();
void endSignalsToLoop();
bool endRequested();
int endWakeDescriptor();

// An error that ends the program, already written on stderr, told where the
// player sees it: in the error box on a system whose programs' stderr
// reaches no one; on one where stderr is seen, nothing more (plain).
void showFatalError(const std::string& title, const std::string& message);

// Words from the system's own source of chance, mixed into the draws' seed
// with the clock; none where the clock alone serves (plain). (A browser
// coarsens its clock, and a page's starts at each load, so that its seeds
// repeat.)
std::vector<std::uint32_t> seedWords();

// ---- Files ----

// The folder of the running program; empty when the system cannot say.
std::filesystem::path programFolder();

// A bare file name, given in UTF-8, as a path; empty for text that is no
// name of a file in a folder (one with a folder or drive in it, "." or "..").
std::filesystem::path bareName(std::string_view utf8);

// The whole of a regular file of at most `maxBytes`, checked on the opened
// handle, or nothing; opening it cannot block, so a FIFO or a device cannot
// hold the game up. `present` tells whether anything of that name is there
// at all, even what could not be read.
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& path,
                                                         std::uintmax_t maxBytes, bool& present);

// ---- Sound ----

// The files the system's default alert sound may be played from, best
// first; none when the system has it off or names none.
std::vector<std::filesystem::path> alertSoundFiles();
// Whether the system has its alert sound turned off: it then plays nothing,
// where one it cannot play gives way to the game's own tone. Plain: no
// files, and not off (the tone plays).
bool alertSoundOff();

// A sound's samples as the system decodes them where SDL does not:
// interleaved, `channels` to a frame, `rate` frames a second.
struct FloatSamples {
    std::vector<float> samples;
    long rate = 0;
    int channels = 0;
};
// An Ogg Vorbis file's samples (the sound theme's bell), or nothing: for
// bytes that are no stream the system decodes, a chain whose links differ
// in rate or channels, or one longer than `maxMillis` or whose samples
// would take more than `maxBytes`, both checked before it is decoded.
// Plain: nothing.
std::optional<FloatSamples> vorbisSamples(std::span<const std::uint8_t> bytes, std::uint64_t maxMillis,
                                          std::uint64_t maxBytes);

// The length of SDL's buffer, in frames, for the system's audio driver
// `driver` (SDL's name for it), where that driver keeps a buffer of its
// own; nothing where SDL's usual length serves (plain).
std::optional<int> audioBufferFrames(std::string_view driver);

// Called before SDL's audio starts: picks and quiets the system's drivers;
// plain: SDL's own choice.
void prepareAudio();

// The system's own output for the sounds (ui/sdl/audio_output.h), where
// SDL's does not serve; nullptr where it does (plain). `clock` is the event
// loop's.
std::unique_ptr<AudioOutput> audioOutput(std::function<Millis()> clock);

// ---- Pictures ----

// The decoder of the pictures SDL does not read itself (the face's JPEG):
// the picture's pixels, or nothing for bytes it does not take. A system
// whose folder links ui/sdl_image and defines none of these three decodes
// with SDL_image.
std::optional<Pixels> decodePixels(std::span<const unsigned char> bytes);
// Lets a decoder that works beside the program (a page's browser) begin on
// these bytes now; decodePixels() then collects its pixels. Elsewhere
// nothing.
void beginDecoding(std::span<const unsigned char> bytes);
// Whether decodePixels() makes no SDL call, so that any thread may run it.
bool decodesApartFromSdl();

// ---- Faces ----

// A face as the system gives it: a file, or the whole file's bytes. What
// the face's own tables say (its metrics, its maker) the shared text code
// reads from it.
struct Face {
    std::filesystem::path file;
    std::vector<std::uint8_t> bytes;  // when not empty, the face is these
    int index = 0;                    // the face's number within a collection
    int strike = -1;                  // for a face of bitmaps only: which of its sizes
    double size = 1.0;                // the em height to open it at, over the character height
};

// The reels' face on every system, so that a spin looks the same
// everywhere: the design's Terminal is a raster font with no size near the
// reels' 333 px. DotGothic16 is blocky like it, and under the OFL, so it may
// travel with the game. It stands taller for its size than Terminal, and
// its baseline lies 1.16 em below the reel window's top: at 0.81 of the
// design's height (270 px) every digit, bold and italic, stands inside its
// window down to the window's lowest row, the widest, a "2", 188 px wide in
// 197; a pixel more and their feet are cut off.
inline constexpr const char* kReelFaceFamily = "DotGothic16";
inline constexpr const char* kReelFaceFile = "DotGothic16-Regular.ttf";
inline constexpr double kReelFaceSize = 0.81;

// Whether the system's bold faces by `maker` (the OS/2 table's vendor)
// have the bold face's widths but strokes as light as the regular's, so
// that the shared text code draws them heavier; none (plain).
bool boldDrawnLight(std::string_view maker);

// The generic kinds of face a design's font may be drawn in where the
// system has none of the families named for it (ui/sdl/face_table.h).
enum class GenericKind { SansSerif, Monospace };

// A face of the first family found of those asked for, and which one it was.
struct FamilyFace {
    std::size_t family = 0;  // its place in the families asked for
    Face face;
};

// The faces a design's fonts are drawn with: the named one where the system
// has it, else one of the same kind and metrics. Which families stand for
// which design name is the backend's (ui/sdl/face_table.h); the system says
// where each family is, and which face it gives when none is there. A face
// whose file is in `refused` (found, but it would not open) gives way to
// the next one.
class FaceFinder {
public:
    // `privateFaces`: a folder of faces known to this program only; a
    // missing folder or file is skipped.
    explicit FaceFinder(std::filesystem::path privateFaces);
    ~FaceFinder();
    FaceFinder(const FaceFinder&) = delete;
    FaceFinder& operator=(const FaceFinder&) = delete;

    // Reads what the lookup needs now rather than at the first find: no
    // SDL, so it may run on another thread while nothing else uses this.
    // Plain: nothing, where there is nothing to read ahead.
    void prepare();
    // A face of the first of `families`, best first, that the system has by
    // that very name, in the font's weight and slant; nothing when it has
    // none of them; of fixed pitch only, if asked. All of them at once, so
    // that a system may look for each where it looks quickly before it
    // looks anywhere slower. A system whose own font mapper stands in for
    // the design's names (GDI) answers here only for the faces the program
    // brings, and leaves the rest to findAny().
    std::optional<FamilyFace> findFamily(const std::vector<std::string>& families, const Font& font, bool fixedPitch,
                                         const std::vector<std::filesystem::path>& refused = {});
    // The system's own face for the design's name `font.name` where it has
    // none of its families: one of `kind`, of fixed pitch if asked;
    // nothing when it has none.
    std::optional<Face> findAny(const Font& font, GenericKind kind, bool fixedPitch,
                                const std::vector<std::filesystem::path>& refused = {});
    // What findFamily() looks for as `family`, and findAny() for `name`,
    // for a message when nothing is found; empty where it looks for nothing.
    std::string lookedForFamily(const std::string& family) const;
    std::string lookedForAny(const std::string& name, GenericKind kind, bool fixedPitch) const;

    // Where the program's own faces lie.
    static std::filesystem::path defaultFolder();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---- Display ----

// Called before SDL starts, while the program has one thread: sets what
// SDL's start reads from the system (its environment and hints), where the
// player has not. Plain: nothing.
void prepareDisplay();

// The SDL video drivers to try when none is asked for: only those that show
// a window, so that the game never runs unseen.
const char* videoDrivers();

// The scale the desktop asks for where it leaves scaling to programs: its
// density over the 96 dpi of scale 1, as it stands; 1 where it says none.
double desktopScale(SDL_Window* window);
// Whether a window larger than its screen is drawn smaller to fit it; not
// where something else fits it (a page's browser).
bool shrinksToFitScreen();

// The screen changing under the window: watchScreen() asks the system to
// tell of it, after which screenChangedBy() says whether one of its
// messages (SDL's SDL_SYSWMEVENT) tells that the screen's size or the
// desktop's scale has changed; screenBounds() is the window's screen as it
// is now, where SDL would give it as it was when it started. Plain, where
// something else tells of it (a page): no watch, no message tells of it,
// no bounds.
void watchScreen(SDL_Window* window);
bool screenChangedBy(const void* sdlSysWmMessage);
std::optional<Rect> screenBounds(SDL_Window* window);

// The pixels the window may fill, given the display it opens on: the
// display itself where windows are shown at their own size (plain); where
// the system scales the window to fit a room of its own (a page's canvas),
// that room in the screen's pixels, so that the window is drawn no larger
// than it is shown.
Rect windowRoom(SDL_Window* window, const Rect& display);

// The bits of colour of a pixel of the window's screen, for SDL names no
// format for some (X11's depth 30, and 8 or fewer); 0 when unknown
// (plain: SDL names every format).
int colourDepth(SDL_Window* window);

// Called before the window is hidden and destroyed; plain: nothing.
void windowClosing(SDL_Window* window);

// A modal error box with `title` over the window (or none), returning when
// the player has dismissed it.
void showErrorBox(SDL_Window* window, const std::string& title, const std::string& message);

// ---- Input ----

// A key as the keyboard gives it: SDL's key code and the modifiers held.
struct KeyEvent {
    bool down = true;
    bool repeat = false;  // the keyboard's auto-repeat
    int sdlKey = 0;       // SDL_Keycode
    bool shift = false, ctrl = false, alt = false;
    bool altGr = false;   // where the system tells it apart from Ctrl+Alt
};

// A press, release or move of the pointer (a mouse, a finger, a pen), where
// the system reads it apart from SDL: its place as the event itself gives
// it, to any fraction, across the window: 0 at its left (top) edge, 1 at
// its right (bottom) one.
struct PointerEvent {
    enum class Kind { Down, Up, Move } kind = Kind::Move;
    bool primaryButton = true;  // the left button, or a finger
    double x = 0, y = 0;
};

// Input read apart from SDL's events, where the system needs that: the
// keys, where it needs that too the pointer and the changes of the
// window's scale; and the wait for them, or any of SDL's events.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Hands over each key that has come, in order.
    virtual void take(const std::function<void(const KeyEvent&)>& key) = 0;
    // Hands over each key and pointer event that has come, in order.
    virtual void takeInput(const std::function<void(const KeyEvent&)>& key,
                           const std::function<void(const PointerEvent&)>&) {
        take(key);
    }
    // Whether the pointer comes through takeInput(); SDL's own mouse events
    // are then not used.
    virtual bool readsPointer() const { return false; }
    // Whether desktopScale() or windowRoom() may answer otherwise than when
    // last asked: the window is then scaled again.
    virtual bool scaleChanged() { return false; }
    // Waits up to `ms` (for ever if negative) for a key or any of SDL's
    // events; true if something came.
    virtual bool wait(int ms) = 0;
};

// The window's input, read apart from SDL; nullptr where SDL's own events
// serve (plain).
std::unique_ptr<InputSource> openInputSource(SDL_Window* window);

}  // namespace ui::os

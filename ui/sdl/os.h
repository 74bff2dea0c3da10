// What the SDL backend takes from the system it runs on. ui/linux and
// ui/windows each define all of it, and the build compiles the one it
// targets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/controls.h"

struct SDL_Window;

namespace ui::os {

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

// The files the system's default alert sound may be played from, best
// first; none when the system has it off or names none.
std::vector<std::filesystem::path> alertSoundFiles();

// Called before SDL's audio starts: picks and quiets the system's drivers.
void prepareAudio();

// A face as the system gives it: a file, or the whole file's bytes.
struct Face {
    std::filesystem::path file;
    std::vector<std::uint8_t> bytes;  // when not empty, the face is these
    int index = 0;                    // the face's number within a collection
    int strike = -1;                  // for a face of bitmaps only: which of its sizes
    double size = 1.0;                // the em height to open it at, over the character height
    int overstrike = 0;               // px drawn again to the right, for a bold face that is too light
};

// The faces a design's fonts are drawn with: the named one where the system
// has it, else one of the same kind and metrics.
class FaceFinder {
public:
    // `privateFaces`: a folder of faces known to this program only; a
    // missing folder or file is skipped.
    explicit FaceFinder(std::filesystem::path privateFaces);
    ~FaceFinder();
    FaceFinder(const FaceFinder&) = delete;
    FaceFinder& operator=(const FaceFinder&) = delete;

    // Reads what the lookup needs now rather than at the first find(): no
    // SDL, so it may run on another thread while nothing else uses this.
    void prepare();
    // Nothing when no face of the kind is there.
    std::optional<Face> find(const Font& font);
    // What find() looks for, for a message when it finds nothing.
    std::string lookedFor(const std::string& name) const;

    // Where the program's own faces lie.
    static std::filesystem::path defaultFolder();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Called before SDL starts, while the program has one thread: sets what
// SDL's start reads from the system, where the player has not.
void prepareDisplay();

// The SDL video drivers to try when none is asked for: only those that show
// a window, so that the game never runs unseen.
const char* videoDrivers();

// The scale the desktop asks for where it leaves scaling to programs: its
// density over the 96 dpi of scale 1, rounded, from 1 to 4.
int desktopScale(SDL_Window* window);

// A key as the keyboard gives it: SDL's key code and the modifiers held.
struct KeyEvent {
    bool down = true;
    bool repeat = false;  // the keyboard's auto-repeat
    int sdlKey = 0;       // SDL_Keycode
    bool shift = false, ctrl = false, alt = false;
};

// The keyboard read apart from SDL's events, where the system needs that.
class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Hands over each key that has come, in order.
    virtual void take(const std::function<void(const KeyEvent&)>& key) = 0;
    // Waits up to `ms` (for ever if negative) for a key or any of SDL's
    // events; true if something came.
    virtual bool wait(int ms) = 0;
};

// The window's keyboard, read apart from SDL; nullptr where SDL's own key
// events serve.
std::unique_ptr<Keyboard> openKeyboard(SDL_Window* window);

// Called before the window is hidden and destroyed.
void windowClosing(SDL_Window* window);

// A modal error box with `title` over the window (or none), returning when
// the player has dismissed it.
void showErrorBox(SDL_Window* window, const std::string& title, const std::string& message);

}  // namespace ui::os

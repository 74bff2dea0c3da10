// The Windows part of the backend (ui/sdl/system_seam.h), on the plain Win32 parts
// beside it; the rest is the plain answers (ui/defaults) and SDL_image's
// pictures (ui/sdl_image).
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/sdl/system_seam.h"
#include "ui/windows/gdi_faces.h"
#include "ui/windows/system.h"
#include "ui/windows/text.h"
#include "ui/windows/win32_files.h"

namespace ui::os {

namespace fs = std::filesystem;

namespace {

void* windowHandle(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return nullptr;
    return info.info.win.window;
}

}  // namespace

fs::path programFolder() { return windows::programFolder(); }

fs::path bareName(std::string_view utf8) { return windows::bareName(utf8); }

std::optional<std::vector<std::uint8_t>> readRegularFile(const fs::path& path, std::uintmax_t maxBytes, bool& present) {
    return windows::readRegularFile(path, maxBytes, present);
}

std::vector<fs::path> alertSoundFiles() {
    if (auto file = windows::defaultAlertPath()) return {*file};
    return {};
}

bool alertSoundOff() { return windows::defaultAlertOff(); }

struct FaceFinder::Impl {
    fs::path privateFaces;
};

FaceFinder::FaceFinder(fs::path privateFaces) : impl_(std::make_unique<Impl>()) {
    impl_->privateFaces = std::move(privateFaces);
}

FaceFinder::~FaceFinder() = default;

// Wine's own bold faces, in its Fonts folder, as under Linux.
bool boldDrawnLight(std::string_view maker) { return maker == "Wine"; }

fs::path FaceFinder::defaultFolder() { return programFolder(); }

// Of the families, only the reels' face is the program's own: it ships
// beside the program (its licence, the OFL, is in the zip); without it, or
// where it would not open, the reels take the built-in face. The system's
// faces come from GDI for the design's own name (findAny()), not family by
// family: its mapper follows the system's substitutes (its outline face for
// MS Sans Serif), and Arial stays Arial where Liberation Sans is installed.
std::optional<FamilyFace> FaceFinder::findFamily(const std::vector<std::string>& families, const Font&, bool,
                                                 const std::vector<fs::path>& refused) {
    if (impl_->privateFaces.empty()) return std::nullopt;
    for (std::size_t i = 0; i < families.size(); ++i) {
        if (families[i] != kReelFaceFamily) continue;
        Face face;
        face.file = impl_->privateFaces / kReelFaceFile;
        std::error_code ec;
        if (!fs::is_regular_file(face.file, ec) || std::find(refused.begin(), refused.end(), face.file) != refused.end())
            return std::nullopt;
        return FamilyFace{i, std::move(face)};
    }
    return std::nullopt;
}

// GDI's own choice for the name, which follows the system's substitutes;
// no fixed-pitch face stands in for the reels' one.
std::optional<Face> FaceFinder::findAny(const Font& f, GenericKind kind, bool, const std::vector<fs::path>&) {
    if (kind != GenericKind::SansSerif) return std::nullopt;
    auto data = windows::faceData(f.name, f.bold, f.italic);
    if (!data) return std::nullopt;
    Face face;
    face.bytes = std::move(data->bytes);
    face.index = data->index;
    return face;
}

std::string FaceFinder::lookedForFamily(const std::string& family) const {
    return family == kReelFaceFamily ? std::string(kReelFaceFile) + " beside the program" : "";
}

std::string FaceFinder::lookedForAny(const std::string&, GenericKind kind, bool) const {
    return kind == GenericKind::SansSerif ? "any outline face the system gives for that name" : "";
}

const char* videoDrivers() { return "windows"; }

double desktopScale(SDL_Window* window) { return windows::windowScale(windowHandle(window)); }
bool shrinksToFitScreen() { return true; }

// SDL hands Windows' messages to the window on as system messages: a new
// resolution or monitor layout, and a new density for the window.
void watchScreen(SDL_Window*) { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

bool screenChangedBy(const void* message) {
    const auto* m = static_cast<const SDL_SysWMmsg*>(message);
    return m && m->subsystem == SDL_SYSWM_WINDOWS &&
           (m->msg.win.msg == WM_DISPLAYCHANGE || m->msg.win.msg == 0x02E0 /* WM_DPICHANGED */);
}

// The primary monitor as it is now, measured on its full size.
std::optional<Rect> screenBounds(SDL_Window*) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) return std::nullopt;
    const RECT& r = info.rcMonitor;
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void showErrorBox(SDL_Window* window, const std::string& title, const std::string& message) {
    windows::showErrorBox(title, message, windowHandle(window));
}

// A window program's stderr goes nowhere a player looks.
void showFatalError(const std::string& title, const std::string& message) {
    windows::showErrorBox(title, message, nullptr);
}

}  // namespace ui::os

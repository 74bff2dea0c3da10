// The Windows part of the backend (ui/sdl/os.h), on the plain Win32 parts
// beside it.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/sdl/os.h"
#include "ui/windows/files.h"
#include "ui/windows/fonts.h"
#include "ui/windows/system.h"
#include "ui/windows/text.h"

namespace ui::os {

namespace fs = std::filesystem;

namespace {

// Windows' Terminal is a raster font with no size near the reels' 333 px.
// A blocky face ships beside the program in its place (its licence, the
// OFL, is in the zip); without it the reels take the built-in digits.
constexpr const wchar_t* kReelFaceFile = L"DotGothic16-Regular.ttf";
// DotGothic16 stands taller and wider for its size than Terminal: at the
// design's height its widest digit, a bold italic "2", would be 231 px in a
// 197 px reel window, and its foot below the window. Three quarters leave
// the "2" 174 px wide and every foot 24 px above the window's bottom.
constexpr double kReelFaceSize = 0.75;

// Wine's Tahoma Bold, as fonts-wine's on Linux, has the bold face's widths
// but strokes as light as the regular's: it is drawn again a little to the
// right, by a fourteenth of the height, as Windows makes a bold it lacks.
// It is known by the vendor its OS/2 table names.
bool isWinesLightBold(const windows::FaceData& face) {
    const std::vector<std::uint8_t>& ttf = face.bytes;
    if (!face.bold || face.family != "Tahoma" || face.index != 0 || ttf.size() < 12) return false;
    auto be = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | ttf[at + static_cast<std::size_t>(i)];
        return v;
    };
    const std::uint32_t tables = be(4, 2);
    for (std::uint32_t i = 0; i < tables && 12 + 16 * (i + 1) <= ttf.size(); ++i) {
        const std::size_t entry = 12 + 16 * i;
        if (std::memcmp(ttf.data() + entry, "OS/2", 4) != 0) continue;
        const std::uint64_t at = be(entry + 8, 4);
        return at + 62 <= ttf.size() && std::memcmp(ttf.data() + at + 58, "Wine", 4) == 0;
    }
    return false;
}

void* windowHandle(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return nullptr;
    return info.info.win.window;
}

}  // namespace

fs::path programFolder() { return windows::programFolder(); }

fs::path bareName(std::string_view utf8) {
    if (utf8.empty() || utf8 == "." || utf8 == ".." || utf8.find_first_of("/\\:") != std::string_view::npos)
        return {};
    return windows::pathFromUtf8(utf8);
}

std::optional<std::vector<std::uint8_t>> readRegularFile(const fs::path& path, std::uintmax_t maxBytes, bool& present) {
    return windows::readRegularFile(path, maxBytes, present);
}

std::vector<fs::path> alertSoundFiles() {
    if (auto file = windows::defaultAlertPath()) return {*file};
    return {};
}

void prepareAudio() {}  // SDL's own choice of drivers

struct FaceFinder::Impl {
    fs::path privateFaces;
};

FaceFinder::FaceFinder(fs::path privateFaces) : impl_(std::make_unique<Impl>()) {
    impl_->privateFaces = std::move(privateFaces);
}

FaceFinder::~FaceFinder() = default;

void FaceFinder::prepare() {}

fs::path FaceFinder::defaultFolder() { return programFolder(); }

std::optional<Face> FaceFinder::find(const Font& f) {
    Face face;
    if (f.name == "Terminal") {
        if (impl_->privateFaces.empty()) return std::nullopt;
        face.file = impl_->privateFaces / kReelFaceFile;
        std::error_code ec;
        if (!fs::is_regular_file(face.file, ec)) return std::nullopt;
        face.size = kReelFaceSize;
        return face;
    }
    // GDI's own choice for the name, which follows the system's substitutes.
    auto data = windows::faceData(f.name, f.bold, f.italic);
    if (!data) return std::nullopt;
    if (f.bold && isWinesLightBold(*data)) face.overstrike = std::max(1, static_cast<int>(std::lround(f.height / 14.0)));
    face.bytes = std::move(data->bytes);
    face.index = data->index;
    return face;
}

std::string FaceFinder::lookedFor(const std::string& name) const {
    if (name == "Terminal") return "DotGothic16-Regular.ttf beside the program";
    return "any outline face the system gives for that name";
}

void prepareDisplay() {}

const char* videoDrivers() { return "windows"; }

int desktopScale(SDL_Window* window) { return windows::windowScale(windowHandle(window)); }

std::unique_ptr<Keyboard> openKeyboard(SDL_Window*) { return nullptr; }  // SDL reads the keys

void windowClosing(SDL_Window*) {}

void showErrorBox(SDL_Window* window, const std::string& title, const std::string& message) {
    windows::showErrorBox(title, message, windowHandle(window));
}

}  // namespace ui::os

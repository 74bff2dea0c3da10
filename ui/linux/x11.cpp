// The window on Linux: X11's density setting, its errors at the end, and
// SDL's own error box.
#include "ui/linux/x11.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ui/sdl/os.h"

// Last, since Xlib's header makes names such as None and Expose macros.
#include <SDL_syswm.h>

namespace ui::os {

const char* videoDrivers() { return "x11,wayland,KMSDRM"; }

int scaleForXftDpi(std::string_view resources) {
    // One "name:\tvalue" a line, as xrdb leaves it on the root window.
    while (!resources.empty()) {
        std::string_view line = resources.substr(0, resources.find('\n'));
        resources.remove_prefix(std::min(resources.size(), line.size() + 1));
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = line.substr(0, colon), value = line.substr(colon + 1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        if (name != "Xft.dpi") continue;
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        double dpi = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
        if (error != std::errc() || !std::isfinite(dpi)) return 1;
        // Past 4 no desktop screen goes, and the window would not fit.
        return static_cast<int>(std::lround(std::clamp(dpi / 96.0, 1.0, 4.0)));
    }
    return 1;
}

int desktopScale(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 1;
    // SDL has libX11 loaded already; this only finds the one function in it.
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return 1;
    int scale = 1;
    // The RESOURCE_MANAGER property of the root window, as read when SDL
    // connected to the display.
    using ResourceString = char* (*)(Display*);
    if (auto resources = reinterpret_cast<ResourceString>(SDL_LoadFunction(x11, "XResourceManagerString")))
        if (const char* db = resources(info.info.x11.display)) scale = scaleForXftDpi(db);
    SDL_UnloadObject(x11);
    return scale;
}

// Destroying its window, SDL still sends a request or two about it (the
// release of an input grab) that the server answers with BadWindow, and
// Xlib's default handler ends the program with status 1 for it: a close
// that went well would look like a failure. At the end nothing such an
// error says can matter.
void windowClosing(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* x11 = SDL_LoadObject("libX11.so.6");
    if (!x11) return;
    using Handler = int (*)(Display*, XErrorEvent*);
    if (auto setHandler = reinterpret_cast<Handler (*)(Handler)>(SDL_LoadFunction(x11, "XSetErrorHandler")))
        setHandler([](Display*, XErrorEvent*) { return 0; });
    SDL_UnloadObject(x11);  // SDL keeps the library loaded
}

void showErrorBox(SDL_Window* window, const std::string& title, const std::string& message) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), window);
}

}  // namespace ui::os

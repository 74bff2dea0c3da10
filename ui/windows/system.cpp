#include "ui/windows/system.h"

#include "ui/windows/text.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace ui::windows {

namespace {

std::wstring expanded(const std::wstring& text) {
    DWORD n = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (n == 0) return text;
    std::wstring out(n, L'\0');
    DWORD m = ExpandEnvironmentStringsW(text.c_str(), out.data(), n);
    if (m == 0 || m > n) return text;
    out.resize(m - 1);
    return out;
}

// A function that only newer Windows has, looked up at run time so the
// program still starts on the older ones.
template <typename F>
F entry(const wchar_t* dll, const char* name) {
    HMODULE module = GetModuleHandleW(dll);
    if (!module) module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

namespace {

// The scheme's value for the default beep, as it stands; nothing when
// there is none to be read.
std::optional<std::wstring> defaultBeepValue() {
    const wchar_t* key = L"AppEvents\\Schemes\\Apps\\.Default\\.Default\\.Current";
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    DWORD type = 0, bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, key, nullptr, flags, &type, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key, nullptr, flags, &type, value.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

}  // namespace

bool defaultAlertOff() {
    auto value = defaultBeepValue();
    return value && value->empty();
}

std::optional<std::filesystem::path> defaultAlertPath() {
    auto value = defaultBeepValue();
    if (!value || value->empty()) return std::nullopt;
    // The scheme's own editor writes %SystemRoot% into either type.
    std::filesystem::path file(expanded(*value));
    if (file.empty()) return std::nullopt;
    // A bare name is one of Windows' own sounds, never the working folder's.
    if (file.is_relative()) {
        std::wstring windows(MAX_PATH, L'\0');
        UINT n = GetWindowsDirectoryW(windows.data(), MAX_PATH);
        if (n == 0 || n >= MAX_PATH) return std::nullopt;
        windows.resize(n);
        file = std::filesystem::path(windows) / L"Media" / file;
    }
    return file;
}

double scaleForDpi(unsigned dpi) { return dpi == 0 ? 1.0 : dpi / 96.0; }

double windowScale(void* hwnd) {
    using ForWindow = UINT(WINAPI*)(HWND);
    using ForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    HWND window = static_cast<HWND>(hwnd);
    if (window) {
        if (auto forWindow = entry<ForWindow>(L"user32.dll", "GetDpiForWindow")) return scaleForDpi(forWindow(window));
    }
    if (auto forMonitor = entry<ForMonitor>(L"shcore.dll", "GetDpiForMonitor")) {
        HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                                  : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        UINT x = 0, y = 0;
        if (monitor && SUCCEEDED(forMonitor(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y))) return scaleForDpi(x);
    }
    HDC screen = GetDC(nullptr);
    if (!screen) return 1;
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return scaleForDpi(dpi > 0 ? static_cast<unsigned>(dpi) : 0);
}

void showErrorBox(std::string_view titleUtf8, std::string_view messageUtf8, void* owner) {
    // Text that is not UTF-8 is shown with its bad bytes replaced, not dropped.
    auto lenient = [](std::string_view utf8) {
        if (auto wide = widen(utf8)) return *wide;
        int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
        std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
        if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
        return out;
    };
    std::wstring title = lenient(titleUtf8), message = lenient(messageUtf8);
    MessageBoxW(static_cast<HWND>(owner), message.c_str(), title.c_str(),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND | (owner ? MB_APPLMODAL : MB_TASKMODAL));
}

}  // namespace ui::windows

// The system's default alert sound, made a test's own for as long as this
// lives: on Linux the sound theme's bell under `home`, on Windows the file
// the user's sound scheme names.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace testing_support {

// A browser has no alert sound: the player goes straight to its tone there.
#ifdef __EMSCRIPTEN__
inline constexpr bool kSystemHasAlertSound = false;
#else
inline constexpr bool kSystemHasAlertSound = true;
#endif

class AlertSound {
public:
    // `home`: a folder of the test's own, where file() is to be written.
    explicit AlertSound(const std::filesystem::path& home) {
#ifdef _WIN32
        file_ = home / "bell.wav";
        const std::wstring value = file_.wstring();
        RegSetKeyValueW(HKEY_CURRENT_USER, kScheme, nullptr, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
#else
        const std::filesystem::path dir = home / "sounds/freedesktop/stereo";
        std::filesystem::create_directories(dir);
        file_ = dir / "bell.wav";
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", "/nonexistent", 1);
#endif
    }
    ~AlertSound() {
#ifdef _WIN32
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kScheme, nullptr);
#else
        ::setenv("XDG_DATA_HOME", "/nonexistent", 1);
#endif
    }
    AlertSound(const AlertSound&) = delete;
    AlertSound& operator=(const AlertSound&) = delete;

    const std::filesystem::path& file() const { return file_; }

    // The system's alert turned off: Windows' "No Sounds" scheme, the
    // theme's bell.disabled.
    void turnOff() {
#ifdef _WIN32
        RegSetKeyValueW(HKEY_CURRENT_USER, kScheme, nullptr, REG_SZ, L"", sizeof(wchar_t));
#else
        std::ofstream(file_.parent_path() / "bell.disabled");
#endif
    }

private:
#ifdef _WIN32
    static constexpr const wchar_t* kScheme = L"AppEvents\\Schemes\\Apps\\.Default\\.Default\\.Current";
#endif
    std::filesystem::path file_;
};

}  // namespace testing_support

/*
 * Converts text between UTF-8 and UTF-16 in two calls, one to measure and one to fill, both
 * refusing malformed input.
 */
#include "ui/windows/text.h"

#include <windows.h>

#include <climits>

namespace ui::windows {

std::optional<std::wstring> widen(std::string_view utf8) {
    // The Win32 call fails on a length of zero, so empty text is answered here, distinct from
    // nullopt.
    if (utf8.empty()) return std::wstring();
    if (utf8.size() > INT_MAX) return std::nullopt;
    const int in = static_cast<int>(utf8.size());
    // With an explicit length, n counts no terminator: the three bytes of "€" give 1.
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), in, wide.data(), n) != n) return std::nullopt;
    return wide;
}

std::optional<std::string> narrow(std::wstring_view wide) {
    if (wide.empty()) return std::string();
    if (wide.size() > INT_MAX) return std::nullopt;
    const int in = static_cast<int>(wide.size());
    // For CP_UTF8 the last two arguments must be null, or the call fails.
    int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), in, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string utf8(static_cast<std::size_t>(n), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), in, utf8.data(), n, nullptr, nullptr) != n)
        return std::nullopt;
    return utf8;
}

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    auto wide = widen(utf8);
    // Empty text and malformed text both end as an empty path.
    return wide ? std::filesystem::path(*wide) : std::filesystem::path();
}

}  // namespace ui::windows

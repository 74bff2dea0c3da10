#include "ui/windows/win32_files.h"

#include "ui/windows/text.h"

#include <windows.h>

#include <algorithm>

namespace ui::windows {

namespace {

struct Handle {
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

}  // namespace

std::filesystem::path programFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return {};
        if (n < name.size()) {  // a name that filled the buffer may have been cut
            name.resize(n);
            return std::filesystem::path(name).parent_path();
        }
        if (name.size() >= 32768) return {};  // the longest path Windows has
        name.resize(name.size() * 2);
    }
}

std::optional<std::vector<std::uint8_t>> readRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                         bool& present) {
    // Others may read it meanwhile, not change it. A folder does not open
    // without backup semantics; what opens is checked on the handle, so a
    // name swapped after a look cannot fool it.
    Handle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (file.h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // Nothing there, or a file where a folder of the path should be.
        present = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_DIRECTORY &&
                  error != ERROR_INVALID_NAME && error != ERROR_BAD_NETPATH && error != ERROR_BAD_NET_NAME;
        return std::nullopt;
    }
    present = true;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.h) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    const std::uint64_t size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    if (size > maxBytes) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 30));
        DWORD n = 0;
        if (!ReadFile(file.h, bytes.data() + got, want, &n, nullptr) || n == 0) break;
        got += n;
    }
    bytes.resize(got);  // a file that shrank while read is taken as it stands
    return bytes;
}

std::filesystem::path bareName(std::string_view utf8) {
    if (utf8.empty() || utf8 == "." || utf8 == ".." || utf8.find_first_of("/\\:") != std::string_view::npos)
        return {};
    return pathFromUtf8(utf8);
}

}  // namespace ui::windows

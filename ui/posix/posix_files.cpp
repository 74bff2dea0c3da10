// Files on a POSIX system (Linux, and a page's folder in the browser): the
// program's folder and the careful reader of files that anyone could have
// put beside it. Without /proc (a page), there is no program folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ui/sdl/system_seam.h"

namespace ui::os {

namespace fs = std::filesystem;

fs::path programFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path bareName(std::string_view utf8) {
    if (utf8.empty() || utf8.find('/') != std::string_view::npos || utf8 == "." || utf8 == "..") return {};
    return fs::path(utf8);
}

std::optional<std::vector<std::uint8_t>> readRegularFile(const fs::path& path, std::uintmax_t maxBytes, bool& present) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A dangling link is there, too.
        struct stat link {};
        present = (errno != ENOENT && errno != ENOTDIR) || ::lstat(path.c_str(), &link) == 0;
        return std::nullopt;
    }
    present = true;
    std::optional<std::vector<std::uint8_t>> result;
    struct stat st {};
    // Checked on the opened descriptor, so a swap after the check cannot fool it.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= maxBytes) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);  // a file that shrank while read is taken as it stands
        result = std::move(bytes);
    }
    ::close(fd);
    return result;
}

}  // namespace ui::os

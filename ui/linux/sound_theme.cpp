// The desktop's alert: the bell of the freedesktop sound theme.
#include <cstdlib>

#include "ui/sdl/system_seam.h"

namespace ui::os {

namespace fs = std::filesystem;

namespace {

// The theme's bell files, best first; `disabled` tells that the theme
// turned the bell off before naming any.
std::vector<fs::path> bellFiles(bool& disabled) {
    const std::string name = "bell";
    disabled = false;
    // The theme's search path: the user's data folder, then the system's.
    std::vector<fs::path> bases;
    const char* home = std::getenv("HOME");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) bases.emplace_back(dataHome);
    else if (home && *home) bases.push_back(fs::path(home) / ".local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        if (end > start) bases.emplace_back(dirs.substr(start, end - start));
        start = end + 1;
    }
    std::vector<fs::path> files;
    for (const fs::path& base : bases) {
        for (const char* profile : {"stereo", ""}) {
            fs::path dir = base / "sounds" / "freedesktop" / profile;
            std::error_code ec;
            if (fs::exists(dir / (name + ".disabled"), ec)) {
                disabled = files.empty();
                return files;
            }
            for (const char* ext : {".oga", ".ogg", ".wav"}) {
                fs::path file = dir / (name + ext);
                if (fs::is_regular_file(file, ec)) files.push_back(file);
            }
        }
    }
    return files;
}

}  // namespace

std::vector<fs::path> alertSoundFiles() {
    bool disabled = false;
    return bellFiles(disabled);
}

bool alertSoundOff() {
    bool disabled = false;
    bellFiles(disabled);
    return disabled;
}

}  // namespace ui::os

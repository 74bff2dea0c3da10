// A fresh folder under the system's temporary folder, removed with all it holds.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace testing_support {

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // A name no one else has taken: create_directory makes it only if it
        // is not there yet.
        std::random_device seed;
        std::mt19937_64 draw(seed());
        for (;;) {
            path = std::filesystem::temp_directory_path() / ("brimvale-" + std::to_string(draw() % 1000000000));
            std::error_code ec;
            if (std::filesystem::create_directory(path, ec)) return;
            if (ec) throw std::filesystem::filesystem_error("cannot make a temporary folder", path, ec);
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

}  // namespace testing_support

// Sound files played by bare name through SDL_mixer, the caller waiting for
// the end. A file that cannot be played is replaced by the desktop's alert.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/platform.h"

struct Mix_Chunk;

namespace ui {

// The largest sound file read, and the longest sound played: anything larger
// is treated as unreadable, so that no file can stall the game for long.
inline constexpr std::uintmax_t kMaxSoundFileBytes = 16u << 20;
inline constexpr std::uint32_t kMaxSoundMillis = 60'000;
// The most memory converting one sound to the device's format may take.
inline constexpr std::uint64_t kMaxConversionBytes = 128u << 20;

// Samples in the output device's format.
struct DeviceFormat {
    int frequency = 44100;
    std::uint16_t format = 0x8010;  // AUDIO_S16LSB
    int channels = 2;
};

struct Pcm {
    std::vector<std::uint8_t> bytes;
    std::uint32_t millis = 0;
};

// Decodes a RIFF WAVE file and converts it to the device's format; nothing
// for bytes that are not a playable wave of at most kMaxSoundMillis, whole.
std::optional<Pcm> decodeWav(std::span<const std::uint8_t> bytes, const DeviceFormat& device);

// The sound a bare name stands for. The first folder holding anything of that
// name decides: nothing if that is not a regular file holding a playable wave.
std::optional<Pcm> loadSound(const std::vector<std::filesystem::path>& dirs, const std::string& bareName,
                             const DeviceFormat& device);

// A short tone in the device's format, for a system without an alert sound.
Pcm builtInAlert(const DeviceFormat& device);

class MixerSoundPlayer : public SoundPlayer {
public:
    // Bare names are looked up in these folders, in order.
    explicit MixerSoundPlayer(std::vector<std::filesystem::path> searchDirs);
    ~MixerSoundPlayer() override;

    void play(const std::string& bareName) override;

    // What the last play was given: the named file, or the alert in its place.
    enum class Played { Nothing, File, Alert };
    Played lastPlayed() const { return last_; }

    // Folders a game looks in: the working directory, the program's own
    // folder, the installed data folder.
    static std::vector<std::filesystem::path> defaultSearchDirs(const std::filesystem::path& dataDir);

private:
    bool openDevice();
    std::optional<Pcm> load(const std::string& bareName);
    const Pcm& alert();
    void playPcm(const Pcm& pcm);
    // Closes the device once no sound has played for a while; on SDL's timer thread.
    static std::uint32_t closeWhenIdle(std::uint32_t interval, void*);

    std::vector<std::filesystem::path> dirs_;
    bool opened_ = false;
    bool unavailable_ = false;
    DeviceFormat device_;
    std::optional<Pcm> alert_;
    Played last_ = Played::Nothing;
};

}  // namespace ui

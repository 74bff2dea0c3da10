// Sound files played by bare name on an audio output, the caller waiting
// for the end. A file that cannot be played is replaced by the desktop's
// alert, that by a built-in tone, that by silence of the same length.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/platform.h"
#include "ui/sdl/audio_output.h"

namespace ui {

// The largest sound file read, and the longest sound played: anything larger
// is treated as unplayable, so that no file can stall the game for long.
inline constexpr std::uintmax_t kMaxSoundFileBytes = 16u << 20;
inline constexpr std::uint32_t kMaxSoundMillis = 60'000;
// The most memory converting one sound to the device's format may take.
inline constexpr std::uint64_t kMaxConversionBytes = 128u << 20;

// Samples converted for one device format, and only for that one.
struct Pcm {
    std::vector<std::uint8_t> bytes;
    std::uint32_t millis = 0;
    DeviceFormat format;
};

// Decodes a RIFF WAVE file and converts it to the device's format; nothing
// for bytes that are not a playable wave within the limits above.
std::optional<Pcm> decodeWav(std::span<const std::uint8_t> bytes, const DeviceFormat& device,
                             std::uint32_t* millis = nullptr);
// The same for an Ogg Vorbis file; its length is checked before it is
// decoded. (Built where libvorbisfile is: on Linux.)
std::optional<Pcm> decodeVorbis(std::span<const std::uint8_t> bytes, const DeviceFormat& device);

// The sound a bare name stands for. The first folder holding anything of that
// name (a dangling link too) decides: nothing if that is not a regular file
// holding a playable wave. `millis` gets the length the file claims, when
// its header could be read.
std::optional<Pcm> loadSound(const std::vector<std::filesystem::path>& dirs, const std::string& bareName,
                             const DeviceFormat& device, std::uint32_t* millis = nullptr);

// The system's default alert sound (ui/sdl/system_seam.h): the first of its files
// that plays within the limits above.
std::optional<Pcm> loadAlertSound(const DeviceFormat& device);

// A short tone in the device's format, for a system without an alert sound.
Pcm builtInAlert(const DeviceFormat& device);

// Folders a game looks in: the working directory, the program's own
// folder, the installed data folder.
std::vector<std::filesystem::path> defaultSoundDirs(const std::filesystem::path& dataDir);

class FileSoundPlayer : public SoundPlayer {
public:
    // Bare names are looked up in these folders, in order.
    FileSoundPlayer(std::vector<std::filesystem::path> searchDirs, AudioOutput& output);
    ~FileSoundPlayer() override;
    FileSoundPlayer(const FileSoundPlayer&) = delete;
    FileSoundPlayer& operator=(const FileSoundPlayer&) = delete;

    // Never fails: whatever goes wrong, the sound's time passes.
    void play(const std::string& bareName) noexcept override;

    // Closes the device once the game has been quiet for a second: SDL's
    // audio thread wakes for every buffer even while paused. Spins follow
    // each other closer than that, and a device opens again in about a
    // millisecond, with the sound that opens it.
    std::optional<Millis> nextDeadline() const override { return closeAt_; }
    void deadlineReached() override;
    static constexpr Millis kIdleCloseMillis = 1000;

    // What the last play gave: the named file, the alert in its place, the
    // built-in tone, or silence; Off: nothing at once, the system having
    // its alert sound turned off.
    enum class Played { Nothing, File, Alert, Tone, Silence, Off };
    Played lastPlayed() const { return last_; }

private:
    bool deviceOpen();
    // Opens the device, where it is not, and starts `first` with it where
    // the device takes it as it opens (`queued`).
    bool openDevice(const Pcm* first, bool& queued);
    void closeDevice();
    const Pcm* alert();
    const Pcm* tone();
    // Plays and waits until the device has played it all, or, without a
    // device, lets its time pass; false when nothing of it could be played.
    // `queued`: the device already has it.
    bool playPcm(const Pcm& pcm, bool queued);
    void wait(Millis span);
    // False once the game is to end at once: no sound waits any longer.
    bool sleep(Millis span);

    std::vector<std::filesystem::path> dirs_;
    AudioOutput& output_;
    std::optional<DeviceFormat> device_;
    DeviceFormat opened_;  // the format the device opened in last
    bool unavailable_ = false;  // no device: silence until the next quiet spell
    std::optional<Millis> closeAt_;
    // The alert and the tone, each converted for the format it was made for.
    std::optional<DeviceFormat> alertFor_;
    std::optional<Pcm> alert_;  // none: the theme has none that plays
    bool alertOff_ = false;     // the system has it turned off
    std::optional<Pcm> tone_;
    Played last_ = Played::Nothing;
    bool ending_ = false;
    Millis began_ = 0;  // when the sound under way was asked for
};

}  // namespace ui

#include "ui/sdl/sound.h"

#include <algorithm>

#include "ui/sdl/system_seam.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

// Runs a step that may throw (a bad_alloc as much as any); false if it did.
template <class F>
bool attempt(F&& step) noexcept {
    try {
        return step();
    } catch (...) {
        return false;
    }
}

// How long the device may take no samples at all, counted in the player's
// own waits rather than on the clock: a process stopped and continued
// (SIGSTOP) finds the clock far on, and its device only just woken.
constexpr Millis kStallMillis = 2000;

}  // namespace

FileSoundPlayer::FileSoundPlayer(std::vector<fs::path> searchDirs, AudioOutput& output)
    : dirs_(std::move(searchDirs)), output_(output) {}

FileSoundPlayer::~FileSoundPlayer() { closeDevice(); }

void FileSoundPlayer::deadlineReached() {
    closeAt_.reset();
    closeDevice();
    unavailable_ = false;  // worth another try at the next sound
    // A device still opening is closed once it is there.
    if (output_.stillOpening()) closeAt_ = output_.now() + kIdleCloseMillis;
}

bool FileSoundPlayer::deviceOpen() { return device_ && !output_.lost(); }

bool FileSoundPlayer::openDevice(const Pcm* first, bool& queued) {
    queued = false;
    if (deviceOpen()) return true;
    // A device that went away is closed, and the default device opened in its place.
    if (device_) closeDevice();
    if (unavailable_) return false;
    device_ = first && !first->bytes.empty() ? output_.openPlaying(first->bytes, first->format, queued) : output_.open();
    if (device_) opened_ = *device_;
    if (!device_ && output_.stillOpening()) return false;  // the next sound looks again
    if (!device_ || device_->frequency <= 0 || device_->channels <= 0 || device_->frameBytes() <= 0) {
        queued = false;
        closeDevice();
        // Not tried again until the game has been quiet a while, so that a
        // missing device does not cost every sound its attempt.
        unavailable_ = true;
        return false;
    }
    return true;
}

void FileSoundPlayer::closeDevice() {
    output_.close();
    device_.reset();
}

const Pcm* FileSoundPlayer::alert() {
    const DeviceFormat format = device_.value_or(DeviceFormat{});
    if (alertFor_ != format) {
        alert_.reset();
        alertFor_ = format;
        alertOff_ = os::alertSoundOff();
        if (!alertOff_) alert_ = loadAlertSound(format);
    }
    return alert_ ? &*alert_ : nullptr;
}

const Pcm* FileSoundPlayer::tone() {
    const DeviceFormat format = device_.value_or(DeviceFormat{});
    if (!tone_ || tone_->format != format) {
        tone_.reset();
        tone_ = builtInAlert(format);
    }
    return &*tone_;
}

bool FileSoundPlayer::sleep(Millis span) {
    // In short slices, taking in input between them, so that a flood of it
    // while the sound plays overflows no queue, and the game can end at once.
    while (span > 0 && !ending_) {
        const Millis slice = std::min<Millis>(span, 10);
        output_.sleep(slice);
        span -= slice;
        if (whileWaiting && !whileWaiting()) ending_ = true;
    }
    return !ending_;
}

void FileSoundPlayer::wait(Millis span) {
    attempt([&] { return sleep(span); });
}

bool FileSoundPlayer::playPcm(const Pcm& pcm, bool queued) {
    if (!device_) {
        // No device: the sound still takes its time, so the game keeps its
        // rhythm; the time spent waiting for one is part of it.
        wait(std::max<Millis>(0, static_cast<Millis>(pcm.millis) - (output_.now() - began_)));
        return true;
    }
    // A sound converted for another format would play at the wrong speed.
    if (pcm.format != *device_) return false;
    if (pcm.bytes.empty()) {
        wait(pcm.millis);
        return true;
    }
    const double bytesPerMilli = device_->frequency * device_->frameBytes() / 1000.0;
    auto millisOf = [&](std::uint64_t bytes) { return static_cast<Millis>(static_cast<double>(bytes) / bytesPerMilli + 0.999); };
    const Millis queuedAt = output_.now();
    if (!queued && !output_.queue(pcm.bytes)) {
        closeDevice();
        wait(pcm.millis);
        return true;
    }
    // Wait for the device to take it all: as long as it plays on, however
    // late, and no longer than it makes no progress for a while.
    std::uint64_t pending = output_.pendingBytes();
    Millis stalled = 0;
    Millis waited = 0;
    const Millis bound = 2 * static_cast<Millis>(pcm.millis) + kStallMillis;
    while (pending > 0) {
        if (output_.lost()) {
            // What it did not play goes by as silence.
            closeDevice();
            wait(millisOf(pending));
            return true;
        }
        const Millis step = std::clamp<Millis>(millisOf(pending), 1, 10);
        if (!sleep(step)) break;
        waited += step;
        const std::uint64_t left = output_.pendingBytes();
        stalled = left < pending ? 0 : stalled + step;
        pending = left;
        if (stalled >= kStallMillis || waited >= bound) {
            // A device that takes nothing is given up: the next sound opens another.
            closeDevice();
            return true;
        }
    }
    // What the device took last is still in its buffer.
    sleep(output_.bufferMillis());
    // And no sound is over before its length: a driver that plays to no
    // one may take samples faster than they are heard (SDL's dummy driver
    // by a tenth, its disk driver told not to wait at once).
    sleep(queuedAt + static_cast<Millis>(pcm.millis) - output_.now());
    output_.pause();
    return true;
}

void FileSoundPlayer::play(const std::string& bareName) noexcept {
    if (ending_) return;
    closeAt_.reset();
    attempt([&] {
        began_ = output_.now();
        return true;
    });
    std::uint32_t claimed = 0;
    std::optional<Pcm> sound;
    auto load = [&](const DeviceFormat& format) {
        attempt([&] {
            sound = loadSound(dirs_, bareName, format, &claimed);
            return true;
        });
    };
    bool queued = false;
    if (attempt([&] { return deviceOpen(); })) {
        load(*device_);
    } else {
        // Made for the format the device opened in last (at first, the one
        // asked for), the sound is started by the open itself.
        load(opened_);
        attempt([&] { return openDevice(sound ? &*sound : nullptr, queued); });
        if (device_ && sound && sound->format != *device_) load(*device_);
    }
    bool done = false;
    if (sound) {
        last_ = Played::File;
        done = attempt([&] { return playPcm(*sound, queued); });
        claimed = sound->millis;
        sound.reset();
    }
    if (!done) {
        last_ = Played::Alert;
        done = attempt([&] {
            const Pcm* a = alert();
            return a && playPcm(*a, false);
        });
    }
    if (!done && alertOff_) {
        // As the system itself does: nothing, and no time.
        last_ = Played::Off;
        done = true;
    }
    if (!done) {
        last_ = Played::Tone;
        done = attempt([&] { return playPcm(*tone(), false); });
    }
    if (!done) {
        last_ = Played::Silence;
        wait(claimed ? claimed : 150);
    }
    attempt([&] {
        closeAt_ = output_.now() + kIdleCloseMillis;
        return true;
    });
}

}  // namespace ui

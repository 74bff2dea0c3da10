// An audio device in virtual time, for the real sound player: it takes
// queued samples at its rate as the virtual clock runs, and a test can make
// it stall, freeze with the whole process, vanish, fail, open late or open
// in another format. Every sound queued is kept with how much of it was played.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "support/virtual_platform.h"
#include "ui/sdl/audio_output.h"

namespace testing_support {

class VirtualAudioOutput : public ui::AudioOutput {
public:
    explicit VirtualAudioOutput(VirtualPlatform& platform) : platform_(platform) {}

    // The format of each open in turn; the last one stays. Nothing: no device.
    std::deque<std::optional<ui::DeviceFormat>> formats{ui::DeviceFormat{}};
    // Called at each queue, to make it throw or fail (return false).
    std::function<bool()> onQueue;
    // Spans of virtual time in which the device takes nothing.
    struct Span {
        Millis from, to;
    };
    std::vector<Span> stalls;
    // The whole process stopped (SIGSTOP) at `from` until `to`: a sleep
    // across it returns late, and the device takes nothing meanwhile.
    std::optional<Span> frozen;
    // The device disappears at this moment.
    std::optional<Millis> removedAt;
    // How many times faster than its rate the device takes samples, as a
    // driver that plays to no one may.
    unsigned pace = 1;
    // The device is there only from this moment: an open before it waits
    // up to openWait, as SDL's output does, and gives nothing yet.
    std::optional<Millis> readyAt;
    Millis openWait = 500;

    struct Sound {
        Millis at;
        std::uint64_t bytes;
        std::uint64_t played = 0;
        ui::DeviceFormat format;
        Millis millis() const { return static_cast<Millis>(bytes * 1000 / rate(format)); }
        Millis playedMillis() const { return static_cast<Millis>(played * 1000 / rate(format)); }
    };
    std::vector<Sound> sounds;
    int opens = 0, closes = 0;
    std::vector<Millis> closeTimes;

    static std::uint64_t rate(const ui::DeviceFormat& f) {
        return static_cast<std::uint64_t>(f.frequency) * static_cast<std::uint64_t>(f.frameBytes());
    }
    bool isOpen() const { return format_.has_value(); }

    std::optional<ui::DeviceFormat> open() override {
        ++opens;
        if (readyAt && platform_.clock < *readyAt) {
            const Millis waited = std::min(openWait, *readyAt - platform_.clock);
            if (!opening_) platform_.clock += waited;  // a second look does not wait again
            opening_ = platform_.clock < *readyAt;
            if (opening_) return std::nullopt;
        }
        opening_ = false;
        checkRemoved(platform_.clock);
        format_ = formats.front();
        if (formats.size() > 1) formats.pop_front();
        pending_ = 0;
        removed_ = false;
        return format_;
    }
    // The first sound queued by the open itself where it opens in the
    // sound's format, as SDL's output does; false: the player queues it.
    bool startsFirst = true;
    std::optional<ui::DeviceFormat> openPlaying(std::span<const std::uint8_t> first, const ui::DeviceFormat& format,
                                                bool& queued) override {
        queued = false;
        std::optional<ui::DeviceFormat> opened = open();
        if (startsFirst && opened && *opened == format) queued = queue(first);
        return opened;
    }
    bool stillOpening() const override { return opening_; }
    void close() override {
        if (!format_) return;
        ++closes;
        closeTimes.push_back(platform_.clock);
        format_.reset();
        pending_ = 0;
    }
    bool queue(std::span<const std::uint8_t> bytes) override {
        if (onQueue && !onQueue()) return false;
        if (!format_ || removed_) return false;
        sounds.push_back({platform_.clock, bytes.size(), 0, *format_});
        pending_ += bytes.size();
        return true;
    }
    std::uint64_t pendingBytes() override { return pending_; }
    Millis bufferMillis() const override { return 6; }
    void pause() override { pending_ = 0; }
    bool lost() override {
        checkRemoved(platform_.clock);
        return removed_;
    }
    Millis now() override { return platform_.clock; }

    void sleep(Millis span) override {
        Millis until = platform_.clock + span;
        if (frozen && platform_.clock <= frozen->from && frozen->from < until) until += frozen->to - frozen->from;
        // The device plays millisecond by millisecond where nothing stops it.
        for (Millis t = platform_.clock; t < until; ++t) {
            checkRemoved(t);
            if (removed_ || !format_ || pending_ == 0 || stalledAt(t)) continue;
            carry_ += rate(*format_) * pace;
            std::uint64_t take = std::min<std::uint64_t>(pending_, carry_ / 1000);
            carry_ -= take * 1000;
            pending_ -= take;
            if (!sounds.empty()) sounds.back().played += take;
        }
        platform_.clock = until;
        checkRemoved(until);
    }

private:
    void checkRemoved(Millis t) {
        if (!removedAt || t < *removedAt) return;
        removedAt.reset();
        if (format_) removed_ = true;
    }
    bool stalledAt(Millis t) const {
        if (frozen && t >= frozen->from && t < frozen->to) return true;
        for (const Span& s : stalls)
            if (t >= s.from && t < s.to) return true;
        return false;
    }

    VirtualPlatform& platform_;
    std::optional<ui::DeviceFormat> format_;
    std::uint64_t pending_ = 0;
    std::uint64_t carry_ = 0;
    bool removed_ = false;
    bool opening_ = false;
};

}  // namespace testing_support

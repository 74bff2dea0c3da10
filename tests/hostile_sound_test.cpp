// Sound files the game does not own, as a folder of downloads may hold them:
// each must give the alert in its place, and the game must go on.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

#include "support/temp_dir.h"
#include "support/vorbis_sine.h"
#include "ui/sdl/audio_output.h"
#include "ui/sdl/system_seam.h"
#include "ui/sdl/sound.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing_support::vorbisSine;
using ui::FileSoundPlayer;

namespace {

// The largest single block SDL is asked for: a file of a few bytes must not
// make it reserve gigabytes on the strength of a header.
std::size_t g_largestAlloc = 0;
// Notes the size before asking for it, so a huge request counts even when the C library refuses
// it. The mark only rises; a test sets it to 0 just before the part it measures.
void* trackedMalloc(std::size_t n) {
    g_largestAlloc = std::max(g_largestAlloc, n);
    return std::malloc(n);
}
void* trackedCalloc(std::size_t count, std::size_t n) {
    g_largestAlloc = std::max(g_largestAlloc, count * n);
    return std::calloc(count, n);
}
// Counts the whole new size and not the growth, so a buffer enlarged in small steps is still
// measured at its full length.
void* trackedRealloc(void* p, std::size_t n) {
    g_largestAlloc = std::max(g_largestAlloc, n);
    return std::realloc(p, n);
}
// Installed before anything reaches SDL; the blocks still come from the C
// library, so any freed across the switch are freed by the right allocator.
const bool g_tracking = SDL_SetMemoryFunctions(trackedMalloc, trackedCalloc, trackedRealloc, std::free) == 0;

// The limit on a conversion serves as the limit on any single block. The tests compare with "less
// than", so a block of exactly this size fails too.
constexpr std::size_t kAllocBound = ui::kMaxConversionBytes;

// Builds the bytes of a wave file from its header fields. The defaults make a good 10 ms sound, so
// a case names just the field it spoils and the rest stays valid.
struct Wave {
    std::uint16_t format = 1;  // PCM
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    std::uint32_t frames = 80;  // 10 ms at 8 kHz
    // The claimed lengths replace the number in the header alone. The bytes that follow keep their
    // true length, so a claim of 100'000 can stand before 160 bytes of samples.
    std::optional<std::uint32_t> claimedDataLength = std::nullopt;
    std::optional<std::uint32_t> claimedFmtLength = std::nullopt;

    Bytes bytes() const {
        Bytes v;
        // Writes the low n bytes, lowest first, as RIFF wants them: put(8000, 4) gives 40 1F 00 00
        // in hex. Higher bits are dropped.
        auto put = [&](std::uint64_t x, int n) {
            for (int i = 0; i < n; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
        };
        // Takes exactly four characters, so "fmt " needs its trailing space.
        auto tag = [&](const char* t) {
            for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(t[i]));
        };
        // By default 1 channel of 16 bits makes 2 bytes a frame, and 80 frames make 160 bytes.
        // With 0 channels or 0 bits this is 0, and no samples are written.
        const std::uint32_t frameBytes = channels * bits / 8u;
        const std::uint32_t dataLength = frames * frameBytes;
        tag("RIFF");
        // The 36 are "WAVE" (4), the format chunk with its head (24) and the head of the data
        // chunk (8). With "RIFF" and this length in front, the samples start at byte 44. The true
        // data length is used here even when another is claimed below.
        put(36 + dataLength, 4);
        tag("WAVE");
        tag("fmt ");
        put(claimedFmtLength.value_or(16), 4);
        put(format, 2);
        put(channels, 2);
        put(rate, 4);
        // Widened to 64 bits, as a rate of 4'000'000'000 times 2 bytes does not fit in 32; put()
        // then keeps the low four bytes.
        put(std::uint64_t{rate} * frameBytes, 4);
        put(frameBytes, 2);
        put(bits, 2);
        tag("data");
        put(claimedDataLength.value_or(dataLength), 4);
        // A repeating pattern and not silence, the same on each run.
        for (std::uint32_t i = 0; i < dataLength; ++i) v.push_back(static_cast<std::uint8_t>(i * 37));
        return v;
    }
};

// The fixed seed gives the same bytes on each run, so a case that fails can be run again with the
// same file. Cases take different seeds to get different bytes.
Bytes randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(gen());
    return v;
}

// A file that cannot be opened gives an empty vector and no error.
Bytes fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Silent MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz: what a ".wav"
// that is really an MP3 begins with.
Bytes mp3Bytes() {
    Bytes v;
    for (int frame = 0; frame < 8; ++frame) {
        // A frame without padding is 144 * 128000 / 44100 bytes, 417 rounded down. With that
        // length each header lies where the one before it says the next begins, as a reader
        // looking for several in a row expects.
        Bytes f(417, 0);
        f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x90, f[3] = 0x64;
        v.insert(v.end(), f.begin(), f.end());
    }
    return v;
}

// Works on its own copy, so the caller's bytes stay whole. The good wave has 204 bytes: cut to 30
// it ends inside the 44-byte header, and cut by 40 it keeps 120 of its 160 bytes of samples.
Bytes cut(Bytes v, std::size_t size) {
    v.resize(size);
    return v;
}

// The links of a chained Ogg stream, one after another.
Bytes chain(const std::vector<Bytes>& links) {
    Bytes all;
    for (const Bytes& link : links) all.insert(all.end(), link.begin(), link.end());
    return all;
}

void write(const fs::path& p, const Bytes& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Extends the file past its head with a hole that takes up next to no disk, so 4 GiB can be made
// at once. The head is a good wave, which leaves the size as the reason to refuse it. Returns void
// because ASSERT needs that.
void sparse(const fs::path& p, off_t size, const Bytes& head) {
    write(p, head);
    ASSERT_EQ(::truncate(p.c_str(), size), 0);
}

using testing_support::TempDir;

const char* const kNames[] = {"coins.wav", "in.wav", "win.wav"};

// Each case puts one thing under a sound's name; the other two names hold
// good waves.
struct Case {
    const char* what;
    // Called with the full path of the name under test, at which nothing exists yet.
    std::function<void(const fs::path&)> make;
    FileSoundPlayer::Played expected = FileSoundPlayer::Played::Tone;  // no sound theme here
};

// Beyond broken headers, some of these would hang a careless reader and not just fail it: opening
// a FIFO without a writer waits, and /dev/zero has no end. The wave of 61 s is well formed and is
// refused for its length alone.
std::vector<Case> hostileCases() {
    using Played = FileSoundPlayer::Played;
    const Bytes good = Wave{}.bytes();
    // The bytes are captured by value, since the function runs long after this call has returned.
    auto with = [](Bytes b) { return [b](const fs::path& p) { write(p, b); }; };
    auto link = [](const char* target) { return [target](const fs::path& p) { fs::create_symlink(target, p); }; };
    return {
        {"missing", [](const fs::path&) {}},
        {"empty", with({})},
        {"cut inside the header", with(cut(good, 30))},
        {"cut inside the data", with(cut(good, good.size() - 40))},
        {"random bytes", with(randomBytes(4096, 1))},
        {"bytes after the samples", with([good] {
             // The samples end where the header says, and the 4000 bytes behind them are to be
             // ignored, so this file is expected to play.
             Bytes b = good;
             Bytes r = randomBytes(4000, 2);
             b.insert(b.end(), r.begin(), r.end());
             return b;
         }()), Played::File},
        {"an Ogg Vorbis file", with(fileBytes(fs::path(BRIMVALE_TEST_DATA) / "sine.ogg"))},
        {"an MP3 file", with(mp3Bytes())},
        {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a link to /dev/zero", link("/dev/zero")},
        {"a link to /dev/urandom", link("/dev/urandom")},
        {"a dangling link", link("/nonexistent/brimvale.wav")},
        {"a link to itself", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
        // Root reads whatever the permission bits say: then the file plays.
        {"a good wave without read permission",
         [good](const fs::path& p) {
             // Written first, as the file could not be opened for writing once its permissions are
             // gone.
             write(p, good);
             fs::permissions(p, fs::perms::none);
         },
         ::geteuid() == 0 ? Played::File : Played::Tone},
        {"0 channels", with(Wave{.channels = 0}.bytes())},
        {"255 channels", with(Wave{.channels = 255, .frames = 2}.bytes())},
        {"65535 channels", with(Wave{.channels = 65535, .frames = 0}.bytes())},
        {"a rate of 0", with(Wave{.rate = 0}.bytes())},
        {"a rate of 4 GHz", with(Wave{.rate = 4'000'000'000u}.bytes())},
        {"0 bits a sample", with(Wave{.bits = 0}.bytes())},
        {"a data length past the end", with(Wave{.claimedDataLength = 100'000}.bytes())},
        {"a data length of 4 GiB", with(Wave{.claimedDataLength = 0xFFFFFFF0u}.bytes())},
        {"a data length of 2 GiB", with(Wave{.claimedDataLength = 0x7FFFFFF0u}.bytes())},
        {"a format chunk of 4 GiB", with(Wave{.claimedFmtLength = 0xFFFFFFF0u}.bytes())},
        {"no samples", with(Wave{.frames = 0}.bytes())},
        {"a good wave longer than a minute", with(Wave{.bits = 8, .frames = 8000 * 61}.bytes())},
        {"one byte over the size limit",
         [good](const fs::path& p) { sparse(p, static_cast<off_t>(ui::kMaxSoundFileBytes) + 1, good); }},
        {"a 4 GiB file", [good](const fs::path& p) { sparse(p, off_t{4} << 30, good); }},
    };
}

class HostileSound : public testing::TestWithParam<const char*> {
protected:
    // Runs once before the first test of the suite. The environment belongs to the whole process,
    // so a later test that needs a theme sets its own folders.
    static void SetUpTestSuite() {
        // No sound theme: the alert is the built-in tone, short and always there.
        ::setenv("XDG_DATA_HOME", "/nonexistent", 1);
        ::setenv("XDG_DATA_DIRS", "/nonexistent", 1);
    }
};

TEST_P(HostileSound, EachGivesTheAlertAndTheOtherSoundsStillPlay) {
    // Without the hooks g_largestAlloc would stay 0 and the bound below would hold whatever SDL
    // asked for.
    ASSERT_TRUE(g_tracking);
    const std::string hostile = GetParam();
    TempDir dir;
    ui::SdlAudioOutput output([] { return static_cast<ui::Millis>(SDL_GetTicks64()); });
    // One player and one output serve all the cases, so anything a bad file left behind would show
    // in the sounds after it. The player uses the output and is declared after it, so it is
    // destroyed first.
    FileSoundPlayer player({dir.path}, output);
    for (const Case& c : hostileCases()) {
        SCOPED_TRACE(c.what);
        // Clears what the last case left before anything is written. Otherwise the write would go
        // through a link to its target, or wait on a FIFO; remove_all takes away the link and not
        // what it points to.
        for (const char* name : kNames) fs::remove_all(dir.path / name);
        for (const char* name : kNames)
            if (name != hostile) write(dir.path / name, Wave{}.bytes());
        c.make(dir.path / hostile);
        // Set back after the files are made, so the mark covers the three plays of this case and
        // nothing before them.
        g_largestAlloc = 0;
        for (const char* name : kNames) {
            player.play(name);
            // Read after each play, as the next one replaces it. The two good names must give File
            // even right after the hostile one has failed.
            EXPECT_EQ(player.lastPlayed(), name == hostile ? c.expected : FileSoundPlayer::Played::File) << name;
        }
        EXPECT_LT(g_largestAlloc, kAllocBound);
    }
}

// Test names may not hold a dot, so "coins.wav" becomes "coins".
INSTANTIATE_TEST_SUITE_P(UnderEachName, HostileSound, testing::ValuesIn(kNames), [](const auto& test) {
    std::string n = test.param;
    return n.substr(0, n.find('.'));
});

// The second folder holds a good wave throughout, so a result of nothing means that the search
// stopped at the first. Just a missing name lets it go on; a folder, a broken file or a dangling
// link of that name ends it.
TEST(SoundLookup, TheFirstFolderHoldingTheNameDecides) {
    TempDir first, second;
    write(second.path / "in.wav", Wave{}.bytes());
    const ui::DeviceFormat device;
    EXPECT_TRUE(ui::loadSound({first.path, second.path}, "in.wav", device)) << "missing here: looked for further";
    fs::create_directory(first.path / "in.wav");
    EXPECT_FALSE(ui::loadSound({first.path, second.path}, "in.wav", device)) << "a folder of that name";
    fs::remove(first.path / "in.wav");
    write(first.path / "in.wav", Bytes{'R', 'I', 'F', 'F'});
    EXPECT_FALSE(ui::loadSound({first.path, second.path}, "in.wav", device)) << "a broken file";
    fs::remove(first.path / "in.wav");
    // A check that follows links, as fs::exists does, would call this name missing and go on to
    // the second folder. The lookup has to see the link itself.
    fs::create_symlink("/nonexistent/in.wav", first.path / "in.wav");
    EXPECT_FALSE(ui::loadSound({first.path, second.path}, "in.wav", device)) << "a dangling link";
}

TEST(SoundLookup, NamesThatAreNotBareAreNotLookedUp) {
    TempDir dir;
    fs::create_directory(dir.path / "sub");
    // A good wave at that path, so "sub/in.wav" can be refused for its name alone and not for want
    // of a file.
    write(dir.path / "sub" / "in.wav", Wave{}.bytes());
    for (const char* name : {"", ".", "..", "sub/in.wav", "/etc/passwd"})
        EXPECT_FALSE(ui::loadSound({dir.path}, name, {})) << name;
}

// The desktop's alert comes from folders the user and other packages write
// to: the same limits hold for it, and a file past them gives way to the
// next candidate, then to the built-in tone.
long peakRssKb() {
    // VmHWM is the peak of resident memory in kB. The number is read from behind the six
    // characters of "VmHWM:", and stol skips the blanks before it and stops at the unit. Without
    // such a line the result is -1.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
// Writing 5 brings the kernel's peak down to the present use. Without it the peak of an earlier
// test could hide what the next one takes.
void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Made once per build, as sox takes a few seconds over an hour of bell.
fs::path hourLongBell() {
    fs::path file = fs::path(BRIMVALE_TEST_SCRATCH) / "hour-long-bell.oga";
    if (!fs::exists(file)) {
        // Written under another name and renamed when complete, so a run broken off halfway leaves
        // no partial file for later runs to take as finished. The ending .part tells sox nothing,
        // hence -t ogg. If sox fails, the returned path does not exist and copying it throws.
        fs::path part = file;
        part += ".part";
        std::string command = "sox -n -r 8000 -c 1 -C -1 -t ogg '" + part.string() + "' synth 3600 sine 300 vol 0.3";
        if (std::system(command.c_str()) == 0) fs::rename(part, file);
    }
    return file;
}

// `what` is the length in seconds and the rest of a synth effect. The type is named for .oga and
// otherwise left to the extension.
void soxSound(const fs::path& p, const std::string& what) {
    const std::string type = p.extension() == ".oga" ? "-t ogg " : "";
    std::string command = "sox -n -r 8000 -c 1 " + type + "'" + p.string() + "' synth " + what;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(ThemeAlert, AFilePastTheLimitsGivesWayToTheNextThenToTheTone) {
    using Played = FileSoundPlayer::Played;
    struct ThemeCase {
        const char* what;
        std::function<void(const fs::path& home, const fs::path& system)> make;
        Played played;
        // 0 means that no file passes and the tone plays. Where two files are there, their lengths
        // differ, so the number also tells which was taken.
        std::uint32_t alertMillis = 0;  // of the alert that plays
    } cases[] = {
        {"an hour-long bell.oga",
         [](const fs::path& home, const fs::path&) { fs::copy_file(hourLongBell(), home / "bell.oga"); }, Played::Tone},
        {"a 61 s bell.wav", [](const fs::path& home, const fs::path&) { soxSound(home / "bell.wav", "61 sine 300"); },
         Played::Tone},
        {"a garbage bell.oga",
         [](const fs::path& home, const fs::path&) {
             Bytes b = randomBytes(5000, 3);
             // With the first bytes of a real Ogg page the file cannot be turned away at a glance,
             // so the decoder itself has to cope with the garbage.
             std::memcpy(b.data(), "OggS", 4);
             write(home / "bell.oga", b);
         },
         Played::Tone},
        {"a good short bell.oga behind a bad bell.wav",
         [](const fs::path& home, const fs::path& system) {
             write(home / "bell.wav", randomBytes(3000, 4));
             soxSound(system / "bell.oga", "0.3 sine 300");
         },
         Played::Alert, 300},
        {"a chained bell.oga, 1 s at 8 kHz then 10 s at 44.1 kHz, before a good bell.wav",
         [](const fs::path& home, const fs::path&) {
             // The links differ in rate, so the chain is refused as a whole. Had its first second
             // been taken, the length would be 1000 and not the 200 of bell.wav.
             write(home / "bell.oga", chain({vorbisSine(8000, 1, 1, 0.3, 0, 1), vorbisSine(44100, 1, 10, 0.3, 0, 2)}));
             soxSound(home / "bell.wav", "0.2 sine 300");
         },
         Played::Alert, 200},
        {"an hour-long bell.oga before a good bell.wav",
         [](const fs::path& home, const fs::path&) {
             fs::copy_file(hourLongBell(), home / "bell.oga");
             soxSound(home / "bell.wav", "0.2 sine 300");
         },
         Played::Alert, 200},
    };
    for (const ThemeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // `sounds` stays empty, so "coins.wav" is missing and the player has to turn to the alert.
        TempDir home, system, sounds;
        const fs::path homeTheme = home.path / "sounds/freedesktop/stereo";
        const fs::path systemTheme = system.path / "sounds/freedesktop/stereo";
        fs::create_directories(homeTheme);
        fs::create_directories(systemTheme);
        ::setenv("XDG_DATA_HOME", home.path.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", system.path.c_str(), 1);
        c.make(homeTheme, systemTheme);

        // Done after the case's files are made and before the output opens, so the growth measured
        // below belongs to the playing and loading.
        resetPeakRss();
        const long before = peakRssKb();
        ui::SdlAudioOutput output([] { return static_cast<ui::Millis>(SDL_GetTicks64()); });
        FileSoundPlayer player({sounds.path}, output);
        player.play("coins.wav");
        EXPECT_EQ(player.lastPlayed(), c.played);
        // lastPlayed() tells the kind of sound but not its length, so the alert is loaded once
        // more directly to see which file it came from.
        auto alert = ui::loadAlertSound({});
        EXPECT_EQ(alert ? alert->millis : 0, c.alertMillis);
        // The hour of bell decoded whole, at its own 8 kHz in 16-bit mono, would be 57.6 MB, so
        // this holds only if decoding stops early.
        EXPECT_LT(peakRssKb() - before, 32 * 1024) << "kB more at the peak";
    }
    ::setenv("XDG_DATA_HOME", "/nonexistent", 1);
    ::setenv("XDG_DATA_DIRS", "/nonexistent", 1);
}

// What a Vorbis stream decodes to: a chained one only when its links agree,
// at its whole length; never anything louder than the file holds.
TEST(DecodeVorbis, ChainsAndChannelsAreTakenOnlyAsTheFileHoldsThem) {
    struct VorbisCase {
        const char* what;
        Bytes file;
        // For a chain this is the sum of its links: 0.3 s and 0.2 s make 500. The sum is also what
        // the limit of a minute is held against, so 59 s and 2 s are refused though each link is
        // short enough.
        std::optional<std::uint32_t> millis;  // nothing: refused
    } cases[] = {
        {"one link, stereo at full scale", vorbisSine(44100, 2, 0.5, 1.0), 500},
        {"two links alike", chain({vorbisSine(8000, 1, 0.3, 0.3, 0, 1), vorbisSine(8000, 1, 0.2, 0.3, 0, 2)}), 500},
        {"1 s at 8 kHz, then 10 s at 44.1 kHz",
         chain({vorbisSine(8000, 1, 1, 0.3, 0, 1), vorbisSine(44100, 1, 10, 0.3, 0, 2)}), std::nullopt},
        {"10 s at 44.1 kHz, then 1 s at 8 kHz",
         chain({vorbisSine(44100, 1, 10, 0.3, 0, 1), vorbisSine(8000, 1, 1, 0.3, 0, 2)}), std::nullopt},
        {"mono, then stereo", chain({vorbisSine(8000, 1, 0.3, 0.3, 0, 1), vorbisSine(8000, 2, 0.3, 0.3, 0, 2)}),
         std::nullopt},
        {"59 s, then 2 s more at the same rate",
         chain({vorbisSine(8000, 1, 59, 0.3, 0, 1), vorbisSine(8000, 1, 2, 0.3, 0, 2)}), std::nullopt},
        {"a mono stream whose header says stereo", vorbisSine(44100, 1, 1, 0.3, 2), std::nullopt},
        {"a quiet mono stream whose header says stereo", vorbisSine(48000, 1, 1, 0.05, 2), std::nullopt},
    };
    // 16-bit samples on 2 channels make 4 bytes a frame, which the sizes below divide by. The
    // system's own byte order lets the bytes be read as Sint16.
    const ui::DeviceFormat device{44100, AUDIO_S16SYS, 2};
    for (const VorbisCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto pcm = ui::decodeVorbis(c.file, device);
        EXPECT_EQ(pcm.has_value(), c.millis.has_value());
        // Stops here for a refused file, and also when the line above has failed, so neither
        // optional is read while empty.
        if (!pcm || !c.millis) continue;
        EXPECT_EQ(pcm->millis, *c.millis);
        const auto* samples = reinterpret_cast<const Sint16*>(pcm->bytes.data());
        // For 500 ms this is 44100 * 500 / 1000 = 22050 frames. Multiplying first keeps the
        // division exact.
        EXPECT_EQ(pcm->bytes.size() / 4, std::size_t{44100} * *c.millis / 1000);
        int peak = 0;
        // Widened to int before abs, as 32768 does not fit in 16 bits.
        for (std::size_t i = 0; i < pcm->bytes.size() / 2; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
        EXPECT_GT(peak, 0);
    }
}

// The sound server's own buffer is asked for unless the player has said.
TEST(PulseBuffer, IsSixMillisecondsUnlessThePlayerHasSetIt) {
    // The null pointer stands for a variable that is not set, and "40" for a player's own choice,
    // which prepareAudio() must leave as it is.
    for (const char* set : {static_cast<const char*>(nullptr), "40"}) {
        SCOPED_TRACE(set ? set : "unset");
        if (set) ::setenv("PULSE_LATENCY_MSEC", set, 1);
        else ::unsetenv("PULSE_LATENCY_MSEC");
        ui::os::prepareAudio();
        const char* now = std::getenv("PULSE_LATENCY_MSEC");
        // A null `now` counts as a mismatch here and not as a crash, so a variable left unset is
        // reported as a failure.
        EXPECT_STREQ(now, set ? set : "6");
    }
    ::unsetenv("PULSE_LATENCY_MSEC");
}

// Decoding, where the limits on length and memory are set.
TEST(DecodeWav, LengthAndMemoryStayWithinTheirLimits) {
    struct DecodeCase {
        const char* what;
        // A low rate makes a small file long: 60 frames at 1 Hz last a minute and still play. Onto
        // 8 channels of 4-byte floats at 192 kHz that minute would take 368,640,000 bytes and is
        // refused, while one second takes 6,144,000 and plays.
        Wave wave;
        ui::DeviceFormat device;
        bool plays;
    } cases[] = {
        {"59 s", {.bits = 8, .frames = 8000 * 59}, {}, true},
        {"61 s", {.bits = 8, .frames = 8000 * 61}, {}, false},
        {"a rate of 1 Hz for a minute", {.rate = 1, .frames = 60}, {}, true},
        {"onto 8 channels of floats at 192 kHz", {.frames = 8000}, {192000, 0x8120, 8}, true},
        {"a rate of 17 Hz, stereo 32-bit", {.channels = 2, .rate = 17, .bits = 32, .frames = 17 * 59}, {}, true},
        {"a rate of 1 Hz onto 8 channels of floats at 192 kHz", {.rate = 1, .frames = 60}, {192000, 0x8120, 8}, false},
        {"a rate of 2 GHz", {.rate = 2'000'000'000u, .frames = 1000}, {}, false},
        {"a device of 0 Hz", {}, {0, 0x8010, 2}, false},
        {"a device of 0 channels", {}, {44100, 0x8010, 0}, false},
    };
    for (const DecodeCase& c : cases) {
        g_largestAlloc = 0;
        auto pcm = ui::decodeWav(c.wave.bytes(), c.device);
        EXPECT_EQ(pcm.has_value(), c.plays) << c.what;
        EXPECT_LT(g_largestAlloc, kAllocBound) << c.what;
        // Comes before the divisions below, so the devices of 0 Hz and 0 channels, which must give
        // nothing, do not reach them.
        if (!pcm) continue;
        // The low byte of an SDL format is its sample size in bits: 0x8120 gives 32, so 4 bytes,
        // and 8 channels make 32 bytes a frame.
        const int frameBytes = SDL_AUDIO_BITSIZE(c.device.format) / 8 * c.device.channels;
        const double seconds = double(c.wave.frames) / c.wave.rate;
        // The length comes from the wave's own frames and rate, not from the converted bytes,
        // which may differ slightly: 8000 * 59 frames at 8000 Hz give exactly 59000.
        EXPECT_EQ(pcm->millis, static_cast<std::uint32_t>(seconds * 1000)) << c.what;
        // The converted sound lasts as long on the device, give or take the resampler's edges.
        EXPECT_NEAR(double(pcm->bytes.size()) / frameBytes / c.device.frequency, seconds, 0.1) << c.what;
    }
}

}  // namespace

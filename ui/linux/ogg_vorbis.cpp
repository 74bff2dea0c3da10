// The sound theme's bells in Ogg Vorbis, through libvorbisfile: SDL reads
// only waves.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/sdl/system_seam.h"

namespace ui::os {

std::optional<FloatSamples> vorbisSamples(std::span<const std::uint8_t> bytes, std::uint64_t maxMillis,
                                          std::uint64_t maxBytes) {
    struct Source {
        std::span<const std::uint8_t> bytes;
        std::size_t pos = 0;
    } source{bytes};
    ov_callbacks io{};
    io.read_func = [](void* to, std::size_t size, std::size_t count, void* from) -> std::size_t {
        auto& s = *static_cast<Source*>(from);
        if (size == 0) return 0;
        const std::size_t n = std::min(count, (s.bytes.size() - s.pos) / size);
        std::memcpy(to, s.bytes.data() + s.pos, n * size);
        s.pos += n * size;
        return n;
    };
    io.seek_func = [](void* from, ogg_int64_t offset, int whence) -> int {
        auto& s = *static_cast<Source*>(from);
        const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s.pos)
                                                                            : static_cast<ogg_int64_t>(s.bytes.size());
        if (offset < -base || base + offset > static_cast<ogg_int64_t>(s.bytes.size())) return -1;
        s.pos = static_cast<std::size_t>(base + offset);
        return 0;
    };
    io.tell_func = [](void* from) -> long { return static_cast<long>(static_cast<Source*>(from)->pos); };
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, io) != 0) return std::nullopt;
    struct Clear {
        OggVorbis_File* vf;
        ~Clear() { ov_clear(vf); }
    } owner{&vf};
    // A chained stream is one sound only when every link has the first's
    // rate and channels; its length is checked before anything is decoded:
    // an hour of bell takes a few megabytes as Vorbis and gigabytes as samples.
    const vorbis_info* info = ov_info(&vf, 0);
    if (!info || info->rate <= 0 || info->channels <= 0) return std::nullopt;
    const long links = ov_streams(&vf);
    std::uint64_t frames = 0;
    for (long link = 0; link < links; ++link) {
        const vorbis_info* each = ov_info(&vf, static_cast<int>(link));
        const ogg_int64_t linkFrames = ov_pcm_total(&vf, static_cast<int>(link));
        if (!each || each->rate != info->rate || each->channels != info->channels || linkFrames < 0)
            return std::nullopt;
        frames += static_cast<std::uint64_t>(linkFrames);
    }
    const std::uint64_t channels = static_cast<std::uint64_t>(info->channels);
    const std::uint64_t frameBytes = sizeof(float) * channels;
    if (frames == 0 || frames * 1000 / static_cast<std::uint64_t>(info->rate) > maxMillis ||
        frames * frameBytes > maxBytes)
        return std::nullopt;
    // The open leaves the stream at its last link's headers: decoding
    // starts there, and the links before would be left out.
    if (ov_raw_seek(&vf, 0) != 0) return std::nullopt;
    FloatSamples out;
    out.rate = info->rate;
    out.channels = info->channels;
    std::vector<float>& samples = out.samples;
    samples.reserve(static_cast<std::size_t>(frames * channels));
    while (samples.size() < frames * channels) {
        float** pcm = nullptr;
        int link = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &link);
        if (n == OV_HOLE) continue;
        if (n <= 0) break;
        const vorbis_info* now = ov_info(&vf, link);
        if (!now || now->channels != info->channels || now->rate != info->rate) return std::nullopt;
        const std::size_t take = static_cast<std::size_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(n), frames - samples.size() / channels));
        for (std::size_t i = 0; i < take; ++i)
            for (std::uint64_t c = 0; c < channels; ++c) {
                const float x = pcm[c][i];
                // A stream decoded with more channels than it was made with
                // (a header that lies) comes out as noise far past full
                // scale, where a genuine one overshoots by a few per cent:
                // past twice full scale, it is refused rather than played loud.
                if (!(std::fabs(x) <= 2.0f)) return std::nullopt;
                samples.push_back(x);
            }
    }
    return out;
}

}  // namespace ui::os

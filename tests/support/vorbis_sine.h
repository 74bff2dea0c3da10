// Ogg Vorbis streams of a sine, made with libvorbis for the tests that
// decode them; links of a chained stream are such streams one after another.
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace testing_support {

// `seconds` of a 440 Hz sine at `amplitude` (1: full scale) in every
// channel. The ID header says `claimedChannels` (0: the truth).
inline std::vector<std::uint8_t> vorbisSine(int rate, int channels, double seconds, double amplitude,
                                            int claimedChannels = 0, int serial = 1) {
    std::vector<std::uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, channels, rate, 0.3f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_page page;
    // A page only points into the stream state's memory, which the next call on the stream may
    // reuse, so its bytes are copied out at once.
    auto put = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };

    ogg_packet id, comments, setup;
    vorbis_analysis_headerout(&vd, &vc, &id, &comments, &setup);
    // The packet's bytes belong to the encoder, so the patch goes into a copy. Byte 11 is the
    // channel count: 1 type byte, 6 of "vorbis" and 4 of version come before it. The audio is
    // still encoded with `channels`.
    std::vector<unsigned char> idBytes(id.packet, id.packet + id.bytes);
    if (claimedChannels) idBytes[11] = static_cast<unsigned char>(claimedChannels);  // after "\1vorbis" and the version
    id.packet = idBytes.data();
    ogg_stream_packetin(&os, &id);
    ogg_stream_packetin(&os, &comments);
    // Flushing after the third header closes its page early, so that audio starts on a new page,
    // as Ogg Vorbis requires.
    ogg_stream_packetin(&os, &setup);
    while (ogg_stream_flush(&os, &page)) put();

    // At 44100 Hz, 0.5 seconds make 22050 frames: 21 chunks of 1024, then one of 546.
    const long frames = std::lround(rate * seconds);
    long done = 0;
    for (bool ended = false; !ended;) {
        if (done < frames) {
            const long n = std::min<long>(1024, frames - done);
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            // Counting from `done` keeps the sine's phase unbroken from chunk to chunk.
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(done + i) / rate));
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            // Zero frames mark the end of input: the encoder then gives out what it still holds
            // and flags the last packet, whose page ends the loop.
            vorbis_analysis_wrote(&vd, 0);
        }
        // One chunk may complete no block or several, so each stage is drained before more input.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    put();
                    ended = ended || ogg_page_eos(&page);
                }
            }
        }
    }
    // Cleared in reverse order of setup, since the block and the encoder state refer to `vi`.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace testing_support

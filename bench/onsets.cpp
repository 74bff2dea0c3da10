// Finds where sounds begin in a raw recording of SDL's disk audio driver
// (signed 16-bit little-endian, interleaved): after at least 10 ms below
// the floor, where the level rises above it and then past the threshold.
//
//   onsets FILE [RATE [CHANNELS]]
//
// Prints one line per onset: its time in ms from the file's start and the
// peak of its first 20 ms, which tells the sounds apart.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: onsets FILE [RATE [CHANNELS]]\n");
        return 2;
    }
    const int rate = argc > 2 ? std::atoi(argv[2]) : 44100;
    const int channels = argc > 3 ? std::atoi(argv[3]) : 2;
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    if (!in) {
        std::fprintf(stderr, "onsets: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::int16_t> s(static_cast<std::size_t>(in.tellg()) / 2);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(s.size() * 2));

    const int kFloor = 64, kThreshold = 600;
    const std::size_t gap = static_cast<std::size_t>(rate) * 10 / 1000;  // 10 ms of quiet
    const std::size_t peakSpan = static_cast<std::size_t>(rate) * 20 / 1000;
    const std::size_t frames = s.size() / static_cast<std::size_t>(channels);
    auto level = [&](std::size_t f) {
        int m = 0;
        for (std::size_t c = 0; c < std::size_t(channels); ++c)
            m = std::max(m, std::abs(int{s[f * std::size_t(channels) + c]}));
        return m;
    };
    // A sound begins at its first sample above the floor, once it rises
    // above the threshold within 1 ms.
    std::size_t quiet = gap;
    std::size_t rise = 0;
    bool rising = false;
    for (std::size_t f = 0; f < frames; ++f) {
        int l = level(f);
        if (l >= kFloor && quiet >= gap) {
            rise = f;
            rising = true;
        }
        if (rising && f - rise > static_cast<std::size_t>(rate) / 1000) rising = false;
        if (rising && l >= kThreshold) {
            int peak = 0;
            for (std::size_t g = rise; g < frames && g < rise + peakSpan; ++g) peak = std::max(peak, level(g));
            std::printf("%.3f %d\n", 1000.0 * static_cast<double>(rise) / rate, peak);
            rising = false;
        }
        quiet = l < kFloor ? quiet + 1 : 0;
    }
    std::printf("# %.3f ms in all\n", 1000.0 * static_cast<double>(frames) / rate);
    return 0;
}

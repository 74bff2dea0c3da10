// No Ogg Vorbis: a system whose alert sound is a wave, or none.
#include "ui/sdl/system_seam.h"

namespace ui::os {

std::optional<FloatSamples> vorbisSamples(std::span<const std::uint8_t>, std::uint64_t, std::uint64_t) {
    return std::nullopt;
}

}  // namespace ui::os

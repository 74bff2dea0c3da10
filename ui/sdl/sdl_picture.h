// Pictures decoded into SDL surfaces: 32-bit pixels, with alpha only where
// the picture has it or its lower-left colour is keyed.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "ui/form.h"
#include "ui/picture.h"
#include "ui/sdl/pixels.h"

struct SDL_Surface;

namespace ui {

// The picture's pixels, decoded at the first call and kept with the
// picture; nullptr for bytes that are not a picture.
SDL_Surface* surfaceOf(const Picture& picture);

// Pictures decoded before the form that shows them is made, on any thread,
// while SDL starts: each is handed to the first of the form's pictures with
// the same bytes. Only where the system decodes without SDL; elsewhere
// decode() only lets the decoder begin where it works beside the program,
// and the pictures are decoded with the form.
class PicturesAhead {
public:
    PicturesAhead() = default;
    ~PicturesAhead();
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;

    // `bytes` must outlive this: the program's own, built into it.
    void decode(std::span<const unsigned char> bytes);
    // The pixels decoded from these bytes, once; nothing if there are none.
    std::optional<Pixels> take(std::span<const unsigned char> bytes);

private:
    struct Decoded {
        std::span<const unsigned char> source;
        Pixels pixels;
    };
    std::vector<Decoded> decoded_;
};

// Decodes every picture the form shows, so that its first paint only
// copies; those decoded ahead are taken from `ahead`.
void decodePictures(const Form& form, PicturesAhead* ahead = nullptr);

}  // namespace ui

// A decoded picture. The pixels stay behind an opaque pointer so that the
// game can hold pictures without seeing the platform's types.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

struct SDL_Surface;

namespace ui {

class Picture {
public:
    Picture();
    ~Picture();
    Picture(Picture&&) noexcept;
    Picture& operator=(Picture&&) noexcept;

    // Decode a JPEG, PNG or BMP held in memory. A picture that cannot be
    // decoded leaves this one empty.
    static Picture decode(std::span<const unsigned char> bytes);

    // Makes the colour of the lower-left pixel transparent, as a button's
    // picture pair marks its corners.
    void keyLowerLeft();

    bool empty() const { return surface_ == nullptr; }
    int width() const;
    int height() const;

    // The decoded pixels, for the painter.
    SDL_Surface* surface() const { return surface_.get(); }

private:
    struct FreeSurface {
        void operator()(SDL_Surface*) const;
    };
    std::unique_ptr<SDL_Surface, FreeSurface> surface_;
};

}  // namespace ui

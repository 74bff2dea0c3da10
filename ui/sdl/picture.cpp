/*
 * Turns a picture's encoded bytes into one SDL surface and keeps it with the picture. surfaceOf()
 * decodes at the first call and hands back the same surface afterwards; decodePictures() makes
 * that first call for a form's icon, images and glyphs. BMP bytes go to SDL's own loader, others
 * to decodeImage(), and both results pass through to32Bit() before a key colour is read.
 */
#include "ui/sdl/picture.h"

#include <SDL.h>

#include <cstdint>

#include "ui/sdl/picture_decoder.h"

namespace ui {

struct Picture::Decoded {
    SDL_Surface* surface = nullptr;
    Decoded() = default;
    Decoded(const Decoded&) = delete;
    Decoded& operator=(const Decoded&) = delete;
    ~Decoded() { SDL_FreeSurface(surface); }
};

namespace {

bool isBmp(std::span<const unsigned char> bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

// 32-bit pixels, so that blits take the fast path; alpha only where the
// picture has it. A surface already so is kept as it is.
SDL_Surface* to32Bit(SDL_Surface* decoded) {
    bool alpha = decoded->format->Amask != 0 || SDL_HasColorKey(decoded);
    Uint32 format = alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_XRGB8888;
    if (decoded->format->format == format) return decoded;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, format, 0);
    // The input is freed even when the conversion fails, so the caller must go on with the result
    // alone, which may be null.
    SDL_FreeSurface(decoded);
    return converted;
}

SDL_Surface* decode(std::span<const unsigned char> bytes) {
    if (bytes.empty()) return nullptr;
    SDL_Surface* decoded = nullptr;
    if (isBmp(bytes)) {
        if (SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())))
            decoded = SDL_LoadBMP_RW(rw, 1);
    } else {
        decoded = decodeImage(bytes);
    }
    return decoded ? to32Bit(decoded) : nullptr;
}

void keyLowerLeft(SDL_Surface* s) {
    if (!s || SDL_LockSurface(s) != 0) return;
    std::uint32_t px = 0;
    // Rows run from the top down, so the last starts at (h - 1) * pitch: with 16 rows of 64 bytes,
    // at byte 960.
    SDL_memcpy(&px, static_cast<const std::uint8_t*>(s->pixels) + (s->h - 1) * s->pitch, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    SDL_SetColorKey(s, SDL_TRUE, px);
}

}  // namespace

SDL_Surface* surfaceOf(const Picture& picture) {
    std::shared_ptr<Picture::Decoded>& decoded = picture.decoded();
    if (!decoded) {
        // Stored before decoding, so a picture that fails keeps its null surface and is not
        // decoded again.
        decoded = std::make_shared<Picture::Decoded>();
        decoded->surface = decode(picture.bytes());
        if (picture.keyedLowerLeft()) keyLowerLeft(decoded->surface);
    }
    return decoded->surface;
}

void decodePictures(const Form& form) {
    surfaceOf(form.icon);
    for (const Control* c : form.controls()) {
        if (auto* image = dynamic_cast<const Image*>(c)) surfaceOf(image->picture());
        if (auto* button = dynamic_cast<const BitBtn*>(c)) surfaceOf(button->glyph());
    }
}

}  // namespace ui

/*
 * Turns a picture's encoded bytes into an SDL surface at the first request and keeps the result in
 * the picture's own slot, so later requests only read it. BMP goes through SDL and is converted to
 * 32 bits; other bytes use pixels decoded ahead if there are any, else the system's decoder.
 * PicturesAhead must be filled before decodePictures() walks the form, or its entries find no
 * taker.
 */
#include "ui/sdl/sdl_picture.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "ui/sdl/pixels.h"
#include "ui/sdl/system_seam.h"

namespace ui {

// The destructor's body frees the surface before the member `pixels` goes, which matters because
// the surface may point into that memory.
struct Picture::Decoded {
    Pixels pixels;  // what the surface shows, where the decoder made it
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
    // A colour key counts as alpha, since the conversion turns keyed pixels transparent.
    bool alpha = decoded->format->Amask != 0 || SDL_HasColorKey(decoded);
    Uint32 format = alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_XRGB8888;
    if (decoded->format->format == format) return decoded;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, format, 0);
    // Freed even if the conversion failed; the caller then gets nullptr and owns nothing.
    SDL_FreeSurface(decoded);
    return converted;
}

// SDL reads BMP itself; the system's decoder the rest.
void decode(std::span<const unsigned char> bytes, std::optional<Pixels> ahead, Picture::Decoded& into) {
    if (isBmp(bytes)) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (SDL_Surface* bmp = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr) into.surface = to32Bit(bmp);
        return;
    }
    std::optional<Pixels> pixels = ahead ? std::move(ahead) : os::decodePixels(bytes);
    if (!pixels) return;
    // Moved to their lasting place first: SDL does not copy these pixels, it only points at them.
    into.pixels = std::move(*pixels);
    Pixels& p = into.pixels;
    const Uint32 format = p.redFirst ? (p.alpha ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_XBGR8888)
                                     : (p.alpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_XRGB8888);
    into.surface = SDL_CreateRGBSurfaceWithFormatFrom(p.data.get(), p.width, p.height, 32, p.width * 4, format);
}

// The last row starts at (h - 1) * pitch: with 16 rows of 64 bytes, at byte 960.
void keyLowerLeft(SDL_Surface* s) {
    if (!s || SDL_LockSurface(s) != 0) return;
    std::uint32_t px = 0;
    SDL_memcpy(&px, static_cast<const std::uint8_t*>(s->pixels) + (s->h - 1) * s->pitch, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    SDL_SetColorKey(s, SDL_TRUE, px);
}

SDL_Surface* surfaceOf(const Picture& picture, PicturesAhead* ahead) {
    std::shared_ptr<Picture::Decoded>& decoded = picture.decoded();
    if (!decoded) {
        // The slot is filled before decoding, so a picture that fails keeps a null surface and is
        // not tried again.
        decoded = std::make_shared<Picture::Decoded>();
        if (!picture.empty()) decode(picture.bytes(), ahead ? ahead->take(picture.bytes()) : std::nullopt, *decoded);
        if (picture.keyedLowerLeft()) keyLowerLeft(decoded->surface);
    }
    return decoded->surface;
}

}  // namespace

void PicturesAhead::decode(std::span<const unsigned char> bytes) {
    os::beginDecoding(bytes);  // collected when the surface is made
    if (!os::decodesApartFromSdl()) return;
    if (std::optional<Pixels> p = os::decodePixels(bytes)) decoded_.push_back({bytes, std::move(*p)});
}

std::optional<Pixels> PicturesAhead::take(std::span<const unsigned char> bytes) {
    // Taking leaves `data` null, so an entry serves once and a second picture with equal bytes
    // needs another entry or a fresh decode.
    for (auto& [source, pixels] : decoded_)
        if (pixels.data && std::equal(source.begin(), source.end(), bytes.begin(), bytes.end())) return std::move(pixels);
    return std::nullopt;
}

PicturesAhead::~PicturesAhead() = default;

SDL_Surface* surfaceOf(const Picture& picture) { return surfaceOf(picture, nullptr); }

void decodePictures(const Form& form, PicturesAhead* ahead) {
    surfaceOf(form.icon, ahead);
    for (const Control* c : form.controls()) {
        if (auto* image = dynamic_cast<const Image*>(c)) surfaceOf(image->picture(), ahead);
        if (auto* button = dynamic_cast<const BitBtn*>(c)) surfaceOf(button->glyph(), ahead);
    }
}

}  // namespace ui

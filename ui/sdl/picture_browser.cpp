// JPEG pictures decoded by the page's browser: its decoder runs natively,
// off the page's thread, many times faster than SDL_image's in WebAssembly,
// and hands over RGBA: red first, as the page's window takes it, so that
// the face is painted by a plain copy.
// The program sleeps (Asyncify) while the browser decodes.
#include <emscripten.h>

#include <cstddef>

#include "ui/sdl/picture_decoder.h"

namespace ui {

namespace {

// Decodes the JPEG of `size` bytes, sleeping until the browser has; its
// size in *width and *height, its pixels kept for brimvale_take_picture().
// 0 where the browser cannot decode it, or there is no browser (Node).
EM_JS(int, brimvale_decode_picture, (const unsigned char* bytes, int size, int* width, int* height), {
    if (typeof createImageBitmap !== 'function' || typeof Blob !== 'function') return 0;
    var jpeg = new Blob([HEAPU8.slice(bytes, bytes + size)], { type: 'image/jpeg' });
    return Asyncify.handleSleep(function(wakeUp) {
        // As SDL_image reads it: no colour profile applied, no alpha to premultiply.
        createImageBitmap(jpeg, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' }).then(function(bitmap) {
            var w = bitmap.width, h = bitmap.height;
            var canvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(w, h)
                                                                : document.createElement('canvas');
            canvas.width = w;
            canvas.height = h;
            var context = canvas.getContext('2d', { willReadFrequently: true });
            context.drawImage(bitmap, 0, 0);
            bitmap.close();
            Module.brimvalePicture = context.getImageData(0, 0, w, h).data;
            HEAP32[width >> 2] = w;
            HEAP32[height >> 2] = h;
            wakeUp(1);
        }).catch(function() { wakeUp(0); });
    });
});

// Copies the kept pixels, red first, into `into` (none: drops them).
EM_JS(void, brimvale_take_picture, (unsigned char* into), {
    var rgba = Module.brimvalePicture;
    Module.brimvalePicture = null;
    if (into && rgba) HEAPU8.set(rgba, into);
});

bool isJpeg(std::span<const unsigned char> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

std::optional<Pixels> decodeInBrowser(std::span<const unsigned char> bytes) {
    int width = 0, height = 0;
    if (!isJpeg(bytes) || !brimvale_decode_picture(bytes.data(), static_cast<int>(bytes.size()), &width, &height))
        return std::nullopt;
    Pixels p;
    p.width = width;
    p.height = height;
    p.redFirst = true;
    p.data = allocatePixels(std::size_t(width) * std::size_t(height) * 4);
    brimvale_take_picture(p.data.get());
    if (!p.data) return std::nullopt;
    return p;
}

}  // namespace ui

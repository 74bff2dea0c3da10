// JPEG pictures decoded by the page's browser: its decoder runs natively,
// off the page's thread, many times faster than SDL_image's in WebAssembly,
// and hands over RGBA: red first, as the page's window takes it, so that
// the face is painted by a plain copy.
// The program sleeps (Asyncify) while the browser decodes. What the browser
// cannot decode, or where there is none (Node), SDL_image decodes.
#include <emscripten.h>

#include <cstddef>

#include "ui/sdl/system_seam.h"
#include "ui/sdl_image/sdl_image_pixels.h"

namespace ui::os {

namespace {

// The browser's decoding of the JPEG at `bytes`, begun at most once: a
// promise of its RGBA pixels and their size, or of null where it cannot.
EM_JS(void, brimvale_begin_picture, (const unsigned char* bytes, int size), {
    var key = bytes + ':' + size;
    var begun = Module.brimvalePictures = Module.brimvalePictures || {};
    if (begun[key]) return;
    var jpeg = HEAPU8.slice(bytes, bytes + size);
    // As SDL_image reads it: no colour profile applied, no alpha to premultiply.
    var throughBitmap = function() {
        return createImageBitmap(new Blob([jpeg], { type: 'image/jpeg' }),
                                 { colorSpaceConversion: 'none', premultiplyAlpha: 'none' })
            .then(function(bitmap) {
                var w = bitmap.width, h = bitmap.height;
                var canvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(w, h)
                                                                    : document.createElement('canvas');
                canvas.width = w;
                canvas.height = h;
                var context = canvas.getContext('2d', { willReadFrequently: true });
                context.drawImage(bitmap, 0, 0);
                bitmap.close();
                return { width: w, height: h, rgba: context.getImageData(0, 0, w, h).data };
            });
    };
    // WebCodecs, where there are: decoded on the browser's own threads from
    // the bytes as they are, with no canvas to draw on and read back.
    var throughDecoder = function() {
        var decoder = new ImageDecoder({ data: jpeg, type: 'image/jpeg', colorSpaceConversion: 'none' });
        return decoder.decode().then(function(result) {
            var frame = result.image;
            var w = frame.displayWidth, h = frame.displayHeight;
            var rgba = new Uint8Array(w * h * 4);
            // A browser that cannot convert to RGBA would copy its own format.
            if (frame.allocationSize({ format: 'RGBA' }) !== rgba.length) throw new Error('no RGBA');
            return frame.copyTo(rgba, { format: 'RGBA' }).then(function() {
                frame.close();
                decoder.close();
                return { width: w, height: h, rgba: rgba };
            });
        });
    };
    // The bitmap first: its pixels are those of the page's own <img> of the
    // face, which the first frame then replaces pixel for pixel (WebCodecs
    // give Chromium's JPEG as YUV, and its RGBA differs by a level).
    var bitmaps = typeof createImageBitmap === 'function' && typeof Blob === 'function';
    var decoders = typeof ImageDecoder === 'function';
    begun[key] = (bitmaps ? throughBitmap() : Promise.reject(null))
        .catch(function() { return decoders ? throughDecoder() : null; })
        .catch(function() { return null; });
});

// The JPEG's decoding, as begun, waited for while the program sleeps; its
// size in *width and *height, its pixels kept for brimvale_take_picture().
// 0 where the browser cannot decode it, or there is no browser (Node).
EM_JS(int, brimvale_decode_picture, (const unsigned char* bytes, int size, int* width, int* height), {
    var key = bytes + ':' + size;
    var decoding = Module.brimvalePictures[key];
    delete Module.brimvalePictures[key];
    return Asyncify.handleSleep(function(wakeUp) {
        decoding.then(function(picture) {
            if (!picture) { wakeUp(0); return; }
            Module.brimvalePicture = picture.rgba;
            HEAP32[width >> 2] = picture.width;
            HEAP32[height >> 2] = picture.height;
            wakeUp(1);
        });
    });
});

// Copies the kept pixels, red first, into `into` (none: drops them).
EM_JS(void, brimvale_take_picture, (unsigned char* into), {
    var rgba = Module.brimvalePicture;
    Module.brimvalePicture = null;
    if (into && rgba) HEAPU8.set(rgba, into);
});

// A JPEG decoded by the browser, or nothing for other bytes, or where there
// is no browser.
std::optional<Pixels> decodeInBrowser(std::span<const unsigned char> bytes) {
    int width = 0, height = 0;
    if (!looksLikeJpeg(bytes)) return std::nullopt;
    brimvale_begin_picture(bytes.data(), static_cast<int>(bytes.size()));
    if (!brimvale_decode_picture(bytes.data(), static_cast<int>(bytes.size()), &width, &height))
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

}  // namespace

void beginDecoding(std::span<const unsigned char> bytes) {
    if (!looksLikeJpeg(bytes)) return;
    brimvale_begin_picture(bytes.data(), static_cast<int>(bytes.size()));
    // The browser hands the bytes to its decoder from its own loop: it runs
    // once, and the decoding goes on beside the program.
    emscripten_sleep(0);
}

std::optional<Pixels> decodePixels(std::span<const unsigned char> bytes) {
    if (std::optional<Pixels> p = decodeInBrowser(bytes)) return p;
    return decodeWithSdlImage(bytes);
}

// SDL_image makes SDL calls; the browser decodes beside the program instead.
bool decodesApartFromSdl() { return false; }

}  // namespace ui::os

// JPEG pictures through libjpeg-turbo, decoded straight into the 32-bit
// pixels the painter blits: one copy, made once, and no SDL in the making.
#include <SDL_endian.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include "ui/sdl/picture_decoder.h"

namespace ui {

const bool kDecodesApartFromSdl = true;

namespace {

struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

[[noreturn]] void leave(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->escape, 1); }
void sayNothing(j_common_ptr) {}

// XRGB8888's bytes as they lie in memory.
constexpr J_COLOR_SPACE kXrgb8888 = SDL_BYTEORDER == SDL_LIL_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// The decode itself, with only plain data in its frame, since a failure
// jumps back into it: false for bytes that are no JPEG libjpeg can read.
bool decodeInto(std::span<const unsigned char> bytes, unsigned char*& data, int& width, int& height) {
    jpeg_decompress_struct info{};
    ErrorExit error{};
    unsigned char* volatile pixels = nullptr;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = leave;
    error.manager.output_message = sayNothing;
    if (setjmp(error.escape)) {
        jpeg_destroy_decompress(&info);
        FreePixels()(pixels);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = kXrgb8888;
    jpeg_start_decompress(&info);
    const std::size_t pitch = std::size_t{info.output_width} * 4;
    pixels = allocatePixels(pitch * info.output_height).release();
    if (!pixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + pitch * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    jpeg_destroy_decompress(&info);
    data = pixels;
    return true;
}

}  // namespace

std::optional<Pixels> decodePixels(std::span<const unsigned char> bytes) {
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return std::nullopt;
    unsigned char* data = nullptr;
    Pixels p;
    if (!decodeInto(bytes, data, p.width, p.height)) return std::nullopt;
    p.data.reset(data);
    return p;
}

}  // namespace ui

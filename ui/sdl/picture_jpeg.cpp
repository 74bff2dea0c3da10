// JPEG pictures through libjpeg-turbo, decoded straight into the 32-bit
// pixels the painter blits: one copy, made once.
#include <SDL.h>

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include "ui/sdl/picture_decoder.h"

namespace ui {

namespace {

struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

[[noreturn]] void leave(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->escape, 1); }
void sayNothing(j_common_ptr) {}

// XRGB8888's bytes as they lie in memory.
constexpr J_COLOR_SPACE kXrgb8888 = SDL_BYTEORDER == SDL_LIL_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

}  // namespace

SDL_Surface* decodeImage(std::span<const unsigned char> bytes) {
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return nullptr;
    // Only plain data lives here: a failure jumps back past this frame.
    jpeg_decompress_struct info{};
    ErrorExit error{};
    SDL_Surface* volatile surface = nullptr;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = leave;
    error.manager.output_message = sayNothing;
    if (setjmp(error.escape)) {
        jpeg_destroy_decompress(&info);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = kXrgb8888;
    jpeg_start_decompress(&info);
    surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(info.output_width),
                                             static_cast<int>(info.output_height), 32, SDL_PIXELFORMAT_XRGB8888);
    if (!surface) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    auto* pixels = static_cast<unsigned char*>(surface->pixels);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(surface->pitch);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return surface;
}

}  // namespace ui

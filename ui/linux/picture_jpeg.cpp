// JPEG pictures through libjpeg-turbo, decoded straight into the 32-bit
// pixels the painter blits: one copy, made once, and no SDL in the making.
// The face is the one JPEG, decoded once at start-up, so the library is
// opened for the decode and closed after it rather than linked: its half a
// megabyte of mapped code would otherwise stay for the whole game.
#include <SDL_endian.h>
#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE
#include <string>

#include <jpeglib.h>

#include "ui/sdl/system_seam.h"

namespace ui::os {

namespace {

struct ErrorExit {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

// The library's file name as libjpeg-turbo gives it for the interface
// these headers declare.
#if JPEG_LIB_VERSION == 62
constexpr const char* kLibrary = "libjpeg.so.62";
#elif JPEG_LIB_VERSION == 70
constexpr const char* kLibrary = "libjpeg.so.7";
#else
constexpr const char* kLibrary = "libjpeg.so.8";
#endif

// What keeps the face from being drawn, said once: the decode ahead and the
// one that tries again after it meet the same fault.
void tell(const std::string& what) {
    static std::atomic_flag told = ATOMIC_FLAG_INIT;
    if (!told.test_and_set()) std::fprintf(stderr, "brimvale: %s; the machine's face is not drawn\n", what.c_str());
}

// The functions a decode calls, from the library opened for it.
class Jpeg {
public:
    Jpeg() : lib_(dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL)) {
        if (!lib_) {
            tell(std::string("cannot open ") + kLibrary + ": " + dlerror());
            return;
        }
        ok_ = find(std_error, "jpeg_std_error") && find(create, "jpeg_CreateDecompress") &&
              find(mem_src, "jpeg_mem_src") && find(read_header, "jpeg_read_header") &&
              find(start, "jpeg_start_decompress") && find(read_scanlines, "jpeg_read_scanlines") &&
              find(finish, "jpeg_finish_decompress") && find(destroy, "jpeg_destroy_decompress");
    }
    // The file the library was found in.
    std::string file() const {
        link_map* map = nullptr;
        if (lib_ && dlinfo(lib_, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) return map->l_name;
        return kLibrary;
    }
    ~Jpeg() {
        if (lib_) dlclose(lib_);
    }
    Jpeg(const Jpeg&) = delete;
    Jpeg& operator=(const Jpeg&) = delete;
    explicit operator bool() const { return ok_; }

    decltype(&jpeg_std_error) std_error = nullptr;
    decltype(&jpeg_CreateDecompress) create = nullptr;
    decltype(&jpeg_mem_src) mem_src = nullptr;
    decltype(&jpeg_read_header) read_header = nullptr;
    decltype(&jpeg_start_decompress) start = nullptr;
    decltype(&jpeg_read_scanlines) read_scanlines = nullptr;
    decltype(&jpeg_finish_decompress) finish = nullptr;
    decltype(&jpeg_destroy_decompress) destroy = nullptr;

private:
    template <typename F>
    bool find(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(lib_, name));
        if (!f) tell(file() + " is no libjpeg of this interface: it has no " + name);
        return f != nullptr;
    }
    void* lib_;
    bool ok_ = false;
};

[[noreturn]] void leave(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorExit*>(info->err)->escape, 1); }
void sayNothing(j_common_ptr) {}

// XRGB8888's bytes as they lie in memory.
constexpr J_COLOR_SPACE kXrgb8888 = SDL_BYTEORDER == SDL_LIL_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// The decode itself, with only plain data in its frame, since a failure
// jumps back into it: false for bytes that are no JPEG libjpeg can read, or
// a library that refuses the interface it is called with, with its reason
// in `why`.
bool decodeInto(const Jpeg& jpeg, std::span<const unsigned char> bytes, unsigned char*& data, int& width,
                int& height, char (&why)[JMSG_LENGTH_MAX]) {
    jpeg_decompress_struct info{};
    ErrorExit error{};
    unsigned char* volatile pixels = nullptr;
    info.err = jpeg.std_error(&error.manager);
    error.manager.error_exit = leave;
    error.manager.output_message = sayNothing;
    if (setjmp(error.escape)) {
        error.manager.format_message(reinterpret_cast<j_common_ptr>(&info), why);
        jpeg.destroy(&info);
        FreePixels()(pixels);
        return false;
    }
    jpeg.create(&info, JPEG_LIB_VERSION, sizeof info);
    jpeg.mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg.read_header(&info, TRUE);
    info.out_color_space = kXrgb8888;
    jpeg.start(&info);
    const std::size_t pitch = std::size_t{info.output_width} * 4;
    pixels = allocatePixels(pitch * info.output_height).release();
    if (!pixels) {
        std::snprintf(why, sizeof why, "no memory for the picture's pixels");
        jpeg.destroy(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + pitch * info.output_scanline;
        jpeg.read_scanlines(&info, &row, 1);
    }
    jpeg.finish(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    jpeg.destroy(&info);
    data = pixels;
    return true;
}

}  // namespace

void beginDecoding(std::span<const unsigned char>) {}  // decoded ahead on a thread of its own instead

bool decodesApartFromSdl() { return true; }

std::optional<Pixels> decodePixels(std::span<const unsigned char> bytes) {
    if (!looksLikeJpeg(bytes)) return std::nullopt;
    const Jpeg jpeg;
    if (!jpeg) return std::nullopt;
    unsigned char* data = nullptr;
    Pixels p;
    char why[JMSG_LENGTH_MAX] = "";
    if (!decodeInto(jpeg, bytes, data, p.width, p.height, why)) {
        tell(jpeg.file() + ": " + why);
        return std::nullopt;
    }
    p.data.reset(data);
    return p;
}

}  // namespace ui::os

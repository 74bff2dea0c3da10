// Preloaded into a program by tools/bench: marks when each phase of its
// start-up begins and ends, in ms from frame_probe's fork (the
// BRIMVALE_BENCH_T0_NS it sets, on CLOCK_MONOTONIC), and appends them as one
// line of name=from..to to the file BRIMVALE_BENCH_PHASES names at the first
// paint. Phases: exec (to this library's constructor), SDL_Init, fonts
// (fontconfig's configuration read and its fonts listed), face (the JPEG's decode, and SDL's
// conversion of it where there is one, or libjpeg opened, used and closed), texts (fonts opened and texts
// rendered), stretch (pictures stretched to a scale above 1), window (SDL_CreateWindow),
// surface (the window's surface first made), paint (the first update of the
// window's surface). The first of each kind counts, but texts span all
// before the paint.
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double t0Ms() {
    const char* t0 = std::getenv("BRIMVALE_BENCH_T0_NS");
    return t0 ? std::strtod(t0, nullptr) / 1e6 : nowMs();
}

struct Span {
    const char* name;
    double from = -1, to = -1;
};
enum { kExec, kInit, kFonts, kFace, kTexts, kStretch, kWindow, kSurface, kPaint, kCount };
Span spans[kCount] = {{"exec"}, {"SDL_Init"}, {"fonts"}, {"face"}, {"texts"}, {"stretch"}, {"window"}, {"surface"}, {"paint"}};
pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
double t0 = 0;
bool painted = false;

// `span` from `from` to now: the first time, or stretched to now where the
// phase is made of several calls.
void mark(int span, double from, bool stretch) {
    pthread_mutex_lock(&lock);
    Span& s = spans[span];
    if (!painted && (s.from < 0 || stretch)) {
        if (s.from < 0) s.from = from - t0;
        s.to = nowMs() - t0;
    }
    pthread_mutex_unlock(&lock);
}

void report() {
    pthread_mutex_lock(&lock);
    if (!painted) {
        painted = true;
        if (const char* path = std::getenv("BRIMVALE_BENCH_PHASES"))
            if (FILE* f = std::fopen(path, "a")) {
                for (const Span& s : spans)
                    if (s.from >= 0) std::fprintf(f, "%s=%.2f..%.2f ", s.name, s.from, s.to);
                std::fprintf(f, "\n");
                std::fclose(f);
            }
    }
    pthread_mutex_unlock(&lock);
}

__attribute__((constructor)) void started() {
    t0 = t0Ms();
    spans[kExec].from = 0;
    spans[kExec].to = nowMs() - t0;
}

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Whether a conversion is the face's: 867 pixels wide, as decoded.
struct SurfaceHead {
    std::uint32_t flags;
    void* format;
    int w, h;
};

}  // namespace

// A call of `name` timed as (part of) `span`.
#define TIMED(span, stretch, ret, name, params, args)                      \
    extern "C" ret name params {                                         \
        static auto call = real<ret(*) params>(#name);                   \
        double from = nowMs();                                           \
        ret r = call args;                                               \
        mark(span, from, stretch);                                       \
        return r;                                                        \
    }

TIMED(kInit, false, int, SDL_Init, (std::uint32_t flags), (flags))
TIMED(kFonts, false, void*, FcInitLoadConfigAndFonts, (), ())
TIMED(kFonts, false, int, FcConfigParseAndLoadFromMemory, (void* config, const unsigned char* xml, int complain),
      (config, xml, complain))
TIMED(kFonts, true, int, FcConfigBuildFonts, (void* config), (config))
TIMED(kFonts, true, int, FcConfigAppFontAddFile, (void* config, const unsigned char* file), (config, file))
TIMED(kTexts, true, void*, TTF_OpenFontIndex, (const char* file, int size, long index), (file, size, index))
TIMED(kTexts, true, void*, TTF_OpenFontIndexRW, (void* rw, int free, int size, long index), (rw, free, size, index))
TIMED(kTexts, true, void*, TTF_RenderUTF8_Blended, (void* font, const char* text, std::uint32_t colour),
      (font, text, colour))
TIMED(kTexts, true, void*, TTF_RenderUTF8_Shaded, (void* font, const char* text, std::uint32_t fg, std::uint32_t bg),
      (font, text, fg, bg))
TIMED(kStretch, true, int, SDL_SoftStretchLinear, (void* src, const void* part, void* dst, const void* to),
      (src, part, dst, to))
TIMED(kSurface, false, void*, SDL_GetWindowSurface, (void* window), (window))
TIMED(kWindow, false, void*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, std::uint32_t flags),
      (title, x, y, w, h, flags))

// The face: from libjpeg's header to its end, where the program links
// libjpeg (as builds before it opened the library for the decode did).
TIMED(kFace, false, int, jpeg_read_header, (void* info, int image), (info, image))
TIMED(kFace, true, int, jpeg_finish_decompress, (void* info), (info))
// Or, where the program opens libjpeg only for the decode, from that open
// to the library's close, its loading included.
void* jpegLibrary = nullptr;
double jpegOpened = 0;
extern "C" void* dlopen(const char* file, int mode) {
    static auto call = real<void* (*)(const char*, int)>("dlopen");
    double from = nowMs();
    void* handle = call(file, mode);
    if (handle && file && std::strstr(file, "libjpeg")) {
        pthread_mutex_lock(&lock);
        jpegLibrary = handle;
        jpegOpened = from;
        pthread_mutex_unlock(&lock);
    }
    return handle;
}
extern "C" int dlclose(void* handle) {
    static auto call = real<int (*)(void*)>("dlclose");
    pthread_mutex_lock(&lock);
    const bool jpeg = jpegLibrary && handle == jpegLibrary;
    pthread_mutex_unlock(&lock);
    int r = call(handle);
    if (jpeg) mark(kFace, jpegOpened, false);
    return r;
}
// SDL_image's 24-bit face converted to 32 bits, where it is.
extern "C" void* SDL_ConvertSurfaceFormat(void* surface, std::uint32_t format, std::uint32_t flags) {
    static auto call = real<void* (*)(void*, std::uint32_t, std::uint32_t)>("SDL_ConvertSurfaceFormat");
    double from = nowMs();
    void* r = call(surface, format, flags);
    if (surface && static_cast<SurfaceHead*>(surface)->w == 867) mark(kFace, from, true);
    return r;
}

extern "C" int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int n) {
    static auto call = real<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
    double from = nowMs();
    int r = call(window, rects, n);
    mark(kPaint, from, false);
    report();
    return r;
}
extern "C" int SDL_UpdateWindowSurface(void* window) {
    static auto call = real<int (*)(void*)>("SDL_UpdateWindowSurface");
    double from = nowMs();
    int r = call(window);
    mark(kPaint, from, false);
    report();
    return r;
}

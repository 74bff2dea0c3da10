// Preloaded into the game: the X connections the program itself opens are
// refused, as by a server that takes no more clients, while SDL's, asked
// for from within its library, go through. The game then reads its keys
// from SDL's events, as on Wayland. Says so on stderr when it refuses.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdio>

namespace {

// Whether the address lies in the program itself, the first object listed.
bool inProgram(const void* address) {
    struct Look {
        std::uintptr_t at;
        bool found;
    } look{reinterpret_cast<std::uintptr_t>(address), false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* l = static_cast<Look*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& p = info->dlpi_phdr[i];
                const std::uintptr_t start = info->dlpi_addr + p.p_vaddr;
                if (p.p_type == PT_LOAD && l->at >= start && l->at < start + p.p_memsz) l->found = true;
            }
            return 1;  // the program only
        },
        &look);
    return look.found;
}

}  // namespace

extern "C" Display* XOpenDisplay(const char* name) {
    if (inProgram(__builtin_return_address(0))) {
        std::fputs("refuse_display: XOpenDisplay refused\n", stderr);
        return nullptr;
    }
    using Open = Display* (*)(const char*);
    static const auto open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    return open ? open(name) : nullptr;
}

// Starts a program and watches the X server, event by event, for the first
// top-level window it maps and the damage to that window: the first damage
// may be the server clearing the window to its background, so the frame
// counts as shown at the last damage before a quiet spell of 250 ms (an
// SDL window is damaged only by its own paint). Then reads the program's
// memory and, if asked, its CPU time over a stretch of idling.
//
//   frame_probe [--settle MS] [--idle S] [--leave] -- program [args...]
//
// Prints one line of key=value pairs: map_ms, damage_ms (the first damage),
// frame_ms (all from just before the fork), rss_kb and hwm_kb (after
// settling), start_ticks (CPU to then),
// idle_ticks and idle_us (over the idle stretch) and pid. With --leave the
// program is left running; otherwise it is ended.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

long statusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

// utime + stime of all the process's threads, living and ended, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    auto close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
}

// Time on a CPU of the living threads, in microseconds: finer than ticks.
long long cpuMicros(pid_t pid) {
    long long ns = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream in(task.path() / "schedstat");
        long long run = 0;
        if (in >> run) ns += run;
    }
    return ns / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    int settleMs = 1000;
    int idleS = 0;
    bool leave = false;
    int i = 1;
    for (; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--settle") && i + 1 < argc) settleMs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--idle") && i + 1 < argc) idleS = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--leave")) leave = true;
        else if (!std::strcmp(argv[i], "--")) { ++i; break; }
        else break;
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: frame_probe [--settle MS] [--idle S] [--leave] -- program [args...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "frame_probe: no display\n");
        return 1;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(d, &damageEvent, &damageError)) {
        std::fprintf(stderr, "frame_probe: no DAMAGE extension\n");
        return 1;
    }
    int major = 1, minor = 1;
    XDamageQueryVersion(d, &major, &minor);
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    auto t0 = Clock::now();
    // The same moment for a preloaded start_phases (steady_clock is CLOCK_MONOTONIC).
    setenv("BRIMVALE_BENCH_T0_NS",
           std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count()).c_str(), 1);
    pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        execvp(argv[i], argv + i);
        std::perror("frame_probe: exec");
        _exit(127);
    }

    Window target = 0;
    double mapMs = -1, damageMs = -1, frameMs = -1;
    const double kQuietMs = 250;
    std::vector<Damage> damages;
    while (msSince(t0) < 20000) {
        if (frameMs >= 0 && msSince(t0) - frameMs >= kQuietMs) break;
        if (!XPending(d)) {
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            poll(&p, 1, 10);
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "frame_probe: %s ended before its first frame\n", argv[i]);
                return 1;
            }
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
            damages.push_back(XDamageCreate(d, e.xcreatewindow.window, XDamageReportNonEmpty));
            XFlush(d);
        } else if (e.type == MapNotify && e.xmap.event == root && !target && !e.xmap.override_redirect) {
            target = e.xmap.window;
            mapMs = msSince(t0);
        } else if ((e.type == UnmapNotify && e.xunmap.window == target) ||
                   (e.type == DestroyNotify && e.xdestroywindow.window == target)) {
            // Replaced by another window (SDL does so to give a renderer its visual).
            target = 0;
            mapMs = damageMs = frameMs = -1;
        } else if (e.type == damageEvent + XDamageNotify) {
            auto* de = reinterpret_cast<XDamageNotifyEvent*>(&e);
            if (target && de->drawable == target) {
                frameMs = msSince(t0);
                if (damageMs < 0) damageMs = frameMs;
            }
            XDamageSubtract(d, de->damage, None, None);
        }
    }
    if (frameMs < 0) {
        std::fprintf(stderr, "frame_probe: no frame from %s\n", argv[i]);
        kill(pid, SIGKILL);
        return 1;
    }
    XCloseDisplay(d);  // frees the damage objects of windows still there

    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    long rss = statusKb(pid, "VmRSS"), hwm = statusKb(pid, "VmHWM");
    long startTicks = cpuTicks(pid);
    long idleTicks = -1;
    long long idleUs = -1;
    if (idleS > 0) {
        long long us0 = cpuMicros(pid);
        std::this_thread::sleep_for(std::chrono::seconds(idleS));
        idleTicks = cpuTicks(pid) - startTicks;
        idleUs = cpuMicros(pid) - us0;
    }
    std::printf("map_ms=%.1f damage_ms=%.1f frame_ms=%.1f rss_kb=%ld hwm_kb=%ld start_ticks=%ld idle_ticks=%ld idle_us=%lld pid=%d\n",
                mapMs, damageMs, frameMs, rss, hwm, startTicks, idleTicks, idleUs, pid);
    std::fflush(stdout);
    if (!leave) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return 0;
}

// What the game sets in its environment before SDL starts: only what the
// player has left unset, and the session's bus where there is one.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"
#include "ui/sdl/system_seam.h"

namespace {

// Keeps an unset variable (nullopt) apart from one set to an empty string, a difference the cases
// below depend on. The value is copied, as a later setenv may invalidate what getenv returned.
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// The reverse of env: nullopt removes the variable, and any other value, even an empty one,
// replaces what was there.
void setEnv(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

// Keeps the variables the cases change, and puts them back.
struct DisplaySetup : ::testing::Test {
    const char* const names[3] = {"XCOMPOSEFILE", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};
    // saved[i] holds the value of names[i].
    std::optional<std::string> saved[3];
    // Each case has its own folder: CTest runs the cases side by side.
    testing_support::TempDir folder;
    // Initialised from folder, so it has to be declared after it.
    const std::filesystem::path runtime = folder.path;
    DisplaySetup() {
        for (int i = 0; i < 3; ++i) saved[i] = env(names[i]);
    }
    ~DisplaySetup() override {
        for (int i = 0; i < 3; ++i) setEnv(names[i], saved[i]);
    }
    // A listening socket where a session's bus lies.
    int busSocket() {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = (runtime / "bus").string();
        // copy adds no terminator; the zeroed address and the byte held back supply it.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
        // The caller closes the descriptor. Closing leaves the socket's file in the folder.
        return fd;
    }
};

TEST_F(DisplaySetup, TheComposeTableIsSkippedUnlessThePlayerNamesOne) {
    // An empty value counts as the player's choice and stays empty; only an unset variable becomes
    // /dev/null.
    struct Case {
        std::optional<std::string> before, after;
    };
    for (const Case& c : {Case{std::nullopt, "/dev/null"}, Case{"/home/player/.XCompose", "/home/player/.XCompose"},
                          Case{"", ""}}) {
        SCOPED_TRACE(c.before.value_or("(unset)"));
        setEnv("XCOMPOSEFILE", c.before);
        ui::os::prepareDisplay();
        EXPECT_EQ(env("XCOMPOSEFILE"), c.after);
    }
}

TEST_F(DisplaySetup, NoBusIsStartedWhereTheSessionHasNone) {
    struct Case {
        const char* what;
        std::optional<std::string> before;
        bool runtimeBus;
        std::optional<std::string> after;
    };
    const Case cases[] = {
        {"no bus anywhere", std::nullopt, false, "disabled:"},
        {"an empty address", "", false, "disabled:"},
        {"the runtime folder's bus", std::nullopt, true, std::nullopt},
        {"an empty address beside the runtime folder's bus", "", true, ""},
        {"the player's address", "unix:path=/run/player/bus", false, "unix:path=/run/player/bus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // bind fails if the path exists, and a bus left by an earlier case would be found by the
        // next. Removing a missing file is no error.
        std::filesystem::remove(runtime / "bus");
        int fd = c.runtimeBus ? busSocket() : -1;
        setEnv("XDG_RUNTIME_DIR", runtime.string());
        setEnv("DBUS_SESSION_BUS_ADDRESS", c.before);
        ui::os::prepareDisplay();
        EXPECT_EQ(env("DBUS_SESSION_BUS_ADDRESS"), c.after);
        // The socket stays open until prepareDisplay has run; -1 means the case made none.
        if (fd >= 0) ::close(fd);
    }
}

}  // namespace

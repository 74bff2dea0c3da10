// The Windows parts of the toolkit, run under Wine.
#include "ui/windows/gdi_faces.h"
#include "ui/windows/system.h"
#include "ui/windows/text.h"
#include "ui/windows/win32_files.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace ui::windows;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

void writeFile(const fs::path& p, std::string_view content) {
    std::ofstream out(p, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A folder of its own, under a name with letters beyond ASCII.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              pathFromUtf8("brimvale-\xc3\x84rger-\xe6\x97\xa5\xe6\x9c\xac-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
};

}  // namespace

TEST(Text, RoundTripsUtf8) {
    for (std::string s : {"", "coins.wav", "Spiele \xc3\x84rger", "\xe6\x97\xa5\xe6\x9c\xac", "\xf0\x9f\x8e\xb0 777"}) {
        auto wide = widen(s);
        ASSERT_TRUE(wide) << s;
        EXPECT_EQ(narrow(*wide), s);
    }
    EXPECT_EQ(*widen("\xc3\x84"), L"\u00c4");
    EXPECT_EQ(widen("\xf0\x9f\x8e\xb0")->size(), 2u);  // one letter beyond the BMP, two UTF-16 units
}

TEST(Text, RefusesWhatIsNotUtf8) {
    for (std::string bad : {"\xff", "ab\xc3", "\xc0\xaf", "\xed\xa0\x80"}) EXPECT_FALSE(widen(bad)) << bad;
    EXPECT_FALSE(narrow(std::wstring(1, wchar_t(0xD800))));
    EXPECT_TRUE(pathFromUtf8("\xff").empty());
}

TEST(ProgramFolder, HoldsTheRunningProgram) {
    fs::path folder = programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::exists(folder / L"windows_parts_test.exe"));
}

// Runs this program again as `program` with a helper mode of main(), and
// gives what it wrote: settings read once per process need a new one.
std::string runChild(const fs::path& program, const std::wstring& mode, const std::wstring& arg = L"-") {
    fs::path out = fs::temp_directory_path() / (L"brimvale-child-" + std::to_wstring(GetCurrentProcessId()) + L".txt");
    std::wstring command = L"\"" + program.wstring() + L"\" " + mode + L" \"" + out.wstring() + L"\" \"" + arg + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return "(no process)";
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD status = 1;
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::ifstream in(out, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    fs::remove(out);
    return status == 0 ? got : "(status " + std::to_string(status) + ")";
}

fs::path self() {
    wchar_t name[MAX_PATH];
    return GetModuleFileNameW(nullptr, name, MAX_PATH) ? fs::path(name) : fs::path();
}

// The same program copied into a non-ASCII folder finds itself there.
TEST_F(TempFolder, ProgramFolderWithNonAsciiName) {
    fs::path copy = dir / L"t\u00e9st.exe";
    fs::copy_file(self(), copy);
    EXPECT_EQ(runChild(copy, L"--program-folder"), narrow(dir.wstring()));
}

TEST_F(TempFolder, ReadsOnlyRegularFilesWithinTheLimit) {
    writeFile(dir / L"five.wav", "12345");
    writeFile(dir / L"empty.wav", "");
    fs::create_directory(dir / L"folder.wav");
    struct Case {
        const wchar_t* name;
        std::uintmax_t limit;
        bool read, present;
    } cases[] = {
        {L"five.wav", 5, true, true},   {L"five.wav", 4, false, true}, {L"empty.wav", 5, true, true},
        {L"folder.wav", 5, false, true}, {L"missing.wav", 5, false, false},
        {L"no-folder\\x.wav", 5, false, false}, {L"five.wav\\x.wav", 5, false, false}, {L"NUL", 5, false, true},
    };
    for (const Case& c : cases) {
        bool present = !c.present;
        auto bytes = readRegularFile(dir / c.name, c.limit, present);
        EXPECT_EQ(bytes.has_value(), c.read) << narrow(c.name).value();
        EXPECT_EQ(present, c.present) << narrow(c.name).value();
    }
    bool present = false;
    EXPECT_EQ(readRegularFile(dir / L"five.wav", 5, present), bytesOf("12345"));
}

// A file someone is writing, even one who lets others read and write it, is
// not read half-written.
TEST_F(TempFolder, FileBeingWrittenIsPresentButNotRead) {
    fs::path file = dir / L"in.wav";
    writeFile(file, "RIFF");
    HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    bool present = false;
    EXPECT_FALSE(readRegularFile(file, 100, present));
    EXPECT_TRUE(present);
    CloseHandle(writer);
    EXPECT_EQ(readRegularFile(file, 100, present), bytesOf("RIFF"));
}

// A link to nothing is nothing there, as a dangling link is on Linux: the
// search for a sound goes on to the next folder.
TEST_F(TempFolder, ALinkToNothingIsNotThere) {
    ASSERT_TRUE(CreateSymbolicLinkW((dir / L"coins.wav").c_str(), (dir / L"gone.wav").c_str(),
                                    SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        << "no symbolic link: " << GetLastError();
    bool present = true;
    EXPECT_FALSE(readRegularFile(dir / L"coins.wav", 100, present));
    EXPECT_FALSE(present);
}

// Only a file's own name is looked for in a folder: nothing with a folder,
// a drive or a stream in it reaches past the folder.
TEST(BareName, IsAFileNameAndNothingElse) {
    for (const char* name : {"", ".", "..", "../beside/coins.wav", "..\\beside\\coins.wav", "C:coins.wav",
                             "coins.wav:stream", "\xff"})
        EXPECT_TRUE(bareName(name).empty()) << name;
    EXPECT_EQ(bareName("coins.wav"), fs::path(L"coins.wav"));
    EXPECT_EQ(bareName("gr\xc3\xbc\xc3\x9f .wav"), fs::path(L"gr\u00fc\u00df .wav"));
}

TEST(Fonts, FindsFacesByName) {
    struct Case {
        const char* family;
        bool bold, italic;
    } cases[] = {{"Tahoma", false, false}, {"Tahoma", true, false}, {"Arial", false, false}, {"Arial", true, true}};
    for (const Case& c : cases) {
        auto face = faceData(c.family, c.bold, c.italic);
        ASSERT_TRUE(face) << c.family;
        ASSERT_GT(face->bytes.size(), 1000u);
        // A font file: TrueType, OpenType outlines or a collection.
        std::uint32_t tag;
        std::memcpy(&tag, face->bytes.data(), 4);
        EXPECT_TRUE(tag == 0x00000100 || std::memcmp(face->bytes.data(), "OTTO", 4) == 0 ||
                    std::memcmp(face->bytes.data(), "true", 4) == 0)
            << c.family;
        EXPECT_FALSE(face->family.empty());
        std::printf("%s%s%s -> %s (file bold %d italic %d, %zu bytes)\n", c.family, c.bold ? " bold" : "",
                    c.italic ? " italic" : "", face->family.c_str(), face->bold, face->italic, face->bytes.size());
    }
    auto tahoma = faceData("Tahoma", false, false), tahomaBold = faceData("Tahoma", true, false);
    EXPECT_EQ(tahoma->family, "Tahoma");
    EXPECT_EQ(tahomaBold->family, "Tahoma");
    EXPECT_FALSE(tahoma->bold);
    EXPECT_TRUE(tahomaBold->bold);
    EXPECT_NE(tahoma->bytes, tahomaBold->bytes);
    // A face with no bold or italic of its own (the reels', which Wine
    // finds among the host's fonts): the caller must embolden and slant it.
    auto reels = faceData("DotGothic16", true, true);
    ASSERT_TRUE(reels);
    EXPECT_EQ(reels->family, "DotGothic16");
    EXPECT_FALSE(reels->bold || reels->italic);
    EXPECT_FALSE(faceData(std::string(40, 'x'), false, false));  // longer than a face name can be
}

// The system's substitutes, which it reads once, at a process's start.
TEST(Fonts, FollowsTheSystemsSubstitutes) {
    const wchar_t* key = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes";
    const wchar_t target[] = L"Tahoma";
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, L"Brimvale Sans", REG_SZ, target, sizeof target), ERROR_SUCCESS);
    std::string got = runChild(self(), L"--face", L"Brimvale Sans");
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key, L"Brimvale Sans");
    EXPECT_EQ(got, "Tahoma");
}

// A font file made of several faces: the whole file, and the face's number.
TEST(Fonts, FaceInsideACollection) {
    auto regular = faceData("Tahoma", false, false), bold = faceData("Tahoma", true, false);
    ASSERT_TRUE(regular && bold && regular->index == 0 && bold->index == 0);
    // The two faces renamed, so that the system's own Tahoma does not answer.
    auto rename = [](std::vector<std::uint8_t> font, const char* to) {
        const char from[] = "Tahoma";
        for (std::size_t i = 0; i + 12 <= font.size(); ++i) {
            bool wide = true, ascii = true;
            for (std::size_t k = 0; k < 6; ++k) {
                wide = wide && font[i + 2 * k] == 0 && font[i + 2 * k + 1] == std::uint8_t(from[k]);
                ascii = ascii && font[i + k] == std::uint8_t(from[k]);
            }
            for (std::size_t k = 0; k < 6; ++k) {
                if (wide) font[i + 2 * k + 1] = std::uint8_t(to[k]);
                else if (ascii) font[i + k] = std::uint8_t(to[k]);
            }
        }
        return font;
    };
    std::vector<std::vector<std::uint8_t>> faces{rename(regular->bytes, "Bvtcoa"), rename(bold->bytes, "Bvtcob")};
    auto be16 = [](const std::vector<std::uint8_t>& b, std::size_t at) { return std::uint32_t(b[at] << 8 | b[at + 1]); };
    auto be32 = [&](const std::vector<std::uint8_t>& b, std::size_t at) { return be16(b, at) << 16 | be16(b, at + 2); };
    auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (std::size_t k = 0; k < 4; ++k) b[at + k] = std::uint8_t(v >> (24 - 8 * k));
    };
    // 'ttcf' 1.0: a header, each face's table directory, then all the tables.
    std::vector<std::uint8_t> ttc(12 + 4 * faces.size());
    std::memcpy(ttc.data(), "ttcf\0\1\0\0", 8);
    put32(ttc, 8, std::uint32_t(faces.size()));
    std::vector<std::size_t> directories;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        put32(ttc, 12 + 4 * f, std::uint32_t(ttc.size()));
        directories.push_back(ttc.size());
        std::size_t size = 12 + 16 * be16(faces[f], 4);
        ttc.insert(ttc.end(), faces[f].begin(), faces[f].begin() + static_cast<std::ptrdiff_t>(size));
    }
    for (std::size_t f = 0; f < faces.size(); ++f) {
        for (std::uint32_t t = 0; t < be16(faces[f], 4); ++t) {
            std::size_t entry = 12 + 16 * t;
            std::uint32_t at = be32(faces[f], entry + 8), length = be32(faces[f], entry + 12);
            ttc.resize((ttc.size() + 3) & ~std::size_t(3));
            put32(ttc, directories[f] + entry + 8, std::uint32_t(ttc.size()));
            ttc.insert(ttc.end(), faces[f].begin() + at, faces[f].begin() + at + length);
        }
    }
    DWORD added = 0;
    HANDLE resource = AddFontMemResourceEx(ttc.data(), DWORD(ttc.size()), nullptr, &added);
    ASSERT_TRUE(resource);
    EXPECT_EQ(added, 2u);
    for (int i : {0, 1}) {
        auto face = faceData(i ? "Bvtcob" : "Bvtcoa", i == 1, false);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->family, i ? "Bvtcob" : "Bvtcoa");
        EXPECT_EQ(face->index, i);
        EXPECT_EQ(face->bold, i == 1);
        EXPECT_EQ(face->bytes, ttc);
    }
    RemoveFontMemResourceEx(resource);
}

// The density as the desktop's scale; the window's own is chosen from it
// and the screen (hidpi_test).
TEST(Dpi, IsTheDesktopsScale) {
    struct Case {
        unsigned dpi;
        double scale;
    } cases[] = {{0, 1}, {72, 0.75}, {96, 1}, {120, 1.25}, {144, 1.5}, {168, 1.75}, {192, 2}, {288, 3}};
    for (const Case& c : cases) EXPECT_EQ(scaleForDpi(c.dpi), c.scale) << c.dpi;
}

// A window's scale at the system's density, in a program that says it
// scales itself (as the game's manifest does).
TEST(Dpi, WindowAtTheSystemsDensity) {
    EXPECT_EQ(runChild(self(), L"--window-scale"), "1");
    const wchar_t* key = L"Control Panel\\Desktop";
    DWORD dpi = 192;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, L"LogPixels", REG_DWORD, &dpi, sizeof dpi), ERROR_SUCCESS);
    RegSetKeyValueW(HKEY_CURRENT_CONFIG, L"Software\\Fonts", L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
    std::string got = runChild(self(), L"--window-scale");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"LogPixels");
    dpi = 96;
    RegSetKeyValueW(HKEY_CURRENT_CONFIG, L"Software\\Fonts", L"LogPixels", REG_DWORD, &dpi, sizeof dpi);
    EXPECT_EQ(got, "2");
}

// The default alert is whatever file the user's scheme names.
class Alert : public TempFolder {
protected:
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"AppEvents\\Schemes\\Apps\\.Default\\.Default");
        TempFolder::TearDown();
    }
    void name(const std::wstring& value, DWORD type) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"AppEvents\\Schemes\\Apps\\.Default\\.Default\\.Current",
                                  nullptr, type, value.c_str(), static_cast<DWORD>((value.size() + 1) * 2)),
                  ERROR_SUCCESS);
    }
};

TEST_F(Alert, IsTheFileTheSchemeNames) {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"AppEvents\\Schemes\\Apps\\.Default\\.Default");
    EXPECT_FALSE(defaultAlertPath());
    EXPECT_FALSE(defaultAlertOff()) << "no scheme at all is not the \"No Sounds\" one";

    const fs::path ding = dir / L"ding \u00e9.wav";
    SetEnvironmentVariableW(L"BRIMVALE_ALERT_DIR", dir.c_str());
    name(L"%BRIMVALE_ALERT_DIR%\\ding \u00e9.wav", REG_EXPAND_SZ);
    EXPECT_EQ(defaultAlertPath(), ding);

    name(ding.wstring(), REG_SZ);
    EXPECT_EQ(defaultAlertPath(), ding);

    EXPECT_FALSE(defaultAlertOff());

    name(L"", REG_SZ);  // the "No Sounds" scheme
    EXPECT_FALSE(defaultAlertPath());
    EXPECT_TRUE(defaultAlertOff());

    // A bare name is one of Windows' own sounds.
    name(L"chimes.wav", REG_SZ);
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(defaultAlertPath(), fs::path(windows) / L"Media" / L"chimes.wav");
}

int main(int argc, char** argv) {
    // The helper modes of runChild: MODE OUTPUT ARGUMENT.
    int wargc = 0;
    wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
    if (wargc == 4) {
        std::ofstream out(fs::path(wargv[2]), std::ios::binary);
        std::wstring mode = wargv[1];
        if (mode == L"--program-folder") {
            out << narrow(programFolder().wstring()).value_or("?");
        } else if (mode == L"--face") {
            auto face = faceData(narrow(wargv[3]).value_or(""), false, false);
            out << (face ? face->family : "(none)");
        } else if (mode == L"--window-scale") {
            using Aware = BOOL(WINAPI*)(HANDLE);
            auto aware = reinterpret_cast<Aware>(
                reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
            if (!aware || !aware(reinterpret_cast<HANDLE>(-4) /* per monitor v2 */)) SetProcessDPIAware();
            HWND window = CreateWindowExW(0, L"STATIC", L"scale", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                          nullptr);
            out << windowScale(window);
            DestroyWindow(window);
        } else {
            return 2;
        }
        return out ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

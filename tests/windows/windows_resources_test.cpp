// What the game's program carries: a window program (no console) for
// Windows 7 on, the icon, the version and the manifest. Run under Wine on
// the program given as the first argument.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

std::wstring program;

// Copies a resource's bytes into a string sized by SizeofResource, so embedded zeros survive and
// the result outlives the module. A missing resource gives an empty string, which callers meet as
// a failed size check or search.
std::string resource(HMODULE module, LPCWSTR type, LPCWSTR name) {
    HRSRC found = FindResourceW(module, name, type);
    if (!found) return {};
    const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return data ? std::string(data, SizeofResource(module, found)) : std::string();
}

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        // Loaded as data, the program is mapped but its code does not run and its imports are not
        // resolved.
        module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_TRUE(module) << GetLastError();
    }
    void TearDown() override { FreeLibrary(module); }
    HMODULE module = nullptr;
};

#pragma pack(push, 2)
// One entry of an icon group, laid out as in the resource's bytes. Packing to 2 keeps it at 14
// bytes (4 + 4 + 4 + 2); default alignment would pad it to 16 and break the size check and the
// stepping through entries.
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

}  // namespace

// Windows 7 (6.1) is the oldest system the manifest names: the header says
// the same, both as the system and as the window subsystem's version.
TEST(Program, IsAWindowProgramForWindows7On) {
    std::ifstream in(program.c_str(), std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(image.size(), sizeof(IMAGE_DOS_HEADER));
    LONG at = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data())->e_lfanew;
    ASSERT_LT(std::size_t(at) + sizeof(IMAGE_NT_HEADERS64), image.size());
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(image.data() + at);
    const IMAGE_OPTIONAL_HEADER64& header = nt->OptionalHeader;
    EXPECT_EQ(header.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    // Joining major and minor as text checks both at once and prints a readable version when they
    // differ.
    EXPECT_EQ(std::to_string(header.MajorOperatingSystemVersion) + "." +
                  std::to_string(header.MinorOperatingSystemVersion), "6.1");
    EXPECT_EQ(std::to_string(header.MajorSubsystemVersion) + "." + std::to_string(header.MinorSubsystemVersion), "6.1");
}

// Every size Windows shows at 100 % to 200 % (16 to 40 px in lists and the
// task bar, 48 to 256 px as a file's icon), and at 32 px the 16-colour
// picture, pixel for pixel.
TEST_F(Resources, IconHoldsEverySize) {
    std::string group = resource(module, RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    ASSERT_GE(group.size(), 6u);
    WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
    // A 6-byte header, with the count at offset 4, comes before the entries: eight of them need 6
    // + 8 * 14 = 118 bytes.
    ASSERT_EQ(group.size(), 6 + count * sizeof(GroupEntry));
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        GroupEntry e;
        // Copied out because entries start at 6, 20, 34 and so on, where the DWORD inside is not
        // always aligned.
        std::memcpy(&e, group.data() + 6 + i * sizeof(GroupEntry), sizeof e);
        // A byte cannot hold 256, so the format stores that width as 0.
        int size = e.width ? e.width : 256;
        sizes.push_back(size);
        if (size != 32) continue;
        std::string icon = resource(module, RT_ICON, MAKEINTRESOURCEW(e.id));
        ASSERT_GE(icon.size(), sizeof(BITMAPINFOHEADER) + 32 * 32 * 4);
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(icon.data());
        ASSERT_EQ(header->biBitCount, 32);
        std::ifstream in(BRIMVALE_ICON_REFERENCE, std::ios::binary);  // icon-32.png as RGBA, top row first
        std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(want.size(), 32u * 32 * 4);
        int differing = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // The bitmap's rows run bottom up, so the picture's top row is the last one
                // stored: for x = 0, y = 0 the offset is 31 * 32 * 4 = 3968 bytes past the header.
                // Channels are in blue, green, red, alpha order.
                const auto* bgra = reinterpret_cast<const unsigned char*>(icon.data() + header->biSize +
                                                                          ((31 - y) * 32 + x) * 4);
                const auto* rgba = reinterpret_cast<const unsigned char*>(want.data() + (y * 32 + x) * 4);
                // Alpha must match everywhere, but the colour under a fully transparent pixel is
                // not seen and may differ.
                bool same = bgra[3] == rgba[3] &&
                            (rgba[3] == 0 || (bgra[2] == rgba[0] && bgra[1] == rgba[1] && bgra[0] == rgba[2]));
                differing += !same;
            }
        EXPECT_EQ(differing, 0);
    }
    // Sorted because the order of entries does not matter; a size stored twice would still fail
    // the comparison.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
}

TEST_F(Resources, ManifestDeclaresDpiAwarenessLongPathsAndThemedControls) {
    std::string manifest = resource(module, RT_MANIFEST, MAKEINTRESOURCEW(1));
    for (const char* part : {"PerMonitorV2, PerMonitor", "true/pm", "Microsoft.Windows.Common-Controls",
                             "<activeCodePage", ">UTF-8<", "asInvoker", "<longPathAware", ">true</longPathAware>",
                             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}" /* Windows 7 */})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

TEST(Version, IsTheProjects) {
    DWORD ignored = 0, size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointers this call hands back lead into info, so the buffer must outlive their use.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Major sits in the high 16 bits, minor in the low: version 1.2 would be 0x00010002.
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD(BRIMVALE_VERSION_MAJOR << 16 | BRIMVALE_VERSION_MINOR));
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD(BRIMVALE_VERSION_PATCH << 16));
    EXPECT_EQ(fixed->dwFileType, DWORD(VFT_APP));
    wchar_t* text = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, L"" BRIMVALE_VERSION_TEXT);
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductName",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_STREQ(text, L"Brimvale");
    // A copyright line, as Explorer shows it: "Copyright YEAR HOLDER".
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\LegalCopyright",
                               reinterpret_cast<void**>(&text), &length));
    // The whole text must match, so a blank or missing holder fails too.
    EXPECT_TRUE(std::regex_match(std::wstring(text), std::wregex(L"Copyright (19|20)[0-9]{2} \\S.*"))) << text;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest has removed its own flags by now, so just the program's path may remain; status 2
    // sets a wrong call apart from failed tests, which give 1.
    if (argc != 2) return 2;
    program.assign(argv[1], argv[1] + std::strlen(argv[1]));
    return RUN_ALL_TESTS();
}

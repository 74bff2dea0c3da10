/*
 * Obtains an installed font's raw file bytes from GDI, together with the face's index in a
 * collection, its style and its family name. A font is selected into a memory device context, and
 * every later query reads whatever GDI mapped there, which may be a substitute for the family
 * asked for. The bytes are tried first as a collection, then as a single font. Style and name are
 * filled in only once bytes have been found.
 */
#include "ui/windows/gdi_faces.h"

#include "ui/windows/text.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

namespace ui::windows {

namespace {

// Table tag as GetFontData wants it: the four letters in file order.
constexpr DWORD kCollection = 0x66637474;  // 'ttcf'
constexpr DWORD kOs2 = 0x322f534f;         // 'OS/2'

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// A count of 0 means the whole table, whose size GDI tells when given no buffer. Table 0 stands
// for the font data itself. A read of any other length than expected yields nothing, so callers
// may index up to the count they asked for.
std::optional<std::vector<std::uint8_t>> tableData(HDC dc, DWORD table, DWORD offset, DWORD count) {
    DWORD size = count ? count : GetFontData(dc, table, 0, nullptr, 0);
    if (size == GDI_ERROR || size == 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (GetFontData(dc, table, offset, bytes.data(), size) != size) return std::nullopt;
    return bytes;
}

// Which face of a collection the selected font is: the one whose table
// directory is the one GDI gives for the selected font.
std::optional<int> indexInCollection(HDC dc, const std::vector<std::uint8_t>& ttc) {
    auto head = tableData(dc, 0, 0, 12);
    if (!head) return std::nullopt;
    // The table count is big-endian: bytes 0 and 18 give 18 tables, so a directory of 12 + 16 * 18
    // = 300 bytes.
    const std::uint32_t tables = (std::uint32_t{(*head)[4]} << 8) | (*head)[5];
    auto directory = tableData(dc, 0, 0, 12 + 16 * tables);
    if (!directory || ttc.size() < 12) return std::nullopt;
    const std::uint32_t faces = be32(ttc.data() + 8);
    for (std::uint32_t i = 0; i < faces && 12 + 4 * (i + 1) <= ttc.size(); ++i) {
        // Held in 64 bits so that adding the directory's size cannot wrap round and pass the
        // bounds check.
        const std::uint64_t at = be32(ttc.data() + 12 + 4 * i);
        if (at + directory->size() <= ttc.size() &&
            std::memcmp(ttc.data() + at, directory->data(), directory->size()) == 0)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

}  // namespace

std::optional<FaceData> faceData(std::string_view familyUtf8, bool bold, bool italic) {
    auto family = widen(familyUtf8);
    // LF_FACESIZE counts the terminator, so a longer name is refused here and the copy below
    // always fits.
    if (!family || family->size() >= LF_FACESIZE) return std::nullopt;
    LOGFONTW want{};
    want.lfHeight = -32;
    want.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    want.lfItalic = italic;
    want.lfCharSet = DEFAULT_CHARSET;
    want.lfOutPrecision = OUT_OUTLINE_PRECIS;  // outlines, never a raster font
    want.lfQuality = ANTIALIASED_QUALITY;
    std::memcpy(want.lfFaceName, family->c_str(), (family->size() + 1) * sizeof(wchar_t));

    HFONT font = CreateFontIndirectW(&want);
    if (!font) return std::nullopt;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        DeleteObject(font);
        return std::nullopt;
    }
    HGDIOBJ old = SelectObject(dc, font);
    std::optional<FaceData> result;
    FaceData face;
    // A collection whose face cannot be identified ends with no result; the single-font branch is
    // not tried for it.
    if (auto ttc = tableData(dc, kCollection, 0, 0)) {
        if (auto index = indexInCollection(dc, *ttc)) {
            face.bytes = std::move(*ttc);
            face.index = *index;
            result = std::move(face);
        }
    } else if (auto file = tableData(dc, 0, 0, 0)) {
        face.bytes = std::move(*file);
        result = std::move(face);
    }
    if (result) {
        // The style the file holds, not the one GDI would synthesise (which
        // its metrics report): the OS/2 table's selection flags.
        if (auto selection = tableData(dc, kOs2, 62, 2)) {
            // The flags are big-endian, so the second byte holds the low bits: 0x0021 means both
            // italic and bold.
            result->italic = (*selection)[1] & 1;
            result->bold = (*selection)[1] & (1 << 5);
        }
        // The face's own name, not the name asked for, which GDI gives back
        // for a substitute.
        UINT size = GetOutlineTextMetricsW(dc, 0, nullptr);
        if (size >= sizeof(OUTLINETEXTMETRICW)) {
            std::vector<std::uint8_t> buffer(size);
            auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
            if (GetOutlineTextMetricsW(dc, size, metrics) == size) {
                // GDI stores an offset from the start of the structure in this pointer field.
                auto at = reinterpret_cast<std::uintptr_t>(metrics->otmpFamilyName);
                if (at >= sizeof(OUTLINETEXTMETRICW) && at < size) {
                    const auto* name = reinterpret_cast<const wchar_t*>(buffer.data() + at);
                    std::size_t room = (size - at) / sizeof(wchar_t);
                    result->family = narrow(std::wstring_view(name, wcsnlen(name, room))).value_or("");
                }
            }
        }
        if (result->family.empty()) {
            wchar_t name[LF_FACESIZE] = {};
            if (GetTextFaceW(dc, LF_FACESIZE, name) > 0)
                result->family = narrow(std::wstring_view(name, wcsnlen(name, LF_FACESIZE))).value_or("");
        }
    }
    // The font has to leave the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    return result;
}

}  // namespace ui::windows

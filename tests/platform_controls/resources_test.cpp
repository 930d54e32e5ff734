// Resources compiled from data/test.rc and read back through the Win32 calls.
#include "controls/qw_icon.h"
#include "data/test_resource.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// name and type are either strings or small integers packed into the pointer by MAKEINTRESOURCEA,
// so test with IS_INTRESOURCE before reading one as text. The expected error tells the two misses
// apart: id 106 under RT_DIALOG has a known type but no such name, while "TEXTS" is not a type at
// all.
struct Lookup {
    LPCSTR name;
    LPCSTR type;
    bool found;
    DWORD error;  // when not found
};

TEST(Resources, FindResourceByIdNameAndType) {
    const Lookup cases[] = {
        {MAKEINTRESOURCEA(IDT_TEXT), "TEXT", true, 0},
        {MAKEINTRESOURCEA(IDT_TEXT), "Text", true, 0},  // custom types compare without case
        {MAKEINTRESOURCEA(IDT_TEXT), "text", true, 0},
        {"#106", "TEXT", true, 0},  // "#n" names an integer id
        {"greeting", "CUSTOM_BLOB", true, 0},
        {"GREETING", "custom_blob", true, 0},
        {MAKEINTRESOURCEA(IDD_PROFILE), RT_DIALOG, true, 0},
        {MAKEINTRESOURCEA(IDD_PLAIN), RT_DIALOG, true, 0},
        {MAKEINTRESOURCEA(IDI_TEST), RT_GROUP_ICON, true, 0},
        {MAKEINTRESOURCEA(107), "TEXT", false, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEA(IDT_TEXT), RT_DIALOG, false, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEA(IDT_TEXT), "TEXTS", false, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"greetings", "CUSTOM_BLOB", false, ERROR_RESOURCE_NAME_NOT_FOUND},
    };
    for (const Lookup& c : cases) {
        // Clears the value left by an earlier case, which could otherwise pass for this one's
        // error.
        SetLastError(0);
        HRSRC r = FindResourceA(nullptr, c.name, c.type);
        EXPECT_EQ(r != nullptr, c.found) << (IS_INTRESOURCE(c.name) ? std::to_string((ULONG_PTR)c.name) : c.name);
        if (!c.found) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
}

// Copies by the resource's size, not up to a NUL, so binary data keeps its zero bytes. A failed
// lookup returns a marker text, which makes the caller's comparison fail with a readable message.
std::string resourceBytes(LPCSTR name, LPCSTR type) {
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC r = FindResourceA(self, name, type);
    if (!r) return "<missing>";
    const char* p = (const char*)LockResource(LoadResource(self, r));
    return std::string(p, SizeofResource(self, r));
}

TEST(Resources, RawFileAndInlineDataKeepTheirBytes) {
    // The blob checked second is 4 bytes of GBK text, a NUL, 2 bytes of WORD and 4 of DWORD, 11 in
    // all. The length is passed explicitly because the string would otherwise end at the first
    // NUL.
    EXPECT_EQ(resourceBytes(MAKEINTRESOURCEA(IDT_TEXT), "TEXT"), "协议正文\r\n第二行\r\n");  // GBK file, byte for byte
    // Inline strings become code page 936 bytes; 0x1234 is a WORD, 7L a DWORD.
    EXPECT_EQ(resourceBytes("greeting", "CUSTOM_BLOB"), std::string("你好\0\x34\x12\x07\0\0\0", 11));
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    int notAResource = 0;
    EXPECT_EQ(LoadResource(nullptr, (HRSRC)&notAResource), nullptr);
}

// Walks a DLGTEMPLATEEX the way the dialog code must.
struct Wide {
    // Borrowed, so the bytes must outlive the reader. Offsets in at count from the start of the
    // template, which the alignment step in items() relies on.
    const uint8_t* p;
    size_t at = 0;
    // Low byte first: 0x34 0x12 reads as 0x1234. Building the value from bytes needs no alignment
    // of p.
    uint16_t u16() {
        uint16_t v = uint16_t(p[at] | (p[at + 1] << 8));
        at += 2;
        return v;
    }
    uint32_t u32() {
        // The low half is read in a statement of its own, because C++ does not fix which of two
        // u16() calls in one expression runs first.
        uint32_t lo = u16();
        return lo | (uint32_t(u16()) << 16);
    }
    std::string str() {  // UTF-16 -> GBK
        std::vector<WCHAR> w;
        for (uint16_t c = u16(); c; c = u16()) w.push_back(c);
        // The terminator is read but not passed on, so the conversion writes none. The zeroed
        // buffer, with its last byte held back, ends the string instead.
        char out[256] = {};
        WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)w.data(), int(w.size()), out, sizeof out - 1, nullptr, nullptr);
        return out;
    }
    // The menu and class fields are either 0xFFFF plus a 16-bit ordinal, 4 bytes together, or a
    // string. An absent field is a lone zero word, which str() consumes as an empty string.
    void skipSzOrOrd() {
        if (p[at] == 0xFF && p[at + 1] == 0xFF) at += 4;
        else str();
    }
};

// A classAtom of 0 means that the class was given by name, and text then holds that name instead
// of the title.
struct ItemHeader {
    DWORD style;
    DWORD id;
    uint16_t classAtom;
    std::string text;
};

// Reads fields strictly in sequence, as each position depends on the lengths before it; even
// unwanted fields must be consumed. The three output pointers must not be null. The returned
// strings are copies, so data may be a temporary.
std::vector<ItemHeader> items(const std::string& data, std::string* caption, std::string* face, WORD* point) {
    Wide r{(const uint8_t*)data.data()};
    EXPECT_EQ(r.u16(), 1);
    EXPECT_EQ(r.u16(), 0xFFFF);
    r.u32();
    r.u32();
    DWORD style = r.u32();
    // The point size, weight, italic, charset and face fields read below are present only with
    // this style bit, so without it the items would be read from the wrong place.
    EXPECT_TRUE(style & DS_SETFONT);
    uint16_t count = r.u16();
    r.at += 8;
    r.skipSzOrOrd();
    r.skipSzOrOrd();
    *caption = r.str();
    *point = r.u16();
    r.u16();
    r.at += 2;
    *face = r.str();
    std::vector<ItemHeader> out;
    for (int i = 0; i < count; ++i) {
        // Each item starts on a multiple of 4: an offset of 45 becomes 48, and 48 stays.
        r.at = (r.at + 3) & ~size_t(3);
        r.u32();
        r.u32();
        ItemHeader h{};
        h.style = r.u32();
        r.at += 8;
        h.id = r.u32();
        if (r.p[r.at] == 0xFF && r.p[r.at + 1] == 0xFF) {
            r.at += 2;
            h.classAtom = r.u16();
        } else {
            h.text = r.str();  // a class by name: keep it in text for the check
        }
        // The title is read for a named class too, though not kept, to bring the reader to the
        // extra data size.
        std::string title = r.str();
        if (h.classAtom) h.text = title;
        uint16_t extra = r.u16();
        r.at += extra;
        out.push_back(h);
    }
    EXPECT_LE(r.at, data.size());
    return out;
}

TEST(Resources, DialogTemplateHasTheWindowsLayout) {
    std::string caption, face;
    WORD point = 0;
    std::vector<ItemHeader> it = items(resourceBytes(MAKEINTRESOURCEA(IDD_PROFILE), RT_DIALOG), &caption, &face, &point);
    EXPECT_EQ(caption, "系统设置");
    EXPECT_EQ(face, "MS Shell Dlg");
    EXPECT_EQ(point, 8);
    ASSERT_EQ(it.size(), 11u);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // Styles are compared whole, so a default bit wrongly added or left out by the resource
    // compiler fails the row. The size check above stops the test before an index up to 10 could
    // run past the items.
    struct Expect {
        size_t index;
        DWORD id;
        uint16_t atom;
        DWORD style;
        const char* text;
    } expected[] = {
        {0, IDOK, 0x80, child | BS_DEFPUSHBUTTON | WS_TABSTOP, "保存"},
        {2, IDC_SOUND, 0x80, child | BS_AUTOCHECKBOX | WS_TABSTOP, "开启声音"},
        {3, 1002, 0x80, child | BS_AUTOCHECKBOX | WS_DISABLED | WS_TABSTOP, "开启自动更新"},
        {4, 0xFFFFFFFF, 0x80, child | BS_GROUPBOX, "角色信息"},
        {6, IDC_NAME, 0x81, child | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
        {7, IDC_GENDER, 0x85, child | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, ""},
        {8, IDC_SPEED, 0, child | TBS_AUTOTICKS | WS_TABSTOP, "msctls_trackbar32"},
        {9, IDC_LIST, 0x83, child | WS_BORDER | WS_VSCROLL, ""},                  // NOT LBS_NOTIFY
        {10, 0xFFFFFFFF, 0x82, child | SS_CENTER, "v1.00 \"Alpha\""},              // NOT WS_GROUP
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.index);
        EXPECT_EQ(it[e.index].id, e.id);
        EXPECT_EQ(it[e.index].classAtom, e.atom);
        EXPECT_EQ(it[e.index].style, e.style);
        EXPECT_EQ(it[e.index].text, e.text);
    }
}

TEST(Resources, IconsComeFromTheBestImageOfTheGroup) {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TEST));
    ASSERT_NE(icon, nullptr);
    int w = 0, h = 0;
    const uint32_t* px = nullptr;
    ASSERT_TRUE(qw_icon_pixels(icon, &w, &h, &px));
    ASSERT_EQ(w, 32);  // the 32 x 32 image, not the 16 x 16 one
    ASSERT_EQ(h, 32);
    // Pixels are 0xAARRGGBB, indexed as row * 32 + column from the top, so the third check looks
    // at row 5, column 20.
    EXPECT_EQ(px[0], 0xFFFF0000u);             // top-left quadrant red (rows are stored bottom-up)
    EXPECT_EQ(px[31 * 32 + 31], 0xFF0000FFu);  // bottom-right pixel blue
    EXPECT_EQ(px[5 * 32 + 20] >> 24, 0u);      // transparent elsewhere
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TEST)), icon);  // shared
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_TRUE(qw_icon_pixels(icon, nullptr, nullptr, nullptr));  // shared icons stay

    // A null module means the system's icons here. That is why IDI_TEST is not found through it
    // below, although FindResourceA with null searches this program.
    HICON app = LoadIconA(nullptr, IDI_APPLICATION);
    ASSERT_TRUE(qw_icon_pixels(app, &w, &h, &px));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(999)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_TEST)), nullptr);
    EXPECT_FALSE(qw_icon_pixels((HICON)&w, nullptr, nullptr, nullptr));
}

}  // namespace

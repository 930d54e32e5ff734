// Key codes, typed characters and file filters of the desktop driver (no display needed).
#include "qw_gtk.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

namespace {

// These tests check three lookups of the desktop driver: key value to virtual key, virtual key
// plus modifiers to character, and Win32 filter text to pattern lists. The first two compare plain
// tables. The filter tests also feed the parsed patterns to a real GtkFileFilter through
// filterMatches, so they judge which names GTK accepts, not how the patterns are spelled.
TEST(GtkKeys, KeyvalsMapToVirtualKeys) {
    struct Case {
        unsigned keyval;
        UINT vk;
    } cases[] = {
        {GDK_KEY_a, 'A'},           {GDK_KEY_Z, 'Z'},         {GDK_KEY_0, '0'},           {GDK_KEY_9, '9'},
        {GDK_KEY_KP_0, VK_NUMPAD0}, {GDK_KEY_KP_9, VK_NUMPAD9}, {GDK_KEY_F1, VK_F1},      {GDK_KEY_F12, VK_F12},
        {GDK_KEY_Return, VK_RETURN}, {GDK_KEY_KP_Enter, VK_RETURN}, {GDK_KEY_BackSpace, VK_BACK},
        {GDK_KEY_ISO_Left_Tab, VK_TAB}, {GDK_KEY_Escape, VK_ESCAPE}, {GDK_KEY_Page_Up, VK_PRIOR},
        {GDK_KEY_Page_Down, VK_NEXT}, {GDK_KEY_KP_Left, VK_LEFT}, {GDK_KEY_Shift_R, VK_SHIFT},
        {GDK_KEY_Control_L, VK_CONTROL}, {GDK_KEY_Alt_L, VK_MENU}, {GDK_KEY_semicolon, 0xBA},
        {GDK_KEY_comma, 0xBC},      {GDK_KEY_apostrophe, 0xDE}, {GDK_KEY_KP_Decimal, VK_DECIMAL},
        {GDK_KEY_exclam, 0},        {GDK_KEY_VoidSymbol, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(qw_gtk_vk_for_keyval(c.keyval), c.vk) << gdk_keyval_name(c.keyval);
}

// An expected -1 means that no character is derived, as for shift+1, 0xBA or an arrow key. Shift
// and caps lock cancel out on letters, so both together give 'a', and control+C gives 3, the
// letter's place in the alphabet.
TEST(GtkKeys, CharactersTheCoreDerivesFromKeys) {
    struct Case {
        UINT vk;
        bool shift, caps, control;
        int ch;
    } cases[] = {
        {'A', false, false, false, 'a'}, {'A', true, false, false, 'A'}, {'A', false, true, false, 'A'},
        {'A', true, true, false, 'a'},   {'C', false, false, true, 3},   {'1', false, false, false, '1'},
        {'1', true, false, false, -1},   {VK_NUMPAD7, false, false, false, '7'}, {VK_SPACE, false, false, false, ' '},
        {VK_RETURN, false, false, false, '\r'}, {0xBA, false, false, false, -1}, {VK_LEFT, false, false, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qw_gtk_derived_char(c.vk, c.shift, c.caps, c.control), c.ch)
            << "vk " << c.vk << " shift " << c.shift << " caps " << c.caps << " ctrl " << c.control;
}

bool filterMatches(const QwGtkFilter& f, const char* name) {
    GtkFileFilter* ff = gtk_file_filter_new();
    // A new filter carries a floating reference; sinking it makes this function the owner, so the
    // unref below frees it.
    g_object_ref_sink(ff);
    for (const auto& p : f.patterns) gtk_file_filter_add_pattern(ff, p.c_str());
    GtkFileFilterInfo info{};
    // Tells GTK which fields of info are filled in; the patterns are compared with display_name.
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name;
    bool ok = gtk_file_filter_filter(ff, &info);
    g_object_unref(ff);
    return ok;
}

TEST(GtkFilters, Win32FilterTextBecomesNamedPatternLists) {
    // "工程文件" is GBK at run time, as programs pass it.
    const char text[] = "工程文件 (*.prj)\0*.prj\0Images\0*.bmp; *.QIG\0Broken\0";
    auto filters = qw_gtk_parse_filter(text);
    ASSERT_EQ(filters.size(), 2u);  // the description without patterns is dropped
    // The expected bytes are UTF-8, so the name must have been converted from the code page of the
    // input.
    EXPECT_EQ(filters[0].name, "\xE5\xB7\xA5\xE7\xA8\x8B\xE6\x96\x87\xE4\xBB\xB6 (*.prj)");
    EXPECT_EQ(filters[1].name, "Images");
    ASSERT_EQ(filters[1].patterns.size(), 2u);

    struct Case {
        int filter;
        const char* name;
        bool match;
    } cases[] = {
        {0, "scene.prj", true}, {0, "SCENE.PRJ", true}, {0, "scene.prj.bak", false}, {0, "scene.pr", false},
        {1, "a.BMP", true},     {1, "b.qig", true},     {1, "c.png", false},
    };
    // filterMatches adds the patterns unchanged, so ignoring case has to be built into the
    // patterns the parser returns.
    for (const auto& c : cases) EXPECT_EQ(filterMatches(filters[c.filter], c.name), c.match) << c.name;
}

TEST(GtkFilters, EdgeCases) {
    EXPECT_TRUE(qw_gtk_parse_filter(nullptr).empty());
    EXPECT_TRUE(qw_gtk_parse_filter("\0").empty());
    auto all = qw_gtk_parse_filter("All\0*.*\0");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(filterMatches(all[0], "README"));  // Windows' *.* takes names without a dot
    // Brackets are literal in a Win32 filter but a character set in a glob. Unescaped, [x]* would
    // take "xnotes.txt" and refuse "[x]notes.TXT".
    auto odd = qw_gtk_parse_filter("Odd\0[x]*.txt\0");
    ASSERT_EQ(odd.size(), 1u);
    EXPECT_TRUE(filterMatches(odd[0], "[x]notes.TXT"));
    EXPECT_FALSE(filterMatches(odd[0], "xnotes.txt"));
}

}  // namespace

// Native widgets of the desktop driver on a real X server: what a person types, clicks and
// drags reaches the program as the notifications of the core's controls, and what the
// program sets shows in the widgets.
#include "qw_gtk.h"
#include "qw_icon.h"

#include "windows.h"
#include "commctrl.h"
#include "shellapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gtk_test_support.h"  // last: it brings Xlib

namespace {

// A notification as the parent's window procedure received it. The two halves of wParam sit in a
// different order per message: WM_COMMAND has the code in the high word and the control id in the
// low one, WM_HSCROLL has the code low and the position high. For WM_COMMAND `extra` is therefore
// the control id, and for WM_MOUSEWHEEL `code` holds the key flags and `from` is the window that
// got the message.
struct Note {
    HWND from;
    UINT msg;
    WORD code;
    WORD extra;  // WM_HSCROLL: the position it carries; WM_MOUSEWHEEL: the delta
};
// Filled in order of arrival by parentProc and shared by the tests, so it outlives each one. SetUp
// empties it, and a test that counts again from zero has to clear it first.
std::vector<Note> g_notes;

// Records and then hands the message on unchanged, so listening does not alter what the core does
// with it. The forwarding also gives WM_SYSCOMMAND, painting and the rest their default handling.
LRESULT CALLBACK parentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND) g_notes.push_back(Note{(HWND)lp, msg, HIWORD(wp), LOWORD(wp)});
    if (msg == WM_HSCROLL) g_notes.push_back(Note{(HWND)lp, msg, LOWORD(wp), HIWORD(wp)});
    if (msg == WM_MOUSEWHEEL) g_notes.push_back(Note{h, msg, LOWORD(wp), HIWORD(wp)});
    return DefWindowProcA(h, msg, wp, lp);
}

// The message has to be part of the match because codes overlap between messages: BN_CLICKED and
// TB_LINEUP are both 0.
int countOf(HWND from, UINT msg, WORD code) {
    int n = 0;
    for (const Note& x : g_notes)
        if (x.from == from && x.msg == msg && x.code == code) n++;
    return n;
}

// The core's side of the text, in the program's byte encoding and cut at 255 bytes. Its
// counterpart nativeText() returns what the widget holds.
std::string text(HWND h) {
    char buf[256] = "";
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

std::string nativeText(HWND h) {
    std::string s;
    return qw_gtk_native_text(h, &s) ? s : std::string("<none>");
}

// The result is in screen coordinates, which is what the XTest pointer events take; no
// ClientToScreen is needed on it.
POINT centre(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Each character is looked up as a keysym name. That works for letters and digits, whose names are
// the characters themselves, but not for a space or punctuation, which have names such as "space".
void typeText(const char* ascii) {
    for (const char* p = ascii; *p; p++) {
        char s[2] = {*p, 0};
        key(XStringToKeysym(s));
    }
}

// Each test gets a fresh, hidden parent window. The usual order is to add controls with child(),
// set them up, call shown() to map them, and only then send X input or read the widgets.
class GtkControls : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here still runs TearDown, with no parent created and possibly no display started.
        // That is why TearDown tests both before using them.
        if (!startDisplay()) GTEST_SKIP() << g_why;
        ASSERT_TRUE(registerTestClass("QwGtkControlsParent", parentProc, (HBRUSH)(COLOR_BTNFACE + 1)));
        // There is no WS_VISIBLE, so controls can be created and filled before anything is mapped;
        // shown() makes the window visible.
        parent = CreateWindowExA(0, "QwGtkControlsParent", "controls", WS_CAPTION | WS_SYSMENU, 150, 120, 420, 300,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(parent);
        g_notes.clear();
    }
    void TearDown() override {
        // A test may already have destroyed the parent itself, as MenuBarFollowsItemEdits does, so
        // the handle is checked with IsWindow as well.
        if (parent && IsWindow(parent)) DestroyWindow(parent);
        if (g_started) pumpFor(50);
    }
    // Coordinates are relative to the parent's client area, and for a child window the menu
    // argument carries the control id. The check is an EXPECT because a fatal ASSERT cannot be
    // used in a function that returns a value. The caller may destroy the control early; otherwise
    // it goes with the parent.
    HWND child(const char* cls, DWORD style, int id, const char* title, int x, int y, int w, int h) {
        HWND c = CreateWindowExA(0, cls, title, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                 (HMENU)(INT_PTR)id, GetModuleHandleA(nullptr), nullptr);
        EXPECT_TRUE(c) << cls;
        return c;
    }
    // Shows the parent and waits until the control's native widget is on screen.
    bool shown(HWND control) {
        ShowWindow(parent, SW_SHOW);
        UpdateWindow(parent);
        // Being mapped is not enough: GTK gives a widget a 1 by 1 allocation until it has been
        // laid out. Waiting for a width above 1 means that clicks computed from the control's
        // rectangle meet a widget that is really there.
        bool ok = pumpUntil([&] {
            GtkWidget* w = qw_gtk_native_widget(control);
            return w && gtk_widget_get_mapped(w) && gtk_widget_get_allocated_width(w) > 1;
        });
        return ok;
    }
    HWND parent = nullptr;
};

TEST_F(GtkControls, TypingIntoAnEntryReachesTheEditWithinItsLimit) {
    struct Case {
        int limit;  // 0: none
        const char* typed;
        const char* expect;
    } cases[] = {
        {0, "hello", "hello"},
        {4, "abcdefg", "abcd"},  // the rest never shows, the program hears EN_MAXTEXT
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        g_notes.clear();
        HWND edit = child("EDIT", WS_BORDER | ES_AUTOHSCROLL, 31, "", 20, 20, 200, 26);
        // The case with 0 sends nothing and so keeps the edit's default limit.
        if (c.limit) SendMessageA(edit, EM_LIMITTEXT, c.limit, 0);
        ASSERT_TRUE(shown(edit));
        POINT p = centre(edit);
        click(p.x, p.y);
        ASSERT_TRUE(pumpUntil([&] { return GetFocus() == edit; })) << "a click on the entry gives the edit the focus";
        // Keys go where the X server has its focus: wait for it too, or a busy machine loses them.
        ASSERT_TRUE(pumpUntil([&] {
            GtkWidget* w = qw_gtk_native_widget(edit);
            GtkWidget* top = w ? gtk_widget_get_toplevel(w) : nullptr;
            return w && gtk_widget_has_focus(w) && GTK_IS_WINDOW(top) && gtk_window_is_active(GTK_WINDOW(top));
        }));
        typeText(c.typed);
        // Waits for both sides, since the core and the widget need not change at the same moment.
        // With limit 4, "abcdefg" must settle at "abcd" in both.
        ASSERT_TRUE(pumpUntil([&] { return text(edit) == c.expect && nativeText(edit) == c.expect; }))
            << "core: " << text(edit) << " native: " << nativeText(edit);
        pumpFor(100);  // nothing more arrives late
        EXPECT_EQ(text(edit), c.expect);
        // One EN_UPDATE and one EN_CHANGE belong to each accepted character. For "abcdefg" with
        // limit 4 that makes four of each; the refused e, f and g add none and show up as
        // EN_MAXTEXT instead.
        EXPECT_EQ(countOf(edit, WM_COMMAND, EN_CHANGE), (int)strlen(c.expect));
        EXPECT_EQ(countOf(edit, WM_COMMAND, EN_UPDATE), (int)strlen(c.expect));
        EXPECT_EQ(countOf(edit, WM_COMMAND, EN_MAXTEXT) > 0, c.limit > 0);
        DestroyWindow(edit);
    }
}

TEST_F(GtkControls, ProgramTextAndSelectionShowInTheEntry) {
    HWND edit = child("EDIT", WS_BORDER | ES_AUTOHSCROLL, 32, "start", 20, 20, 200, 26);
    ASSERT_TRUE(shown(edit));
    EXPECT_EQ(nativeText(edit), "start");
    SetWindowTextA(edit, "中文 text");
    // The program passes the text in its own encoding while the widget holds UTF-8, so the
    // expected string is spelled out as UTF-8 bytes.
    ASSERT_TRUE(pumpUntil([&] { return nativeText(edit) == "\xE4\xB8\xAD\xE6\x96\x87 text"; })) << nativeText(edit);
    // Bytes 2..7 of the GBK text ("文 te") are characters 1..5 of the entry.
    SendMessageA(edit, EM_SETSEL, 2, 7);
    // Each Chinese character takes two bytes in the core but one position in the entry. The first
    // covers bytes 0 and 1, the second bytes 2 and 3, then come the space at 4, t at 5 and e at 6,
    // so byte 7 is the end of character 4, which is position 5.
    gint a = -1, b = -1;
    GtkWidget* entry = qw_gtk_native_widget(edit);
    EXPECT_TRUE(pumpUntil([&] { return gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &a, &b) && a == 1 && b == 5; }))
        << a << ".." << b;
    // A read-only edit refuses typing in the entry too.
    SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(pumpUntil([&] { return !gtk_editable_get_editable(GTK_EDITABLE(entry)); }));
    // Text and selection set by the program must not look like typing that ran into the limit.
    for (const Note& n : g_notes) EXPECT_NE(n.code, (WORD)EN_MAXTEXT);
}

TEST_F(GtkControls, MultiLineReadOnlyTextShowsInATextView) {
    HWND edit = child("EDIT", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 33, "", 20, 20, 300, 80);
    std::string lines;
    for (int i = 0; i < 40; i++) lines += "line " + std::to_string(i) + "\r\n";
    SetWindowTextA(edit, lines.c_str());
    ASSERT_TRUE(shown(edit));
    // The program's lines end in CR LF, the text view's in LF alone, so the same forty lines are
    // built a second time with the native ending.
    std::string expect;
    for (int i = 0; i < 40; i++) expect += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(pumpUntil([&] { return nativeText(edit) == expect; }));
    GtkWidget* view = qw_gtk_native_widget(edit);
    ASSERT_TRUE(GTK_IS_TEXT_VIEW(view));
    EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(view)));
    // Longer than the control: it scrolls.
    GtkAdjustment* v = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
    // An adjustment's upper bound is the height of the whole content and its page size the visible
    // part. Upper above page size therefore means there is something to scroll; the extra 1 leaves
    // room for rounding.
    EXPECT_TRUE(pumpUntil([&] { return gtk_adjustment_get_upper(v) > gtk_adjustment_get_page_size(v) + 1; }));
}

// More text than fits: the view keeps the control's rectangle and scrolls inside it, with a
// scroll bar only where the style asks for one.
TEST_F(GtkControls, LongMultiLineTextKeepsTheControlsRectangle) {
    // The combinations cover a vertical bar with wrapped lines, no bar at all although the text
    // overflows, and both bars with unwrapped lines. `bar` and `sideways` are what the widget must
    // show for the style.
    struct Case {
        DWORD style;
        bool bar;
        bool sideways;  // long lines stay whole, the view scrolls sideways
    } cases[] = {
        {WS_VSCROLL | ES_READONLY | ES_AUTOVSCROLL, true, false},
        {ES_AUTOVSCROLL, false, false},
        {WS_VSCROLL | WS_HSCROLL, true, true},
    };
    // The first line is far wider than the control's 260 pixels, and the sixty lines after it are
    // far taller than its 90, so both directions overflow unless lines wrap.
    std::string lines(400, 'm');
    lines += "\r\n";
    for (int i = 0; i < 60; i++) lines += "a longer line of text number " + std::to_string(i) + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        HWND edit = child("EDIT", WS_BORDER | ES_MULTILINE | c.style, 34, "", 20, 30, 260, 90);
        SetWindowTextA(edit, lines.c_str());
        ASSERT_TRUE(shown(edit));
        GtkWidget* view = qw_gtk_native_widget(edit);
        ASSERT_TRUE(GTK_IS_TEXT_VIEW(view));
        GtkAdjustment* v = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
        // GtkTextView measures long text bit by bit while idle, so the upper bound grows after the
        // widget is on screen. The later checks need the height to be known to be well beyond the
        // visible page.
        ASSERT_TRUE(pumpUntil([&] { return gtk_adjustment_get_upper(v) > 3 * gtk_adjustment_get_page_size(v); }))
            << gtk_adjustment_get_upper(v) << " / " << gtk_adjustment_get_page_size(v);
        pumpFor(100);
        // The text view sits in a scrolled window, and it is this outer box that must have the
        // rectangle given to child(): 20, 30, 260 by 90. The view inside may be smaller, by the
        // frame and the bars, but not taller.
        GtkWidget* box = gtk_widget_get_parent(view);
        ASSERT_TRUE(GTK_IS_SCROLLED_WINDOW(box));
        GtkAllocation a;
        gtk_widget_get_allocation(box, &a);
        EXPECT_EQ(a.x, 20);
        EXPECT_EQ(a.y, 30);
        EXPECT_EQ(a.width, 260);
        EXPECT_EQ(a.height, 90);
        EXPECT_LE(gtk_widget_get_allocated_height(view), 90);
        GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(box));
        // Compares a yes or no with the expectation, so a bar shown without WS_VSCROLL fails just
        // as a missing one does. The width test rules out a bar that is flagged visible but has no
        // room.
        EXPECT_EQ(bar && gtk_widget_get_visible(bar) && gtk_widget_get_allocated_width(bar) > 1, c.bar);
        GtkAdjustment* hz = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(view));
        EXPECT_EQ(gtk_adjustment_get_upper(hz) > gtk_adjustment_get_page_size(hz) + 1, c.sideways)
            << gtk_adjustment_get_upper(hz) << " / " << gtk_adjustment_get_page_size(hz);
        GtkWidget* hbar = gtk_scrolled_window_get_hscrollbar(GTK_SCROLLED_WINDOW(box));
        EXPECT_EQ(hbar && gtk_widget_get_visible(hbar) && gtk_widget_get_allocated_height(hbar) > 1, c.sideways);
        // Still at its top.
        EXPECT_EQ(gtk_adjustment_get_value(v), 0);
        if (c.bar) {
            // A person drags the bar's slider down: the text follows until the release.
            int sliderStart = 0, sliderEnd = 0;
            gtk_range_get_slider_range(GTK_RANGE(bar), &sliderStart, &sliderEnd);
            RECT r;
            GetWindowRect(edit, &r);
            // The slider range is measured along the bar from its own top, so its middle is added
            // to the control's top plus one pixel. Across, the point is half a bar's width in from
            // the right edge, less two pixels. Pressing beside the slider would page the text
            // instead of dragging it.
            int x = r.right - 2 - gtk_widget_get_allocated_width(bar) / 2, y = r.top + 1 + (sliderStart + sliderEnd) / 2;
            XTestFakeMotionEvent(g_x, -1, x, y, CurrentTime);
            XTestFakeButtonEvent(g_x, 1, True, CurrentTime);
            XSync(g_x, False);
            pumpFor(50);
            // The pointer moves 20 pixels in steps of 5, with a pump after each, so that GTK
            // handles them as separate motions of a held button and not as one jump.
            for (int i = 1; i <= 4; i++) {
                XTestFakeMotionEvent(g_x, -1, x, y + 5 * i, CurrentTime);
                XSync(g_x, False);
                pumpFor(15);
            }
            XTestFakeButtonEvent(g_x, 1, False, CurrentTime);
            XSync(g_x, False);
            ASSERT_TRUE(pumpUntil([&] { return gtk_adjustment_get_value(v) > 0; })) << "the drag did not scroll";
            pumpFor(50);
            double dropped = gtk_adjustment_get_value(v);
            // The pointer goes to y + 40, 20 pixels beyond the end of the drag, with no button
            // down. A view that missed the release would scroll on from `dropped`.
            XTestFakeMotionEvent(g_x, -1, x, y + 40, CurrentTime);
            XSync(g_x, False);
            pumpFor(100);
            EXPECT_EQ(gtk_adjustment_get_value(v), dropped) << "the slider still follows after the release";
        }
        DestroyWindow(edit);
    }
}

TEST_F(GtkControls, ComboSelectionNotifiesAndItsTextComesBack) {
    HWND combo = child("COMBOBOX", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 41, "", 20, 20, 180, 200);
    for (const char* s : {"pear", "apple", "fig"}) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)s);
    ASSERT_TRUE(shown(combo));
    GtkComboBox* box = GTK_COMBO_BOX(qw_gtk_native_widget(combo));
    // The native rows are in the core's sorted order.
    GtkTreeModel* model = gtk_combo_box_get_model(box);
    // Items were added as pear, apple, fig; CBS_SORT makes them apple, fig, pear, so row 1 must be
    // "fig". A native list filled in the order of adding would give "apple".
    ASSERT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 3);
    GtkTreeIter it;
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &it, nullptr, 1));
    gchar* second = nullptr;
    // For a string column gtk_tree_model_get hands out a copy, which the caller has to release
    // with g_free.
    gtk_tree_model_get(model, &it, 0, &second, -1);
    EXPECT_STREQ(second, "fig");
    g_free(second);

    // A person opens the list with a click and picks the second row with the keyboard.
    POINT p = centre(combo);
    click(p.x, p.y);
    // The popup has to be open and holding the keyboard before the arrow keys arrive, or they
    // would act on the closed box.
    pumpFor(300);
    key(XK_Down);
    key(XK_Down);
    key(XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return countOf(combo, WM_COMMAND, CBN_SELCHANGE) > 0; }));
    // No fixed row is expected here. Whatever index the core reports must agree with the core's
    // window text, with the text of that item and with the row the widget has active.
    int sel = (int)SendMessageA(combo, CB_GETCURSEL, 0, 0);
    ASSERT_GE(sel, 0);
    char item[32] = "";
    SendMessageA(combo, CB_GETLBTEXT, sel, (LPARAM)item);
    EXPECT_EQ(text(combo), item);
    EXPECT_EQ(qw_gtk_native_selection(combo), sel);

    // The program's choice shows, without a notification.
    g_notes.clear();
    SendMessageA(combo, CB_SETCURSEL, 2, 0);
    // GtkComboBox emits its "changed" signal for choices made by code as well. Waiting until the
    // widget shows row 2 ("pear") makes the next check meaningful: by then an echo of that signal
    // would have been able to produce a CBN_SELCHANGE.
    EXPECT_TRUE(pumpUntil([&] { return qw_gtk_native_selection(combo) == 2; }));
    EXPECT_EQ(countOf(combo, WM_COMMAND, CBN_SELCHANGE), 0);
}

TEST_F(GtkControls, EditableComboTypesThroughItsEditField) {
    HWND combo = child("COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 42, "", 20, 20, 180, 200);
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)"one");
    SendMessageA(combo, CB_LIMITTEXT, 3, 0);
    ASSERT_TRUE(shown(combo));
    // The typing goes into an entry that is the child of the native combo box, and only the
    // editable style has one.
    GtkWidget* entry = gtk_bin_get_child(GTK_BIN(qw_gtk_native_widget(combo)));
    ASSERT_TRUE(GTK_IS_ENTRY(entry));
    POINT p = centre(combo);
    click(p.x - 40, p.y);  // into the entry, clear of the arrow button
    // The focus belongs to the combo's edit child and not to the combo, so the test asks for the
    // parent of the focused window. The null check covers the time before anything has the focus.
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() && GetParent(GetFocus()) == combo; }));
    typeText("abcd");
    ASSERT_TRUE(pumpUntil([&] { return text(combo) == "abc" && nativeText(combo) == "abc"; }))
        << text(combo) << " / " << nativeText(combo);
    pumpFor(100);
    EXPECT_EQ(text(combo), "abc");
    // With a limit of 3, a, b and c are accepted and give one notification of each kind; d is
    // refused and gives none.
    EXPECT_EQ(countOf(combo, WM_COMMAND, CBN_EDITCHANGE), 3);
    EXPECT_EQ(countOf(combo, WM_COMMAND, CBN_EDITUPDATE), 3);
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), CB_ERR);  // typed text names no item
}

TEST_F(GtkControls, CheckBoxClicksFollowTheCoreRules) {
    struct Case {
        DWORD style;
        UINT afterClick;
    } cases[] = {
        {BS_AUTOCHECKBOX, BST_CHECKED},
        {BS_CHECKBOX, BST_UNCHECKED},  // the program decides; the native box follows the core
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        g_notes.clear();
        HWND box = child("BUTTON", c.style, 51, "&Sound", 20, 20, 160, 24);
        ASSERT_TRUE(shown(box));
        POINT p = centre(box);
        // The box is 160 wide, so 60 left of its centre is 20 pixels from the left edge, on the
        // indicator or the start of the label.
        click(p.x - 60, p.y);
        ASSERT_TRUE(pumpUntil([&] { return countOf(box, WM_COMMAND, BN_CLICKED) == 1; }));
        GtkToggleButton* t = GTK_TOGGLE_BUTTON(qw_gtk_native_widget(box));
        // A GtkToggleButton flips itself on a click. For BS_CHECKBOX the core leaves the check
        // alone, so the widget has to be put back to unchecked, and the wait allows time for that.
        EXPECT_TRUE(pumpUntil([&] { return (gtk_toggle_button_get_active(t) != 0) == (c.afterClick == BST_CHECKED); }));
        EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), (LRESULT)c.afterClick);
        // The program's own check shows without BN_CLICKED.
        SendMessageA(box, BM_SETCHECK, c.afterClick == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        EXPECT_TRUE(pumpUntil([&] { return (gtk_toggle_button_get_active(t) != 0) == (c.afterClick != BST_CHECKED); }));
        // The count is still the 1 from the click. Setting a toggle button from code also emits
        // "toggled", and that must not be taken for a click by a person.
        EXPECT_EQ(countOf(box, WM_COMMAND, BN_CLICKED), 1);
        DestroyWindow(box);
    }
}

TEST_F(GtkControls, ScaleMovesChangeThePositionWithScrollNotifications) {
    HWND bar = child(TRACKBAR_CLASSA, 0, 61, "", 20, 20, 240, 30);
    SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageA(bar, TBM_SETPOS, TRUE, 0);
    ASSERT_TRUE(shown(bar));
    GtkRange* range = GTK_RANGE(qw_gtk_native_widget(bar));
    // The core's range of 0 to 10 is used as it stands by the widget, so positions need no scaling
    // between the two.
    EXPECT_EQ(gtk_adjustment_get_upper(gtk_range_get_adjustment(range)), 10.0);

    // Drag the thumb from the left end past the right end.
    RECT r;
    GetWindowRect(bar, &r);
    int y = (r.top + r.bottom) / 2;
    // The rectangle is only a pair of integers here: gtk_range_get_slider_range writes the
    // slider's start into `x` and its end, not its width, into `width`. Half their sum is
    // therefore the middle of the thumb.
    GdkRectangle slider{};
    gtk_range_get_slider_range(range, &slider.x, &slider.width);
    int startX = r.left + (slider.x + slider.width) / 2;
    XTestFakeMotionEvent(g_x, -1, startX, y, CurrentTime);
    XTestFakeButtonEvent(g_x, 1, True, CurrentTime);
    XSync(g_x, False);
    pumpFor(50);
    // Steps of 20 up to r.right + 20 mean that the last one lies past the bar's right edge
    // whatever startX is, so the position must stop at the maximum of 10.
    for (int x = startX; x <= r.right + 20; x += 20) {
        XTestFakeMotionEvent(g_x, -1, x, y, CurrentTime);
        XSync(g_x, False);
        pumpFor(15);
    }
    XTestFakeButtonEvent(g_x, 1, False, CurrentTime);
    XSync(g_x, False);
    // TB_ENDTRACK closes a drag, so once it has arrived the notifications before it are recorded
    // and can be counted and checked for order.
    ASSERT_TRUE(pumpUntil([&] { return countOf(bar, WM_HSCROLL, TB_ENDTRACK) > 0; }));
    EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 10);
    EXPECT_GT(countOf(bar, WM_HSCROLL, TB_THUMBTRACK), 0);
    // Guards the index below: with fewer than two notes, size() - 2 would wrap round.
    ASSERT_GE(g_notes.size(), 2u);
    // The end of a drag has a fixed order: TB_THUMBPOSITION with the final position, 10 here, and
    // then TB_ENDTRACK as the last note.
    EXPECT_EQ(g_notes[g_notes.size() - 2].code, TB_THUMBPOSITION);
    EXPECT_EQ(g_notes[g_notes.size() - 2].extra, 10);
    EXPECT_EQ(g_notes.back().code, TB_ENDTRACK);

    // A key moves it a line.
    g_notes.clear();
    key(XK_Left);
    ASSERT_TRUE(pumpUntil([&] { return countOf(bar, WM_HSCROLL, TB_ENDTRACK) > 0; }));
    // One line step down from the 10 left by the drag. The key must count as a single TB_LINEUP
    // although the widget, too, can move its own value on a key press.
    EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 9);
    EXPECT_EQ(countOf(bar, WM_HSCROLL, TB_LINEUP), 1);

    // The program's position shows.
    SendMessageA(bar, TBM_SETPOS, TRUE, 3);
    EXPECT_TRUE(pumpUntil([&] { return gtk_range_get_value(range) == 3.0; }));
}

TEST_F(GtkControls, NativesCoverTheirControlsAndFollowMoves) {
    struct Case {
        const char* cls;
        DWORD style;
        int w, h;
    } cases[] = {
        {"EDIT", WS_BORDER | ES_AUTOHSCROLL, 64, 20},  // an eight-character field of a dialog
        {"BUTTON", BS_PUSHBUTTON, 50, 20},
        {"BUTTON", BS_AUTOCHECKBOX, 90, 16},
        {TRACKBAR_CLASSA, 0, 120, 24},
        {"COMBOBOX", CBS_DROPDOWNLIST, 90, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        HWND h = child(c.cls, c.style, 21, "", 30, 40, c.w, c.h);
        ASSERT_TRUE(shown(h));
        GtkWidget* w = qw_gtk_native_widget(h);
        // Compares the widget's allocation with the control's window rectangle, after turning the
        // latter from screen into client coordinates of the parent. It is read anew on each poll
        // because both sides change during the test.
        auto covers = [&] {
            RECT r;
            GetWindowRect(h, &r);
            POINT o{0, 0};
            ClientToScreen(parent, &o);
            GtkAllocation a;
            gtk_widget_get_allocation(w, &a);
            int height = r.bottom - r.top;
            // A combo box's creation height, 120 here, includes room for its drop-down list. The
            // widget covers only the closed field, whose height the core gives for item index -1.
            if (strcmp(c.cls, "COMBOBOX") == 0) height = (int)SendMessageA(h, CB_GETITEMHEIGHT, (WPARAM)-1, 0);
            return a.x == r.left - o.x && a.y == r.top - o.y && a.width == r.right - r.left && a.height == height;
        };
        EXPECT_TRUE(pumpUntil(covers));
        // Position and size change together: the 64 by 20 edit goes to 84 by 24, while the combo
        // keeps its 120.
        MoveWindow(h, 50, 60, c.w + 20, std::max(c.h, 24), TRUE);
        EXPECT_TRUE(pumpUntil(covers)) << "after a move";
        ShowWindow(h, SW_HIDE);
        EXPECT_TRUE(pumpUntil([&] { return !gtk_widget_get_visible(w); }));
        DestroyWindow(h);
        // The lookup must come back empty as soon as DestroyWindow returns, without a pump. From
        // here on `w` may point to a destroyed widget and must not be used.
        EXPECT_EQ(qw_gtk_native_widget(h), nullptr);
    }
}

// A menu bar given or taken while the window shows moves its client area: the field is
// still shown on screen where the program has it, below the bar and then without it.
TEST_F(GtkControls, NativesFollowAMenuBarGivenAndTakenAtRunTime) {
    HWND h = child("EDIT", WS_BORDER | ES_AUTOHSCROLL, 21, "", 30, 40, 80, 20);
    ASSERT_TRUE(shown(h));
    GtkWidget* w = qw_gtk_native_widget(h);
    auto onScreenWhereTheCoreHasIt = [&] {
        RECT r;
        GetWindowRect(h, &r);
        GdkWindow* gw = gtk_widget_get_window(w);
        if (!gw || !gtk_widget_get_mapped(w)) return false;
        int x = 0, y = 0;
        gdk_window_get_origin(gw, &x, &y);
        GtkAllocation a;
        gtk_widget_get_allocation(w, &a);
        // A widget with its own GdkWindow already has that window's origin as its position. One
        // without draws in its parent's window, so its allocation is the offset to add. Adding it
        // in both cases would count the offset twice.
        if (gtk_widget_get_has_window(w)) a.x = a.y = 0;
        return x + a.x == r.left && y + a.y == r.top;
    };
    ASSERT_TRUE(pumpUntil(onScreenWhereTheCoreHasIt));
    POINT before{0, 0};
    ClientToScreen(parent, &before);
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 100, "&Open");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
    ASSERT_TRUE(SetMenu(parent, bar));
    POINT below{0, 0};
    ClientToScreen(parent, &below);
    // The core moves the client origin down by the menu's height within SetMenu itself, so this is
    // checked without a pump. The widgets follow later, hence the wait after it.
    EXPECT_EQ(below.y - before.y, GetSystemMetrics(SM_CYMENU));
    EXPECT_TRUE(pumpUntil([&] { return qw_gtk_menubar(parent) && onScreenWhereTheCoreHasIt(); })) << "after the menu was given";
    ASSERT_TRUE(SetMenu(parent, nullptr));
    EXPECT_TRUE(pumpUntil([&] { return !qw_gtk_menubar(parent) && onScreenWhereTheCoreHasIt(); })) << "after it was taken";
    // Taking a menu off a window does not destroy it, so the test still owns the bar. Destroying
    // the bar also destroys the popup attached to it.
    DestroyMenu(bar);
}

TEST_F(GtkControls, DisabledControlsIgnoreClicks) {
    HWND button = child("BUTTON", BS_PUSHBUTTON, 71, "Go", 20, 20, 100, 28);
    HWND box = child("BUTTON", BS_AUTOCHECKBOX, 72, "Box", 20, 70, 100, 24);
    HWND edit = child("EDIT", WS_BORDER | ES_AUTOHSCROLL, 73, "", 20, 120, 120, 26);
    ASSERT_TRUE(shown(edit));
    // The same clicks are tried with the controls disabled one by one and with only their parent
    // disabled. `disable(true)` switches off and `disable(false)` on again, so the second case
    // starts from enabled controls.
    struct Case {
        const char* what;
        std::function<void(bool)> disable;
    } cases[] = {
        {"the controls", [&](bool off) { for (HWND h : {button, box, edit}) EnableWindow(h, !off); }},
        {"their window", [&](bool off) { EnableWindow(parent, !off); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.disable(true);
        // gtk_widget_is_sensitive takes the widget's ancestors into account, so this one test
        // serves both for a disabled button and for a disabled window around it.
        ASSERT_TRUE(pumpUntil([&] { return !gtk_widget_is_sensitive(qw_gtk_native_widget(button)); }));
        g_notes.clear();
        for (HWND h : {button, box, edit}) {
            POINT p = centre(h);
            click(p.x - 30, p.y);
        }
        typeText("x");
        // There is no event to wait for when nothing should happen, so a fixed time is allowed for
        // a wrong notification to turn up before the list is checked.
        pumpFor(200);
        EXPECT_TRUE(g_notes.empty());
        EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(text(edit), "");
        // Enabled again, the same click works.
        c.disable(false);
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_is_sensitive(qw_gtk_native_widget(button)); }));
        POINT p = centre(button);
        click(p.x, p.y);
        EXPECT_TRUE(pumpUntil([&] { return countOf(button, WM_COMMAND, BN_CLICKED) == 1; }));
    }
}

TEST_F(GtkControls, DoubleClickOnANativeRowSendsDblClk) {
    HWND list = child("LISTBOX", LBS_NOTIFY | WS_BORDER | WS_VSCROLL, 81, "", 20, 20, 200, 150);
    for (const char* s : {"one", "two", "three"}) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)s);
    ASSERT_TRUE(shown(list));
    // Rows take clicks once the view has laid them out.
    GtkTreeView* view = GTK_TREE_VIEW(qw_gtk_native_widget(list));
    ASSERT_TRUE(pumpUntil([&] { return gtk_tree_view_get_visible_range(view, nullptr, nullptr); }));
    RECT item;
    ASSERT_NE(SendMessageA(list, LB_GETITEMRECT, 1, (LPARAM)&item), LB_ERR);
    // LB_GETITEMRECT answers in the list's client coordinates, so the middle of row 1 ("two")
    // still has to be converted for the X pointer.
    POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &p);
    XTestFakeMotionEvent(g_x, -1, p.x, p.y, CurrentTime);
    // Both presses are queued without a pump between them and at one spot, so they fall within the
    // double-click time and distance.
    for (int i = 0; i < 2; i++) {
        XTestFakeButtonEvent(g_x, 1, True, CurrentTime);
        XTestFakeButtonEvent(g_x, 1, False, CurrentTime);
    }
    XSync(g_x, False);
    ASSERT_TRUE(pumpUntil([&] { return countOf(list, WM_COMMAND, LBN_DBLCLK) == 1; }));
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
    // The first click selects the row and the second finds it selected already, so only one
    // LBN_SELCHANGE belongs to the pair.
    EXPECT_EQ(countOf(list, WM_COMMAND, LBN_SELCHANGE), 1);
}

TEST_F(GtkControls, WheelGoesToTheWindowUnderThePointer) {
    // A core-drawn child that leaves the wheel to DefWindowProc: its parent gets it.
    HWND inner = child("STATIC", SS_NOTIFY, 91, "", 20, 20, 100, 100);
    // shown() cannot be used here: the static control is drawn by the core, so there is no native
    // widget to wait for. The wait for the window and the fixed pump take its place.
    ShowWindow(parent, SW_SHOW);
    UpdateWindow(parent);
    POINT p = centre(inner);
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(parent) != 0; }));
    pumpFor(200);
    XTestFakeMotionEvent(g_x, -1, p.x, p.y, CurrentTime);
    // X reports wheel notches as presses of button 4 (up) and 5 (down), each with its release.
    for (int button : {4, 5, 5}) {  // one notch away from the user, two towards
        XTestFakeButtonEvent(g_x, button, True, CurrentTime);
        XTestFakeButtonEvent(g_x, button, False, CurrentTime);
    }
    XSync(g_x, False);
    std::vector<short> deltas;
    ASSERT_TRUE(pumpUntil([&] {
        // The condition is evaluated over and over, so the list is rebuilt on each pass; without
        // the clear the same notes would be counted again. The cast to short brings back the sign
        // that WORD drops: 0xFF88 becomes -120.
        deltas.clear();
        for (const Note& n : g_notes)
            if (n.msg == WM_MOUSEWHEEL) deltas.push_back((short)n.extra);
        return deltas.size() >= 3;
    }));
    EXPECT_EQ(deltas, (std::vector<short>{120, -120, -120}));
}

TEST_F(GtkControls, EnterInADialogEntryPressesTheDefaultButtonAndTabMovesOn) {
    struct Run {
        HWND edit = nullptr, other = nullptr, ok = nullptr;
        bool tabbed = false;
    } run;
    // A dialog procedure has to be a plain function pointer, so the lambda may not capture
    // anything. It reaches the test's local state through this static pointer, which must be set
    // before the dialog is created.
    static Run* g_run;
    g_run = &run;
    auto proc = [](HWND dlg, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
        Run& r = *g_run;
        if (msg == WM_INITDIALOG) {
            r.edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10,
                                     10, 120, 24, dlg, (HMENU)100, nullptr, nullptr);
            r.other = CreateWindowExA(0, "BUTTON", "Other", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 50,
                                      80, 26, dlg, (HMENU)101, nullptr, nullptr);
            r.ok = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 50, 80,
                                   26, dlg, (HMENU)IDOK, nullptr, nullptr);
            // Returning FALSE from WM_INITDIALOG tells the dialog manager to keep the focus set
            // here and not to choose a control of its own.
            SetFocus(r.edit);
            // The modal call below does not return until the dialog ends, so the input is played
            // from inside it by a timer. At 30 ms a tick, the click comes after about 150 ms, Tab
            // after 450, the focus check after 750 and Enter after 900.
            SetTimer(dlg, 1, 30, nullptr);
            return FALSE;
        }
        if (msg == WM_TIMER) {
            static int ticks = 0;
            ticks++;
            GtkWidget* w = qw_gtk_native_widget(r.edit);
            if (ticks == 5 && w) {
                // The middle of the edit created at 10, 10 with size 120 by 24, in the dialog's
                // client coordinates.
                POINT p{10 + 60, 10 + 12};
                ClientToScreen(dlg, &p);
                click(p.x, p.y);
            }
            if (ticks == 15) {
                key(XK_Tab);
            }
            if (ticks == 25) {
                // The core's focus and the widget's focus are kept separately, so Tab counts only
                // if both have moved. The focus then goes back to the edit, because Enter has to
                // be pressed there and not on the other button.
                r.tabbed = GetFocus() == r.other && gtk_widget_has_focus(qw_gtk_native_widget(r.other));
                SetFocus(r.edit);
            }
            if (ticks == 30) {
                typeText("x");
                key(XK_Return);
            }
            if (ticks > 200) EndDialog(dlg, 99);  // never hang
            return TRUE;
        }
        if (msg == WM_COMMAND && LOWORD(wp) == IDOK) {
            // The result 7 is reached only through the IDOK command, while the timeout ends with
            // 99, so the return value tells the two apart.
            EndDialog(dlg, 7);
            return TRUE;
        }
        return FALSE;
    };
    // A dialog template is followed in memory by its menu, window class and title, each a zero
    // word when absent. The zeroed structure also leaves the control count at 0, which is why the
    // controls are created in WM_INITDIALOG.
    struct {
        DLGTEMPLATE t;
        WORD menu, cls, title;
    } tpl{};
    tpl.t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    tpl.t.x = 40;
    tpl.t.y = 40;
    tpl.t.cx = 140;
    tpl.t.cy = 60;
    INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &tpl.t, nullptr, proc, 0);
    EXPECT_EQ(result, 7) << "Enter in the entry did not press the default button";
    EXPECT_TRUE(run.tabbed) << "Tab did not move the focus to the next control";
}

// Keys typed in one burst after Tab and Shift+Tab land in the control each Tab reached,
// under the modal loop and under a program's own PeekMessage loop with IsDialogMessage
// (the loop that lets GTK hand over several keys before the program looks at the first).
TEST_F(GtkControls, KeysTypedRightAfterTabInADialogReachTheNextEdit) {
    // State of one pass, reached by the captureless dialog procedure through g_run. `got` keeps
    // copies of the texts because the edits are gone once the dialog has been destroyed.
    struct Run {
        HWND dlg = nullptr, edits[3] = {};
        bool modal = false, burst = false, ended = false;
        int ticks = 0;
        std::string got[3];
    };
    static Run* g_run;
    auto proc = [](HWND dlg, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        Run& r = *g_run;
        if (msg == WM_INITDIALOG) {
            r.dlg = dlg;
            for (int i = 0; i < 3; i++)
                r.edits[i] = CreateWindowExA(0, "EDIT", i == 1 ? "old" : "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP |
                                             ES_AUTOHSCROLL, 10, 10 + 34 * i, 120, 24, dlg, (HMENU)(INT_PTR)(100 + i), nullptr, nullptr);
            SetFocus(r.edits[0]);
            SetTimer(dlg, 1, 30, nullptr);
            return FALSE;
        }
        if (msg == WM_TIMER) {
            r.ticks++;
            GtkWidget* first = qw_gtk_native_widget(r.edits[0]);
            if (r.ticks == 4) {
                POINT p = centre(r.edits[0]);
                click(p.x, p.y);
            }
            // The burst waits for the entry to have the real keyboard focus and not just for a
            // tick, since keys sent earlier would be lost. The flag makes sure it is sent once.
            if (!r.burst && r.ticks >= 8 && first && gtk_widget_has_focus(first)) {
                r.burst = true;
                // Each field entered by Tab has its text selected: typing replaces it.
                const struct { KeySym sym; bool shift; } burst[] = {
                    {XK_a, false}, {XK_b, false}, {XK_Tab, false}, {XK_c, false}, {XK_d, false}, {XK_Tab, false},
                    {XK_e, false}, {XK_f, false}, {XK_Tab, true}, {XK_g, false}, {XK_h, false}};
                // Traced through: "ab" goes into the first edit, Tab selects "old" in the second
                // and "cd" replaces it, Tab leads to the third, which gets "ef", and Shift+Tab
                // returns to the second, where "gh" replaces the selected "cd". The end is ab, gh,
                // ef; a key landing one control off changes at least one of them.
                for (const auto& k : burst) key(k.sym, k.shift);
            }
            bool typed = text(r.edits[0]) == "ab" && text(r.edits[1]) == "gh" && text(r.edits[2]) == "ef";
            // Ends as soon as the texts are right, or after 150 ticks, about 4.5 seconds. In the
            // second case the wrong texts are copied too, so the comparisons after the loop show
            // what arrived.
            if ((r.burst && typed) || r.ticks > 150) {
                for (int i = 0; i < 3; i++) r.got[i] = text(r.edits[i]);
                KillTimer(dlg, 1);
                r.ended = true;
                // EndDialog belongs to the modal loop. The modeless dialog is ended by its own
                // loop, which stops on `ended` and then calls DestroyWindow.
                if (r.modal) EndDialog(dlg, 1);
            }
            return TRUE;
        }
        return FALSE;
    };
    struct {
        DLGTEMPLATE t;
        WORD menu, cls, title;
    } tpl{};
    // WS_VISIBLE is needed for the modeless pass: CreateDialogIndirectParamA does not show a
    // dialog whose template lacks it, while a modal dialog is shown anyway.
    tpl.t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    tpl.t.x = 40;
    tpl.t.y = 40;
    tpl.t.cx = 140;
    tpl.t.cy = 90;
    for (bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "modal loop" : "PeekMessage loop");
        Run run;
        run.modal = modal;
        g_run = &run;
        if (modal) {
            DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &tpl.t, nullptr, proc, 0);
        } else {
            HWND dlg = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &tpl.t, nullptr, proc, 0);
            ASSERT_TRUE(dlg);
            while (!run.ended) {
                MSG m;
                // Drains the queue before waiting again. IsDialogMessageA takes Tab and Shift+Tab
                // and moves the focus; a message it has handled must not be translated and
                // dispatched a second time.
                while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
                    if (!IsDialogMessageA(dlg, &m)) {
                        TranslateMessage(&m);
                        DispatchMessageA(&m);
                    }
                // Waits briefly for input instead of spinning. The test of `ended` avoids one more
                // wait when the timer has just finished the run.
                if (!run.ended) qw_gtk_driver()->waitForInput(5);
            }
            DestroyWindow(dlg);
        }
        EXPECT_EQ(run.got[0], "ab");
        EXPECT_EQ(run.got[1], "gh");
        EXPECT_EQ(run.got[2], "ef");
    }
}

TEST_F(GtkControls, TrayShowsTheProgramsIconPixels) {
    const LPCSTR icons[] = {IDI_APPLICATION, IDI_WARNING};
    NOTIFYICONDATAA d{};
    d.cbSize = sizeof d;
    d.hWnd = parent;
    d.uID = 5;
    d.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    d.uCallbackMessage = WM_APP + 1;
    strcpy(d.szTip, "tip");
    bool added = false;
    for (LPCSTR id : icons) {
        HICON icon = LoadIconA(nullptr, id);
        ASSERT_TRUE(icon);
        d.hIcon = icon;
        // The first round adds the icon and the second changes it. Window and id 5 together name
        // the tray entry, so NIM_MODIFY replaces the picture of the same entry, and the old pixels
        // must not remain.
        ASSERT_TRUE(Shell_NotifyIconA(added ? NIM_MODIFY : NIM_ADD, &d));
        added = true;
        int iw = 0, ih = 0;
        const uint32_t* px = nullptr;
        ASSERT_TRUE(qw_icon_pixels(icon, &iw, &ih, &px));
        int tw = 0, th = 0;
        std::vector<uint32_t> shown;
        ASSERT_TRUE(qw_gtk_tray_pixels(parent, 5, &tw, &th, &shown));
        ASSERT_EQ(tw, iw);
        ASSERT_EQ(th, ih);
        int differing = 0;
        // Opacity has to match for each pixel, but colour is compared only where the icon is fully
        // opaque. A pixel with alpha 128 thus counts as different only if its alpha changed. The
        // sizes were checked first, so one index fits both arrays.
        for (size_t i = 0; i < shown.size(); i++) {
            uint32_t v = px[i], a = v >> 24;
            if (a != shown[i] >> 24) differing++;
            else if (a == 255 && (v & 0xFFFFFF) != (shown[i] & 0xFFFFFF)) differing++;
        }
        EXPECT_EQ(differing, 0);
    }
    Shell_NotifyIconA(NIM_DELETE, &d);
    int w = 0, h = 0;
    std::vector<uint32_t> none;
    EXPECT_FALSE(qw_gtk_tray_pixels(parent, 5, &w, &h, &none));
}

TEST_F(GtkControls, MenuBarFollowsItemEdits) {
    HMENU bar = CreateMenu(), file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 100, "&Open");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
    ASSERT_TRUE(SetMenu(parent, bar));
    ShowWindow(parent, SW_SHOW);
    GtkWidget* menubar = nullptr;
    // Looks the bar and its items up again on each call, since an edit of the menu may replace the
    // widgets. It returns an empty list while there is no bar. The GList nodes belong to the
    // caller and are freed, but the widgets in them stay the container's.
    auto fileItems = [&]() -> std::vector<GtkWidget*> {
        menubar = qw_gtk_menubar(parent);
        if (!menubar) return {};
        GList* top = gtk_container_get_children(GTK_CONTAINER(menubar));
        std::vector<GtkWidget*> out;
        if (top) {
            GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(top->data));
            GList* items = sub ? gtk_container_get_children(GTK_CONTAINER(sub)) : nullptr;
            for (GList* i = items; i; i = i->next) out.push_back(GTK_WIDGET(i->data));
            g_list_free(items);
        }
        g_list_free(top);
        return out;
    };
    ASSERT_TRUE(pumpUntil([&] { return fileItems().size() == 1; }));
    AppendMenuA(file, MF_STRING, 101, "&Save");
    EnableMenuItem(file, 100, MF_BYCOMMAND | MF_GRAYED);
    ASSERT_TRUE(pumpUntil([&] { return fileItems().size() == 2; }));
    std::vector<GtkWidget*> items = fileItems();
    EXPECT_FALSE(gtk_widget_get_sensitive(items[0]));
    EXPECT_TRUE(gtk_widget_get_sensitive(items[1]));
    // Windows marks the access key with &, GTK with an underscore, so the label must have been
    // converted and not copied.
    EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(items[1])), "_Save");
    // The bar goes with the window, as on Windows.
    DestroyWindow(parent);
    // Destroying a window destroys the menu attached to it, popups included, so this test makes no
    // DestroyMenu call, unlike the one that detaches its bar first.
    EXPECT_FALSE(IsMenu(bar));
    EXPECT_FALSE(IsMenu(file));
}

}  // namespace

// The widget its window gives the keys to (the window itself need not be active).
bool nativeFocused(HWND control) {
    GtkWidget* w = qw_gtk_native_widget(control);
    GtkWidget* top = w ? gtk_widget_get_toplevel(w) : nullptr;
    return w && GTK_IS_WINDOW(top) && gtk_window_get_focus(GTK_WINDOW(top)) == w;
}

TEST_F(GtkControls, ClickIntoAMultiLineEditFocusesItAndTypingReachesIt) {
    HWND other = child("EDIT", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 60, "", 20, 20, 200, 26);
    HWND edit = child("EDIT", WS_BORDER | ES_MULTILINE, 61, "", 20, 70, 300, 100);
    ASSERT_TRUE(shown(edit));
    ASSERT_TRUE(shown(other));
    // The focus starts in the other edit, so the click has a real change to make and stray typing
    // would show up in `other`.
    SetFocus(other);
    ASSERT_TRUE(pumpUntil([&] { return nativeFocused(other); }));
    POINT p = centre(edit);
    click(p.x, p.y);
    // Checks the widget's focus first and the core's after it: the click acts on the widget, and
    // the core has to learn of it before typed text can reach the right edit.
    EXPECT_TRUE(pumpUntil([&] { return nativeFocused(edit); }));
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == edit; })) << "focus: " << GetFocus();
    typeText("hello");
    ASSERT_TRUE(pumpUntil([&] { return text(edit) == "hello"; })) << text(edit);
    EXPECT_EQ(text(other), "");
}

// Pixels of the screen rectangle darker than the light faces and frames of a button
// (every channel below 0xB8): what is drawn on it.
int darkPixels(int x0, int y0, int x1, int y1) {
    // The rectangle is half open: x1 and y1 are outside. A grey of 0xB7 in each channel counts,
    // while a strong blue such as 0, 0, 0xC0 does not, because one light channel is enough to rule
    // a pixel out.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            COLORREF c = screenPixel(x, y);
            n += c != CLR_INVALID && GetRValue(c) < 0xB8 && GetGValue(c) < 0xB8 && GetBValue(c) < 0xB8;
        }
    return n;
}

TEST_F(GtkControls, ComboBoxesShowTheirDropDownArrow) {
    // Both kinds, empty: nothing but the arrow can be dark at the right end of the field.
    HWND list = child("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 62, "", 20, 20, 180, 200);
    HWND edit = child("COMBOBOX", CBS_DROPDOWN | WS_VSCROLL, 63, "", 20, 70, 180, 200);
    for (HWND combo : {list, edit}) {
        SCOPED_TRACE(combo == list ? "drop-down list" : "drop-down");
        ASSERT_TRUE(shown(combo));
        GtkWidget* w = qw_gtk_native_widget(combo);
        ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_allocated_height(w) > 8; }));
        RECT r;
        GetWindowRect(combo, &r);
        // The height of the closed field is asked from the core, so that the searched area stays
        // on the button whatever the control's full height is.
        int field = (int)SendMessageA(combo, CB_GETITEMHEIGHT, (WPARAM)-1, 0);
        // The search leaves out 4 pixels at the top and bottom, so a field of 8 or less would have
        // no rows to look at and could not pass. The area is 16 pixels wide, and six dark pixels
        // in it are enough for an arrow.
        ASSERT_GT(field, 8);
        // The button's inside, its frame left out.
        EXPECT_TRUE(pumpUntil([&] { return darkPixels(r.right - 20, r.top + 4, r.right - 4, r.top + field - 4) >= 6; }))
            << "no arrow drawn on the button";
    }
}

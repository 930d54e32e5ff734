// Mouse, keyboard and input methods: GDK events become the core's input.
#include "gtk_internal.h"

#include "qw_hooks.h"

#include <cmath>

namespace {

// Documented virtual-key codes our headers do not name.
constexpr UINT kVkProcessKey = 0xE5;  // a key the input method took
// These codes stand for the punctuation keys by their unshifted symbol, which is how kKeys pairs
// them: the key that types ";" or ":" is kVkOem1 either way.
constexpr UINT kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE,
               kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB, kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE;

struct KeyPair {
    unsigned keyval;
    UINT vk;
};

// Looked up one by one after the range checks in qw_gtk_vk_for_keyval, so letters, digits, keypad
// digits and F1 to F24 are absent. Left and right Shift, Control and Alt fold into one code each.
// Shifted punctuation such as ":" has no entry; it is found only because vkOf first translates the
// key without Shift.
const KeyPair kKeys[] = {
    {GDK_KEY_Return, VK_RETURN},       {GDK_KEY_KP_Enter, VK_RETURN},    {GDK_KEY_ISO_Enter, VK_RETURN},
    {GDK_KEY_Tab, VK_TAB},             {GDK_KEY_ISO_Left_Tab, VK_TAB},   {GDK_KEY_KP_Tab, VK_TAB},
    {GDK_KEY_BackSpace, VK_BACK},      {GDK_KEY_Escape, VK_ESCAPE},      {GDK_KEY_space, VK_SPACE},
    {GDK_KEY_KP_Space, VK_SPACE},      {GDK_KEY_Delete, VK_DELETE},      {GDK_KEY_KP_Delete, VK_DELETE},
    {GDK_KEY_Insert, VK_INSERT},       {GDK_KEY_KP_Insert, VK_INSERT},   {GDK_KEY_Home, VK_HOME},
    {GDK_KEY_KP_Home, VK_HOME},        {GDK_KEY_End, VK_END},            {GDK_KEY_KP_End, VK_END},
    {GDK_KEY_Page_Up, VK_PRIOR},       {GDK_KEY_KP_Page_Up, VK_PRIOR},   {GDK_KEY_Page_Down, VK_NEXT},
    {GDK_KEY_KP_Page_Down, VK_NEXT},   {GDK_KEY_Left, VK_LEFT},          {GDK_KEY_KP_Left, VK_LEFT},
    {GDK_KEY_Right, VK_RIGHT},         {GDK_KEY_KP_Right, VK_RIGHT},     {GDK_KEY_Up, VK_UP},
    {GDK_KEY_KP_Up, VK_UP},            {GDK_KEY_Down, VK_DOWN},          {GDK_KEY_KP_Down, VK_DOWN},
    {GDK_KEY_KP_Begin, VK_CLEAR},      {GDK_KEY_Clear, VK_CLEAR},        {GDK_KEY_Shift_L, VK_SHIFT},
    {GDK_KEY_Shift_R, VK_SHIFT},       {GDK_KEY_Control_L, VK_CONTROL},  {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},          {GDK_KEY_Alt_R, VK_MENU},         {GDK_KEY_ISO_Level3_Shift, VK_MENU},
    {GDK_KEY_Meta_L, VK_MENU},         {GDK_KEY_Meta_R, VK_MENU},        {GDK_KEY_Caps_Lock, VK_CAPITAL},
    {GDK_KEY_Num_Lock, VK_NUMLOCK},    {GDK_KEY_Scroll_Lock, VK_SCROLL}, {GDK_KEY_Pause, VK_PAUSE},
    {GDK_KEY_Break, VK_CANCEL},        {GDK_KEY_Print, VK_SNAPSHOT},     {GDK_KEY_Sys_Req, VK_SNAPSHOT},
    {GDK_KEY_Super_L, VK_LWIN},        {GDK_KEY_Super_R, VK_RWIN},       {GDK_KEY_Menu, VK_APPS},
    {GDK_KEY_Help, VK_HELP},           {GDK_KEY_Select, VK_SELECT},      {GDK_KEY_Execute, VK_EXECUTE},
    {GDK_KEY_KP_Multiply, VK_MULTIPLY}, {GDK_KEY_KP_Add, VK_ADD},        {GDK_KEY_KP_Separator, VK_SEPARATOR},
    {GDK_KEY_KP_Subtract, VK_SUBTRACT}, {GDK_KEY_KP_Decimal, VK_DECIMAL}, {GDK_KEY_KP_Divide, VK_DIVIDE},
    {GDK_KEY_semicolon, kVkOem1},      {GDK_KEY_equal, kVkOemPlus},      {GDK_KEY_comma, kVkOemComma},
    {GDK_KEY_minus, kVkOemMinus},      {GDK_KEY_period, kVkOemPeriod},   {GDK_KEY_slash, kVkOem2},
    {GDK_KEY_grave, kVkOem3},          {GDK_KEY_bracketleft, kVkOem4},   {GDK_KEY_backslash, kVkOem5},
    {GDK_KEY_bracketright, kVkOem6},   {GDK_KEY_apostrophe, kVkOem7},
};

// The key as it is without modifiers (a shifted "1" is still the key "1"), keeping
// Num Lock so that the keypad gives digits when it is on.
UINT vkOf(const GdkEventKey* e) {
    // Translates the hardware key again with just the Num Lock bit. Shift+1 arrives as "!", which
    // has no entry, but the translation gives "1" and so 0x31. The keyboard group is kept, so the
    // active layout still decides the symbol.
    guint base = 0;
    GdkKeymap* map = gdk_keymap_get_for_display(gdk_display_get_default());
    GdkModifierType numLock = (GdkModifierType)(e->state & GDK_MOD2_MASK);
    if (map && gdk_keymap_translate_keyboard_state(map, e->hardware_keycode, numLock, e->group, &base, nullptr, nullptr,
                                                   nullptr)) {
        if (UINT vk = qw_gtk_vk_for_keyval(base)) return vk;
    }
    // Reached when the translation fails or its symbol has no virtual key; the event's own keyval
    // is the second chance. The result may still be 0, which callers must treat as no key.
    return qw_gtk_vk_for_keyval(e->keyval);
}

// Set only around the filter call in onKey. onCommit compares it with its own window to tell text
// that belongs to the current key from text that arrives on its own.
qwgtk::Win* g_filtering = nullptr;  // window whose key the input method is looking at
std::string g_commit;               // text committed during that

// The core takes characters as GBK bytes, one call per byte, so a Chinese character makes two
// calls, lead byte first: "中" is E4 B8 AD in UTF-8 and goes in as D6, then D0. The BYTE cast keeps
// bytes above 0x7F from turning negative.
void sendChars(const std::string& utf8Text) {
    std::string gbk = qw_utf8_to_gbk(utf8Text.c_str(), utf8Text.size());
    for (char c : gbk) qw_input_char((BYTE)c);
    qwgtk::inputArrived();
}

void onCommit(GtkIMContext*, const gchar* text, gpointer data) {
    if (!text) return;
    // Held back rather than sent, because onKey must first report the key and check whether the
    // core will make the same character itself. Appending keeps the text of several commits for
    // one key.
    if (g_filtering == data) {
        g_commit += text;
        return;
    }
    // Input methods that answer later commit outside the key event.
    sendChars(text);
}

// Candidate windows appear beside the control being typed into.
void placeCandidates(qwgtk::Win* w) {
    HWND f = GetFocus();
    if (!f) return;
    // Climbs from the focused control to its top-level window. If that is not the window receiving
    // the key, the candidate position is left as it was.
    HWND top = f;
    while (GetWindowLongA(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
    if (top != w->hwnd) return;
    RECT r;
    GetWindowRect(f, &r);
    POINT o = qwgtk::contentOrigin(w);
    // The menu bar sits above the area within the GTK window, so its height is added to the
    // position in the area. A control at screen (130, 250), with the area at (100, 200) and a bar
    // 25 high, is reported at (30, 75).
    int mb = w->menubar ? gtk_widget_get_allocated_height(w->menubar) : 0;
    GdkRectangle loc{(int)r.left - o.x, (int)r.top - o.y + mb, (int)(r.right - r.left), (int)(r.bottom - r.top)};
    gtk_im_context_set_cursor_location(w->im, &loc);
}

// Handles presses and releases alike. FALSE lets GTK go on with the event, to the focused native
// widget or the menu bar; TRUE ends it here once the core has it. On a press the input method
// looks first, then the key is reported, then any text the core cannot derive from it.
gboolean onKey(GtkWidget*, GdkEventKey* e, gpointer data) {
    auto* w = static_cast<qwgtk::Win*>(data);
    bool down = e->type == GDK_KEY_PRESS;
    if (down) qwgtk::userActed();
    UINT vk = vkOf(e);
    if (qwgtk::nativeHasFocus(w)) {
        // The native widget types by itself; the core still follows the modifiers, so that
        // Shift+Tab routed to it from a native widget moves the focus backwards.
        if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
            qw_input_key(vk, down);
            qwgtk::inputArrived();
        }
        return FALSE;
    }
    // F10 opens the menu bar, as the system menu key does on Windows: GTK's menu bar
    // stands in for the core's in decorated windows.
    if (w->menubar && e->keyval == GDK_KEY_F10 && !(e->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)))
        return FALSE;
    std::string text;
    bool consumed = false;
    if (w->im) {
        // Done before filtering, since the input method may open its candidate window during that
        // call.
        if (down) placeCandidates(w);
        g_filtering = w;
        g_commit.clear();
        consumed = gtk_im_context_filter_keypress(w->im, e);
        g_filtering = nullptr;
        // Takes the text and leaves g_commit empty in one step.
        text.swap(g_commit);
    }
    // A release carries the real key code even if the input method consumed it or the press was
    // reported as kVkProcessKey, so the core does not keep a key held down.
    if (!down) {
        if (vk) qw_input_key(vk, false);
        if (!text.empty()) sendChars(text);
        qwgtk::inputArrived();
        return TRUE;
    }
    bool shift = (e->state & GDK_SHIFT_MASK) != 0, caps = (e->state & GDK_LOCK_MASK) != 0;
    bool ctrl = (e->state & GDK_CONTROL_MASK) != 0, alt = (e->state & GDK_MOD1_MASK) != 0;
    // Without text from an input method the event's own symbol is used, here with Shift applied.
    // Control and Alt combinations are left out, as they are commands and not typing.
    if (!consumed && text.empty() && !ctrl && !alt) {
        gunichar u = gdk_keyval_to_unicode(e->keyval);
        // Control characters and Delete are not text; those keys reach the core by their key code
        // alone.
        if (u >= 0x20 && u != 0x7F) {
            char buf[8];
            // g_unichar_to_utf8 writes no terminator, so one is put at the length it returns; a
            // character takes at most 6 of the 8 bytes.
            buf[g_unichar_to_utf8(u, buf)] = 0;
            text = buf;
        }
    }
    // TranslateMessage makes the plain characters itself; send only what it cannot.
    bool derived = vk && text.size() == 1 && qw_gtk_derived_char(vk, shift, caps, ctrl) == (unsigned char)text[0];
    // Plain "a" is derived, so only key 0x41 goes in. Shift+1 is not: key 0x31 is followed by the
    // character "!". A composing key with no text yet gives just kVkProcessKey, and one that
    // commits "中" gives kVkProcessKey and then two bytes. If the input method merely hands back
    // the derivable letter, the key is reported as normal.
    if (consumed && !derived) {
        qw_input_key(kVkProcessKey, true);
    } else if (vk) {
        qw_input_key(vk, true);
    }
    if (!text.empty() && !derived) sendChars(text);
    qwgtk::inputArrived();
    return TRUE;
}

gboolean onButton(GtkWidget*, GdkEventButton* e, gpointer data) {
    auto* w = static_cast<qwgtk::Win*>(data);
    // The core times double clicks itself (by the class style): only single presses count.
    if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
    bool down = e->type == GDK_BUTTON_PRESS;
    if (down) qwgtk::userActed();
    QwMouseEvent ev;
    if (e->button == 1) ev = down ? QW_MOUSE_LDOWN : QW_MOUSE_LUP;
    else if (e->button == 3) ev = down ? QW_MOUSE_RDOWN : QW_MOUSE_RUP;
    else return FALSE;
    // Takes GTK's focus from whichever widget in the window had it, before the core sees the
    // press. Menus and drop-down lists must never take focus, so they are skipped.
    if (down && !w->transientKind) gtk_widget_grab_focus(w->area);
    // floor rather than a cast, because root coordinates can be negative: -0.5 belongs to pixel
    // -1, while a cast would give 0.
    qw_input_mouse(ev, (int)std::floor(e->x_root), (int)std::floor(e->y_root));
    qwgtk::inputArrived();
    return TRUE;
}

// Wheel notches as Windows counts them; smooth scrolling adds up to whole notches, since
// programs and controls scroll a step per message.
const int kWheelDelta = 120;
// Scrolling not yet reported, in wheel units. After each smooth event it is less than one notch in
// size; its sign gives the direction.
double g_wheelRest = 0;

gboolean onWindowButton(GtkWidget* window, GdkEventButton* e, gpointer data) {
    auto* w = static_cast<qwgtk::Win*>(data);
    // Takes only presses on the window's own GdkWindow. Those that travelled up from a child with
    // a GdkWindow of its own are left to GTK.
    if (e->window != gtk_widget_get_window(window)) return FALSE;
    return qwgtk::pressOnNative(w, e);
}

gboolean onScroll(GtkWidget*, GdkEventScroll* e, gpointer) {
    int delta = 0;
    if (e->direction == GDK_SCROLL_UP) delta = kWheelDelta;
    else if (e->direction == GDK_SCROLL_DOWN) delta = -kWheelDelta;
    else if (e->direction == GDK_SCROLL_SMOOTH) {
        // GDK counts downwards as positive and Windows upwards, hence the subtraction. Three
        // events of 0.4 bring the rest to -48, -96 and -144; the third sends -120 and leaves -24.
        // The cast cuts towards zero, so both directions need a full notch.
        g_wheelRest -= e->delta_y * kWheelDelta;
        int notches = (int)(g_wheelRest / kWheelDelta);
        delta = notches * kWheelDelta;
        g_wheelRest -= delta;
    }
    if (delta) {
        qw_input_wheel(delta, (int)std::floor(e->x_root), (int)std::floor(e->y_root));
        qwgtk::inputArrived();
    }
    return TRUE;
}

gboolean onMotion(GtkWidget*, GdkEventMotion* e, gpointer) {
    qw_input_mouse(QW_MOUSE_MOVE, (int)std::floor(e->x_root), (int)std::floor(e->y_root));
    qwgtk::inputArrived();
    return TRUE;
}

}  // namespace

// Both letter cases give the capital's code, as virtual keys have no case. Returns 0 for a symbol
// without a key.
UINT qw_gtk_vk_for_keyval(unsigned kv) {
    if (kv >= GDK_KEY_a && kv <= GDK_KEY_z) return 'A' + (kv - GDK_KEY_a);
    if (kv >= GDK_KEY_A && kv <= GDK_KEY_Z) return 'A' + (kv - GDK_KEY_A);
    if (kv >= GDK_KEY_0 && kv <= GDK_KEY_9) return '0' + (kv - GDK_KEY_0);
    if (kv >= GDK_KEY_KP_0 && kv <= GDK_KEY_KP_9) return VK_NUMPAD0 + (kv - GDK_KEY_KP_0);
    if (kv >= GDK_KEY_F1 && kv <= GDK_KEY_F24) return VK_F1 + (kv - GDK_KEY_F1);
    for (const auto& k : kKeys)
        if (k.keyval == kv) return k.vk;
    return 0;
}

// The character the core makes from a key by itself, or -1 if it makes none. onKey uses it to
// avoid sending a character twice, so it must agree with the core's TranslateMessage.
int qw_gtk_derived_char(UINT vk, bool shift, bool caps, bool control) {
    int ch = -1;
    bool letter = vk >= 'A' && vk <= 'Z';
    // Shift and Caps Lock cancel each other: both together give a small letter.
    if (letter) ch = (shift != caps) ? (int)vk : (int)(vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9' && !shift) ch = (int)vk;
    else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) ch = '0' + (int)(vk - VK_NUMPAD0);
    else if (vk == VK_RETURN) ch = '\r';
    else if (vk == VK_ESCAPE) ch = 0x1B;
    else if (vk == VK_BACK) ch = 0x08;
    else if (vk == VK_TAB) ch = '\t';
    else if (vk == VK_SPACE) ch = ' ';
    // Replaces the letter whatever its case: Control+C gives 3.
    if (ch >= 0 && control && letter) ch = (int)(vk - 'A' + 1);
    return ch;
}

namespace qwgtk {

void connectInput(Win* w) {
    gtk_widget_add_events(w->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                       GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
    g_signal_connect(w->area, "scroll-event", G_CALLBACK(onScroll), w);
    g_signal_connect(w->area, "button-press-event", G_CALLBACK(onButton), w);
    g_signal_connect(w->area, "button-release-event", G_CALLBACK(onButton), w);
    g_signal_connect(w->area, "motion-notify-event", G_CALLBACK(onMotion), w);
    g_signal_connect(w->window, "button-press-event", G_CALLBACK(onWindowButton), w);
    // Connected on the window, so onKey runs before GTK's own handler passes the key to the
    // focused widget.
    g_signal_connect(w->window, "key-press-event", G_CALLBACK(onKey), w);
    g_signal_connect(w->window, "key-release-event", G_CALLBACK(onKey), w);
    // The input method must exist by now, or its commits go unheard. The data has to be w, which
    // onCommit compares with g_filtering.
    if (w->im) g_signal_connect(w->im, "commit", G_CALLBACK(onCommit), w);
}

}  // namespace qwgtk

// The program's resources, loaded from this test's own module (it carries the
// same resource script): the dialogs with the controls and texts the code
// and the user rely on, their layout, the menu, accelerators, strings,
// icons, bitmaps, cursors, version information and manifest.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "res/resource.h"

namespace {

// Resources are looked up in the running test executable, which is built with the program's
// resource script, so every load below reads the same data the program ships.
HINSTANCE Module() { return GetModuleHandleW(nullptr); }

// Registers the common control classes once per process through a function-local static, so a
// dialog template that names one of them can be created; the result is kept only to force the
// single call.
void InitControls() {
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_COOL_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)done;
}

// No focus is set at initialisation, so every button keeps the style its
// template gave it.
INT_PTR CALLBACK QuietProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Owns one modeless dialog built from a template and destroys it when the test scope ends; copying
// is deleted so the window is never destroyed twice.
class Dialog {
public:
    explicit Dialog(int id) {
        InitControls();
        // The handle stays null when the template cannot be built, and every test asserts on get()
        // before using it.
        hwnd_ = CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), nullptr, QuietProc, 0);
    }
    ~Dialog() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    HWND get() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

// Reads at most 2047 characters; the zeroed buffer makes a failed read come back as an empty
// string.
std::wstring TextOf(HWND h) {
    wchar_t buf[2048] = {};
    GetWindowTextW(h, buf, 2048);
    return buf;
}

// Class names longer than 63 characters are cut, which is enough for the Static, Button and Edit
// names compared in IsKind.
std::wstring ClassOf(HWND h) {
    wchar_t buf[64] = {};
    GetClassNameW(h, buf, 64);
    return buf;
}

// Only for failure messages: every non-ASCII character becomes '?', so L"Café" prints as "Caf?".
std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
    return s;
}

// Walks direct children only, from the first child down the sibling chain; controls nested inside
// other controls are not visited.
std::vector<HWND> Children(HWND dlg) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
    return out;
}

// GetWindowRect gives screen coordinates of the whole control including its border; mapping the
// RECT as two POINTs turns it into the dialog's client coordinates so it can be compared with the
// dialog's client rectangle.
RECT ClientRectOf(HWND dlg, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, dlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The control kinds the tables below can demand; Button covers both plain and default push
// buttons, while DefaultButton accepts only the latter.
enum class Kind { Text, Button, DefaultButton, CheckBox, Group, Edit, Password };

const char* KindName(Kind k) {
    switch (k) {
    case Kind::Text: return "text";
    case Kind::Button: return "push button";
    case Kind::DefaultButton: return "default push button";
    case Kind::CheckBox: return "check box";
    case Kind::Group: return "group box";
    case Kind::Edit: return "edit";
    case Kind::Password: return "password edit";
    }
    return "?";
}

// Matches class names without regard to case and reads the button type from the low bits of the
// style, so a three-state box, a radio button or an owner-drawn button matches none of the button
// kinds.
bool IsKind(HWND h, Kind k) {
    const std::wstring cls = ClassOf(h);
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    const LONG type = style & BS_TYPEMASK;
    const bool button = _wcsicmp(cls.c_str(), L"Button") == 0;
    const bool edit = _wcsicmp(cls.c_str(), L"Edit") == 0;
    switch (k) {
    case Kind::Text: return _wcsicmp(cls.c_str(), L"Static") == 0;
    case Kind::Button: return button && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
    case Kind::DefaultButton: return button && type == BS_DEFPUSHBUTTON;
    case Kind::CheckBox: return button && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX);
    case Kind::Group: return button && type == BS_GROUPBOX;
    // Edits are split by ES_PASSWORD alone: a plain edit must not hide its input and a password
    // edit must.
    case Kind::Edit: return edit && !(style & ES_PASSWORD);
    case Kind::Password: return edit && (style & ES_PASSWORD);
    }
    return false;
}

// A control of a dialog: its id (IDC_STATIC: found by its text), its kind and
// its template text (nullptr: set at run time, not checked).
struct ControlCase {
    // Dialog template id; each row builds a fresh dialog of this id.
    int dialog;
    // IDC_STATIC cannot name one control among several, so such rows are located by kind and text
    // in FindControl.
    int id;
    Kind kind;
    // An empty string is checked like any other, so it demands that the template leaves the
    // control blank.
    const wchar_t* text;
};

// Rows for one dialog are listed in template order, but the test looks each up on its own, so
// order carries no meaning here.
const ControlCase kControls[] = {
    {IDD_BUSY, IDC_BUSY_TEXT, Kind::Text, nullptr},

    {IDD_ABOUT, IDC_STATIC, Kind::Text, L"Vaultkeep (Personal Edition), Version v1.5m"},
    {IDD_ABOUT, IDOK, Kind::DefaultButton, L"OK"},

    {IDD_INIT_DRIVE, IDC_STATIC, Kind::Text, L"Welcome to Vaultkeep (Personal Edition)."},
    {IDD_INIT_DRIVE, IDC_STATIC, Kind::Text, L"Please select a drive that you would like to encrypt."},
    {IDD_INIT_DRIVE, IDC_DRIVE_REFRESH, Kind::Button, L"Refresh List"},
    {IDD_INIT_DRIVE, IDC_DRIVE_EXIT, Kind::Button, L"Exit"},

    {IDD_PROGRESS, IDC_PROGRESS_BUSY_TEXT, Kind::Text,
     L"Vaultkeep (Personal Edition) is busy encrypting one or more files."},
    {IDD_PROGRESS, IDC_PROGRESS_FILE_LABEL, Kind::Text, L"Encrypting file:"},
    {IDD_PROGRESS, IDC_PROGRESS_COUNT, Kind::Text, nullptr},
    {IDD_PROGRESS, IDC_PROGRESS_SOURCE, Kind::Text, nullptr},
    {IDD_PROGRESS, IDC_PROGRESS_DESTINATION, Kind::Text, nullptr},
    {IDD_PROGRESS, IDC_STATIC, Kind::Text, L"Fit into RAM:"},
    {IDD_PROGRESS, IDC_PROGRESS_RAM, Kind::Text, nullptr},
    {IDD_PROGRESS, IDC_STATIC, Kind::Text, L"Current operation:"},
    {IDD_PROGRESS, IDC_PROGRESS_OPERATION, Kind::Text, nullptr},
    {IDD_PROGRESS, IDC_STATIC, Kind::Text, L"Estimated time left:"},
    {IDD_PROGRESS, IDC_PROGRESS_TIME_LEFT, Kind::Text, nullptr},
    {IDD_PROGRESS, IDC_STATIC, Kind::Text, L"All files:"},
    {IDD_PROGRESS, IDC_PROGRESS_TOTAL, Kind::Text, nullptr},
    {IDD_PROGRESS, IDCANCEL, Kind::Button, L"Cancel"},

    {IDD_CHANGE_PASSWORD, IDC_CHANGE_OLD, Kind::Password, nullptr},
    {IDD_CHANGE_PASSWORD, IDC_CHANGE_NEW, Kind::Password, nullptr},
    {IDD_CHANGE_PASSWORD, IDC_CHANGE_CONFIRM, Kind::Password, nullptr},
    {IDD_CHANGE_PASSWORD, IDC_CHANGE_MESSAGE, Kind::Text, L""},
    {IDD_CHANGE_PASSWORD, IDOK, Kind::DefaultButton, L"OK"},
    {IDD_CHANGE_PASSWORD, IDCANCEL, Kind::Button, L"Cancel"},

    {IDD_SETUP, IDC_SETUP_PASSWORD, Kind::Password, nullptr},
    {IDD_SETUP, IDC_SETUP_CONFIRM, Kind::Password, nullptr},
    {IDD_SETUP, IDC_SETUP_QUESTION, Kind::Edit, nullptr},
    {IDD_SETUP, IDC_SETUP_ANSWER, Kind::Edit, nullptr},
    {IDD_SETUP, IDC_SETUP_STRENGTH, Kind::Text, nullptr},
    {IDD_SETUP, IDC_SETUP_MATCH, Kind::Text, nullptr},
    {IDD_SETUP, IDC_SETUP_ANSWER_MESSAGE, Kind::Text, nullptr},
    {IDD_SETUP, IDC_SETUP_SCRAMBLE, Kind::CheckBox, L"This drive will use advanced file name encryption"},
    {IDD_SETUP, IDOK, Kind::DefaultButton, L"Next >>"},
    {IDD_SETUP, IDCANCEL, Kind::Button, L"Exit"},

    {IDD_LOGIN, IDC_LOGIN_PASSWORD, Kind::Password, nullptr},
    {IDD_LOGIN, IDC_LOGIN_INCORRECT, Kind::Text, L"Incorrect Password."},
    {IDD_LOGIN, IDC_LOGIN_CAPS_LOCK, Kind::Text, L"Caps Lock is on."},
    {IDD_LOGIN, IDOK, Kind::DefaultButton, L"Login"},
    {IDD_LOGIN, IDCANCEL, Kind::Button, L"Exit"},
    {IDD_LOGIN, IDC_LOGIN_LOST, Kind::Button, L"Lost Password?"},

    {IDD_LOST_PASSWORD, IDC_LOST_QUESTION, Kind::Text, nullptr},
    {IDD_LOST_PASSWORD, IDC_LOST_ANSWER, Kind::Password, nullptr},
    {IDD_LOST_PASSWORD, IDC_LOST_NEW, Kind::Password, nullptr},
    {IDD_LOST_PASSWORD, IDC_LOST_CONFIRM, Kind::Password, nullptr},
    {IDD_LOST_PASSWORD, IDC_LOST_MESSAGE, Kind::Text, L""},
    {IDD_LOST_PASSWORD, IDOK, Kind::Button, L"Change Password"},
    {IDD_LOST_PASSWORD, IDC_LOST_RESET, Kind::Button, L"Reset Password"},
    {IDD_LOST_PASSWORD, IDCANCEL, Kind::Button, L"Exit"},

    {IDD_RESET_CONFIRM, IDC_STATIC, Kind::Text,
     L"Warning!!! Resetting password will make all previously encrypted data unavailable."},
    {IDD_RESET_CONFIRM, IDOK, Kind::Button, L"Reset Password"},
    {IDD_RESET_CONFIRM, IDCANCEL, Kind::Button, L"Cancel"},

    {IDD_OPTIONS, IDC_STATIC, Kind::Group, L"Vaultkeep Options"},
    {IDD_OPTIONS, IDC_OPTIONS_ATTRIBUTES, Kind::CheckBox, L"Show file attributes"},
    {IDD_OPTIONS, IDC_STATIC, Kind::Text, L"Automatically close application after timeout:"},
    {IDD_OPTIONS, IDC_OPTIONS_MINUTES, Kind::Edit, nullptr},
    {IDD_OPTIONS, IDC_STATIC, Kind::Text, L"Minutes (leave as 0 to disable)"},
    {IDD_OPTIONS, IDOK, Kind::DefaultButton, L"OK"},
    {IDD_OPTIONS, IDCANCEL, Kind::Button, L"Cancel"},

    {IDD_CONFIRM_OVERWRITE, IDC_CONFIRM_TEXT, Kind::Text, nullptr},
    {IDD_CONFIRM_OVERWRITE, IDC_CONFIRM_APPLY_ALL, Kind::CheckBox, L"Apply this action to all remaining files"},
    {IDD_CONFIRM_OVERWRITE, IDOK, Kind::Button, L"Yes"},
    {IDD_CONFIRM_OVERWRITE, IDCANCEL, Kind::Button, L"No"},
};

// Controls with their own id come straight from GetDlgItem; IDC_STATIC rows take the first child
// in sibling order whose kind and exact text both match, so two identical static texts in one
// dialog would be found as the same control.
HWND FindControl(HWND dlg, const ControlCase& c) {
    if (c.id != IDC_STATIC) return GetDlgItem(dlg, c.id);
    for (HWND h : Children(dlg))
        if (IsKind(h, c.kind) && TextOf(h) == c.text) return h;
    return nullptr;
}

// Every row creates and destroys its own dialog, so a failed row leaves nothing behind for the
// next.
TEST(Dialogs, HaveTheirControlsWithTheirTexts) {
    for (const ControlCase& c : kControls) {
        // The trace names the dialog, the control id and, when checked, its text, since IDC_STATIC
        // rows differ only by text.
        SCOPED_TRACE(testing::Message() << "dialog " << c.dialog << ", control " << c.id
                                        << (c.text ? " \"" + Narrow(c.text) + "\"" : ""));
        Dialog dlg(c.dialog);
        ASSERT_NE(dlg.get(), nullptr);
        HWND h = FindControl(dlg.get(), c);
        ASSERT_NE(h, nullptr);
        // Rows found by id are checked for kind here; rows found by text already matched their
        // kind inside FindControl.
        EXPECT_TRUE(IsKind(h, c.kind)) << "expected a " << KindName(c.kind) << ", found class " << Narrow(ClassOf(h))
                                       << " style 0x" << std::hex << GetWindowLongW(h, GWL_STYLE);
        // Texts the program sets at run time are not checked here; their longest forms are
        // measured in RunTimeTextsFitTheirControls.
        if (c.text) {
            EXPECT_EQ(TextOf(h), c.text);
        }
    }
}

struct TitleCase {
    int dialog;
    const wchar_t* title;
};

// Only these dialogs have their caption text checked.
const TitleCase kTitles[] = {
    {IDD_ABOUT, L"About Vaultkeep (Personal Edition)"},
    {IDD_INIT_DRIVE, L"Vaultkeep (Personal Edition) v1.5m - Initialize Drive"},
    {IDD_PROGRESS, L"Encrypting file(s)"},
    {IDD_OPTIONS, L"Vaultkeep Options"},
    {IDD_CONFIRM_OVERWRITE, L"Confirmation Required"},
};

TEST(Dialogs, HaveTheirTitles) {
    for (const TitleCase& t : kTitles) {
        SCOPED_TRACE(testing::Message() << "dialog " << t.dialog);
        Dialog dlg(t.dialog);
        ASSERT_NE(dlg.get(), nullptr);
        EXPECT_EQ(TextOf(dlg.get()), t.title);
    }
}

// WS_CAPTION is WS_BORDER together with WS_DLGFRAME, so with WS_BORDER required to be set the
// caption test passes only when WS_DLGFRAME is clear, giving a thin line and no title bar; the
// missing WS_THICKFRAME keeps it from being resized.
TEST(Dialogs, BusyWindowHasThinBorderAndNoCaption) {
    Dialog dlg(IDD_BUSY);
    ASSERT_NE(dlg.get(), nullptr);
    const LONG style = GetWindowLongW(dlg.get(), GWL_STYLE);
    EXPECT_NE(style & WS_POPUP, 0);
    EXPECT_NE(style & WS_CAPTION, WS_CAPTION);
    EXPECT_NE(style & WS_BORDER, 0);
    EXPECT_EQ(style & WS_THICKFRAME, 0);
}

TEST(Dialogs, DriveButtonsFormFourColumnsOfSixRowsInIdOrder) {
    Dialog dlg(IDD_INIT_DRIVE);
    ASSERT_NE(dlg.get(), nullptr);
    // The buttons are addressed by consecutive ids, so the id range must hold exactly
    // DRIVE_BUTTON_COUNT buttons or the loops below would read past it or miss some.
    ASSERT_EQ(IDC_DRIVE_LAST - IDC_DRIVE_FIRST + 1, DRIVE_BUTTON_COUNT);
    RECT r[DRIVE_BUTTON_COUNT];
    for (int i = 0; i < DRIVE_BUTTON_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "button " << IDC_DRIVE_FIRST + i);
        HWND b = GetDlgItem(dlg.get(), IDC_DRIVE_FIRST + i);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(IsKind(b, Kind::Button));
        // Multi-line style lets a button show the drive label and its second line stacked, as the
        // run-time texts do.
        EXPECT_NE(GetWindowLongW(b, GWL_STYLE) & BS_MULTILINE, 0);
        r[i] = ClientRectOf(dlg.get(), b);
    }
    // Reading order: A, B, C, D fill the first row, and so on.
    for (int i = 0; i < DRIVE_BUTTON_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "button " << IDC_DRIVE_FIRST + i);
        // Button i sits in column i % 4 and row i / 4; for i = 9 that is column 1, row 2, so its
        // top must equal button 8's and its left must equal button 1's.
        const int col = i % 4, row = i / 4;
        EXPECT_EQ(r[i].top, r[row * 4].top);
        EXPECT_EQ(r[i].bottom, r[row * 4].bottom);
        EXPECT_EQ(r[i].left, r[col].left);
        EXPECT_EQ(r[i].right, r[col].right);
        // Strictly greater, so neighbouring buttons in a row leave a gap between them rather than
        // touching.
        if (col > 0) {
            EXPECT_GT(r[i].left, r[i - 1].right);
        }
        // Same rule down a column: each row starts below the bottom of the button four ids
        // earlier.
        if (row > 0) {
            EXPECT_GT(r[i].top, r[i - 4].bottom);
        }
    }
}

// ---------------------------------------------------------------- layout --

const int kDialogs[] = {
    IDD_BUSY,          IDD_ABOUT, IDD_INIT_DRIVE,    IDD_PROGRESS, IDD_CHANGE_PASSWORD,   IDD_SETUP,
    IDD_LOST_PASSWORD, IDD_LOGIN, IDD_RESET_CONFIRM, IDD_OPTIONS,  IDD_CONFIRM_OVERWRITE,
};

// Group boxes frame other controls and etched lines run across the dialog, so both are left out of
// the overlap check.
bool IsGroupOrLine(HWND h) {
    if (IsKind(h, Kind::Group)) return true;
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    return IsKind(h, Kind::Text) && ((style & SS_TYPEMASK) == SS_ETCHEDHORZ);
}

// The size the control needs to show text in full with its own font.
bool TextFits(HWND h, const std::wstring& text, std::string* why) {
    // Measures the text with the control's own font and wrap rules, then compares the result with
    // the control's client size.
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    RECT client;
    GetClientRect(h, &client);
    // A client rectangle always starts at 0,0, so right and bottom are the usable width and
    // height.
    const int cw = client.right, ch = client.bottom;
    int margin = 0;  // room the control keeps for itself besides the text
    // DT_CALCRECT only measures and writes the size needed into the rectangle; nothing is drawn.
    UINT flags = DT_CALCRECT | DT_EXPANDTABS;
    if (IsKind(h, Kind::Text)) {
        const LONG type = style & SS_TYPEMASK;
        if (type == SS_ICON || type == SS_ETCHEDHORZ || (style & SS_PATHELLIPSIS))
            return true;  // pictures, lines, and texts the control shortens
        // A static that does not wrap is measured as one line; every other text static is wrapped
        // at the control's width, so it can only fail on height or on a single word wider than the
        // control.
        flags |= type == SS_LEFTNOWORDWRAP ? DT_SINGLELINE : DT_WORDBREAK;
        // Without SS_NOPREFIX an ampersand is taken as a mnemonic marker and not counted, as the
        // control itself draws it.
        if (style & SS_NOPREFIX) flags |= DT_NOPREFIX;
    } else if (IsKind(h, Kind::CheckBox)) {
        // Room for the check mark and the gap to its label comes off the width before measuring.
        margin = GetSystemMetrics(SM_CXMENUCHECK) + 6;
        flags |= DT_SINGLELINE;
    } else if (IsKind(h, Kind::Group)) {
        margin = 16;
        flags |= DT_SINGLELINE;
    } else if (IsKind(h, Kind::Button)) {
        margin = 8;
        flags |= (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    } else {
        // Edits and other controls scroll or draw their own content, so there is nothing to
        // measure.
        return true;
    }
    HDC dc = GetDC(h);
    // WM_GETFONT returns null for a control using the system font, in which case the default GUI
    // font is measured instead.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    // The width offered is what remains after the margin, so word breaks land where the control
    // would break them; the height starts at zero and grows with the lines.
    RECT need = {0, 0, cw - margin, 0};
    DrawTextW(dc, text.c_str(), -1, &need, flags);
    // The original font is put back before the device context is released.
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    // Example: a check box 100 pixels wide with SM_CXMENUCHECK of 13 keeps a 19-pixel margin, so a
    // 90-pixel label needs 109 pixels and fails.
    const int nw = need.right - need.left + margin, nh = need.bottom - need.top;
    if (nw <= cw && nh <= ch) return true;
    char buf[128];
    std::snprintf(buf, sizeof buf, "needs %d x %d pixels, has %d x %d", nw, nh, cw, ch);
    *why = buf;
    return false;
}

// Runs the layout test once for each id in kDialogs.
class DialogLayout : public testing::TestWithParam<int> {};

// Checks every child against the client area, its own text, and every later non-group child, so
// each pair is compared once.
TEST_P(DialogLayout, ControlsLieInsideAndApartAndShowTheirTextsInFull) {
    Dialog dlg(GetParam());
    ASSERT_NE(dlg.get(), nullptr);
    RECT client;
    GetClientRect(dlg.get(), &client);
    const std::vector<HWND> kids = Children(dlg.get());
    ASSERT_FALSE(kids.empty());
    for (size_t i = 0; i < kids.size(); ++i) {
        const RECT r = ClientRectOf(dlg.get(), kids[i]);
        const std::string name =
            "control " + std::to_string(GetDlgCtrlID(kids[i])) + " \"" + Narrow(TextOf(kids[i])) + "\"";
        EXPECT_TRUE(r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                    r.bottom <= client.bottom)
            << name << " reaches outside the dialog";
        std::string why;
        const std::wstring text = TextOf(kids[i]);
        // Blank controls are skipped here; their run-time texts are measured in
        // RunTimeTextsFitTheirControls.
        if (!text.empty()) {
            EXPECT_TRUE(TextFits(kids[i], text, &why)) << name << " cuts its text: " << why;
        }
        if (IsGroupOrLine(kids[i])) continue;
        for (size_t j = i + 1; j < kids.size(); ++j) {
            if (IsGroupOrLine(kids[j])) continue;
            const RECT o = ClientRectOf(dlg.get(), kids[j]);
            RECT both;
            // IntersectRect treats right and bottom as exclusive, so controls that only share an
            // edge do not count as overlapping.
            EXPECT_FALSE(IntersectRect(&both, &r, &o))
                << name << " overlaps control " << GetDlgCtrlID(kids[j]) << " \"" << Narrow(TextOf(kids[j])) << "\"";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllDialogs, DialogLayout, testing::ValuesIn(kDialogs));

// Texts the program puts into controls at run time, at their longest.
struct RuntimeText {
    int dialog;
    int id;
    const wchar_t* text;
};

// Each row is the longest text the program can place in that control; the drive rows use a CRLF,
// which starts a second measured line in the multi-line button.
const RuntimeText kRuntimeTexts[] = {
    {IDD_BUSY, IDC_BUSY_TEXT, L"Enumerating drives..."},
    {IDD_INIT_DRIVE, IDC_DRIVE_FIRST, L"W:\\ - Removable\r\nWWWWWWWWWWW"},
    {IDD_INIT_DRIVE, IDC_DRIVE_LAST, L"Z:\\ - Removable\r\nUnavailable"},
    {IDD_INIT_DRIVE, IDC_DRIVE_FIRST + 2, L"M:\\ - Unkown Type"},
    {IDD_PROGRESS, IDC_PROGRESS_BUSY_TEXT, L"Vaultkeep (Personal Edition) is busy decrypting one or more files."},
    {IDD_PROGRESS, IDC_PROGRESS_FILE_LABEL, L"Decrypting file:"},
    {IDD_PROGRESS, IDC_PROGRESS_COUNT, L"1000 of 1000"},
    {IDD_PROGRESS, IDC_PROGRESS_RAM, L"Checking"},
    {IDD_PROGRESS, IDC_PROGRESS_OPERATION, L"Copying work file to destination - Can't abort, 98.00% at 1000.00 MB/s"},
    {IDD_PROGRESS, IDC_PROGRESS_TIME_LEFT, L"Estimating time until complete."},
    {IDD_PROGRESS, IDC_PROGRESS_TOTAL, L"4095.9 GB of 4095.9 GB"},
    {IDD_CHANGE_PASSWORD, IDC_CHANGE_MESSAGE, L"Enter a new password, 8 characters or longer."},
    {IDD_SETUP, IDC_SETUP_STRENGTH, L"Getting better."},
    {IDD_SETUP, IDC_SETUP_MATCH, L"Passwords do not match."},
    {IDD_SETUP, IDC_SETUP_ANSWER_MESSAGE, L"Must be 8 characters or longer."},
    {IDD_LOST_PASSWORD, IDC_LOST_QUESTION, L"What is the name of your childhood best friend?"},
    {IDD_LOST_PASSWORD, IDC_LOST_MESSAGE, L"Enter a new password, 8 characters or longer."},
    {IDD_CONFIRM_OVERWRITE, IDC_CONFIRM_TEXT,
     L"The file E:\\Documents\\Reports\\2009\\Quarterly summary for the board.doc already "
     L"exists.   Would you like to overwrite it?"},
};

// The run-time text is measured against the size the template gives the control, with no text set,
// so the template must already be large enough for the worst case.
TEST(Dialogs, RunTimeTextsFitTheirControls) {
    for (const RuntimeText& t : kRuntimeTexts) {
        SCOPED_TRACE(testing::Message() << "dialog " << t.dialog << ", control " << t.id);
        Dialog dlg(t.dialog);
        ASSERT_NE(dlg.get(), nullptr);
        // Only controls with their own id can be addressed, which is why every row names one.
        HWND h = GetDlgItem(dlg.get(), t.id);
        ASSERT_NE(h, nullptr);
        std::string why;
        EXPECT_TRUE(TextFits(h, t.text, &why)) << Narrow(t.text) << ": " << why;
    }
}

// ------------------------------------------------------- menu, keys, text --

struct MenuCase {
    // Position of the popup on the menu bar, also used as an index into the per-popup counters, so
    // it must lie in 0..3.
    int popup;
    const wchar_t* popupText;
    UINT id;  // 0: separator
    const wchar_t* text;
};

// Rows of one popup are listed in item order; the number of rows per popup is also the item count
// the popup must have.
const MenuCase kMenu[] = {
    {0, L"&File", IDM_FILE_ENCRYPT, L"Encrypt"},
    {0, L"&File", IDM_FILE_DECRYPT, L"Decrypt"},
    {0, L"&File", IDM_FILE_OPEN, L"Open"},
    {0, L"&File", 0, nullptr},
    {0, L"&File", IDM_FILE_CREATE_FOLDER, L"Create Folder"},
    {0, L"&File", IDM_FILE_RENAME, L"Rename"},
    {0, L"&File", IDM_FILE_DELETE, L"Delete"},
    {0, L"&File", IDM_FILE_REFRESH, L"Refresh"},
    {0, L"&File", 0, nullptr},
    {0, L"&File", IDM_FILE_EXIT, L"E&xit"},
    {1, L"&Edit", IDM_EDIT_CUT, L"Cu&t\tCtrl+X"},
    {1, L"&Edit", IDM_EDIT_COPY, L"&Copy\tCtrl+C"},
    {1, L"&Edit", IDM_EDIT_PASTE, L"&Paste\tCtrl+V"},
    {1, L"&Edit", 0, nullptr},
    {1, L"&Edit", IDM_SELECT_ALL, L"Select &All\tCtrl+A"},
    {2, L"Tools", IDM_TOOLS_CHANGE_PASSWORD, L"Change Password"},
    {2, L"Tools", IDM_TOOLS_INIT_DRIVE, L"Initialize another drive with Vaultkeep"},
    {2, L"Tools", 0, nullptr},
    {2, L"Tools", IDM_TOOLS_OPTIONS, L"Program Options"},
    {3, L"&Help", IDM_HELP_ABOUT, L"&About ..."},
};

TEST(Menu, HasItsPopupsAndItemsInOrder) {
    HMENU menu = LoadMenuW(Module(), MAKEINTRESOURCEW(IDR_MAINMENU));
    ASSERT_NE(menu, nullptr);
    // The bar must hold exactly four popups, matching the four counter slots below.
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    int expectedCount[4] = {};
    for (const MenuCase& m : kMenu) ++expectedCount[m.popup];
    // The next item position to read in each popup, advanced as each row is checked.
    int position[4] = {};
    for (const MenuCase& m : kMenu) {
        SCOPED_TRACE(testing::Message() << Narrow(m.popupText) << " item " << position[m.popup]);
        wchar_t buf[128] = {};
        // The popup's caption is read into buf and compared before buf is reused for the item
        // text.
        GetMenuStringW(menu, m.popup, buf, 128, MF_BYPOSITION);
        EXPECT_STREQ(buf, m.popupText);
        HMENU sub = GetSubMenu(menu, m.popup);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(GetMenuItemCount(sub), expectedCount[m.popup]);
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = buf;
        info.cch = 128;
        // Cleared so a separator, which has no string, cannot leave the popup caption behind in
        // buf.
        buf[0] = 0;
        ASSERT_TRUE(GetMenuItemInfoW(sub, position[m.popup]++, TRUE, &info));
        // Items must be plain commands, not cascading submenus.
        EXPECT_EQ(info.hSubMenu, nullptr);
        if (m.id == 0) {
            EXPECT_NE(info.fType & MFT_SEPARATOR, 0u);
        } else {
            EXPECT_EQ(info.fType & MFT_SEPARATOR, 0u);
            EXPECT_EQ(info.wID, m.id);
            EXPECT_STREQ(buf, m.text);
        }
    }
    // Destroying the bar also frees its popups.
    DestroyMenu(menu);
}

TEST(Accelerators, BindAboutSelectAllF5AndTheExplorersKeys) {
    HACCEL table = LoadAcceleratorsW(Module(), MAKEINTRESOURCEW(IDR_ACCELERATORS));
    ASSERT_NE(table, nullptr);
    // The table is compared entry by entry in order, so entries must appear in the resource in
    // this order; the '/' and '?' entries have no FVIRTKEY and so match characters typed with Alt.
    const ACCEL expected[] = {
        {FALT, '/', IDM_HELP_ABOUT},
        {FALT, '?', IDM_HELP_ABOUT},
        {FVIRTKEY | FCONTROL, 'A', IDM_SELECT_ALL},
        {FVIRTKEY, VK_F5, IDM_FILE_REFRESH},  // users expect F5 to refresh
        {FVIRTKEY | FCONTROL, 'X', IDM_EDIT_CUT},
        {FVIRTKEY | FCONTROL, 'C', IDM_EDIT_COPY},
        {FVIRTKEY | FCONTROL, 'V', IDM_EDIT_PASTE},
        {FVIRTKEY, VK_F2, IDM_KEY_RENAME},
        {FVIRTKEY, VK_RETURN, IDM_KEY_OPEN},
        {FVIRTKEY, VK_BACK, IDM_KEY_PARENT_FOLDER},
        {FVIRTKEY | FALT, VK_UP, IDM_KEY_PARENT_FOLDER},
        {FVIRTKEY, VK_TAB, IDM_KEY_NEXT_PANE},
        {FVIRTKEY | FSHIFT, VK_TAB, IDM_KEY_NEXT_PANE},
        {FVIRTKEY, VK_F6, IDM_KEY_NEXT_PANE},
        {FVIRTKEY | FSHIFT, VK_F6, IDM_KEY_NEXT_PANE},
        {FVIRTKEY | FSHIFT, VK_F10, IDM_KEY_CONTEXT_MENU},
        {FVIRTKEY, VK_APPS, IDM_KEY_CONTEXT_MENU},
        {FVIRTKEY | FCONTROL | FSHIFT, 'N', IDM_KEY_NEW_FOLDER},
    };
    constexpr int kExpected = static_cast<int>(sizeof expected / sizeof expected[0]);
    // The buffer holds four spare entries so an extra resource entry shows up as a larger count
    // instead of being cut off.
    ACCEL got[kExpected + 4] = {};
    const int n = CopyAcceleratorTableW(table, got, kExpected + 4);
    ASSERT_EQ(n, kExpected);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i);
        // Only the key and modifier flags are compared; any other bits such as FNOINVERT are
        // ignored.
        EXPECT_EQ(got[i].fVirt & (FVIRTKEY | FSHIFT | FCONTROL | FALT), expected[i].fVirt);
        EXPECT_EQ(got[i].key, expected[i].key);
        EXPECT_EQ(got[i].cmd, expected[i].cmd);
    }
    DestroyAcceleratorTable(table);
}

struct StringCase {
    UINT id;
    const wchar_t* text;
};

const StringCase kStrings[] = {
    {IDS_CLASS_NAME, L"Vaultkeep (Personal Edition)"},
    {IDS_APP_TITLE, L"Vaultkeep (Personal Edition)"},
    {IDS_COL_FILENAME, L"Filename"},
    {IDS_COL_ENCRYPTED, L"Encrypted"},
    {IDS_COL_SIZE, L"Size"},
    {IDS_COL_MODIFIED, L"Last Modified"},
    {IDS_COL_ATTRIBUTES, L"Attributes"},
    {IDS_NOT_ENCRYPTED,
     L"The file you have selected is not encrypted.   Please select an encrypted file before "
     L"pressing the decrypt button."},
};

TEST(Strings, HoldTheirTexts) {
    for (const StringCase& s : kStrings) {
        SCOPED_TRACE(testing::Message() << "string " << s.id);
        wchar_t buf[512] = {};
        // LoadStringW returns the character count and 0 for a missing string; texts longer than
        // 511 characters would be cut and then fail the comparison.
        EXPECT_GT(LoadStringW(Module(), s.id, buf, 512), 0);
        EXPECT_STREQ(buf, s.text);
    }
}

// ----------------------------------------------------------------- images --

BOOL CALLBACK CollectId(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) {
    // Only integer ids are collected; a named resource is skipped, and returning TRUE keeps the
    // enumeration going.
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<int>*>(list)->push_back(static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

TEST(Icons, GroupsComeInOrderWithTheMainIconTenth) {
    std::vector<int> ids;
    // Integer ids in a module's resource directory are stored in ascending order, so the expected
    // list also requires these ids to be numbered in this order.
    EnumResourceNamesW(Module(), RT_GROUP_ICON, CollectId, reinterpret_cast<LONG_PTR>(&ids));
    const std::vector<int> expected = {IDI_APP,         IDI_FOLDER,        IDI_FOLDER_LOCKED, IDI_FOLDER_OPEN,
                                       IDI_FILE_LOCKED, IDI_FILE_UNLOCKED, IDI_KEY,           IDI_DRIVE,
                                       IDI_VAULT_DRIVE, IDI_MAIN,          IDI_PADLOCK,       IDI_PLAIN_FILE};
    EXPECT_EQ(ids, expected);
    ASSERT_GT(ids.size(), static_cast<size_t>(MAIN_ICON_INDEX));
    // The literal pins the numeric id independently of the header, so a renumbered IDI_MAIN fails
    // here even though the next check would still pass.
    EXPECT_EQ(ids[MAIN_ICON_INDEX], 145);
    EXPECT_EQ(ids[MAIN_ICON_INDEX], IDI_MAIN);
}

#pragma pack(push, 2)
// Layout of a group icon resource: this header, then count entries; 2-byte packing keeps each
// entry at 14 bytes as stored.
struct GroupIconHeader {
    WORD reserved, type, count;
};
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    // The RT_ICON id that holds this entry's image.
    WORD id;
};
#pragma pack(pop)

// Returns a pointer into the loaded module's image, or null when the resource is missing, in which
// case size is left unchanged.
const void* ResourceData(LPCWSTR type, LPCWSTR name, DWORD* size) {
    HRSRC res = FindResourceW(Module(), name, type);
    if (!res) return nullptr;
    *size = SizeofResource(Module(), res);
    return LockResource(LoadResource(Module(), res));
}

// Each icon needs sharp 16 and 32 pixel images with an alpha channel and a
// mask that agrees with it, for the places that still draw icons by mask.
TEST(Icons, HoldAlphaImagesWithMatchingMasksAt16And32) {
    std::vector<int> ids;
    EnumResourceNamesW(Module(), RT_GROUP_ICON, CollectId, reinterpret_cast<LONG_PTR>(&ids));
    ASSERT_FALSE(ids.empty());
    for (int id : ids) {
        DWORD size = 0;
        auto* header = static_cast<const GroupIconHeader*>(ResourceData(RT_GROUP_ICON, MAKEINTRESOURCEW(id), &size));
        ASSERT_NE(header, nullptr);
        auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);
        for (int want : {16, 32}) {
            SCOPED_TRACE(testing::Message() << "icon " << id << " at " << want);
            const GroupIconEntry* e = nullptr;
            // Picks the last entry with the wanted size, so a group holding two 32-pixel images is
            // judged by the later one.
            for (int i = 0; i < header->count; ++i)
                if (entries[i].width == want && entries[i].height == want) e = &entries[i];
            ASSERT_NE(e, nullptr);
            DWORD bytes = 0;
            // An icon image is a bitmap header followed by the colour pixels and then the 1-bit
            // mask, which is why its height is twice the icon's.
            auto* bih = static_cast<const BITMAPINFOHEADER*>(ResourceData(RT_ICON, MAKEINTRESOURCEW(e->id), &bytes));
            ASSERT_NE(bih, nullptr);
            ASSERT_EQ(bih->biBitCount, 32);
            ASSERT_EQ(bih->biWidth, want);
            ASSERT_EQ(bih->biHeight, 2 * want);
            // Mask rows are padded to 4 bytes: both 16 and 32 pixels give (want + 31) / 32 * 4 = 4
            // bytes per row.
            const DWORD stride = (want + 31) / 32 * 4;
            // Nothing may follow the two pixel blocks; with a 40-byte header a 32-pixel image is
            // 40 + 4096 + 128 = 4264 bytes and a 16-pixel one 40 + 1024 + 64 = 1128.
            ASSERT_EQ(bytes, bih->biSize + want * want * 4 + stride * want);
            auto* colour = reinterpret_cast<const BYTE*>(bih) + bih->biSize;
            auto* mask = colour + want * want * 4;
            int opaque = 0, mismatches = 0;
            for (int y = 0; y < want; ++y)
                for (int x = 0; x < want; ++x) {
                    const BYTE alpha = colour[(y * want + x) * 4 + 3];
                    // Mask bits run from the high bit of each byte, so pixel 10 of a row is byte 1
                    // tested with 0x20; a set bit marks a pixel as transparent.
                    const bool clear = mask[y * stride + x / 8] & (0x80 >> (x % 8));
                    opaque += alpha >= 128;
                    // A pixel disagrees when its mask bit is set but its alpha is at least 128, or
                    // the other way round; both arrays store rows in the same order, so the same y
                    // indexes both.
                    mismatches += clear != (alpha < 128);
                }
            // More than a quarter of the pixels must be opaque, over 256 at 32 pixels.
            EXPECT_GT(opaque, want * want / 4) << "the picture is nearly empty";
            EXPECT_EQ(mismatches, 0);
            HANDLE icon = LoadImageW(Module(), MAKEINTRESOURCEW(id), IMAGE_ICON, want, want, 0);
            EXPECT_NE(icon, nullptr);
            if (icon) DestroyIcon(static_cast<HICON>(icon));
        }
    }
}

struct BitmapCase {
    int id;
    int width, height;
};

const BitmapCase kBitmaps[] = {
    {IDB_TB_BACKGROUND, 1400, 46}, {IDB_TB_END, 256, 46},    {IDB_TB_CREATE, 50, 46},
    {IDB_TB_ENCRYPT, 50, 46},      {IDB_TB_DECRYPT, 50, 46}, {IDB_TB_DECRYPT_TO, 50, 46},
    {IDB_TB_OPEN, 50, 46},         {IDB_TB_DELETE, 50, 46},  {IDB_TB_REFRESH, 50, 46},
};

TEST(Bitmaps, HaveTheirSizesIn24BitColour) {
    for (const BitmapCase& b : kBitmaps) {
        SCOPED_TRACE(testing::Message() << "bitmap " << b.id);
        // LR_CREATEDIBSECTION keeps the bitmap's stored bit depth instead of converting it to the
        // screen's format, so the 24-bit check sees the resource itself.
        HANDLE h = LoadImageW(Module(), MAKEINTRESOURCEW(b.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        ASSERT_NE(h, nullptr);
        BITMAP bm = {};
        ASSERT_EQ(GetObjectW(h, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, b.width);
        EXPECT_EQ(bm.bmHeight, b.height);
        EXPECT_EQ(bm.bmBitsPixel, 24);
        DeleteObject(h);
    }
}

TEST(Cursors, PointWithTheirTopLeftCorner) {
    for (int id : {IDC_CURSOR_DRAG_FILES, IDC_CURSOR_DRAG_BOTH, IDC_CURSOR_DRAG_FOLDERS}) {
        SCOPED_TRACE(testing::Message() << "cursor " << id);
        HCURSOR c = static_cast<HCURSOR>(LoadImageW(Module(), MAKEINTRESOURCEW(id), IMAGE_CURSOR, 32, 32, 0));
        ASSERT_NE(c, nullptr);
        ICONINFO info = {};
        // GetIconInfo creates copies of the cursor's bitmaps, which are deleted below along with
        // the cursor.
        ASSERT_TRUE(GetIconInfo(c, &info));
        // Cursors report fIcon as FALSE, confirming the resource is a cursor and not an icon.
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, 0u);
        EXPECT_EQ(info.yHotspot, 0u);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        DestroyCursor(c);
    }
}

// ---------------------------------------------------- version and manifest --

// Read the way the open-with menu reads other programs' names.
TEST(Version, DescribesTheProgramByItsName) {
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> data(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, data.data()));
    struct Translation {
        WORD language, codePage;
    }* tr = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&tr), &len));
    // The translation block holds language and code page pairs; only the first is used.
    ASSERT_GE(len, sizeof(Translation));
    wchar_t query[64];
    // Builds the path from the first pair, so language 0x0409 with code page 0x04b0 gives
    // \StringFileInfo\040904b0\FileDescription.
    swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", tr->language, tr->codePage);
    wchar_t* description = nullptr;
    ASSERT_TRUE(VerQueryValueW(data.data(), query, reinterpret_cast<void**>(&description), &len));
    EXPECT_STREQ(description, L"Vaultkeep");
}

TEST(Manifest, AsksForCommonControls6WithoutElevation) {
    DWORD size = 0;
    // The manifest is stored under the resource id the loader reads for a process manifest; it is
    // not null-terminated, so the string is bounded by the resource size.
    auto* text = static_cast<const char*>(ResourceData(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID, &size));
    ASSERT_NE(text, nullptr);
    const std::string manifest(text, size);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);

    // And the loader honoured it: the controls in use come from the side-by-side
    // store's version 6 assembly, not from the system folder's version 5.
    InitControls();
    HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(comctl, path, MAX_PATH);
    // The stored path's letter case varies, so it is lowered before searching.
    CharLowerW(path);
    const std::wstring loaded = path;
    EXPECT_NE(loaded.find(L"microsoft.windows.common-controls"), std::wstring::npos) << Narrow(loaded);
    EXPECT_NE(loaded.find(L"_6.0."), std::wstring::npos) << Narrow(loaded);
}

}  // namespace

// The real dialogs, driven in this process with the messages a person's
// actions produce.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "dialogs/ChangePasswordDialog.h"
#include "dialogs/ConfirmOverwriteDialog.h"
#include "dialogs/Ending.h"
#include "dialogs/LoginDialog.h"
#include "dialogs/LostPasswordDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/ProgressDialog.h"
#include "dialogs/SetupDialog.h"
#include "platform/win32/Wide.h"
#include "res/resource.h"
#include "tests/core/JobFixture.h"

namespace {

// ---------------------------------------------------------------- helpers --

std::vector<CredentialOutcome> g_endings;
// Installed as g_endingHandler for each DialogTest. A dialog that would quit or exit the program
// only leaves a record here for the test to check.
void RecordEnding(const CredentialOutcome& outcome) { g_endings.push_back(outcome); }

// WM_SETTEXT makes an edit control send EN_CHANGE to its parent, so the dialog reacts as if the
// text had been typed.
void SetText(HWND dialog, int id, const std::u16string& text) {
    SendDlgItemMessageW(dialog, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(platform::W(text)));
}
std::u16string Text(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }
// Sent, not posted, so the dialog's handling finishes before this returns, including any modal
// window it opens. BM_CLICK goes through the button's mouse handling, so the focus moves to the
// button too.
void Click(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, BM_CLICK, 0, 0); }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
// Its own visibility flag, whether or not the dialog itself is shown.
bool Shown(HWND dialog, int id) { return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; }
// The indeterminate state counts as not checked.
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// In/out block for MatchCaption. The sought caption goes in, and the first match comes back; found
// stays nullptr when nothing matches.
struct DialogSearch {
    const wchar_t* caption;
    HWND found;
};

// EnumThreadWindows visits only the thread's top-level windows. Returning FALSE stops it at the
// first visible window whose caption equals the sought one. Hidden windows are skipped, so a
// dialog that exists but is not yet shown is not taken.
BOOL CALLBACK MatchCaption(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<DialogSearch*>(lParam);
    wchar_t text[128] = {};
    GetWindowTextW(hwnd, text, 128);
    if (IsWindowVisible(hwnd) && wcscmp(text, search->caption) == 0) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A shown window of this thread with the given caption.
HWND FindDialog(const wchar_t* caption) {
    DialogSearch search{caption, nullptr};
    // The search block travels through lParam and is filled in by the callback.
    EnumThreadWindows(GetCurrentThreadId(), &MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Acts on a modal dialog from inside its loop: a thread timer of this thread
// fires until the action returns true.
class WhileModal {
public:
    // The timer has no window, so any message loop of this thread dispatches its WM_TIMER. That
    // includes the loop of a modal dialog or message box that blocks the test, so the action runs
    // every 50 ms from inside that loop.
    explicit WhileModal(std::function<bool()> action) {
        action_ = std::move(action);
        timer_ = SetTimer(nullptr, 0, 50, &WhileModal::Tick);
    }
    // The timer is killed again for an action that never returned true, so no tick runs once the
    // scope has ended.
    ~WhileModal() {
        KillTimer(nullptr, timer_);
        action_ = nullptr;
    }

private:
    // The timer stops as soon as the action reports it has done its work, so an action runs only
    // until its first success.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        if (action_ && action_()) {
            KillTimer(nullptr, id);
            action_ = nullptr;
        }
    }
    // Static because a thread timer callback receives no object. Only one WhileModal may be alive
    // at a time, because a second one would replace the first one's action.
    static inline std::function<bool()> action_;
    UINT_PTR timer_ = 0;
};

// Clicks a button of the dialog with this caption as soon as it is open.
bool ClickIn(const wchar_t* caption, int id, std::u16string* textOut = nullptr, int textId = 0) {
    // Returns false while the dialog is not yet shown, which makes WhileModal try again on the
    // next tick.
    const HWND dialog = FindDialog(caption);
    if (!dialog) return false;
    // The text is read before the click, while the dialog still exists.
    if (textOut) *textOut = Text(dialog, textId);
    // Posted so that the timer callback returns first and the dialog's own loop handles the click.
    PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    return true;
}

class DialogTest : public VaultFixture {
protected:
    // The ending recorder is installed after the base setup and removed in TearDown before the
    // base teardown runs.
    void SetUp() override {
        VaultFixture::SetUp();
        g_endings.clear();
        g_endingHandler = &RecordEnding;
    }
    void TearDown() override {
        g_endingHandler = nullptr;
        VaultFixture::TearDown();
    }

    // A fresh vault as setup leaves it, with a new process's memory.
    void VaultWith(const std::u16string& password, const std::u16string& answer) {
        // Restart drops what setup left in memory, and Clear forgets the boxes setup showed, so
        // each test counts only its own.
        SetUpVault(password, answer, u"Name of my first cat?");
        Restart();
        prompt.Clear();
    }

    bool PasswordOpens(const std::u16string& password) {
        // Restarting first makes the check start from what is stored, not from a key still held in
        // memory.
        Restart();
        return LoginCheck(password);
    }
};

// ------------------------------------------------------------------ setup --

TEST_F(DialogTest, SetupStartsWithDefaultQuestionAndHiddenTickedBox) {
    // Create opens the dialog modeless, so the test reads its controls directly and must destroy
    // it itself. The scramble box is ticked and hidden, so a person cannot untick it.
    CSetupDialog setup;
    const HWND dialog = setup.Create(nullptr, IDD_SETUP);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Printable(Text(dialog, IDC_SETUP_QUESTION)), "What is the name of your childhood best friend?");
    EXPECT_TRUE(Checked(dialog, IDC_SETUP_SCRAMBLE));
    EXPECT_FALSE(Shown(dialog, IDC_SETUP_SCRAMBLE));
    // An empty password rates "Too simple." and the answer line asks for length from the start, so
    // OK is disabled on the empty form.
    EXPECT_EQ(Printable(Text(dialog, IDC_SETUP_STRENGTH)), "Too simple.");
    EXPECT_EQ(Printable(Text(dialog, IDC_SETUP_MATCH)), "");
    EXPECT_EQ(Printable(Text(dialog, IDC_SETUP_ANSWER_MESSAGE)), "Must be 8 characters or longer.");
    EXPECT_FALSE(Enabled(dialog, IDOK));
    DestroyWindow(dialog);
}

TEST_F(DialogTest, SetupEnablesConfirmOnlyForValidEntries) {
    CSetupDialog setup;
    const HWND dialog = setup.Create(nullptr, IDD_SETUP);
    struct Step {
        int control;
        const char16_t* text;
        bool enabled;
        const char* strength;
        const char* match;
        const char* answerMessage;
    };
    // Each step sets one field and checks the form after it, while the earlier fields keep their
    // text. OK needs matching passwords, an answer of 8 or more characters ("1234567" keeps it
    // off, "12345678" turns it on) and a question of 8 or more. Strength never gates it: "x" with
    // confirmation "x" enables OK while rated "Too simple.". The match is case sensitive, so
    // "ABCDEFGH12" no longer matches "abcdefgh12".
    const Step steps[] = {
        {IDC_SETUP_PASSWORD, u"abcdefgh12", false, "Medium.", "Passwords do not match.",
         "Must be 8 characters or longer."},
        {IDC_SETUP_CONFIRM, u"abcdefgh1", false, "Medium.", "Passwords do not match.",
         "Must be 8 characters or longer."},
        {IDC_SETUP_CONFIRM, u"abcdefgh12", false, "Medium.", "", "Must be 8 characters or longer."},
        {IDC_SETUP_ANSWER, u"1234567", false, "Medium.", "", "Must be 8 characters or longer."},
        {IDC_SETUP_ANSWER, u"12345678", true, "Medium.", "", ""},
        {IDC_SETUP_QUESTION, u"", false, "Medium.", "", ""},
        {IDC_SETUP_QUESTION, u"1234567", false, "Medium.", "", ""},
        {IDC_SETUP_QUESTION, u"12345678", true, "Medium.", "", ""},
        {IDC_SETUP_PASSWORD, u"ABCDEFGH12", false, "Medium.", "Passwords do not match.", ""},
        {IDC_SETUP_PASSWORD, u"x", false, "Too simple.", "Passwords do not match.", ""},
        {IDC_SETUP_CONFIRM, u"x", true, "Too simple.", "", ""},
    };
    // SCOPED_TRACE adds the step's text to any failure.
    for (const Step& step : steps) {
        SCOPED_TRACE(Printable(step.text));
        SetText(dialog, step.control, step.text);
        EXPECT_EQ(Enabled(dialog, IDOK), step.enabled);
        EXPECT_EQ(Printable(Text(dialog, IDC_SETUP_STRENGTH)), step.strength);
        EXPECT_EQ(Printable(Text(dialog, IDC_SETUP_MATCH)), step.match);
        EXPECT_EQ(Printable(Text(dialog, IDC_SETUP_ANSWER_MESSAGE)), step.answerMessage);
    }
    DestroyWindow(dialog);
}

TEST_F(DialogTest, SetupRefusesConfirmWhileButtonIsDisabled) {
    CSetupDialog setup;
    const HWND dialog = setup.Create(nullptr, IDD_SETUP);
    SetText(dialog, IDC_SETUP_PASSWORD, u"x");
    SetText(dialog, IDC_SETUP_CONFIRM, u"x");
    SetText(dialog, IDC_SETUP_ANSWER, u"short");
    // The short answer keeps the form refused, so OK is disabled before the command is sent.
    ASSERT_FALSE(Enabled(dialog, IDOK));
    // What Enter in an edit sends.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // A WM_COMMAND for IDOK arrives even while the button is disabled, so the dialog must check
    // the form itself. It stays open, does not complete and writes no configuration.
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_FALSE(setup.completed);
    EXPECT_FALSE(platform::FileExists(g_config.FilePath()));
    DestroyWindow(dialog);
}

TEST_F(DialogTest, SetupWritesTheLastGeneratedKey) {
    CSetupDialog setup;
    const HWND dialog = setup.Create(nullptr, IDD_SETUP);
    SetText(dialog, IDC_SETUP_PASSWORD, u"p");
    SetText(dialog, IDC_SETUP_CONFIRM, u"p");
    SetText(dialog, IDC_SETUP_QUESTION, u"Where was I born?");
    // The key before the last field is entered, kept to show that a change makes a new key.
    uint8_t before[32];
    std::memcpy(before, g_vaultKey.fileKey, sizeof before);
    SetText(dialog, IDC_SETUP_ANSWER, u"Somewhere");
    EXPECT_NE(std::memcmp(before, g_vaultKey.fileKey, sizeof before), 0) << "every change makes a new key";
    ASSERT_TRUE(Enabled(dialog, IDOK));

    // The click moves the focus, which refreshes once more before the confirm.
    Click(dialog, IDOK);
    // Copied after the click, because the focus move during the click makes one more key, and that
    // one must be the key that was saved.
    uint8_t last[32];
    std::memcpy(last, g_vaultKey.fileKey, sizeof last);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(setup.completed);
    // A completed setup neither ends the program nor shows a message box.
    EXPECT_TRUE(g_endings.empty());
    EXPECT_TRUE(prompt.shown().empty());

    // The restart reloads everything from disk. The password must open the vault with the last
    // key, and the question and defaults (names scrambled, attributes shown, idle close 0) must be
    // what was written.
    ASSERT_TRUE(PasswordOpens(u"p"));
    EXPECT_EQ(std::memcmp(g_vaultKey.fileKey, last, sizeof last), 0);
    EXPECT_EQ(Printable(g_config.question()), "Where was I born?");
    EXPECT_EQ(g_config.scrambleNames(), 1u);
    EXPECT_EQ(g_config.showAttributes(), 1u);
    EXPECT_EQ(g_config.idleCloseMinutes(), 0);
    CVaultKey viaAnswer{};
    // The recovery answer must unwrap the stored key as well.
    EXPECT_TRUE(UnwrapWithAnswer(u"Somewhere", viaAnswer));
}

TEST_F(DialogTest, SetupExitWritesNothing) {
    CSetupDialog setup;
    const HWND dialog = setup.Create(nullptr, IDD_SETUP);
    // Cancel closes without completing and leaves no configuration file.
    Click(dialog, IDCANCEL);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(setup.completed);
    EXPECT_FALSE(platform::FileExists(g_config.FilePath()));
}

// ------------------------------------------------------------------ login --

TEST_F(DialogTest, LoginShowsIncorrectLineOnlyForWrongNonEmptyEntry) {
    VaultWith(u"Secret123", u"the answer");
    CLoginDialog login;
    const HWND dialog = login.Create(nullptr, IDD_LOGIN);
    // The incorrect line starts hidden.
    EXPECT_FALSE(Shown(dialog, IDC_LOGIN_INCORRECT));

    // An empty entry is ignored: no line is shown and the dialog stays.
    Click(dialog, IDOK);
    EXPECT_FALSE(Shown(dialog, IDC_LOGIN_INCORRECT)) << "empty entry";
    EXPECT_TRUE(IsWindow(dialog));

    // The case differs from the setup password, so the entry is wrong.
    SetText(dialog, IDC_LOGIN_PASSWORD, u"secret123");
    Click(dialog, IDOK);
    EXPECT_TRUE(Shown(dialog, IDC_LOGIN_INCORRECT));
    EXPECT_EQ(Printable(Text(dialog, IDC_LOGIN_INCORRECT)), "Incorrect Password.");
    EXPECT_FALSE(login.loggedIn);

    // Any change to the entry hides the line again.
    SetText(dialog, IDC_LOGIN_PASSWORD, u"Secret12");
    EXPECT_FALSE(Shown(dialog, IDC_LOGIN_INCORRECT)) << "typing hides it";

    SetText(dialog, IDC_LOGIN_PASSWORD, u"Secret123");
    Click(dialog, IDOK);
    EXPECT_TRUE(login.loggedIn);
    EXPECT_FALSE(IsWindow(dialog));
    // On success the loaded file key matches the key setup made, and no box is shown.
    EXPECT_TRUE(FileKeyIsSetupKey(g_vaultKey));
    EXPECT_TRUE(prompt.shown().empty());
}

TEST_F(DialogTest, LoginRunsModallyAndOpensLostPassword) {
    // Run is modal, so every action happens in the WhileModal timer. Tick by tick: click Lost on
    // the login dialog, then read the Lost Password dialog's question and cancel it once it shows,
    // then type the right password into the login dialog and press OK, which ends Run with true.
    VaultWith(u"Secret123", u"the answer");
    std::u16string question;
    bool lostSeen = false;
    CLoginDialog login;
    {
        WhileModal act([&] {
            // On the first tick the Lost click is posted, so the Lost Password dialog opens from
            // the login dialog's loop.
            if (!lostSeen) {
                const HWND dialog = FindDialog(L"Vaultkeep (Personal Edition) Login");
                if (!dialog) return false;
                PostMessageW(GetDlgItem(dialog, IDC_LOGIN_LOST), BM_CLICK, 0, 0);
                lostSeen = true;
                return false;
            }
            // The question is filled only once the Lost Password dialog was found and its Cancel
            // posted, so this branch runs after that.
            if (!question.empty()) {
                const HWND dialog = FindDialog(L"Vaultkeep (Personal Edition) Login");
                if (!dialog) return false;
                SetText(dialog, IDC_LOGIN_PASSWORD, u"Secret123");
                PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
                return true;
            }
            ClickIn(L"Lost Password", IDCANCEL, &question, IDC_LOST_QUESTION);
            return false;
        });
        EXPECT_TRUE(login.Run(nullptr));
    }
    EXPECT_EQ(Printable(question), "Name of my first cat?");
}

bool g_capsLockOn = false;
// Handed to SetCapsLockProbe, so the dialog reads the key state from g_capsLockOn rather than from
// the keyboard.
bool ScriptedCapsLock() { return g_capsLockOn; }

// A password typed with Caps Lock on looks right and is refused: a line says
// so, checked when the dialog opens, when the password edit gets the focus
// and on every key press there.
TEST_F(DialogTest, LoginShowsCapsLockLineWhileCapsLockIsOn) {
    VaultWith(u"Secret123", u"the answer");
    SetCapsLockProbe(&ScriptedCapsLock);
    g_capsLockOn = true;
    CLoginDialog login;
    const HWND dialog = login.Create(nullptr, IDD_LOGIN);
    const HWND edit = GetDlgItem(dialog, IDC_LOGIN_PASSWORD);
    EXPECT_TRUE(Shown(dialog, IDC_LOGIN_CAPS_LOCK)) << "on when the dialog opens";
    EXPECT_EQ(Printable(Text(dialog, IDC_LOGIN_CAPS_LOCK)), "Caps Lock is on.");
    // The probe's answer flips at each step, so the line matches it only if the step's action
    // makes the dialog check again; a stale line fails the step. The key-up lParam 0xC0000001
    // carries a repeat count of 1 and the previous-state and transition bits, as a real release
    // does.
    const struct {
        const char* action;
        bool on;
        std::function<void()> act;
    } steps[] = {
        {"Caps Lock pressed", false, [&] { SendMessageW(edit, WM_KEYDOWN, VK_CAPITAL, 0); }},
        {"Caps Lock released", true, [&] { SendMessageW(edit, WM_KEYUP, VK_CAPITAL, 0xC0000001); }},
        {"focus back from elsewhere", false, [&] { SendMessageW(edit, WM_SETFOCUS, 0, 0); }},
        {"a letter typed", true, [&] { SendMessageW(edit, WM_KEYDOWN, 'A', 0); }},
        {"text changed", false, [&] { SetText(dialog, IDC_LOGIN_PASSWORD, u"secret"); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.action);
        g_capsLockOn = step.on;
        step.act();
        EXPECT_EQ(Shown(dialog, IDC_LOGIN_CAPS_LOCK), step.on);
    }
    // Caps Lock is reported on again, then the password typed in capitals is refused.
    g_capsLockOn = true;
    SendMessageW(edit, WM_KEYUP, VK_CAPITAL, 0xC0000001);
    SetText(dialog, IDC_LOGIN_PASSWORD, u"SECRET123");
    Click(dialog, IDOK);
    EXPECT_TRUE(Shown(dialog, IDC_LOGIN_INCORRECT)) << "both lines show together";
    EXPECT_TRUE(Shown(dialog, IDC_LOGIN_CAPS_LOCK));
    // The probe is removed before the dialog is destroyed, so it does not outlive the test.
    SetCapsLockProbe(nullptr);
    DestroyWindow(dialog);
}

TEST_F(DialogTest, LoginExitClearsFlag) {
    VaultWith(u"Secret123", u"the answer");
    CLoginDialog login;
    const HWND dialog = login.Create(nullptr, IDD_LOGIN);
    // Cancel closes the dialog without logging in.
    Click(dialog, IDCANCEL);
    EXPECT_FALSE(login.loggedIn);
    EXPECT_FALSE(IsWindow(dialog));
}

// -------------------------------------------------------- change password --

TEST_F(DialogTest, ChangePasswordMessages) {
    VaultWith(u"OldPassword", u"the answer");
    ASSERT_TRUE(LoginCheck(u"OldPassword"));
    prompt.Clear();
    CChangePasswordDialog change;
    const HWND dialog = change.Create(nullptr, IDD_CHANGE_PASSWORD);
    EXPECT_EQ(Printable(Text(dialog, IDC_CHANGE_MESSAGE)), "");

    struct Attempt {
        const char16_t* oldPassword;
        const char16_t* newPassword;
        const char16_t* confirmation;
        const char* boxCaption;  // nullptr: no message box
        const char* line;
    };
    // A wrong old password (here wrong only in case) is reported in a box owned by the dialog and
    // leaves the line empty. A short new password is reported on the line even though its
    // confirmation also differs. A mismatch alone is reported on the line. No attempt closes the
    // dialog or ends the program.
    const Attempt attempts[] = {
        {u"oldpassword", u"NewPassword", u"NewPassword", "Password Change Error", ""},
        {u"OldPassword", u"short12", u"different", nullptr, "Enter a new password, 8 characters or longer."},
        {u"OldPassword", u"NewPassword", u"NewPasswort", nullptr, "Password confirmation does not match."},
    };
    // The fields are not cleared between attempts, so each attempt writes all three.
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(Printable(a.newPassword));
        prompt.Clear();
        SetText(dialog, IDC_CHANGE_OLD, a.oldPassword);
        SetText(dialog, IDC_CHANGE_NEW, a.newPassword);
        SetText(dialog, IDC_CHANGE_CONFIRM, a.confirmation);
        Click(dialog, IDOK);
        ASSERT_TRUE(IsWindow(dialog));
        EXPECT_EQ(Printable(Text(dialog, IDC_CHANGE_MESSAGE)), a.line);
        if (a.boxCaption) {
            ASSERT_EQ(prompt.shown().size(), 1u);
            EXPECT_EQ(Printable(prompt.shown()[0].caption), a.boxCaption);
            EXPECT_EQ(Printable(prompt.shown()[0].text),
                      "I'm sorry, the password you entered in the first box did not match the password for this drive");
            EXPECT_EQ(prompt.shown()[0].owner, dialog);
        } else {
            EXPECT_TRUE(prompt.shown().empty());
        }
    }
    EXPECT_TRUE(g_endings.empty());

    prompt.Clear();
    // Only the confirmation changes. The fields still hold OldPassword and NewPassword from the
    // last attempt, so this attempt succeeds.
    SetText(dialog, IDC_CHANGE_CONFIRM, u"NewPassword");
    Click(dialog, IDOK);
    EXPECT_FALSE(IsWindow(dialog));
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Password Change Complete");
    ASSERT_EQ(g_endings.size(), 1u);
    // After a change the program is asked to quit with code 0, and only the new password opens the
    // vault.
    EXPECT_EQ(g_endings[0].ending, CredentialOutcome::kPostQuit);
    EXPECT_EQ(g_endings[0].exitCode, 0);
    EXPECT_TRUE(PasswordOpens(u"NewPassword"));
    EXPECT_FALSE(PasswordOpens(u"OldPassword"));
}

TEST_F(DialogTest, ChangePasswordCutsEntriesTo63Characters) {
    // 63 characters is the longest entry taken.
    const std::u16string p63(63, u'a');
    struct Case {
        std::u16string setupPassword;
        std::u16string typed;
        bool accepted;
    };
    // In the first case a 66-character entry, cut to 63, equals the 63-character password. In the
    // second, the 64-character setup password can never be matched because the typed entry is cut
    // to 63.
    const Case cases[] = {
        {p63, p63 + u"zzz", true},        // the extra characters are cut away
        {p63 + u"a", p63 + u"a", false},  // a 64-character password cannot be typed here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setupPassword.size());
        // Each case starts from nothing: memory is restarted and the configuration file removed
        // before a vault is set up with this password.
        Restart();
        platform::RemoveFile(g_config.FilePath());
        VaultWith(c.setupPassword, u"the answer");
        ASSERT_TRUE(g_config.Load());
        g_endings.clear();
        CChangePasswordDialog change;
        const HWND dialog = change.Create(nullptr, IDD_CHANGE_PASSWORD);
        SetText(dialog, IDC_CHANGE_OLD, c.typed);
        SetText(dialog, IDC_CHANGE_NEW, u"NewPassword");
        SetText(dialog, IDC_CHANGE_CONFIRM, u"NewPassword");
        Click(dialog, IDOK);
        // Accepted means the dialog closed, one ending was recorded and the new password opens the
        // vault.
        EXPECT_EQ(IsWindow(dialog) == FALSE, c.accepted);
        EXPECT_EQ(g_endings.size(), c.accepted ? 1u : 0u);
        // A refused attempt leaves the dialog open, so it is destroyed here.
        if (IsWindow(dialog)) DestroyWindow(dialog);
        EXPECT_EQ(PasswordOpens(u"NewPassword"), c.accepted);
    }
}

// ---------------------------------------------------------- lost password --

TEST_F(DialogTest, LostPasswordChecksNewPasswordBeforeAnswer) {
    VaultWith(u"Forgotten1", u"the answer");
    CLostPasswordDialog lost;
    const HWND dialog = lost.Create(nullptr, IDD_LOST_PASSWORD);
    // The question is read from the stored configuration.
    EXPECT_EQ(Printable(Text(dialog, IDC_LOST_QUESTION)), "Name of my first cat?");
    EXPECT_EQ(Printable(Text(dialog, IDC_LOST_MESSAGE)), "");

    struct Attempt {
        const char16_t* answer;
        const char16_t* newPassword;
        const char16_t* confirmation;
        const char* line;
    };
    // The checks come in this order: the new password's length, then its confirmation, then the
    // answer. The answer is compared case-sensitively, so "The answer" is refused. No attempt
    // shows a box or ends the program.
    const Attempt attempts[] = {
        {u"wrong answer", u"short", u"short", "Enter a new password, 8 characters or longer."},
        {u"wrong answer", u"NewPassword", u"Other", "Password confirmation does not match."},
        {u"wrong answer", u"NewPassword", u"NewPassword", "That is not the current answer."},
        {u"The answer", u"NewPassword", u"NewPassword", "That is not the current answer."},
    };
    for (const Attempt& a : attempts) {
        SetText(dialog, IDC_LOST_ANSWER, a.answer);
        SetText(dialog, IDC_LOST_NEW, a.newPassword);
        SetText(dialog, IDC_LOST_CONFIRM, a.confirmation);
        Click(dialog, IDOK);
        ASSERT_TRUE(IsWindow(dialog));
        EXPECT_EQ(Printable(Text(dialog, IDC_LOST_MESSAGE)), a.line);
    }
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_TRUE(g_endings.empty());

    // Only the answer changes; the new password and its confirmation stay from the last attempt.
    SetText(dialog, IDC_LOST_ANSWER, u"the answer");
    Click(dialog, IDOK);
    EXPECT_FALSE(IsWindow(dialog));
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text), "Your password has been changed.  The application must be restarted.");
    EXPECT_EQ(Printable(prompt.shown()[0].caption), "Password Change");
    ASSERT_EQ(g_endings.size(), 1u);
    // A change from here also asks the program to quit, after the box says it must be restarted.
    EXPECT_EQ(g_endings[0].ending, CredentialOutcome::kPostQuit);
    EXPECT_TRUE(PasswordOpens(u"NewPassword"));
    EXPECT_FALSE(PasswordOpens(u"Forgotten1"));
}

TEST_F(DialogTest, LostPasswordMessageLineIsRedOnTransparentBackground) {
    VaultWith(u"Forgotten1", u"the answer");
    CLostPasswordDialog lost;
    const HWND dialog = lost.Create(nullptr, IDD_LOST_PASSWORD);
    // WM_CTLCOLORSTATIC is sent by hand with this DC, which keeps the colour and mode the dialog
    // sets.
    const HDC dc = CreateCompatibleDC(nullptr);
    const LRESULT brush = SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_LOST_MESSAGE)));
    EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    // The returned brush paints the message line with the usual dialog face.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(COLOR_BTNFACE));

    // Other texts keep the usual colours.
    SetTextColor(dc, RGB(0, 0, 0));
    SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_LOST_QUESTION)));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    DeleteDC(dc);
    DestroyWindow(dialog);
}

TEST_F(DialogTest, LostPasswordResetCancelledThenConfirmed) {
    VaultWith(u"Forgotten1", u"the answer");
    // The legacy configuration file is written so that the reset is seen to remove it too.
    const platform::Path legacy = g_config.root() + kLegacyConfigFileName;
    WriteAll(legacy, "old");
    const std::string before = ReadAll(g_config.FilePath());
    CLostPasswordDialog lost;
    const HWND dialog = lost.Create(nullptr, IDD_LOST_PASSWORD);

    std::u16string warning;
    {
        // Clicking Reset opens a modal confirmation inside Click, and WhileModal answers it with
        // Cancel.
        WhileModal act([&] { return ClickIn(L"Reset Password", IDCANCEL); });
        Click(dialog, IDC_LOST_RESET);
    }
    // After Cancel the dialog stays, the configuration file is byte-identical, the legacy file is
    // kept, and nothing is shown or ended.
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(ReadAll(g_config.FilePath()), before);
    EXPECT_TRUE(platform::FileExists(legacy));
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_TRUE(g_endings.empty());

    {
        // After confirming, both configuration files are removed, one box says a restart is
        // needed, and the program is told to exit at once with code 0.
        WhileModal act([&] { return ClickIn(L"Reset Password", IDOK); });
        Click(dialog, IDC_LOST_RESET);
    }
    EXPECT_FALSE(platform::FileExists(g_config.FilePath()));
    EXPECT_FALSE(platform::FileExists(legacy));
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(Printable(prompt.shown()[0].text), "The program needs to be restarted.");
    ASSERT_EQ(g_endings.size(), 1u);
    EXPECT_EQ(g_endings[0].ending, CredentialOutcome::kExitNow);
    EXPECT_EQ(g_endings[0].exitCode, 0);
    // The test does not check whether the dialog outlives the exit request, so it is destroyed
    // only if still present.
    if (IsWindow(dialog)) DestroyWindow(dialog);
}

// ---------------------------------------------------------------- options --

TEST_F(DialogTest, OptionsShowStoredValues) {
    VaultWith(u"password", u"the answer");
    ASSERT_TRUE(g_config.Load());
    // The attributes value 1 shows as checked. The minutes are shown as stored, including a
    // negative number and the largest 32-bit value.
    const std::pair<uint32_t, int32_t> stored[] = {{1, 0}, {0, -5}, {1, 2147483647}};
    for (const auto& s : stored) {
        g_config.setShowAttributes(s.first);
        g_config.setIdleCloseMinutes(s.second);
        COptionsDialog options;
        const HWND dialog = options.Create(nullptr, IDD_OPTIONS);
        EXPECT_EQ(Checked(dialog, IDC_OPTIONS_ATTRIBUTES), s.first == 1);
        EXPECT_EQ(Printable(Text(dialog, IDC_OPTIONS_MINUTES)), std::to_string(s.second));
        DestroyWindow(dialog);
    }
}

TEST_F(DialogTest, OptionsOkSavesAndCancelLeavesFile) {
    VaultWith(u"password", u"the answer");
    ASSERT_TRUE(LoginCheck(u"password"));
    const std::string original = ReadAll(g_config.FilePath());
    {
        // An inner scope, so this dialog object is gone before the loop builds new ones.
        COptionsDialog options;
        const HWND dialog = options.Create(nullptr, IDD_OPTIONS);
        // Ticking the box and typing minutes, then cancelling, must leave both the file and the
        // values in memory as they were.
        Click(dialog, IDC_OPTIONS_ATTRIBUTES);
        SetText(dialog, IDC_OPTIONS_MINUTES, u"45");
        Click(dialog, IDCANCEL);
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_FALSE(options.accepted);
        EXPECT_EQ(ReadAll(g_config.FilePath()), original);
        EXPECT_EQ(g_config.showAttributes(), 1u);
        EXPECT_EQ(g_config.idleCloseMinutes(), 0);
    }
    // Leading and trailing spaces and a plus sign are accepted. A number too large for 32 bits is
    // stored as 2147483647.
    const std::pair<const char16_t*, int32_t> texts[] = {
        {u"12", 12}, {u" +7 ", 7}, {u"  -5", -5}, {u"99999999999", 2147483647}};
    for (const auto& t : texts) {
        SCOPED_TRACE(Printable(t.first));
        COptionsDialog options;
        const HWND dialog = options.Create(nullptr, IDD_OPTIONS);
        // The box is left unticked whatever it showed, so each save writes 0 for the attributes.
        if (Checked(dialog, IDC_OPTIONS_ATTRIBUTES)) Click(dialog, IDC_OPTIONS_ATTRIBUTES);
        SetText(dialog, IDC_OPTIONS_MINUTES, t.first);
        Click(dialog, IDOK);
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_TRUE(options.accepted);
        // Restart and then Load read back what OK wrote to the file, not what memory holds.
        Restart();
        ASSERT_TRUE(g_config.Load());
        EXPECT_EQ(g_config.showAttributes(), 0u);
        EXPECT_EQ(g_config.idleCloseMinutes(), t.second);
    }
    EXPECT_TRUE(prompt.shown().empty());
    EXPECT_TRUE(g_endings.empty());
}

// Text that is no number would be read as 0 and turn the idle close off
// unseen: it is refused with a word, and the dialog stays for a new entry.
TEST_F(DialogTest, OptionsRefuseMinutesThatAreNoNumber) {
    VaultWith(u"password", u"the answer");
    ASSERT_TRUE(LoginCheck(u"password"));
    // 15 is saved first, so any change to the stored minutes would show.
    g_config.setIdleCloseMinutes(15);
    ASSERT_EQ(g_config.Save(nullptr), SaveStatus::kSaved);
    const std::string original = ReadAll(g_config.FilePath());
    COptionsDialog options;
    const HWND dialog = options.Create(nullptr, IDD_OPTIONS);
    // The attribute box is unticked before the refused entries, and that change must not be saved
    // with any of them.
    Click(dialog, IDC_OPTIONS_ATTRIBUTES);
    // Refused are letters, trailing text, empty or blank text, a decimal, a space between sign and
    // digits, and a lone sign.
    for (const char16_t* text : {u"abc", u"12abc", u"", u"  ", u"1.5", u"- 3", u"+", u"30 minutes"}) {
        SCOPED_TRACE(Printable(text));
        prompt.Clear();
        SetText(dialog, IDC_OPTIONS_MINUTES, text);
        Click(dialog, IDOK);
        ASSERT_EQ(prompt.shown().size(), 1u);
        EXPECT_EQ(Printable(prompt.shown()[0].text),
                  "Please enter the number of minutes, or 0 to disable the automatic close.");
        EXPECT_EQ(Printable(prompt.shown()[0].caption), "Vaultkeep Options");
        // The box is owned by the options dialog.
        EXPECT_EQ(prompt.shown()[0].owner, static_cast<platform::WindowRef>(dialog));
        EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays for a new entry";
        EXPECT_FALSE(options.accepted);
        EXPECT_EQ(ReadAll(g_config.FilePath()), original);
        EXPECT_EQ(g_config.idleCloseMinutes(), 15);
        EXPECT_EQ(g_config.showAttributes(), 1u);
    }
    prompt.Clear();
    // A valid number then saves both the minutes and the unticked box.
    SetText(dialog, IDC_OPTIONS_MINUTES, u"30");
    Click(dialog, IDOK);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(options.accepted);
    EXPECT_TRUE(prompt.shown().empty());
    Restart();
    ASSERT_TRUE(g_config.Load());
    EXPECT_EQ(g_config.idleCloseMinutes(), 30);
    EXPECT_EQ(g_config.showAttributes(), 0u);
}

// ------------------------------------------------------ confirm overwrite --

TEST_F(DialogTest, ConfirmOverwriteAnswers) {
    // The text, with its three spaces, must reach the dialog unchanged.
    const std::u16string text = u"The file S:\\a.txt already exists.   Would you like to overwrite it?";
    for (const int button : {IDOK, IDCANCEL}) {
        std::u16string shown;
        bool answer = false;
        {
            // ClickIn reads the text and presses the button from inside ConfirmOverwrite's modal
            // loop. OK gives true and Cancel gives false.
            WhileModal act([&] { return ClickIn(L"Confirmation Required", button, &shown, IDC_CONFIRM_TEXT); });
            answer = ConfirmOverwrite(nullptr, text);
        }
        EXPECT_EQ(answer, button == IDOK);
        EXPECT_EQ(Printable(shown), Printable(text));
    }
}

// The box "Apply this action to all remaining files" goes back with the
// answer, for Yes and for No.
TEST_F(DialogTest, ConfirmOverwriteTellsAnAnswerForAllRemainingFiles) {
    for (const int button : {IDOK, IDCANCEL}) {
        OverwriteAnswer answer;
        {
            WhileModal act([&] {
                const HWND dialog = FindDialog(L"Confirmation Required");
                if (!dialog) return false;
                // Sent, so the box is ticked before the posted button click is handled.
                SendMessageW(GetDlgItem(dialog, IDC_CONFIRM_APPLY_ALL), BM_CLICK, 0, 0);
                PostMessageW(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
                return true;
            });
            // AskOverwrite returns both the answer and whether it holds for all remaining files.
            // The tick comes back for Yes and for No alike.
            answer = AskOverwrite(nullptr, u"The file S:\\a.txt already exists.");
        }
        EXPECT_EQ(answer.yes, button == IDOK);
        EXPECT_TRUE(answer.forAll);
    }
    // Unticked, each question is asked.
    {
        // With the box left unticked, forAll comes back false.
        WhileModal act([&] { return ClickIn(L"Confirmation Required", IDOK); });
        const OverwriteAnswer answer = AskOverwrite(nullptr, u"The file S:\\b.txt already exists.");
        EXPECT_TRUE(answer.yes);
        EXPECT_FALSE(answer.forAll);
    }
}

TEST_F(DialogTest, ConfirmOverwriteCutsTextAndIsNoWhenTheProgramQuits) {
    std::u16string shown;
    std::u16string yesLabel;
    {
        WhileModal act([&] {
            const HWND dialog = FindDialog(L"Confirmation Required");
            if (!dialog) return false;
            // Read inside the loop, before the quit ends it.
            shown = Text(dialog, IDC_CONFIRM_TEXT);
            yesLabel = Text(dialog, IDOK);
            // The quit is posted from inside the dialog's loop.
            PostQuitMessage(0);
            return true;
        });
        // A quit ends the loop as if the default button "Yes" were pressed.
        EXPECT_FALSE(ConfirmOverwrite(nullptr, std::u16string(1500, u'x')));
    }
    MSG msg;
    // A WM_QUIT that ends a modal dialog loop is put back in the queue. Left there, it would end
    // the next message loop this thread runs, so it is removed.
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // The 1500 characters are cut to 1024 in the dialog.
    EXPECT_EQ(shown.size(), 1024u);
    EXPECT_EQ(Printable(yesLabel), "Yes");
}

// --------------------------------------------------------------- progress --

class ProgressTest : public JobFixture {
protected:
    // InstallProgressDialogs makes jobs open the real progress dialog. TearDown removes the job
    // view before the base teardown.
    void SetUp() override {
        JobFixture::SetUp();
        InstallProgressDialogs();
    }
    void TearDown() override {
        SetJobView(nullptr);
        JobFixture::TearDown();
    }

    // From the worker: waits (bounded) until the dialog shows what is expected.
    static bool WaitForText(const CJobBase& job, int id, const std::u16string& expected, std::u16string* seen) {
        // Up to 1000 tries of 10 ms, about ten seconds. The dialog may not exist yet, and the last
        // text read is kept in seen for the failure message.
        for (int i = 0; i < 1000; ++i) {
            const HWND dialog = static_cast<HWND>(job.progressWindow.load());
            if (dialog) {
                *seen = Text(dialog, id);
                if (*seen == expected) return true;
            }
            Sleep(10);
        }
        return false;
    }

    // From the worker: waits (bounded) until the dialog's Cancel is shown and
    // enabled, or hidden and disabled.
    static bool WaitForCancelOffered(const CJobBase& job, bool offered) {
        for (int i = 0; i < 1000; ++i) {
            // GetDlgItem on a null window gives null, so the loop also waits for the dialog to
            // appear. Both the visible and the enabled state must match.
            const HWND button = GetDlgItem(static_cast<HWND>(job.progressWindow.load()), IDCANCEL);
            if (button && (IsWindowVisible(button) != FALSE) == offered &&
                (IsWindowEnabled(button) != FALSE) == offered)
                return true;
            Sleep(10);
        }
        return false;
    }

    // Whether the control's text fits its width in the control's own font.
    static bool FitsItsControl(HWND control) {
        // The text is measured in the control's own font and compared with its client width.
        const std::u16string text = WindowText(control);
        const HDC dc = GetDC(control);
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
        SIZE extent{};
        GetTextExtentPoint32W(dc, platform::W(text), static_cast<int>(text.size()), &extent);
        // The DC's former font is put back before the DC is released.
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        RECT client{};
        GetClientRect(control, &client);
        return extent.cx <= client.right - client.left;
    }
};

TEST_F(ProgressTest, EncryptShowsCountAndEndsWithZero) {
    const std::string first = RandomBytes(300000, 1);
    const std::string second = RandomBytes(300000, 2);
    WriteAll(drive / u"one.bin", first);
    WriteAll(drive / u"two.bin", second);
    CEncryptJob job;
    job.AddWorkItem(MakeEncryptWorkItem(false, drive / u"one.bin", drive / u"one.bin", u"one.bin"));
    job.AddWorkItem(MakeEncryptWorkItem(false, drive / u"two.bin", drive / u"two.bin", u"two.bin"));
    int encrypting = 0;
    bool countShown = false;
    std::u16string count;
    std::u16string title;
    // onStatus runs on the worker. The second "Encrypting" status belongs to the second file, and
    // there the callback waits for "2 of 2" and reads the caption while the dialog is open.
    job.onStatus = [&](const std::u16string& status) {
        if (status != u"Encrypting" || ++encrypting != 2) return;
        countShown = WaitForText(job, IDC_PROGRESS_COUNT, u"2 of 2", &count);
        wchar_t caption[64] = {};
        GetWindowTextW(static_cast<HWND>(job.progressWindow.load()), caption, 64);
        title = reinterpret_cast<const char16_t*>(caption);
    };
    EXPECT_EQ(job.Run(), 0);
    EXPECT_TRUE(countShown) << Printable(count);
    EXPECT_EQ(Printable(title), "Encrypting file(s)");
    // After Run the job's window pointer is cleared.
    EXPECT_EQ(job.progressWindow.load(), nullptr);
    EXPECT_TRUE(Decipher(drive / u"one.bin") == first);
    EXPECT_TRUE(Decipher(drive / u"two.bin") == second);
}

TEST_F(ProgressTest, FinishedEncryptionRestartsTheMainWindowsListTimer) {
    // A plain STATIC window is registered as the main window; the finished job sets its list timer
    // on it.
    const HWND main =
        CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    platform::SetMainWindow(main);
    WriteAll(drive / u"list.bin", "refresh me");
    EXPECT_EQ(EncryptInPlace(drive / u"list.bin"), 0);
    // The worker sets it from its own thread; it fires on this one.
    bool fired = false;
    // Up to 200 polls of 10 ms, and only a WM_TIMER with id 200 counts.
    for (int i = 0; i < 200 && !fired; ++i) {
        MSG msg;
        fired = PeekMessageW(&msg, main, WM_TIMER, WM_TIMER, PM_REMOVE) && msg.wParam == 200;
        if (!fired) Sleep(10);
    }
    EXPECT_TRUE(fired);
    // The timer is killed and the main window unset before the window is destroyed.
    KillTimer(main, 200);
    platform::SetMainWindow(nullptr);
    DestroyWindow(main);
}

TEST_F(ProgressTest, EncryptCancelEndsWithTwoAndKeepsPlainFile) {
    const std::string plain = RandomBytes(2000000, 3);
    WriteAll(drive / u"big.bin", plain);
    CEncryptJob job;
    WriteAll(drive / u"later.bin", "later");
    job.AddWorkItem(MakeEncryptWorkItem(false, drive / u"big.bin", drive / u"big.bin", u"big.bin"));
    job.AddWorkItem(MakeEncryptWorkItem(false, drive / u"later.bin", drive / u"later.bin", u"later.bin"));
    bool clicked = false;
    // Only the first "Encrypting" status acts. The worker is held here until the job reports
    // Aborted, so the cancel is in effect before it goes on.
    job.onStatus = [&](const std::u16string& status) {
        if (status != u"Encrypting" || clicked) return;
        clicked = true;
        // The worker starts before the dialog opens.
        for (int i = 0; i < 1000 && !job.progressWindow.load(); ++i) Sleep(10);
        const HWND dialog = static_cast<HWND>(job.progressWindow.load());
        PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        for (int i = 0; i < 1000 && !job.Aborted(); ++i) Sleep(10);
    };
    // A cancelled job returns 2. The file under way keeps its plain content, and the next item is
    // never started.
    EXPECT_EQ(job.Run(), 2);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(job.Aborted());
    EXPECT_TRUE(ReadAll(drive / u"big.bin") == plain) << "the plain file is untouched";
    EXPECT_TRUE(ReadAll(drive / u"later.bin") == "later") << "no item after Cancel";
}

TEST_F(ProgressTest, DecryptUsesItsOwnTextsAndEndsWithOne) {
    const std::string plain = RandomBytes(100000, 4);
    WriteAll(drive / u"doc.bin", plain);
    // The setup encryption runs with no job view, so no dialog opens for it. The real dialogs are
    // installed again for the decryption.
    SetJobView(nullptr);
    ASSERT_EQ(EncryptInPlace(drive / u"doc.bin"), 0);
    InstallProgressDialogs();

    CDecryptJob job;
    // Decrypted to doc.out; the encrypted source is removed once it is done.
    job.AddWorkItem(MakeDecryptWorkItem(true, drive / u"doc.bin", drive / u"doc.out"));
    std::u16string title, busy, label;
    job.onStatus = [&](const std::u16string& status) {
        if (status != u"Decrypting File") return;
        // The worker starts before the dialog opens.
        for (int i = 0; i < 1000 && !job.progressWindow.load(); ++i) Sleep(10);
        const HWND dialog = static_cast<HWND>(job.progressWindow.load());
        wchar_t caption[64] = {};
        GetWindowTextW(dialog, caption, 64);
        title = reinterpret_cast<const char16_t*>(caption);
        busy = Text(dialog, IDC_PROGRESS_BUSY_TEXT);
        label = Text(dialog, IDC_PROGRESS_FILE_LABEL);
    };
    // A finished decryption returns 1, where a finished encryption returns 0.
    EXPECT_EQ(job.Run(), 1);
    EXPECT_EQ(Printable(title), "Decrypting Files");
    EXPECT_EQ(Printable(busy), "Vaultkeep (Personal Edition) is busy decrypting one or more files.");
    EXPECT_EQ(Printable(label), "Decrypting file:");
    EXPECT_TRUE(ReadAll(drive / u"doc.out") == plain);
    EXPECT_FALSE(platform::FileExists(drive / u"doc.bin"));
}

// Putting a container in place of its plain file cannot be undone halfway:
// Cancel is hidden and disabled meanwhile, a click that arrives anyway (queued
// before, Escape, the close box) neither freezes the dialog nor makes the
// completed item a failure, and it stops only the items after it.
TEST_F(ProgressTest, CancelIsNotOfferedWhileAContainerIsPutInPlace) {
    const struct {
        const char* name;
        bool click;
        bool secondItem;
        int result;
    } cases[] = {
        {"a queued click on the only item", true, false, 0},
        {"a queued click with an item after it", true, true, 2},
        {"no click", false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = RandomBytes(300000, 5);
        WriteAll(drive / u"first.bin", first);
        WriteAll(drive / u"second.bin", "second");
        CEncryptJob job;
        job.AddWorkItem(MakeEncryptWorkItem(false, drive / u"first.bin", drive / u"first.bin", u"first.bin"));
        if (c.secondItem)
            job.AddWorkItem(MakeEncryptWorkItem(false, drive / u"second.bin", drive / u"second.bin", u"second.bin"));
        bool hiddenWhileCopying = false, offeredAgain = false, dialogStayed = false;
        // Too little room for the first file and its container: the work
        // file's route. The room is told again once that file has made it.
        platform::faults::SetFreeBytes(10000);
        // The index is read on entry, before any waiting.
        job.onStatus = [&](const std::u16string& status) {
            const uint32_t index = job.progress().Snapshot().currentIndex;
            // On the copy status that cannot be aborted, the free-space fault is changed, and
            // Cancel must already be hidden and disabled.
            if (status == u"Copying work file to destination - Can't abort") {
                platform::faults::SetFreeBytes(-1);
                hiddenWhileCopying = WaitForCancelOffered(job, false);
                if (!c.click) return;
                const HWND dialog = static_cast<HWND>(job.progressWindow.load());
                DWORD_PTR answer = 0;
                // The click is sent with a ten-second timeout while the worker is held in this
                // callback. A dialog that waited on the worker would not answer; dialogStayed
                // checks that it is still the job's open dialog.
                SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)), SMTO_NORMAL, 10000,
                                    &answer);
                dialogStayed = IsWindow(dialog) && job.progressWindow.load() == dialog;
            }
            // At the second item's "Encrypting" status, Cancel must be offered again.
            if (status == u"Encrypting" && index == 1) offeredAgain = WaitForCancelOffered(job, true);
        };
        EXPECT_EQ(job.Run(), c.result);
        // The fault is reset after each run, and the prompt is cleared at the end of each case.
        platform::faults::Reset();
        EXPECT_TRUE(hiddenWhileCopying);
        if (c.click) {
            EXPECT_TRUE(dialogStayed) << "the click is not waited on";
        }
        // The item that was under way when the click came still counts as done, and its container
        // deciphers to the original.
        EXPECT_TRUE(job.items().front().done);
        EXPECT_TRUE(Decipher(drive / u"first.bin") == first) << "the container is in place";
        EXPECT_TRUE(prompt.shown().empty());
        // With the click the second item is left plain; without it, the second item is encrypted.
        if (c.secondItem && c.click) {
            EXPECT_EQ(ReadAll(drive / u"second.bin"), "second") << "no item after Cancel";
        }
        if (c.secondItem && !c.click) {
            EXPECT_TRUE(offeredAgain) << "the next item can be cancelled";
            EXPECT_TRUE(Decipher(drive / u"second.bin") == "second");
        }
        prompt.Clear();
    }
}

// After Cancel the worker may still show a message owned by the main window;
// a message box does that by sending to its owner, which must be served while
// the job waits for its worker.
TEST_F(ProgressTest, AMessageShownAfterCancelReachesTheMainWindow) {
    // Before each box, WM_NULL is sent to the owner, and the prompt records whether the owner
    // answered within five seconds. An owner whose thread is not serving messages would not
    // answer.
    class OwnerServedPrompt : public ScriptedPrompt {
    public:
        int Message(platform::WindowRef owner, const std::u16string& text, const std::u16string& caption,
                    uint32_t style) override {
            DWORD_PTR answer = 0;
            served.push_back(SendMessageTimeoutW(static_cast<HWND>(owner), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer) !=
                             0);
            return ScriptedPrompt::Message(owner, text, caption, style);
        }
        std::vector<bool> served;
    };
    const std::string plain = RandomBytes(2000000, 6);
    WriteAll(drive / u"big.bin", plain);
    // The source is encrypted with no job view, then the dialogs are installed for the decryption.
    SetJobView(nullptr);
    ASSERT_EQ(EncryptInPlace(drive / u"big.bin"), 0);
    InstallProgressDialogs();
    const HWND main =
        CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    platform::SetMainWindow(main);
    int result = 0;
    std::vector<bool> served;
    {
        // owned serves as the prompt while in scope; the fixture's prompt is set back afterwards.
        OwnerServedPrompt owned;
        CDecryptJob job;
        job.AddWorkItem(MakeDecryptWorkItem(true, drive / u"big.bin", drive / u"big.out"));
        // At "Decrypting File", Cancel is clicked and the worker waits until the abort is seen. At
        // "Aborting" it shows a box owned by the main window, whose thread is inside job.Run.
        job.onStatus = [&](const std::u16string& status) {
            if (status == u"Decrypting File") {
                for (int i = 0; i < 1000 && !job.progressWindow.load(); ++i) Sleep(10);
                PostMessageW(GetDlgItem(static_cast<HWND>(job.progressWindow.load()), IDCANCEL), BM_CLICK, 0, 0);
                for (int i = 0; i < 1000 && !job.Aborted(); ++i) Sleep(10);
            }
            if (status == u"Aborting")
                platform::ShowMessage(platform::MainWindow(), u"Shown after Cancel", u"Vaultkeep", platform::kMbOk);
        };
        result = job.Run();
        // Copied out before owned leaves scope.
        served = owned.served;
    }
    platform::SetPrompt(&prompt);
    platform::SetMainWindow(nullptr);
    DestroyWindow(main);
    // A cancelled decryption returns 2, leaves no output, and keeps the source deciphering to the
    // original.
    EXPECT_EQ(result, 2);
    ASSERT_EQ(served.size(), 1u);
    EXPECT_TRUE(served[0]) << "the main window did not answer while the job waited for its worker";
    EXPECT_FALSE(platform::FileExists(drive / u"big.out"));
    EXPECT_TRUE(Decipher(drive / u"big.bin") == plain);
}

// Over many files both jobs tell which file of how many, and how many bytes
// of the whole command are done, in a line nothing cuts.
TEST_F(ProgressTest, ManyFilesShowTheCountAndTheWholeCommandsBytes) {
    const char16_t* names[] = {u"a.bin", u"b.bin", u"c.bin"};
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "encryption" : "decryption");
        SetJobView(nullptr);
        for (const char16_t* name : names) {
            // Each file is 1 MiB, with its name's first letter as the seed. For decryption each
            // file is first encrypted in place with no view.
            WriteAll(drive / name, RandomBytes(1 << 20, name[0]));
            if (!encrypt) {
                ASSERT_EQ(EncryptInPlace(drive / name), 0);
            }
        }
        InstallProgressDialogs();
        CEncryptJob encryptJob;
        CDecryptJob decryptJob;
        CJobBase& job = encrypt ? static_cast<CJobBase&>(encryptJob) : decryptJob;
        for (const char16_t* name : names) {
            if (encrypt)
                encryptJob.AddWorkItem(MakeEncryptWorkItem(false, drive / name, drive / name, name));
            else
                decryptJob.AddWorkItem(
                    MakeDecryptWorkItem(true, drive / name, drive / (std::u16string(name) + u".out")));
        }
        bool countShown = false, totalShown = false, fits = false;
        std::u16string count, total;
        // Only the third file (index 2) is checked. The worker waits in this callback, so the byte
        // count stays at the two finished files: 2 × 1 MiB done of 3 MiB, shown as "2.0 MB of 3.0
        // MB".
        job.onStatus = [&](const std::u16string& status) {
            if (status != (encrypt ? u"Encrypting" : u"Decrypting File")) return;
            if (job.progress().Snapshot().currentIndex != 2) return;
            countShown = WaitForText(job, IDC_PROGRESS_COUNT, u"3 of 3", &count);
            totalShown = WaitForText(job, IDC_PROGRESS_TOTAL, u"2.0 MB of 3.0 MB", &total);
            // The bytes line must fit its control's width.
            fits = FitsItsControl(GetDlgItem(static_cast<HWND>(job.progressWindow.load()), IDC_PROGRESS_TOTAL));
        };
        // Encryption ends with 0 and decryption with 1.
        EXPECT_EQ(encrypt ? encryptJob.Run() : decryptJob.Run(), encrypt ? 0 : 1);
        EXPECT_TRUE(countShown) << Printable(count);
        EXPECT_TRUE(totalShown) << Printable(total);
        EXPECT_TRUE(fits) << Printable(total);
    }
}

}  // namespace

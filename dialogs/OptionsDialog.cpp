/*
 * Edits the Attributes column setting and the idle-close minutes held in g_config. OnInit shows
 * the stored values. OK checks the minutes text, stores both values, saves and applies the ending
 * that the save's status calls for; Cancel ends without storing.
 */
#include "dialogs/OptionsDialog.h"

#include <cstdio>

#include "dialogs/Ending.h"
#include "platform/Prompt.h"
#include "res/resource.h"
#include "vault/Credentials.h"
#include "vault/IdleRule.h"
#include "vault/VaultConfig.h"

namespace {

// The same six characters that isspace accepts in the C locale.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// Spaces, an optional sign, digits and spaces: anything else would be read
// as 0 and turn the idle close off without a word.
bool IsWholeNumber(const std::u16string& text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
    // No digits after the sign, as in "" or "+", fails; " 15 " passes, while "1.5" or "15m" fail
    // on the character after the digits.
    if (i == digits) return false;
    while (i < text.size() && IsSpace(text[i])) ++i;
    return i == text.size();
}

}  // namespace

bool COptionsDialog::Run(HWND parent) {
    accepted = false;
    DoModal(parent, IDD_OPTIONS);
    return accepted;
}

bool COptionsDialog::OnInit() {
    accepted = false;
    SetChecked(IDC_OPTIONS_ATTRIBUTES, g_config.showAttributes() == 1);
    char digits[16];
    // Sixteen bytes hold any int, sign included.
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(g_config.idleCloseMinutes()));
    std::u16string text;
    // The digits are ASCII, so each byte widens to the same UTF-16 unit.
    for (const char* p = digits; *p; ++p) text += static_cast<char16_t>(*p);
    SetItemText(IDC_OPTIONS_MINUTES, text);
    return true;
}

void COptionsDialog::Accept() {
    const std::u16string minutes = ItemText(IDC_OPTIONS_MINUTES).substr(0, kMinutesTextUnits);
    if (!IsWholeNumber(minutes)) {
        platform::ShowMessage(hwnd(), u"Please enter the number of minutes, or 0 to disable the automatic close.",
                              u"Vaultkeep Options", platform::kMbOk | platform::kMbIconWarning);
        SetFocus(Item(IDC_OPTIONS_MINUTES));
        // The whole entry is selected so the user can retype it.
        SendMessageW(Item(IDC_OPTIONS_MINUTES), EM_SETSEL, 0, -1);
        return;
    }
    g_config.setShowAttributes(IsChecked(IDC_OPTIONS_ATTRIBUTES) ? 1 : 0);
    g_config.setIdleCloseMinutes(MinutesFromText(minutes));
    const SaveStatus saved = g_config.Save(hwnd());
    // The dialog ends even when the save fails, and Run then returns false.
    accepted = saved == SaveStatus::kSaved;
    End(1);
    ApplyEnding(OutcomeOfSave(saved));
}

bool COptionsDialog::OnCommand(int id, int /*code*/, HWND /*control*/) {
    switch (id) {
    case IDOK: Accept(); return true;
    case IDCANCEL: End(0); return true;
    default: return false;
    }
}

#include "dialogs/OptionsDialog.h"

#include <cstdio>

#include "dialogs/Ending.h"
#include "res/resource.h"
#include "vault/Credentials.h"
#include "vault/IdleRule.h"
#include "vault/VaultConfig.h"

bool COptionsDialog::Run(HWND parent) {
    accepted = false;
    DoModal(parent, IDD_OPTIONS);
    return accepted;
}

bool COptionsDialog::OnInit() {
    accepted = false;
    SetChecked(IDC_OPTIONS_ATTRIBUTES, g_config.showAttributes() == 1);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(g_config.idleCloseMinutes()));
    std::u16string text;
    for (const char* p = digits; *p; ++p) text += static_cast<char16_t>(*p);
    SetItemText(IDC_OPTIONS_MINUTES, text);
    return true;
}

void COptionsDialog::Accept() {
    g_config.setShowAttributes(IsChecked(IDC_OPTIONS_ATTRIBUTES) ? 1 : 0);
    g_config.setIdleCloseMinutes(MinutesFromText(ItemText(IDC_OPTIONS_MINUTES)));
    const SaveStatus saved = g_config.Save(hwnd());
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

#include "dialogs/ConfirmOverwriteDialog.h"

#include "res/resource.h"
#include "win/Dialog.h"

namespace {

constexpr size_t kTextUnits = 1024;

class CConfirmOverwriteDialog : public CDialog {
public:
    explicit CConfirmOverwriteDialog(const std::u16string& text) : text_(text.substr(0, kTextUnits)) {}
    bool yes = false;

protected:
    bool OnInit() override {
        SetItemText(IDC_CONFIRM_TEXT, text_);
        SetItemText(IDOK, u"Yes");
        SetItemText(IDCANCEL, u"No");
        return true;
    }
    bool OnCommand(int id, int /*code*/, HWND /*control*/) override {
        if (id != IDOK && id != IDCANCEL) return false;
        yes = id == IDOK;
        End(id);
        return true;
    }

private:
    std::u16string text_;
};

}  // namespace

bool ConfirmOverwrite(HWND owner, const std::u16string& text) {
    CConfirmOverwriteDialog dialog(text);
    dialog.DoModal(owner, IDD_CONFIRM_OVERWRITE);
    return dialog.yes;
}

/*
 * Asks in a modal dialog whether an existing file may be overwritten, with OK and Cancel
 * relabelled Yes and No. AskOverwrite runs the dialog on the cut text and returns both the answer
 * and the apply-to-all tick. ConfirmOverwrite keeps only the answer, and OverwriteQuestions stores
 * an answer given for all, so its later calls skip the dialog.
 */
#include "dialogs/ConfirmOverwriteDialog.h"

#include "res/resource.h"
#include "win/Dialog.h"

namespace {

constexpr size_t kTextUnits = 1024;

class CConfirmOverwriteDialog : public CDialog {
public:
    explicit CConfirmOverwriteDialog(const std::u16string& text) : text_(text.substr(0, kTextUnits)) {}
    OverwriteAnswer answer;

protected:
    bool OnInit() override {
        SetItemText(IDC_CONFIRM_TEXT, text_);
        SetItemText(IDOK, u"Yes");
        SetItemText(IDCANCEL, u"No");
        return true;
    }
    bool OnCommand(int id, int /*code*/, HWND /*control*/) override {
        if (id != IDOK && id != IDCANCEL) return false;
        answer.yes = id == IDOK;
        answer.forAll = IsChecked(IDC_CONFIRM_APPLY_ALL);
        End(id);
        return true;
    }

private:
    std::u16string text_;
};

}  // namespace

OverwriteAnswer AskOverwrite(HWND owner, const std::u16string& text) {
    CConfirmOverwriteDialog dialog(text);
    dialog.DoModal(owner, IDD_CONFIRM_OVERWRITE);
    return dialog.answer;
}

bool ConfirmOverwrite(HWND owner, const std::u16string& text) { return AskOverwrite(owner, text).yes; }

bool OverwriteQuestions::Ask(const std::u16string& text) {
    // answered_ is never cleared, so every later call returns the stored answer whatever the text.
    if (answered_) return answer_;
    const OverwriteAnswer answer = AskOverwrite(owner_, text);
    if (answer.forAll) {
        answered_ = true;
        answer_ = answer.yes;
    }
    return answer.yes;
}

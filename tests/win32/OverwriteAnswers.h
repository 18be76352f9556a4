// Answers the "Confirmation Required" dialogs a command shows, from inside
// their modal loops, as a person would: a button, after ticking "Apply this
// action to all remaining files" when asked to.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "res/resource.h"

inline std::u16string ControlText(HWND control) {
    wchar_t text[1100] = {};
    GetWindowTextW(control, text, 1100);
    return reinterpret_cast<const char16_t*>(text);
}

// One answer to a "Confirmation Required" dialog: its button, and whether
// "Apply this action to all remaining files" is ticked first.
struct Click {
    int button;
    bool forAll = false;
};

// Clicks the buttons of "Confirmation Required" dialogs in turn from inside
// their modal loops, and keeps the texts they showed.
class OverwriteAnswers {
public:
    OverwriteAnswers(std::initializer_list<Click> clicks) : OverwriteAnswers(std::vector<Click>(clicks)) {}
    explicit OverwriteAnswers(std::vector<Click> clicks) : clicks_(std::move(clicks)) {
        s_self = this;
        timer_ = SetTimer(nullptr, 0, 50, &OverwriteAnswers::Tick);
    }
    ~OverwriteAnswers() {
        KillTimer(nullptr, timer_);
        s_self = nullptr;
    }
    std::vector<std::u16string> texts;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        if (!s_self) return;
        HWND dialog = FindWindowW(nullptr, L"Confirmation Required");
        if (!dialog || !IsWindowVisible(dialog) || s_self->next_ >= s_self->clicks_.size()) return;
        s_self->texts.push_back(ControlText(GetDlgItem(dialog, IDC_CONFIRM_TEXT)));
        const Click& click = s_self->clicks_[s_self->next_++];
        if (click.forAll) SendMessageW(GetDlgItem(dialog, IDC_CONFIRM_APPLY_ALL), BM_CLICK, 0, 0);
        PostMessageW(GetDlgItem(dialog, click.button), BM_CLICK, 0, 0);
    }
    static inline OverwriteAnswers* s_self = nullptr;
    std::vector<Click> clicks_;
    size_t next_ = 0;
    UINT_PTR timer_ = 0;
};

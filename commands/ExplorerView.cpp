/*
 * Holds the one explorer the commands talk to through Explorer(). It starts as a do-nothing view
 * until UseExplorerView hands a real one over. The null view reports no window, no selection and
 * no rows, so commands that check these change nothing. It still keeps a busy flag, so BusyScope
 * nesting behaves as with a real view, and it runs UI work on the calling thread.
 */
#include "commands/ExplorerView.h"

namespace {

// Until the explorer hands itself over there is no window: commands find
// nothing selected and change nothing.
class NoExplorer : public ExplorerView {
public:
    HWND mainWindow() const override { return nullptr; }
    HWND listWindow() const override { return nullptr; }
    HWND treeWindow() const override { return nullptr; }
    platform::Path currentFolder() const override { return {}; }
    void setCurrentFolder(const platform::Path&) override {}
    void syncCurrentFolder() override {}
    std::vector<std::u16string> selection() const override { return {}; }
    int selectedCount() const override { return 0; }
    // -1 is the interface's "no row" value, so callers skip their row work.
    int focusedRow() const override { return -1; }
    bool rowEntry(int, ListEntry*) const override { return false; }
    int findRow(const platform::Path&) const override { return -1; }
    void updateRow(const platform::Path&, int) override {}
    void setRowPath(int, const platform::Path&) override {}
    void selectAll() override {}
    bool focusInTree() const override { return false; }
    void focusList() override {}
    void focusTree() override {}
    void refreshSoon(unsigned) override {}
    void refreshList(bool) override {}
    void refillList() override {}
    void redrawTree() override {}
    bool editSelectedRowLabel() override { return false; }
    void editFocusedRowLabel() override {}
    void editTreeFolderLabel() override {}
    void editRowLabel(int) override {}
    POINT contextMenuPoint(bool) const override { return POINT{}; }
    void showFolder(const platform::Path&) override {}
    void forgetFolder(const platform::Path&) override {}
    bool selectedFolderHasParent() const override { return false; }
    void showParentFolder() override {}
    void rescanTree() override {}
    bool busy() const override { return busy_; }
    // Nested states restore the flag in order. The first BusyScope saves false and the second
    // saves true. Ending the second leaves the flag true, and ending the first leaves it false.
    void beginBusy(bool, SavedStatus* saved, const std::u16string&) override {
        saved->wasBusy = busy_;
        busy_ = true;
    }
    void endBusy(const SavedStatus& saved) override { busy_ = saved.wasBusy; }
    void showStatus(const std::u16string&) override {}
    void pumpMessages() override {}
    // The work runs at once on the calling thread, so it is done on return, as the interface
    // requires.
    void runOnUiThread(const std::function<void()>& work) override { work(); }

private:
    bool busy_ = false;
};

// A static instance lasts the whole program, so s_explorer always points at a live view.
NoExplorer s_noExplorer;
ExplorerView* s_explorer = &s_noExplorer;

}  // namespace

ExplorerView& Explorer() { return *s_explorer; }

// A null view falls back to the do-nothing one, so Explorer() never dereferences null.
void UseExplorerView(ExplorerView* view) { s_explorer = view ? view : &s_noExplorer; }

/*
 * Routes the list view's notifications: a deleted row releases its record, a header click sorts, a
 * double click runs Open, and a drag start goes to the owner.
 */
#include "explorer/FileList.h"

LRESULT CFileList::OnNotify(NMHDR* header) {
    // Notifications from any other control are ignored.
    if (!header || !window_ || header->hwndFrom != window_) return 0;
    switch (header->code) {
    case LVN_DELETEITEM:
        ReleaseRecord(reinterpret_cast<const FileListItem*>(reinterpret_cast<NMLISTVIEW*>(header)->lParam));
        break;
    case LVN_COLUMNCLICK:
        SortByColumn(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
        break;
    case NM_DBLCLK:
        runCommand_(command::kOpen);
        break;
    case LVN_BEGINDRAG:
        if (events_) events_->listDragStarted(reinterpret_cast<const NMLISTVIEW*>(header));
        break;
    default:
        break;
    }
    return 0;
}

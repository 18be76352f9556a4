// The file list as a real list view in this process, filled from real folders
// that hold plain files, folders, containers of the logged-in vault and the
// program's own files.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "commands/ShellFileOperation.h"
#include "explorer/ExplorerState.h"
#include "explorer/FileList.h"
#include "explorer/FileListIcons.h"
#include "platform/Text.h"
#include "platform/win32/Wide.h"
#include "tests/core/JobFixture.h"
#include "tests/win32/HostWindow.h"
#include "tests/win32/PumpMessages.h"

// Listens in place of the command dispatcher: remembers the codes it was given.
std::vector<int> g_commands;
// Each SetUp installs this as the list's command handler and clears the vector, so the
// notification test can compare the codes it got, in order.
void RecordCommand(int code) { g_commands.push_back(code); }

namespace {

constexpr wchar_t kHostClass[] = L"FileListTestHost";
// One day in FILETIME units of 100 nanoseconds: 24 × 3600 seconds × 10,000,000 = 864,000,000,000.
constexpr uint64_t kDay = 24ull * 3600 * 10000000;
// A FILETIME value, used as the default modification time of containers and as the base of the
// sort folder's times.
constexpr uint64_t kBaseTime = 133500000000000000ull;  // early 2024

// Every WM_NOTIFY goes to the file list. ClickHeader and the double-click test send their
// notifications to this host, not to the list, so they reach OnNotify by this path.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) return g_fileList.OnNotify(reinterpret_cast<NMHDR*>(lParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

// One shown window holding the one list for every test: under Wine,
// destroying an active top-level window stalls.
HWND SharedHost() {
    // The static lambda runs once per process. Later calls return the same handle, and the window
    // is never destroyed.
    static HWND host = [] {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        HWND window = MakeHostWindow(kHostClass, &HostProc, L"File list", 10, 10, 760, 420);
        // Lets the messages queued for the new window run before the list is created inside it.
        PumpPending();
        return window;
    }();
    return host;
}

// UTF-8 copies let gtest print readable names when an expectation fails.
std::string Narrow(const std::u16string& text) { return platform::ToUtf8(text); }

// Reads the text the list view shows, not the item's record. The buffer is zeroed so a failed read
// gives an empty string, and text longer than 299 characters is cut. The cast relies on wchar_t
// being 16 bits wide on Windows.
std::u16string CellText(int index, int column) {
    wchar_t text[300] = {};
    ListView_GetItemText(g_fileList.hwnd(), index, column, text, 300);
    return reinterpret_cast<const char16_t*>(text);
}

// Column 0 of every item, top to bottom.
std::vector<std::string> Names() {
    // Because this reads the shown text of column 0, a container appears under its stored name and
    // not under its file name on disk.
    std::vector<std::string> names;
    for (int i = 0; i < g_fileList.ItemCount(); ++i) names.push_back(Narrow(CellText(i, kColumnName)));
    return names;
}

// Gives the first row showing the name, or -1 if there is none, and rereads every row on each
// call. When two rows show the same name, the later one is never found this way, so the same-name
// test scans the records itself.
int IndexOf(const std::string& name) {
    const std::vector<std::string> names = Names();
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

// The 16 x 16 pixels an icon leaves on white: what the user sees of it.
std::vector<uint32_t> Pixels(const std::function<void(HDC)>& draw) {
    // A negative height makes the DIB top-down, so row 0 comes first in the buffer. At 32 bits
    // each pixel is one uint32_t with blue in the low byte.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 16;
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    // A memory DC compatible with the screen. The DIB section below is drawn through it.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<uint32_t> pixels;
    // If the bitmap cannot be made, the vector stays empty, and SamePicture reports that as "no
    // picture".
    if (bitmap) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 16, 16};
        // Both pictures start on white, so the transparent parts of an icon compare alike.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        draw(dc);
        // Finishes any batched GDI drawing before the bits are read straight from memory.
        GdiFlush();
        pixels.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + 16 * 16);
        // The old bitmap goes back into the DC first, since a bitmap still selected into a DC
        // cannot be deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    return pixels;
}

// Two pictures alike but for rounding in the blending of edges.
::testing::AssertionResult SamePicture(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    // An empty picture on either side, or two of different sizes, never matches.
    if (a.empty() || a.size() != b.size()) return ::testing::AssertionFailure() << "no picture";
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const int channelA = (a[i] >> shift) & 0xff, channelB = (b[i] >> shift) & 0xff;
            if (std::abs(channelA - channelB) > 8) {
                ++differing;
                break;
            }
        }
    // Matches only if every pixel is within 8 in each colour channel.
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " of " << a.size() << " pixels differ";
}

// The picture of the item's image in the list's small image list.
std::vector<uint32_t> ItemPicture(int index) {
    // LVIF_IMAGE asks only for the item's image index.
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    // An unreadable item gives an empty picture, which never matches.
    if (!ListView_GetItem(g_fileList.hwnd(), &item)) return {};
    HIMAGELIST images = ListView_GetImageList(g_fileList.hwnd(), LVSIL_SMALL);
    // The picture is drawn from the list's own small image list, at the index the item holds, so
    // it shows what the row displays.
    return Pixels([&](HDC dc) { ImageList_Draw(images, item.iImage, dc, 0, 0, ILD_NORMAL); });
}

// The picture of the icon the shell names for a name by its attributes alone,
// taken from its file rather than from any image list the program shares.
std::vector<uint32_t> ShellPicture(const wchar_t* name, DWORD attributes) {
    // SHGFI_USEFILEATTRIBUTES lets the shell choose by the name and the attribute alone, so the
    // name need not exist. SHGFI_ICONLOCATION returns the icon's file in szDisplayName and its
    // index in iIcon.
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(name, attributes, &info, sizeof info, SHGFI_ICONLOCATION | SHGFI_USEFILEATTRIBUTES)) return {};
    HICON icon = nullptr;
    // Asks only for the small icon, and just one. A count of zero or a null handle gives an empty
    // picture.
    if (ExtractIconExW(info.szDisplayName, info.iIcon, nullptr, &icon, 1) == 0 || !icon) return {};
    // Drawn at 16 × 16 so it is the same size as an image in the list's small image list.
    std::vector<uint32_t> pixels = Pixels([&](HDC dc) { DrawIconEx(dc, 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL); });
    DestroyIcon(icon);
    return pixels;
}

// FILE_WRITE_ATTRIBUTES is the access SetFileTime needs, and FILE_FLAG_BACKUP_SEMANTICS is needed
// to open a folder at all. A failed ASSERT here leaves only this helper, not the calling test.
void SetModified(const platform::Path& path, uint64_t time, bool folder = false) {
    HANDLE handle = CreateFileW(platform::W(path), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, folder ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // FILETIME holds the 64-bit count as a low and a high DWORD.
    FILETIME when{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    // Only the last-write time changes. The creation and access times are passed as null and stay
    // as they are.
    EXPECT_TRUE(SetFileTime(handle, nullptr, nullptr, &when));
    CloseHandle(handle);
}

// The list is created in the shared host by the first SetUp and kept for every later test, so each
// test refills the same list view from the drive's root.
class FileListTest : public JobFixture {
protected:
    void SetUp() override {
        JobFixture::SetUp();
        // Create runs only while the list has no window, so it happens once per process.
        if (!g_fileList.hwnd()) {
            ASSERT_TRUE(g_fileList.Create(SharedHost()));
        }
        // Set again in each test so that a test's commands land in g_commands.
        g_fileList.SetCommandHandler(&RecordCommand);
        // A fixed size, so the column-width tests have a known client width to split among the
        // columns.
        MoveWindow(g_fileList.hwnd(), 0, 0, 740, 380, TRUE);
        // Fill reads whatever this folder holds: the drive's root, unless a test points elsewhere.
        g_explorer.currentFolder = drive.path();
        g_commands.clear();
        // The configuration file lies in the root; a list shows it never.
        ASSERT_TRUE(platform::FileExists(drive / u"Vaultkeep.dat"));
    }

    void Fill() { g_fileList.FillList(g_explorer.currentFolder); }

    // A container whose stored name is `storedName`, under the file name `fileName`.
    void MakeContainer(const std::u16string& storedName, const std::u16string& fileName, size_t bytes,
                       uint64_t modified = kBaseTime) {
        // The plain file is written under the stored name and given its time. It is encrypted in
        // place and then renamed to `fileName`, so the name the list shows can only come from
        // inside the container.
        const platform::Path plain = drive / storedName;
        WriteAll(plain, RandomBytes(bytes));
        SetModified(plain, modified);
        // Zero from EncryptInPlace is success.
        ASSERT_EQ(EncryptInPlace(plain), 0);
        // MoveFileW returns nonzero on success.
        ASSERT_NE(MoveFileW(platform::W(plain), platform::W(drive / fileName)), 0);
    }

    void Select(const std::vector<std::string>& names) {
        // Index -1 applies the state to every item, so this first clears all selection before
        // selecting the named rows.
        ListView_SetItemState(g_fileList.hwnd(), -1, 0, LVIS_SELECTED);
        for (const std::string& name : names)
            ListView_SetItemState(g_fileList.hwnd(), IndexOf(name), LVIS_SELECTED, LVIS_SELECTED);
    }

    // Stands in for a click on a column header: an LVN_COLUMNCLICK with no item (-1) for the given
    // column, sent through the host so OnNotify handles it as a real click.
    void ClickHeader(int column) {
        NMLISTVIEW click{};
        click.hdr.hwndFrom = g_fileList.hwnd();
        click.hdr.idFrom = kFileListId;
        click.hdr.code = LVN_COLUMNCLICK;
        click.iItem = -1;
        click.iSubItem = column;
        SendMessageW(SharedHost(), WM_NOTIFY, kFileListId, reinterpret_cast<LPARAM>(&click));
    }

    // The direction the list holds for a column, which after a fill can differ from the order the
    // rows are shown in.
    int32_t Direction(int column) const { return g_fileList.sortState().directions[column]; }
};

// ------------------------------------------------------------------ filling --

TEST_F(FileListTest, FillShowsFoldersFilesAndContainersUnderTheirStoredNames) {
    // The expected sizes show whole kilobytes rounded down but never below 1: 0 and 1023 bytes
    // both show "1  KB", and 2048 bytes shows "2  KB".
    WriteAll(drive / u"empty.txt", "");
    WriteAll(drive / u"almost.txt", std::string(1023, 'x'));
    WriteAll(drive / u"two.doc", std::string(2048, 'y'));
    // Lower case, unlike the program's own Vaultkeep.* files, so it is listed.
    WriteAll(drive / u"vaultkeep.txt", "case matters");
    ASSERT_TRUE(platform::CreateFolder(drive / u"Sub"));
    MakeContainer(u"secret.txt", u"0123456789abcdef01234567.vxx", 5000);
    // These names, and the dot folder below, must not appear in the list.
    for (const char16_t* hidden : {u"Vaultkeep.exe", u"autorun.inf", u".hidden", u"Vaultkeep.tmp"})
        WriteAll(drive / hidden, "hidden");
    ASSERT_TRUE(platform::CreateFolder(drive / u".dotfolder"));

    Fill();

    // A sorted copy, so the check does not depend on the list's current sort.
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Sub", "almost.txt", "empty.txt", "secret.txt", "two.doc", "vaultkeep.txt"}));
    struct Row {
        std::string name;
        std::u16string encrypted, size;
        platform::Path path;
    };
    // Only the container says "Yes" under Encrypted. A folder shows "Folder" in the size column.
    // The record's path is always the file on disk, even when the row shows the stored name.
    const Row rows[] = {
        {"Sub", u"", u"Folder", drive / u"Sub"},
        {"empty.txt", u"", u"1  KB", drive / u"empty.txt"},
        {"almost.txt", u"", u"1  KB", drive / u"almost.txt"},
        {"two.doc", u"", u"2  KB", drive / u"two.doc"},
        {"secret.txt", u"Yes", u"5  KB", drive / u"0123456789abcdef01234567.vxx"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int index = IndexOf(row.name);
        ASSERT_NE(index, -1);
        EXPECT_EQ(Narrow(CellText(index, kColumnEncrypted)), Narrow(row.encrypted));
        EXPECT_EQ(Narrow(CellText(index, kColumnSize)), Narrow(row.size));
        ASSERT_NE(g_fileList.ItemRecord(index), nullptr);
        EXPECT_EQ(Narrow(g_fileList.ItemRecord(index)->entry.path), Narrow(row.path));
    }
    // Folders show neither date nor attributes; files show both.
    EXPECT_EQ(CellText(IndexOf("Sub"), kColumnModified), u"");
    EXPECT_NE(CellText(IndexOf("two.doc"), kColumnModified), u"");
    // Files show a four-character attributes text.
    EXPECT_EQ(CellText(IndexOf("two.doc"), kColumnAttributes).size(), 4u);
}

TEST(FileIconIndexTest, NamesEndingAlikeShareOneCacheEntry) {
    // The keys come from IconCacheKey of each name. The two .txt names share one entry, while .jpg
    // and .JPG make two more, for three in all.
    std::map<uint32_t, int32_t> cache;
    const int32_t text = listicons::FileIconIndex(&cache, u"a.txt");
    EXPECT_EQ(listicons::FileIconIndex(&cache, u"b.txt"), text);
    EXPECT_EQ(cache.size(), 1u);
    listicons::FileIconIndex(&cache, u"photo.jpg");
    listicons::FileIconIndex(&cache, u"photo.JPG");
    EXPECT_EQ(cache.size(), 3u) << "letter case makes another key";
    // A cached index is answered without asking the shell again.
    cache[IconCacheKey(u"x.zzq")] = 4242;
    EXPECT_EQ(listicons::FileIconIndex(&cache, u"y.zzq"), 4242);
}

TEST_F(FileListTest, FoldersShowTheShellsFolderIconAndFilesAnother) {
    ASSERT_TRUE(platform::CreateFolder(drive / u"Documents"));
    WriteAll(drive / u"notes.txt", "n");
    WriteAll(drive / u"photo.jpg", "p");
    MakeContainer(u"tax return.pdf", u"0123456789abcdef01234567.vxx", 4000);
    Fill();
    // The folder icon as the shell gives it. "Documents" need not exist for this lookup.
    const std::vector<uint32_t> folder = ShellPicture(L"Documents", FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(SamePicture(ItemPicture(IndexOf("Documents")), folder));
    // A file row must show some other picture than the folder icon.
    EXPECT_FALSE(SamePicture(ItemPicture(IndexOf("notes.txt")), folder));
}

TEST_F(FileListTest, ContainerOfAnotherVaultShowsAsAPlainFile) {
    MakeContainer(u"foreign.txt", u"foreign.vxx", 700);
    // Flipping one bit of the key id makes the container belong to another vault. It is then
    // listed under its disk name with a blank Encrypted cell, and its stored name does not appear.
    g_config.setKeyId(g_config.keyId() ^ 1);
    Fill();
    EXPECT_NE(IndexOf("foreign.vxx"), -1);
    EXPECT_EQ(IndexOf("foreign.txt"), -1);
    EXPECT_EQ(CellText(IndexOf("foreign.vxx"), kColumnEncrypted), u"");
}

TEST_F(FileListTest, SecondFillKeepsMetItemsAddsNewOnesAndSweepsTheGone) {
    WriteAll(drive / u"keep.txt", "k");
    WriteAll(drive / u"gone.txt", "g");
    ASSERT_TRUE(platform::CreateFolder(drive / u"OldDir"));
    MakeContainer(u"inner.txt", u"box.vxx", 100);
    Fill();
    // Pointers to the records are kept so that, after the refill, finding the same pointers proves
    // the rows were kept rather than made anew.
    const FileListItem* kept = g_fileList.ItemRecord(IndexOf("keep.txt"));
    ASSERT_NE(kept, nullptr);
    const FileListItem* box = g_fileList.ItemRecord(IndexOf("inner.txt"));
    ASSERT_NE(box, nullptr);
    Select({"keep.txt", "inner.txt"});

    ASSERT_TRUE(platform::RemoveFile(drive / u"gone.txt"));
    ASSERT_TRUE(RemoveDirectoryW(platform::W(drive / u"OldDir")));
    WriteAll(drive / u"new.txt", std::string(4096, 'n'));
    // The changed size (3072 bytes, shown as "3  KB") must reach the kept row.
    WriteAll(drive / u"keep.txt", std::string(3072, 'k'));
    Fill();

    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"inner.txt", "keep.txt", "new.txt"}));
    EXPECT_EQ(g_fileList.ItemRecord(IndexOf("keep.txt")), kept);
    EXPECT_EQ(g_fileList.ItemRecord(IndexOf("inner.txt")), box) << "a container's row is kept like any other";
    // The selected paths are the files on disk in list order, so the container appears as box.vxx.
    EXPECT_EQ(g_fileList.GetSelectedPaths(), (std::vector<std::u16string>{drive / u"box.vxx", drive / u"keep.txt"}))
        << "a refill must not lose the selection";
    EXPECT_EQ(CellText(IndexOf("keep.txt"), kColumnSize), u"3  KB");
    EXPECT_EQ(CellText(IndexOf("new.txt"), kColumnSize), u"4  KB");
}

TEST_F(FileListTest, RefillShowsAFileThatBecameAContainerUnderTheSameDiskName) {
    WriteAll(drive / u"later.vxx", "not yet a container");
    Fill();
    ASSERT_NE(IndexOf("later.vxx"), -1);
    EXPECT_EQ(CellText(IndexOf("later.vxx"), kColumnEncrypted), u"");

    // The disk name stays the same while the file becomes a container. The refill must drop the
    // plain row and add one under the stored name, marked "Yes".
    ASSERT_TRUE(platform::RemoveFile(drive / u"later.vxx"));
    MakeContainer(u"later.txt", u"later.vxx", 2000);
    Fill();
    EXPECT_EQ(IndexOf("later.vxx"), -1);
    ASSERT_NE(IndexOf("later.txt"), -1);
    EXPECT_EQ(CellText(IndexOf("later.txt"), kColumnEncrypted), u"Yes");
}

TEST_F(FileListTest, FolderThatCannotBeReadLeavesTheListAsItWas) {
    WriteAll(drive / u"stays.txt", "s");
    Fill();
    const std::vector<std::string> before = Names();
    // A folder that does not exist, given with the trailing separator the list expects.
    g_fileList.FillList(drive / u"no such folder\\");
    EXPECT_EQ(Names(), before);
    // The failed fill left no item marked for removal.
    Fill();
    EXPECT_EQ(Names(), before);
}

TEST_F(FileListTest, PlainFileAndContainerOfTheSameNameAreTwoItems) {
    // The container's stored name matches a plain file's name, so two rows show "report.doc". They
    // are told apart by isEncrypted.
    MakeContainer(u"report.doc", u"report.vxx", 300);
    WriteAll(drive / u"report.doc", "plain");
    Fill();
    int plain = -1, container = -1;
    for (int i = 0; i < g_fileList.ItemCount(); ++i) {
        if (CellText(i, kColumnName) != u"report.doc") continue;
        (g_fileList.ItemRecord(i)->entry.isEncrypted ? container : plain) = i;
    }
    ASSERT_NE(plain, -1);
    ASSERT_NE(container, -1);
    EXPECT_EQ(g_fileList.FindListItem(drive / u"report.doc", false), plain);
    // The lookup ignores letter case, but a path in another folder is not found.
    EXPECT_EQ(g_fileList.FindListItem(drive / u"REPORT.DOC", false), plain);
    EXPECT_EQ(g_fileList.FindListItem(drive / u"other\\report.doc", false), -1);

    const std::u16string containerSize = CellText(container, kColumnSize);
    // 9000 bytes shows as "8  KB". SetListItemTexts must rewrite only the plain row, and the
    // container row's size stays as it was.
    WriteAll(drive / u"report.doc", std::string(9000, 'p'));
    g_fileList.SetListItemTexts(drive / u"report.doc", nullptr, plain, nullptr);
    EXPECT_EQ(CellText(plain, kColumnSize), u"8  KB");
    EXPECT_EQ(CellText(container, kColumnSize), containerSize);
}

TEST_F(FileListTest, AddListEntryReadsACreatedFileAndSkipsHiddenOrMissingOnes) {
    Fill();
    const int before = g_fileList.ItemCount();
    WriteAll(drive / u"created.txt", std::string(3000, 'c'));
    // Skipped although its letter case differs from autorun.inf, unlike vaultkeep.txt in the first
    // test. A name that does not exist adds nothing either, so the count grows by one.
    WriteAll(drive / u"Autorun.inf", "a");
    g_fileList.AddListEntry(drive.path(), u"created.txt", nullptr);
    g_fileList.AddListEntry(drive.path(), u"Autorun.inf", nullptr);
    g_fileList.AddListEntry(drive.path(), u"missing.txt", nullptr);
    EXPECT_EQ(g_fileList.ItemCount(), before + 1);
    ASSERT_NE(IndexOf("created.txt"), -1);
    EXPECT_EQ(CellText(IndexOf("created.txt"), kColumnSize), u"2  KB");
    // Met again: updated, not doubled.
    g_fileList.AddListEntry(drive.path(), u"created.txt", nullptr);
    EXPECT_EQ(g_fileList.ItemCount(), before + 1);
}

// ------------------------------------------------------------------ sorting --

struct SortCase {
    int column;
    // The names in the order an ascending sort on `column` must show them.
    std::vector<std::string> ascending;
};

// Lets gtest name a failing parameter as "column N" instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const SortCase& c) { return out << "column " << c.column; }

class FileListSort : public FileListTest, public ::testing::WithParamInterface<SortCase> {
protected:
    // Sizes, times and names that order differently in every column.
    void MakeSortFolder() {
        WriteAll(drive / u"alpha.txt", std::string(3000, 'a'));
        SetModified(drive / u"alpha.txt", kBaseTime + 1 * kDay);
        WriteAll(drive / u"beta.txt", std::string(1000, 'b'));
        SetModified(drive / u"beta.txt", kBaseTime + 3 * kDay);
        WriteAll(drive / u"gamma.txt", std::string(2000, 'g'));
        SetModified(drive / u"gamma.txt", kBaseTime + 2 * kDay);
        MakeContainer(u"delta.txt", u"d.vxx", 100, kBaseTime + 4 * kDay);
        ASSERT_TRUE(platform::CreateFolder(drive / u"Dir"));
        SetModified(drive / u"Dir", kBaseTime, true);
    }
};

TEST_P(FileListSort, FirstClickSortsDescendingNextAscendingAndAFillAscending) {
    const SortCase& c = GetParam();
    MakeSortFolder();
    Fill();
    // The descending order is just the ascending list reversed.
    std::vector<std::string> descending(c.ascending.rbegin(), c.ascending.rend());

    while (Direction(c.column) == kSortDescending) ClickHeader(c.column);
    // The loop above left the column in a state other than descending, so whatever earlier tests
    // did, this click must make it descending.
    ClickHeader(c.column);
    EXPECT_EQ(Direction(c.column), kSortDescending);
    EXPECT_EQ(Names(), descending);

    ClickHeader(c.column);
    EXPECT_EQ(Direction(c.column), kSortAscending);
    EXPECT_EQ(Names(), c.ascending);

    // This click makes the column descending again, yet the fill after it shows ascending while
    // the stored direction stays descending.
    ClickHeader(c.column);
    Fill();
    EXPECT_EQ(Names(), c.ascending);
    EXPECT_EQ(Direction(c.column), kSortDescending);
}

// One case for each of the five columns.
INSTANTIATE_TEST_SUITE_P(
    Columns, FileListSort,
    ::testing::Values(SortCase{kColumnName, {"Dir", "alpha.txt", "beta.txt", "delta.txt", "gamma.txt"}},
                      SortCase{kColumnEncrypted, {"delta.txt", "Dir", "alpha.txt", "beta.txt", "gamma.txt"}},
                      SortCase{kColumnSize, {"Dir", "delta.txt", "beta.txt", "gamma.txt", "alpha.txt"}},
                      SortCase{kColumnModified, {"Dir", "alpha.txt", "gamma.txt", "beta.txt", "delta.txt"}},
                      SortCase{kColumnAttributes, {"Dir", "alpha.txt", "beta.txt", "delta.txt", "gamma.txt"}}));

// The header's arrow tells the order the rows are in: down after the first
// click, up after the second, and up after a fill, which shows ascending.
TEST_F(FileListTest, TheHeaderArrowShowsTheOrderTheRowsAreIn) {
    // By name, big.bin comes before small.bin; by size, descending order gives the same, and
    // ascending order gives the reverse.
    WriteAll(drive / u"big.bin", std::string(150000, 'b'));
    WriteAll(drive / u"small.bin", std::string(99000, 's'));
    Fill();
    HWND header = ListView_GetHeader(g_fileList.hwnd());
    ASSERT_NE(header, nullptr);
    // For each column, 1 means an up arrow, 2 a down arrow and 0 none.
    const auto arrows = [header] {
        std::vector<int> shown;
        for (int column = 0; column < kListColumnCount; ++column) {
            HDITEMW item{};
            item.mask = HDI_FORMAT;
            Header_GetItem(header, column, &item);
            shown.push_back(item.fmt & HDF_SORTUP ? 1 : item.fmt & HDF_SORTDOWN ? 2 : 0);
        }
        return shown;
    };
    while (Direction(kColumnSize) == kSortDescending) ClickHeader(kColumnSize);
    ClickHeader(kColumnSize);
    EXPECT_EQ(Names(), (std::vector<std::string>{"big.bin", "small.bin"}));
    EXPECT_EQ(arrows(), (std::vector<int>{0, 0, 2, 0, 0}));
    ClickHeader(kColumnSize);
    EXPECT_EQ(arrows(), (std::vector<int>{0, 0, 1, 0, 0}));
    ClickHeader(kColumnName);
    // Clicking another column moves the arrow: only the name column may show one.
    EXPECT_EQ(arrows(), (std::vector<int>{2, 0, 0, 0, 0})) << "two columns with an arrow";
    // The size column's next click and then a fill must leave its arrow pointing up, matching the
    // ascending rows.
    ClickHeader(kColumnSize);
    Fill();
    EXPECT_EQ(Names(), (std::vector<std::string>{"small.bin", "big.bin"}));
    EXPECT_EQ(arrows(), (std::vector<int>{0, 0, 1, 0, 0}));
    // The tests after this one start from the order by name, never clicked.
    g_fileList.RestoreSort(kColumnSize, kSortUnclicked);
    g_fileList.RestoreSort(kColumnName, kSortUnclicked);
}

TEST_F(FileListTest, AfterAFillTheNextClickOnADescendingColumnChangesNothingVisible) {
    WriteAll(drive / u"big.bin", std::string(150000, 'b'));
    WriteAll(drive / u"small.bin", std::string(99000, 's'));
    Fill();
    while (Direction(kColumnSize) != kSortAscending) ClickHeader(kColumnSize);
    ClickHeader(kColumnSize);
    EXPECT_EQ(Names(), (std::vector<std::string>{"big.bin", "small.bin"}));
    Fill();
    EXPECT_EQ(Names(), (std::vector<std::string>{"small.bin", "big.bin"}));
    // The fill showed ascending rows, so this click leaves them as they are; only the click after
    // it reverses them.
    ClickHeader(kColumnSize);
    EXPECT_EQ(Names(), (std::vector<std::string>{"small.bin", "big.bin"}));
    ClickHeader(kColumnSize);
    EXPECT_EQ(Names(), (std::vector<std::string>{"big.bin", "small.bin"}));
}

// ---------------------------------------------------------------- selection --

TEST_F(FileListTest, SelectedPathsComeInListOrderAndCtrlASelectsEverything) {
    for (const char16_t* name : {u"a.txt", u"b.txt", u"c.txt"}) WriteAll(drive / name, "x");
    // A container whose stored name differs from its disk name e.vxx.
    MakeContainer(u"hidden-name.txt", u"e.vxx", 50);
    Fill();
    while (Direction(kColumnName) != kSortDescending) ClickHeader(kColumnName);
    Select({"a.txt", "hidden-name.txt", "c.txt"});
    // Descending by name, the rows run hidden-name.txt, c.txt, b.txt, a.txt. The paths follow that
    // order and give the container's disk path.
    EXPECT_EQ(g_fileList.GetSelectedPaths(),
              (std::vector<std::u16string>{drive / u"e.vxx", drive / u"c.txt", drive / u"a.txt"}));

    Select({});
    EXPECT_TRUE(g_fileList.GetSelectedPaths().empty());
    // Select-all is sent to the list as a WM_COMMAND. It covers all four rows: three files and the
    // container.
    SendMessageW(g_fileList.hwnd(), WM_COMMAND, kSelectAllCommand, 0);
    EXPECT_EQ(g_fileList.GetSelectedPaths().size(), static_cast<size_t>(g_fileList.ItemCount()));
    EXPECT_EQ(g_fileList.ItemCount(), 4);
}

TEST(ShellPathListTest, EachPathEndsInAZeroAndTheListInTwoMore) {
    // Each path ends in one zero and the list in two more: 4 + 1 + 4 + 1 + 2 = 12 characters. An
    // empty list is just two zeros.
    EXPECT_EQ(ShellPathList({u"C:\\a", u"C:\\b"}), std::u16string(u"C:\\a\0C:\\b\0\0\0", 12));
    EXPECT_EQ(ShellPathList({}), std::u16string(2, u'\0'));
}

// ------------------------------------------------------------------ renames --

TEST_F(FileListTest, RenameListItemTakesTheNewNameUnlessItIsAContainer) {
    WriteAll(drive / u"old.txt", "o");
    MakeContainer(u"stored.txt", u"c.vxx", 80);
    Fill();
    const int index = IndexOf("old.txt");
    ASSERT_NE(index, -1);
    ASSERT_NE(MoveFileW(platform::W(drive / u"old.txt"), platform::W(drive / u"new name.txt")), 0);
    // A plain row takes the new name as its text and its path, and the lookup finds it by the new
    // path.
    g_fileList.RenameListItem(drive / u"new name.txt", index);
    EXPECT_EQ(CellText(index, kColumnName), u"new name.txt");
    EXPECT_EQ(Narrow(g_fileList.ItemRecord(index)->entry.path), Narrow(drive / u"new name.txt"));
    EXPECT_EQ(g_fileList.FindListItem(drive / u"new name.txt", false), index);

    const int container = IndexOf("stored.txt");
    // A container row keeps showing its stored name, whatever disk path it is given.
    g_fileList.RenameListItem(drive / u"c.vxx", container);
    EXPECT_EQ(CellText(container, kColumnName), u"stored.txt");
    // An index of -1 is only called; nothing is checked after it.
    g_fileList.RenameListItem(drive / u"whatever.txt", -1);
}

// ------------------------------------------------------------ notifications --

TEST_F(FileListTest, DoubleClickOpensAndDeleteKeyDeletes) {
    WriteAll(drive / u"f.txt", "f");
    Fill();
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = g_fileList.hwnd();
    click.hdr.idFrom = kFileListId;
    click.hdr.code = NM_DBLCLK;
    click.iItem = 0;
    // A double-click on row 0 and the Delete key must reach the handler as codes 3 and 5, in that
    // order.
    SendMessageW(SharedHost(), WM_NOTIFY, kFileListId, reinterpret_cast<LPARAM>(&click));
    SendMessageW(g_fileList.hwnd(), WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(g_commands, (std::vector<int>{3, 5}));
    // The list asks for every key, as DLGC_WANTALLKEYS, so Delete reaches it.
    EXPECT_EQ(SendMessageW(g_fileList.hwnd(), WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
}

int Width(int column) { return ListView_GetColumnWidth(g_fileList.hwnd(), column); }

// The stated widths, widened where the font needs more for a header or a date.
TEST_F(FileListTest, RefreshHidesTheAttributesColumnWhenTheOptionIsOff) {
    RECT client{};
    GetClientRect(g_fileList.hwnd(), &client);
    // The least widths the list works out for its columns, which the expected widths below use.
    const auto least = g_fileList.LeastColumnWidths();
    // Runs with the option off and then on, so the column is hidden and then shown again.
    for (uint32_t show : {0u, 1u}) {
        g_config.setShowAttributes(show);
        g_fileList.RefreshList(false);
        const int attributes = Width(kColumnAttributes);
        EXPECT_EQ(attributes, show ? std::max(60, least[kColumnAttributes]) : 0);
        int others = 0;
        for (int column = kColumnEncrypted; column < kColumnAttributes; ++column) {
            EXPECT_EQ(Width(column), std::max(kListColumns[column].initialWidth, least[column])) << "column " << column;
            others += Width(column);
        }
        // The name column takes the rest, less the 50 pixels left for the scroll bar.
        EXPECT_EQ(Width(kColumnName), client.right - 50 - others - attributes);
    }
}

// A header or a date cut short says nothing; widths a person leaves stay.
TEST_F(FileListTest, ColumnsFitTheirHeaderAndADateAndKeepTheWidthsAPersonLeaves) {
    g_config.setShowAttributes(1);
    g_fileList.RefreshList(false);
    HWND header = ListView_GetHeader(g_fileList.hwnd());
    ASSERT_NE(header, nullptr);
    HDC dc = GetDC(header);
    // The header is measured in its own font, and every header must be at least 12 pixels wider
    // than its text.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
    for (const wchar_t* text : {L"Encrypted", L"Attributes", L"Last Modified"}) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
        // The first letter tells which column each header text belongs to.
        const int column = text[0] == L'E' ? kColumnEncrypted : text[0] == L'A' ? kColumnAttributes : kColumnModified;
        EXPECT_GE(Width(column), size.cx + 12) << Printable(reinterpret_cast<const char16_t*>(text)) << " is cut";
    }
    SelectObject(dc, old);
    ReleaseDC(header, dc);

    const auto least = g_fileList.LeastColumnWidths();
    // A width wider than the least must survive a refresh. A width too narrow for a date (3
    // pixels) must grow back to the least width.
    ListView_SetColumnWidth(g_fileList.hwnd(), kColumnSize, least[kColumnSize] + 40);
    ListView_SetColumnWidth(g_fileList.hwnd(), kColumnModified, 3);
    g_fileList.RefreshList(false);
    EXPECT_EQ(Width(kColumnSize), least[kColumnSize] + 40) << "a refresh undid the width a person chose";
    EXPECT_EQ(Width(kColumnModified), least[kColumnModified]) << "a refresh left a date cut";
    // The width set just before hiding must come back when the column is shown again.
    ListView_SetColumnWidth(g_fileList.hwnd(), kColumnAttributes, least[kColumnAttributes] + 7);
    g_config.setShowAttributes(0);
    g_fileList.RefreshList(false);
    EXPECT_EQ(Width(kColumnAttributes), 0);
    g_config.setShowAttributes(1);
    g_fileList.RefreshList(false);
    EXPECT_EQ(Width(kColumnAttributes), least[kColumnAttributes] + 7) << "the hidden column came back at another width";
}

// For a look at the list: FILELIST_SHOW=1 keeps the filled window up a while.
TEST_F(FileListTest, ShowsTheListForAScreenshot) {
    // Skipped unless FILELIST_SHOW is set. The loop then pumps for about 60 × 50 ms, three
    // seconds.
    if (!std::getenv("FILELIST_SHOW")) GTEST_SKIP();
    WriteAll(drive / u"notes.txt", std::string(1500, 'n'));
    WriteAll(drive / u"photo.jpg", std::string(250000, 'p'));
    WriteAll(drive / u"README", "r");
    ASSERT_TRUE(platform::CreateFolder(drive / u"Documents"));
    MakeContainer(u"tax return.pdf", u"0123456789abcdef01234567.vxx", 40000);
    g_config.setShowAttributes(1);
    g_fileList.RefreshList(false);
    for (int i = 0; i < 60; ++i) {
        PumpPending();
        Sleep(50);
    }
}

}  // namespace

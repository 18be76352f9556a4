// What a decryption takes before its job runs, for the window and the
// command line alike: in place beside the container, into a chosen folder,
// or a whole folder mirrored below a chosen one. Every stored name is
// checked before it becomes a path: a container whose name is refused is
// reported by name and left as it is, and the rest goes on.
#pragma once
#include <set>
#include <string>

#include "engine/DecryptJob.h"
#include "plan/PlanObserver.h"
#include "platform/FileSystem.h"

class DecryptPlan {
public:
    DecryptPlan(CDecryptJob& job, PlanObserver& observer);

    // Beside the container, which goes once its plain file is complete; an
    // existing file there is replaced only when the question is answered
    // Yes. A file that is no container is reported when `givenByName`.
    // False when nothing was added.
    bool AddInPlace(const platform::Path& path, bool givenByName);
    // Every container below `folder`, each in place.
    void AddTreeInPlace(const platform::Path& folder);
    // Into `folder`, keeping the container; a plain file is copied there.
    // An existing file there is replaced only when the question is answered
    // Yes.
    void AddInto(const platform::Path& path, const platform::Path& folder);
    // The tree `folder` mirrored into `chosen`: containers become their
    // stored names, plain files are copied; an existing file is replaced
    // only when the question is answered Yes. A folder path ending in a
    // separator has its contents land directly in `chosen`. Refused, with
    // the message of the current folder, when `chosen` is the folder itself;
    // a copy that would lie inside the tree is not walked. False when refused.
    bool AddFolder(const platform::Path& folder, const platform::Path& chosen);

    // Files left undone that no question declined.
    int failures() const { return failures_; }

private:
    void AddTree(const platform::Path& path);
    void AddTreeFile(const platform::Path& path);
    // The stored name of a container as a file in `folder`; reports a
    // refused name or a path too long, and gives false then.
    bool DestinationFor(const platform::Path& container, const std::u16string& stored, const platform::Path& folder,
                        platform::Path* destination);
    // Two containers holding one stored name would write one plain file, the
    // second over the first, whose container is then gone too: the second is
    // reported and kept. False then.
    bool Unclaimed(const platform::Path& container, const platform::Path& destination);
    void Claim(const platform::Path& destination);
    // Asks before anything at `destination` is replaced; false when declined.
    bool MayReplace(const platform::Path& destination);
    // A container decrypted elsewhere, kept where it is.
    bool AddKeepingContainer(const platform::Path& container, const platform::Path& destination);
    // A plain file copied to `to`, asked about when something is there.
    void CopyAsked(const platform::Path& from, const platform::Path& to);
    void Copy(const platform::Path& from, const platform::Path& to);
    void ReportTooLong(const platform::Path& path);
    bool Fits(const platform::Path& path, size_t units) { return observer_.WindowsLength(path) < units; }

    CDecryptJob& job_;
    PlanObserver& observer_;
    int failures_ = 0;
    // The tree being mirrored: where it is cut, where its copy goes, and
    // that copy when it lies inside the tree.
    platform::Path destRoot_;
    size_t prefixLength_ = 0;
    platform::Path ownOutput_;
    // The plain files this command's job is to write.
    std::set<platform::Path> claimed_;
};

// Every folder above `path` that is missing is created.
void CreateFoldersAbove(const platform::Path& path);

// What an encryption takes before its job runs and what it removes after,
// for the window and the command line alike: folders are walked (links not
// followed), dot-names and the program's own files are left out, files that
// already are containers are passed over, paths too long for the container's
// folder are refused, and an existing scrambled container is replaced only
// when the "Conflict" question is answered Yes.
#pragma once
#include <set>
#include <vector>

#include "engine/EncryptJob.h"
#include "plan/PlanObserver.h"
#include "platform/FileSystem.h"

class EncryptPlan {
public:
    // `scrambleNames` is the option as the command found it, once for all files.
    EncryptPlan(CEncryptJob& job, bool scrambleNames, PlanObserver& observer);

    // A file encrypted where it lies, or every file below a folder.
    void Add(const platform::Path& path);
    // A file from anywhere, encrypted into `folder` and kept where it was.
    // What is already at its place there is replaced only when the question
    // is answered Yes.
    void AddImported(const platform::Path& source, const platform::Path& folder);

    // Just before the job runs: what lies at each destination now.
    void NoteDestinations();
    // After the job: which items have a new container in place. With
    // scrambled names the plain file beside such a container is removed;
    // an older container of the same name, or none, means the plain file is
    // still the only current copy and it stays.
    std::vector<bool> FinishAfterJob();

    bool scrambleNames() const { return scrambleNames_; }

private:
    void AddFolder(const platform::Path& folder);
    // `knownSize`, when the walk has read it, spares opening a file too
    // small or too oddly sized to be a container.
    void AddFile(const platform::Path& path, const uint64_t* knownSize);
    // With scrambled names the plain file beside its new container goes.
    bool MayRemoveSource(size_t index) const;

    CEncryptJob& job_;
    bool scrambleNames_;
    PlanObserver& observer_;
    std::vector<platform::FileIdentity> before_;
    // Per item, noted with `before_`: its plain file goes once its container is in place.
    std::vector<bool> mayRemove_;
    // The sources and destinations planned so far: a file named twice (or
    // once and again inside a folder named) is encrypted once, and no two
    // files are written to one container.
    std::set<platform::Path> sources_;
    std::set<platform::Path> destinations_;
    // Per item: encrypted where it lies, so its plain file may go afterwards.
    std::vector<bool> inPlace_;
};

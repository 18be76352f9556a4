/*
 * Keeps a short text note beside each work file in the work folder, naming where that file
 * belongs, and at start-up walks the folder to put back, seal, keep or delete what interrupted
 * jobs left. WriteJobJournal writes the kind, the source and the destination, one per line, adds
 * key id and process id for a seal, and flushes the note before the caller goes on. ReadJobJournal
 * accepts only a note of exactly that shape. RecoverInterruptedJobs first reports kept copies from
 * earlier runs, then collects each work file name once, whether it is seen through the file or
 * through its note, and hands each to Recover. Recover chooses by kind and by what the drive still
 * holds, and every message for the user is appended to the one vector that is returned.
 */
#include "engine/JobJournal.h"

#include <algorithm>
#include <cstdio>

#include "engine/Container.h"
#include "engine/ContainerIo.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "vault/VaultKey.h"

namespace {

constexpr char16_t kJournalSuffix[] = u".job";
constexpr char16_t kKeptPrefix[] = u"Kept-";

// True only when both files open, both report a size and the sizes match, so a file that cannot be
// opened counts as different; a container at the destination of the work file's size is taken as
// the finished copy.
bool SameSize(const platform::Path& a, const platform::Path& b) {
    platform::File first;
    platform::File second;
    uint64_t sizeA = 0;
    uint64_t sizeB = 0;
    return first.OpenRead(a) && second.OpenRead(b) && first.Size(&sizeA) && second.Size(&sizeB) && sizeA == sizeB;
}

// Puts the work file at `place` on the drive; false leaves it where it was.
bool PutBack(const platform::Path& workFile, const platform::Path& place) {
    // The copy goes to a staging file beside the place first, so the place itself only receives a
    // whole file, through PutInPlace.
    const platform::Path staging = StagingPathBeside(place);
    if (platform::CopyWholeFile(workFile, staging) && PutInPlace(staging, place)) {
        // The work file goes only once the place holds the copy; on failure the work file stays
        // and only the half-written staging file is removed.
        platform::RemoveFile(workFile);
        return true;
    }
    platform::RemoveFile(staging);
    return false;
}

// The message names wherever KeepWorkFile leaves the file: the kept name, or the work file itself
// when the move failed.
std::u16string KeepForTheUser(const platform::Path& workFile, const platform::Path& place) {
    return platform::FormatText(
        u"A file left by an interrupted job could not be put back on the drive as %s.  "
        u"Its encrypted copy is kept in %s.",
        {place, KeepWorkFile(workFile)});
}

// Case-insensitive prefix test against the drive root, and an empty root matches nothing; for
// example, root "E:\" matches "e:\Docs\a.txt" because both upper-case to "E:\".
bool OnDrive(const platform::Path& path, const platform::Path& driveRoot) {
    return !driveRoot.empty() && path.size() >= driveRoot.size() &&
           platform::UpperCase(path.substr(0, driveRoot.size())) == platform::UpperCase(driveRoot);
}

// The plain bytes a mount was writing become the container at its place,
// through a staging file beside it, as the mount itself would have sealed them.
bool Seal(const platform::Path& workFile, const JobJournal& journal) {
    platform::File plain;
    uint64_t size = 0;
    // A plain file over 32 bits is refused because WriteContainer takes its size as a uint32_t.
    if (!plain.OpenRead(workFile) || !plain.Size(&size) || size > 0xFFFFFFFFull) return false;
    platform::FileTimes times;
    // The plain copy's file times are handed on into the container.
    plain.GetTimes(&times);
    const platform::Path staging = StagingPathBeside(journal.destination);
    bool inMemory = false;
    // Both progress callbacks ignore their figure and always return true.
    const auto quiet = [](double) { return true; };
    if (WriteContainer(plain, static_cast<uint32_t>(size), FileNameOf(journal.source), times, staging, &inMemory, quiet,
                       quiet) != IoResult::kDone)
        return false;
    plain.Close();
    // When the move fails only the staging file goes, and the destination keeps whatever it held.
    if (!PutInPlace(staging, journal.destination)) {
        platform::RemoveFile(staging);
        return false;
    }
    return true;
}

// A staging file beside a place is a half-written leftover once the run that
// wrote it is gone.
void RemoveStagingFilesBeside(const platform::Path& place) {
    // Every staging-named file in the place's folder is removed, not just this job's, which is
    // only right while no job runs.
    const platform::Path folder = FolderOf(place);
    for (const std::u16string& name : platform::ListFolder(folder))
        if (IsStagingName(name)) platform::RemoveFile(folder + name);
}

// A mount that still runs owns its work files.
bool MountStillRuns(const JobJournal& journal) {
    // A note carrying this process's own id cannot belong to a live mount here, so only another
    // running process keeps the work file back.
    return journal.processId != platform::CurrentProcessId() && platform::ProcessIsRunning(journal.processId);
}

void RecoverSeal(const platform::Path& workFile, const JobJournal& journal, const platform::Path& driveRoot,
                 std::vector<std::u16string>* told) {
    // While its mount runs, the work file and the note are left untouched.
    if (MountStillRuns(journal)) return;
    // Sealed under another vault's key, the bytes would be lost to this one.
    if (!OnDrive(journal.destination, driveRoot) || !g_nameCipher.IsKeyed() || KeyIdOf(g_vaultKey) != journal.keyId) {
        told->push_back(platform::FormatText(
            u"A file that was being saved as %s when Vaultkeep was interrupted waits in %s.  It is encrypted into "
            u"place when that drive's vault is opened.",
            {journal.source, workFile}));
        return;
    }
    // Leftover staging files beside the destination are cleared before a new one is written there.
    RemoveStagingFilesBeside(journal.destination);
    if (!Seal(workFile, journal)) {
        told->push_back(platform::FormatText(
            u"A file that was being saved as %s when Vaultkeep was interrupted could not be encrypted onto the "
            u"drive.  Its plain copy waits in %s and is tried again at the next start.",
            {journal.source, workFile}));
        return;
    }
    // The work file goes before its note: stopping between the two steps in the other order would
    // leave a work file with no note, which the next start deletes as unneeded.
    platform::RemoveFile(workFile);
    RemoveJobJournal(workFile);
    told->push_back(platform::FormatText(
        u"Vaultkeep was interrupted while it saved %s.  The file has been encrypted and put back on the drive as %s.",
        {journal.source, journal.destination}));
}

// One work file and its note; appends what the user must hear.
void Recover(const platform::Path& workFile, const platform::Path& driveRoot, std::vector<std::u16string>* told) {
    JobJournal journal;
    const bool noted = platform::FileExists(JournalPathOf(workFile));
    // Work file gone: a seal note whose mount still runs is kept, and any other note without its
    // file is removed.
    if (!platform::FileExists(workFile)) {
        // A mount notes an empty copy before it makes it.
        if (noted && ReadJobJournal(workFile, &journal) && journal.kind == JobJournal::Kind::kSeal &&
            MountStillRuns(journal))
            return;
        RemoveJobJournal(workFile);
        return;
    }
    // A missing or unreadable note means the drive was never touched, so the work file is
    // redundant.
    if (!noted || !ReadJobJournal(workFile, &journal)) {
        // The note is complete before the file on the drive is touched: without
        // one (or with one cut short) the run ended while the drive was whole.
        platform::RemoveFile(workFile);
        RemoveJobJournal(workFile);
        return;
    }
    if (journal.kind == JobJournal::Kind::kSeal) {
        RecoverSeal(workFile, journal, driveRoot, told);
        return;
    }
    // Where the work file's container belongs, and whether the drive still has
    // the file it stands for.
    const platform::Path place = journal.kind == JobJournal::Kind::kEncrypt ? journal.destination : journal.source;
    // Off this drive the file is kept and the note stays, unless KeepWorkFile moves the file and
    // removes the note itself.
    if (!OnDrive(place, driveRoot)) {
        told->push_back(KeepForTheUser(workFile, place));
        return;
    }
    // Encrypting: the drive is whole while the plain source exists, or while a container of the
    // work file's size is at the place. For example, a job cut short after the container landed
    // and the plain file was deleted still counts as whole. Decrypting: the drive is whole while
    // the container at the source exists.
    const bool driveIsWhole =
        journal.kind == JobJournal::Kind::kEncrypt
            ? platform::FileExists(journal.source) || (platform::FileExists(place) && SameSize(place, workFile))
            : platform::FileExists(journal.source);
    if (driveIsWhole) {
        platform::RemoveFile(workFile);
    } else if (!platform::FileExists(place) && PutBack(workFile, place)) {
        told->push_back(platform::FormatText(
            journal.kind == JobJournal::Kind::kEncrypt
                ? u"Vaultkeep was interrupted while it encrypted %s.  The encrypted file has been put back on the "
                  u"drive as %s."
                : u"Vaultkeep was interrupted while it decrypted %s.  The encrypted file has been put back on the "
                  u"drive as %s.",
            {journal.kind == JobJournal::Kind::kEncrypt ? journal.source : journal.destination, place}));
    } else {
        told->push_back(KeepForTheUser(workFile, place));
    }
    // The note goes only once the work file is gone; a work file that could not be moved keeps its
    // note for the next start.
    if (!platform::FileExists(workFile)) RemoveJobJournal(workFile);
    // No job runs before start-up ends.
    RemoveStagingFilesBeside(place);
}

// One note line: the path as UTF-8 followed by a newline.
std::string Line(const platform::Path& path) { return platform::ToUtf8(path) + "\n"; }

}  // namespace

platform::Path JournalPathOf(const platform::Path& workFile) { return workFile + kJournalSuffix; }

// ReplaceAtomically moves the work file to the kept name. On failure the work file's own path is
// returned with its note left in place; on success the note is removed after the move.
platform::Path KeepWorkFile(const platform::Path& workFile) {
    const platform::Path kept = KeptCopyPath(u".vxx");
    if (!platform::ReplaceAtomically(workFile, kept)) return workFile;
    RemoveJobJournal(workFile);
    return kept;
}

// For example, a seal with key id 7 and process 4242 writes "seal", the source and the
// destination, then a last line "7 4242"; the other kinds write three lines.
bool WriteJobJournal(const platform::Path& workFile, const JobJournal& journal) {
    const char* kind = journal.kind == JobJournal::Kind::kEncrypt   ? "encrypt\n"
                       : journal.kind == JobJournal::Kind::kDecrypt ? "decrypt\n"
                                                                    : "seal\n";
    std::string text = std::string(kind) + Line(journal.source) + Line(journal.destination);
    if (journal.kind == JobJournal::Kind::kSeal)
        text += std::to_string(journal.keyId) + " " + std::to_string(journal.processId) + "\n";
    const platform::Path path = JournalPathOf(workFile);
    platform::File file;
    // After any failure the partial note is closed and removed, so it leaves nothing
    // ReadJobJournal could accept.
    if (!file.Create(path, 0) || !file.Write(text.data(), text.size()) || !file.Flush() || !file.Close()) {
        // Windows removes no file that is still open.
        file.Close();
        platform::RemoveFile(path);
        return false;
    }
    return true;
}

bool ReadJobJournal(const platform::Path& workFile, JobJournal* journal) {
    platform::File file;
    uint64_t size = 0;
    // A note over 8192 bytes is refused, and the whole note must come back in a single read.
    if (!file.OpenRead(JournalPathOf(workFile)) || !file.Size(&size) || size > 8192) return false;
    std::string text(static_cast<size_t>(size), '\0');
    size_t got = 0;
    if (!file.Read(&text[0], text.size(), &got) || got != text.size()) return false;
    std::vector<std::string> lines;
    size_t start = 0;
    // Text after the last newline is dropped, so a note cut short mid-line loses that line and
    // fails the line count below.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (lines.size() < 3 || lines[1].empty() || lines[2].empty()) return false;
    if (lines[0] == "encrypt")
        journal->kind = JobJournal::Kind::kEncrypt;
    else if (lines[0] == "decrypt")
        journal->kind = JobJournal::Kind::kDecrypt;
    else if (lines[0] == "seal")
        journal->kind = JobJournal::Kind::kSeal;
    else
        return false;
    // Exactly three lines for encrypt or decrypt and four for a seal; anything more or less is
    // rejected.
    if (lines.size() != (journal->kind == JobJournal::Kind::kSeal ? 4u : 3u)) return false;
    if (journal->kind == JobJournal::Kind::kSeal) {
        unsigned long keyId = 0, processId = 0;
        char rest = 0;
        // sscanf returns 2 only for two numbers with nothing after them, since any trailing
        // character would also fill `rest`; values beyond 32 bits are refused.
        if (std::sscanf(lines[3].c_str(), "%lu %lu%c", &keyId, &processId, &rest) != 2 || keyId > 0xFFFFFFFFul ||
            processId > 0xFFFFFFFFul)
            return false;
        journal->keyId = static_cast<uint32_t>(keyId);
        journal->processId = static_cast<uint32_t>(processId);
    }
    journal->source = platform::FromUtf8(lines[1]);
    journal->destination = platform::FromUtf8(lines[2]);
    return true;
}

void RemoveJobJournal(const platform::Path& workFile) { platform::RemoveFile(JournalPathOf(workFile)); }

std::vector<std::u16string> RecoverInterruptedJobs(const platform::Path& driveRoot) {
    std::vector<std::u16string> told;
    const platform::Path folder = WorkFolder();
    // Copies kept by earlier runs first: those kept below get their own message.
    for (const std::u16string& name : platform::ListFolder(folder)) {
        // The prefix length leaves out the array's terminator.
        if (name.compare(0, sizeof kKeptPrefix / sizeof(char16_t) - 1, kKeptPrefix) != 0) continue;
        told.push_back(platform::FormatText(
            u"An encrypted copy of a file that could not be put back on the drive waits in %s.  Copy it onto the "
            u"drive to decrypt it there.",
            {folder + name}));
    }
    // Every job's work file, and every note whose work file is gone.
    std::vector<std::u16string> workFiles;
    // The suffix length leaves out the terminator.
    const size_t suffix = sizeof kJournalSuffix / sizeof(char16_t) - 1;
    for (const std::u16string& name : platform::ListFolder(folder)) {
        // A name must be longer than ".job" to count as a note.
        const bool isNote = name.size() > suffix && name.compare(name.size() - suffix, suffix, kJournalSuffix) == 0;
        const std::u16string workName = isNote ? name.substr(0, name.size() - suffix) : name;
        if (!IsWorkFileName(workName)) continue;
        // A work file and its note map to the same name, which is listed only once.
        if (std::find(workFiles.begin(), workFiles.end(), workName) == workFiles.end()) workFiles.push_back(workName);
    }
    for (const std::u16string& name : workFiles) Recover(folder + name, driveRoot, &told);
    return told;
}

#include "library/LibraryRestore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <utility>

#include "store/StoreFileGuards.h"

namespace quelmora {
namespace {

constexpr const char* UndoSuffix = ".undo";
constexpr const char* IncomingSuffix = ".incoming";

constexpr std::string_view StepCopying = "copying";
constexpr std::string_view StepPlacing = "placing";
constexpr std::string_view StepUndoing = "undoing";

bool WriteJournal(const LibraryPair& library, std::string_view step) {
    return ReplaceFile(RestoreJournalPath(library), step, Durability::Synced);
}

void RemoveJournal(const LibraryPair& library) {
    ::unlink(RestoreJournalPath(library).c_str());
    SyncDirectory(DirectoryOf(library.main));
}

bool AnyFile(const LibraryPair& pair) {
    return FileExists(pair.main) || FileExists(pair.companion);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Keeps the library pair under the kept names: hard links keep the very files; a file system without them gets a
// consistent copy instead.
bool KeepLibrary(const LibraryPair& library, const LibraryPair& kept) {
    RemovePair(kept);
    if (::link(library.main.c_str(), kept.main.c_str()) == 0 &&
        ::link(library.companion.c_str(), kept.companion.c_str()) == 0) {
        SyncDirectory(DirectoryOf(library.main));
        return true;
    }
    RemovePair(kept);
    return CopyLibraryPair(library, kept);
}

// Puts what is there of the kept pair back over the library, companion first as every pair move does. A library
// file that is still the kept one (a hard link to it) only loses the extra name: rename() would leave both names.
void PutBack(const LibraryPair& kept, const LibraryPair& library) {
    ::unlink((library.main + "-journal").c_str());
    ::unlink((library.companion + "-journal").c_str());
    for (const auto& [from, to] : {std::pair{kept.companion, library.companion}, std::pair{kept.main, library.main}}) {
        if (!FileExists(from)) continue;
        if (SameFile(from, to)) {
            ::unlink(from.c_str());
        } else {
            ::rename(from.c_str(), to.c_str());
        }
    }
    SyncDirectory(DirectoryOf(library.main));
}

// Moves what is left of the complete incoming copy into place: both files, or the main file alone when the
// companion went before the crash.
bool MoveRestOfCopy(const LibraryPair& incoming, const LibraryPair& library) {
    if (FileExists(incoming.companion)) return MovePairIntoPlace(incoming, library);
    if (!FileExists(incoming.main)) return true;
    const bool moved = ::rename(incoming.main.c_str(), library.main.c_str()) == 0;
    SyncDirectory(DirectoryOf(library.main));
    return moved;
}

}  // namespace

std::string RestoreJournalPath(const LibraryPair& library) {
    return library.main + ".restore";
}

bool RestoreUnsettled(const LibraryPair& library) {
    return FileExists(RestoreJournalPath(library)) || AnyFile(library.WithSuffix(UndoSuffix)) ||
           AnyFile(library.WithSuffix(IncomingSuffix));
}

bool SettleInterruptedRestore(const LibraryPair& library) {
    RemoveReplaceTemporaries(RestoreJournalPath(library));  // a journal entry killed before its rename
    if (!RestoreUnsettled(library)) return true;
    const LibraryPair kept = library.WithSuffix(UndoSuffix);
    const LibraryPair incoming = library.WithSuffix(IncomingSuffix);
    std::string step;
    const bool journaled = ReadWholeFile(RestoreJournalPath(library), step);
    if (journaled && step == StepCopying) {
        // The library was never touched.
        RemovePair(incoming);
        RemovePair(kept);
    } else if (journaled && step == StepPlacing) {
        if (MoveRestOfCopy(incoming, library)) RemovePair(kept);
    } else if (AnyFile(kept)) {
        // Undoing, or a kept pair without a journal (left by a restore of an earlier version): the library as it
        // was before the restore goes back.
        PutBack(kept, library);
        RemovePair(incoming);
    } else {
        RemovePair(incoming);
    }
    if (AnyFile(kept) || AnyFile(incoming)) return false;
    RemoveJournal(library);
    return !FileExists(RestoreJournalPath(library));
}

bool PutPairOverLibrary(const LibraryPair& copy, const LibraryPair& library) {
    // Whatever an earlier restore left is settled first; a restore that cannot be settled blocks the next one.
    if (!SettleInterruptedRestore(library)) return false;
    const LibraryPair kept = library.WithSuffix(UndoSuffix);
    const LibraryPair incoming = library.WithSuffix(IncomingSuffix);
    auto giveUp = [&] {
        RemovePair(incoming);
        RemovePair(kept);
        RemoveJournal(library);
        return false;
    };
    if (!WriteJournal(library, StepCopying)) return giveUp();
    ReachStep("restore-started");
    if (!CopyLibraryPairAs(copy, incoming, PairCheck::Opens)) return giveUp();
    ReachStep("restore-copied");
    const bool hadLibrary = FileExists(library.main) && FileExists(library.companion);
    if (hadLibrary && !KeepLibrary(library, kept)) return giveUp();
    ReachStep("restore-kept");
    SyncDirectory(DirectoryOf(library.main));
    if (!WriteJournal(library, StepPlacing)) return giveUp();
    ReachStep("restore-placing");
    if (MovePairIntoPlace(incoming, library)) {
        ReachStep("restore-placed");
        RemovePair(kept);
        ReachStep("restore-kept-removed");
        RemoveJournal(library);
        return true;
    }
    // A rename failed: the kept pair goes back over both files (should even that fail, the journal and the kept
    // files stay, and the next start tries again rather than lose them).
    if (!WriteJournal(library, StepUndoing)) return false;
    ReachStep("restore-undoing");
    PutBack(kept, library);
    RemovePair(incoming);
    if (!AnyFile(kept)) RemoveJournal(library);
    return false;
}

}  // namespace quelmora

// CopyLibraryPair and PairCopy: the consistent copy of a library pair, declared in LibraryFiles.h.
#include <sqlite3.h>

#include <atomic>

#include "store/LibraryFiles.h"
#include "store/SqliteHandles.h"
#include "store/StoreFileGuards.h"

namespace quelmora {
namespace {

// Pages copied between two looks at a cancel: 256 pages of the memo file's 64 KB are 16 MB.
constexpr int PagesPerStep = 256;

}  // namespace

struct PairCopy::Impl {
    Connection source;
    bool snapshot = false;
    std::atomic<bool> cancelled = false;

    void LetSnapshotGo() {
        if (snapshot) source.Exec("COMMIT");
        snapshot = false;
        source.Close();
    }

    // Copies one schema of the source connection into a new database file at path.
    bool BackUpInto(const char* schema, const std::string& path) {
        Connection target;
        if (target.Open(FileUri(path, "rwc"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) return false;
        sqlite3_backup* backup = sqlite3_backup_init(target.Get(), "main", source.Get(), schema);
        if (!backup) return false;
        int stepped = SQLITE_OK;
        while (stepped == SQLITE_OK && !cancelled) stepped = sqlite3_backup_step(backup, PagesPerStep);
        const int finished = sqlite3_backup_finish(backup);
        return stepped == SQLITE_DONE && finished == SQLITE_OK;
    }

    // The snapshot into the new pair `fresh`, checked; nothing of it is left on failure. Lets the snapshot go.
    bool CopyAs(const LibraryPair& fresh, PairCheck check) {
        if (!snapshot) return false;
        RemovePair(fresh);
        bool ok = BackUpInto("main", fresh.main) && BackUpInto("companion", fresh.companion);
        LetSnapshotGo();
        ReachStep("copy-pages");
        if (ok && check == PairCheck::Opens && !cancelled) {
            // The pages are copied as they are, damage included: the copy must pass what the library's own open
            // checks, or the library would have been set aside as broken.
            RecordStore copy;
            copy.GiveUpWhen(&cancelled);
            ok = copy.OpenPairReadOnly(fresh.main, fresh.companion);
        }
        ok = ok && !cancelled;
        if (!ok) RemovePair(fresh);
        return ok;
    }
};

PairCopy::PairCopy() : impl_(std::make_unique<Impl>()) {}

PairCopy::~PairCopy() {
    impl_->LetSnapshotGo();
}

void PairCopy::Cancel() {
    impl_->cancelled = true;
}

bool PairCopy::TakeSnapshot(const LibraryPair& from) {
    Impl& d = *impl_;
    d.LetSnapshotGo();
    // An empty or cut-off file would pass for an empty database and replace a good copy with nothing.
    if (CheckFileShape(from.main) != OpenError::None || CheckFileShape(from.companion) != OpenError::None) return false;
    // Read-write, as the program opens the pair: a reader may not roll back a hot journal, and a copy of files
    // with a hot journal beside them would be no consistent state at all.
    if (d.source.Open(FileUri(from.main, "rw"), SQLITE_OPEN_READWRITE) != SQLITE_OK) return false;
    Statement attach(d.source.Get(), "ATTACH DATABASE ? AS companion");
    attach.Bind(1, std::string_view(FileUri(from.companion, "rw")));
    // One read transaction over both files, started by reading each: hot journals are rolled back now and no
    // writer commits until the snapshot is let go.
    d.snapshot = attach.Run() && d.source.Exec("BEGIN") == SQLITE_OK &&
                 d.source.Exec(
                     "SELECT count(*) FROM main.sqlite_master; "
                     "SELECT count(*) FROM companion.sqlite_master") == SQLITE_OK;
    if (!d.snapshot) d.LetSnapshotGo();
    return d.snapshot;
}

bool PairCopy::Finish(const LibraryPair& to, PairCheck check) {
    const LibraryPair temporary = to.WithSuffix(".copy");
    bool ok = impl_->CopyAs(temporary, check) && !impl_->cancelled;
    if (ok) ReachStep("copy-made");
    ok = ok && MovePairIntoPlace(temporary, to);
    if (!ok) RemovePair(temporary);
    return ok;
}

bool CopyLibraryPairAs(const LibraryPair& from, const LibraryPair& fresh, PairCheck check) {
    PairCopy copy;
    return copy.TakeSnapshot(from) && copy.impl_->CopyAs(fresh, check);
}

bool CopyLibraryPair(const LibraryPair& from, const LibraryPair& to, PairCheck check) {
    PairCopy copy;
    return copy.TakeSnapshot(from) && copy.Finish(to, check);
}

}  // namespace quelmora

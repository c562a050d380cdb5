// CopyLibraryPair: the consistent copy of a library pair, declared in LibraryFiles.h.
#include <sqlite3.h>

#include "store/LibraryFiles.h"
#include "store/SqliteHandles.h"
#include "store/StoreFileGuards.h"

namespace quelmora {
namespace {

// Copies one schema of the source connection into a new database file at path.
bool BackUpInto(Connection& source, const char* schema, const std::string& path) {
    Connection target;
    if (target.Open(FileUri(path, "rwc"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) return false;
    sqlite3_backup* backup = sqlite3_backup_init(target.Get(), "main", source.Get(), schema);
    if (!backup) return false;
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    return stepped == SQLITE_DONE && finished == SQLITE_OK;
}

}  // namespace

bool CopyLibraryPairAs(const LibraryPair& from, const LibraryPair& fresh, PairCheck check) {
    // An empty or cut-off file would pass for an empty database and replace a good copy with nothing.
    if (CheckFileShape(from.main) != OpenError::None || CheckFileShape(from.companion) != OpenError::None) return false;
    RemovePair(fresh);

    bool ok = false;
    {
        // Read-write, as the program opens the pair: a reader may not roll back a hot journal, and a copy of
        // files with a hot journal beside them would be no consistent state at all.
        Connection source;
        if (source.Open(FileUri(from.main, "rw"), SQLITE_OPEN_READWRITE) == SQLITE_OK) {
            Statement attach(source.Get(), "ATTACH DATABASE ? AS companion");
            attach.Bind(1, std::string_view(FileUri(from.companion, "rw")));
            // One read transaction over both files, started by reading each: hot journals are rolled back now
            // and no writer commits until both files are copied.
            ok = attach.Run() && source.Exec("BEGIN") == SQLITE_OK &&
                 source.Exec(
                     "SELECT count(*) FROM main.sqlite_master; "
                     "SELECT count(*) FROM companion.sqlite_master") == SQLITE_OK;
            ok = ok && BackUpInto(source, "main", fresh.main) && BackUpInto(source, "companion", fresh.companion);
            source.Exec("COMMIT");
        }
    }
    if (ok && check == PairCheck::Opens) {
        // The pages are copied as they are, damage included: the copy must pass what the library's own open
        // checks, or the library would have been set aside as broken.
        RecordStore copy;
        ok = copy.OpenPairReadOnly(fresh.main, fresh.companion);
    }
    if (!ok) RemovePair(fresh);
    return ok;
}

bool CopyLibraryPair(const LibraryPair& from, const LibraryPair& to, PairCheck check) {
    const LibraryPair temporary = to.WithSuffix(".copy");
    if (!CopyLibraryPairAs(from, temporary, check)) return false;
    ReachStep("copy-made");
    const bool ok = MovePairIntoPlace(temporary, to);
    if (!ok) RemovePair(temporary);
    return ok;
}

}  // namespace quelmora

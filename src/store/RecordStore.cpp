/*
 * Keeps a library as two SQLite files on one connection: the main file's records table and meta
 * table, and a companion file, attached as "companion", with the memo columns and a meta table of
 * its own. In memory it mirrors the row order: record number n is seqs[n-1], marks holds each
 * record's deleted mark, and current is the record that reads and writes apply to (0 for none).
 * Every write goes through BeginWrite and EndWrite, and a write of several statements sits inside
 * Savepoint and ReleaseSavepoint, so a failure undoes only that operation. The in-memory lists
 * change only after the savepoint succeeds. ReadSession keeps several reads in one read
 * transaction, Batch gathers writes into one commit, and the tree's parent indices are cached in
 * meta rows that are used only while a stamp of the live keys still matches.
 */
#include "store/RecordStore.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "store/RecordStoreImpl.h"
#include "store/StoreFileGuards.h"
#include "text/GbkText.h"

namespace quelmora {

// The main file's meta rows in which WriteTreeParents keeps the tree's parent indices: one row with the stamp of
// the live records and their count, and the values in rows of TreeParentsChunk records each ("treeParents:0", …),
// so that a change rewrites only the rows whose values changed.
constexpr const char* TreeParentsKey = "treeParents";
// Each chunk row holds 1000 values of 4 bytes each, so a full row is 4000 bytes; 2500 live records
// take 3 rows, and the last of them holds 500 values.
constexpr std::size_t TreeParentsChunk = 1000;
// GLOB 'treeParents:*' matches only the numbered chunk rows and not the header row, so both
// conditions are needed to remove every row.
constexpr const char* DropTreeParentsSql =
    "DELETE FROM main.meta WHERE key = 'treeParents' OR key GLOB 'treeParents:*'";

// Statements are cached by their SQL text and reset on each call, so every caller starts stepping
// from the first row. SQL that fails to compile is not cached: each call compiles it again and
// returns null.
Statement* RecordStore::Impl::Prepare(const std::string& sql) {
    auto it = statements.find(sql);
    if (it == statements.end()) {
        Statement stmt(db.Get(), sql);
        if (!stmt.Valid()) return nullptr;
        it = statements.emplace(sql, std::move(stmt)).first;
    }
    it->second.Reset();
    return &it->second;
}

bool RecordStore::Impl::Run(const std::string& sql) {
    Statement* stmt = Prepare(sql);
    return stmt && stmt->Run();
}

// Cached statements are dropped before db.Close because they belong to the connection. keepLock
// lets a reopen of the same library keep the lock it already holds (see PrepareOpen). The rest
// resets every in-memory cache, so nothing from the old library carries over into the next one.
void RecordStore::Impl::CloseConnection(bool keepLock) {
    if (snapshotHeld) Run("COMMIT");
    snapshotHeld = false;
    readStatements.clear();
    statements.clear();
    readDepth = 0;
    readOpen = false;
    db.Close();
    if (!keepLock) lock.Release();
    seqs.clear();
    marks.clear();
    markedCount = 0;
    current = 0;
    inTransaction = false;
    batchAbandoned = false;
    treeParentsStale = false;
    keptKnown = false;
    keptParents.clear();
    knownField = 0;
    knownValues.clear();
    damagedKnown = false;
    damagedStructures.clear();
    layout = {};
    path.clear();
    readOnly = false;
}

// The new lists are built in locals and moved in only after the step loop ends with SQLITE_DONE,
// so a step error leaves the old lists in place. current is clamped to the new count: with current
// at 10 and 8 records found, it becomes 8. The cached column values and the damaged-structure list
// are dropped because row order may have changed.
bool RecordStore::Impl::LoadRecordList() {
    // A mark whose record's structure is damaged is not taken for one: the record stays, shown where it stands.
    Statement* stmt = Prepare("SELECT seq, " + MarkedSql() + " FROM main.records ORDER BY seq");
    if (!stmt) return false;
    std::vector<std::int64_t> newSeqs;
    std::vector<char> newMarks;
    std::size_t marked = 0;
    int rc;
    while ((rc = stmt->Step()) == SQLITE_ROW) {
        newSeqs.push_back(stmt->Int(0));
        bool mark = stmt->Int(1) != 0;
        newMarks.push_back(mark ? 1 : 0);
        marked += mark ? 1 : 0;
    }
    stmt->Reset();
    if (rc != SQLITE_DONE) return false;
    seqs = std::move(newSeqs);
    marks = std::move(newMarks);
    markedCount = marked;
    if (current > seqs.size()) current = seqs.size();
    knownField = 0;
    knownValues.clear();
    damagedKnown = false;
    return true;
}

// Keeps the cached column (knownValues of knownField) in step with a write to one record. A value
// that is neither an integer nor a bool cannot be cached, so it drops the whole cache rather than
// leave one entry wrong.
void RecordStore::Impl::NoteInteger(int field, std::size_t index, const FieldValue& value) {
    if (field != knownField || knownField == 0 || index >= knownValues.size()) return;
    if (const auto* i = std::get_if<std::int32_t>(&value))
        knownValues[index] = *i;
    else if (const auto* b = std::get_if<bool>(&value))
        knownValues[index] = *b ? 1 : 0;
    else
        knownField = 0;
}

// Every write runs inside a transaction over both files; the generation counter goes up in both, which is
// what tells a later open that the two files were last written together.
bool RecordStore::Impl::BeginWrite() {
    // The checks run in this order because each one refuses a write before anything is begun.
    if (!Writable()) return false;
    damagedKnown = false;  // a write may mend or change what the last pass found
    // What an abandoned batch would still write is rolled back when the batch ends: refuse it now.
    if (batchAbandoned && batchDepth > 0) return false;
    // Inside an open transaction, such as a batch, the write joins it, unless SQLite has already
    // rolled that transaction back on its own.
    if (inTransaction) return !TransactionLost();
    // Without the checksum triggers of this connection, no write begins at all.
    if (triggersMissing) return false;
    // Not one commit before the start-up copy is in place: it must hold the library as the run found it.
    if (writeHold) std::exchange(writeHold, nullptr)->Wait();
    // The read transaction must be committed first, because SQLite cannot start a transaction
    // inside another one on the same connection.
    EndReadTransaction();
    // IMMEDIATE takes the write lock now, so a library that is busy fails here before any
    // statement runs. On failure, reading resumes.
    if (!Run("BEGIN IMMEDIATE")) {
        ResumeReadTransaction();
        return false;
    }
    // The checksums' counter moves with the generation; a build that does not keep them moves only the latter.
    if (!Run("UPDATE main.meta SET value = value + 1 WHERE key = 'generation'") ||
        (sumsKept && !Run("INSERT OR REPLACE INTO main.meta (key, value) SELECT 'sums', value FROM main.meta WHERE "
                          "key = 'generation'")) ||
        !Run("UPDATE companion.meta SET value = value + 1 WHERE key = 'generation'")) {
        // The rollback undoes any counter that was already raised, so the two files' generations
        // stay equal.
        Run("ROLLBACK");
        ResumeReadTransaction();
        return false;
    }
    // inTransaction becomes true only once the counters in both files have moved.
    inTransaction = true;
    // A library from before checksums gains them here. When that fails the write goes on without them, and
    // the library keeps counting as one without checksums.
    const bool upgrade = (!sumsKept && !layout.checkedFields.empty()) || !structureSumsKept;
    // UpgradeSums rolls back to its own savepoint when it fails. The write is abandoned only if
    // that failure cost the whole transaction.
    if (upgrade && !UpgradeSums() && TransactionLost()) return false;
    // When sums are kept, the 'sums' row was just copied from the generation, so the marker agrees
    // again.
    markerAgrees = true;
    return true;
}

// Commits unless a batch is open. A failed commit rolls everything back since the transaction began, so the
// in-memory record list is read again.
bool RecordStore::Impl::EndWrite() {
    // A transaction that SQLite lost reports failure even inside a batch. Otherwise an open batch
    // defers the commit to its outermost end.
    if (TransactionLost()) return false;
    if (batchDepth > 0 || !inTransaction) return true;
    return Commit();
}

// treeParentsStale is taken first, so the flag is cleared on every path out of this method. An
// abandoned batch rolls back everything since BEGIN IMMEDIATE and then reloads the lists from the
// files.
bool RecordStore::Impl::Commit() {
    const bool dropTreeParents = std::exchange(treeParentsStale, false);
    if (std::exchange(batchAbandoned, false)) {
        if (inTransaction) {
            inTransaction = false;
            keptKnown = false;
            Run("ROLLBACK");
            ReloadAfterRollback();
            ResumeReadTransaction();
        }
        return false;
    }
    if (!inTransaction) return true;
    // A change to the records drops the kept tree parents in the same commit. A swap of two live
    // records leaves the set and order of live keys, and so the stamp, unchanged; only this drop
    // stops one record's parent from being read for the other.
    if (dropTreeParents) keptKnown = false;
    if (dropTreeParents && !Run(DropTreeParentsSql)) {
        inTransaction = false;
        Run("ROLLBACK");
        ReloadAfterRollback();
        ResumeReadTransaction();
        return false;
    }
    inTransaction = false;
    // inTransaction is cleared before COMMIT. If the commit fails, the explicit ROLLBACK and the
    // reload bring memory back to what the files hold.
    bool ok = Run("COMMIT");
    if (!ok) {
        Run("ROLLBACK");
        ReloadAfterRollback();
        keptKnown = false;
    }
    ResumeReadTransaction();
    return ok;
}

// The flag is set under the mutex before notify_all, so a waiter cannot miss the wake-up between
// checking the flag and starting to wait. Every waiter wakes.
void WriteHold::Release() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

// Returns at once if the hold was released earlier. Otherwise it blocks until Release is called.
void WriteHold::Wait() const {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return released_; });
}

bool WriteHold::Released() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return released_;
}

// Only the next BeginWrite waits on this hold. It then drops the hold, so later writes never wait.
void RecordStore::HoldWritesUntil(std::shared_ptr<const WriteHold> hold) {
    impl_->writeHold = std::move(hold);
}

// Waits as a write would, without writing, and drops the hold so that no later write waits again.
void RecordStore::WaitForHeldWrites() {
    if (impl_->writeHold) std::exchange(impl_->writeHold, nullptr)->Wait();
}

// keep is computed before the close: when the lock already held is the one for the library about
// to open, the close keeps it. Pending writes are committed before the connection goes.
bool RecordStore::Impl::PrepareOpen(const std::string& mainPath) {
    const bool keep = lock.Holds(LibraryPair::ForMainFile(mainPath).LockPath());
    if (IsOpen()) Commit();
    CloseConnection(keep);
    return keep;
}

// A held snapshot's transaction is left alone here; only CloseConnection ends it.
void RecordStore::Impl::EndReadTransaction() {
    if (!readOpen || snapshotHeld) return;
    readOpen = false;
    Run("COMMIT");
}

// Within a read session, reads go on in a read transaction of their own once a write has committed.
void RecordStore::Impl::ResumeReadTransaction() {
    if (readDepth > 0 && !readOpen && !inTransaction && !snapshotHeld && IsOpen()) readOpen = Run("BEGIN");
}

// Slots are indexed by field number, and slot 0 is never used. A slot points into the Prepare
// cache, so both are cleared together in CloseConnection.
Statement* RecordStore::Impl::ReadStatement(int field) {
    std::size_t slot = static_cast<std::size_t>(field);
    if (readStatements.size() <= slot) readStatements.resize(slot + 1, nullptr);
    if (readStatements[slot]) {
        readStatements[slot]->Reset();
        return readStatements[slot];
    }
    readStatements[slot] = Prepare("SELECT " + ColumnName(field) + " FROM " + ColumnTable(field) + " WHERE seq = ?");
    return readStatements[slot];
}

// On failure the savepoint "op" is rolled back first. RELEASE runs in both cases so the savepoint
// never stays open. Then it checks whether the failure cost the whole transaction.
bool RecordStore::Impl::ReleaseSavepoint(bool ok) {
    if (!ok) Run("ROLLBACK TO op");
    Run("RELEASE op");
    if (!ok) TransactionLost();
    return ok;
}

// A full disk or an I/O error can make SQLite roll back the whole transaction, not just the failed statement. The
// writes of an open batch are then gone: the batch fails as a whole instead of going on in transactions of their
// own that would each commit at once.
bool RecordStore::Impl::TransactionLost() {
    // sqlite3_get_autocommit returns nonzero when no transaction is open. If the store believes
    // one is open but the connection is back in autocommit, SQLite rolled it back on its own.
    if (!inTransaction || !sqlite3_get_autocommit(db.Get())) return false;
    inTransaction = false;
    treeParentsStale = false;
    keptKnown = false;
    // From here on the batch's BeginWrite calls refuse, and its Commit reports failure.
    if (batchDepth > 0) batchAbandoned = true;
    ReloadAfterRollback();
    ResumeReadTransaction();
    return true;
}

// Field numbers start at 1, so field 1 is layout.fields[0]. A field of 0 or past the end yields
// nullptr.
const FieldDef* RecordStore::Impl::Field(int field) const {
    if (field < 1 || field > static_cast<int>(layout.fields.size())) return nullptr;
    return &layout.fields[static_cast<std::size_t>(field) - 1];
}

// Dereferences Field(field), so the caller passes a valid field.
std::string RecordStore::Impl::ColumnTable(int field) const {
    return Field(field)->type == FieldType::Memo ? "companion.memos" : "main.records";
}

// stored is a view into value's string, so value must outlive any use of stored. Memo fields and
// Text fields of width 0 are stored whole.
bool RecordStore::Impl::StoredText(int field, const FieldValue& value, std::string_view& stored) const {
    const FieldDef* def = Field(field);
    const auto* text = std::get_if<std::string>(&value);
    if (!def || !text || (def->type != FieldType::Text && def->type != FieldType::Memo)) return false;
    stored = *text;
    // A Text field of positive width stores what CutAtBoundary leaves of the text for that width.
    // The checksum and the comparison in CurrentHolds see the same cut text.
    if (def->type == FieldType::Text && def->width > 0)
        stored = CutAtBoundary(stored, static_cast<std::size_t>(def->width));
    return true;
}

// Binds value as field `field` would store it; false when the value cannot go into that field.
bool RecordStore::Impl::BindValue(Statement& stmt, int index, int field, const FieldValue& value) const {
    // Field(field) is dereferenced unchecked: callers pass only fields that Field accepts.
    const FieldDef* def = Field(field);
    switch (def->type) {
        case FieldType::Text:
        case FieldType::Memo: {
            std::string_view stored;
            if (!StoredText(field, value, stored)) return false;
            stmt.Bind(index, stored);
            return true;
        }
        case FieldType::Integer:
            // An Integer field also takes a bool, stored as 0 or 1.
            if (const auto* v = std::get_if<std::int32_t>(&value)) {
                stmt.Bind(index, *v);
                return true;
            }
            if (const auto* b = std::get_if<bool>(&value)) {
                stmt.Bind(index, *b ? 1 : 0);
                return true;
            }
            return false;
        case FieldType::Boolean:
            if (const auto* b = std::get_if<bool>(&value)) {
                stmt.Bind(index, *b ? 1 : 0);
                return true;
            }
            // A Boolean field takes an integer as true when it is nonzero: 7 binds as 1.
            if (const auto* v = std::get_if<std::int32_t>(&value)) {
                stmt.Bind(index, *v != 0 ? 1 : 0);
                return true;
            }
            return false;
    }
    return false;
}

// The value an unset field reads as. AppendRecord also uses it for fields past the end of the
// values it was given.
FieldValue RecordStore::Impl::EmptyValue(int field) const {
    switch (Field(field)->type) {
        case FieldType::Integer:
            return std::int32_t{0};
        case FieldType::Boolean:
            return false;
        default:
            return std::string();
    }
}

RecordStore::RecordStore() : impl_(std::make_unique<Impl>()) {}
RecordStore::~RecordStore() {
    CloseDatabase();
}

// Even when no library is open, a lock taken by TakeLock is released.
void RecordStore::CloseDatabase() {
    if (!impl_->IsOpen()) {
        impl_->lock.Release();
        return;
    }
    impl_->Commit();
    impl_->CloseConnection();
}

// Same as CloseDatabase, but the lock stays held for a reopen.
void RecordStore::CloseDatabaseKeepingLock() {
    if (impl_->IsOpen()) impl_->Commit();
    impl_->CloseConnection(true);
}

// When this library's lock is already held, PrepareOpen keeps it and there is nothing more to
// take.
OpenError RecordStore::TakeLock(const std::string& path) {
    if (impl_->PrepareOpen(path)) return OpenError::None;
    impl_->lastError = LockLibrary(impl_->lock, path);
    return impl_->lastError;
}

bool RecordStore::HoldsLock() const {
    return impl_->lock.Held();
}

bool RecordStore::IsOpen() const {
    return impl_->IsOpen();
}
bool RecordStore::IsReadOnly() const {
    return impl_->IsOpen() && impl_->readOnly;
}
OpenError RecordStore::LastOpenError() const {
    return impl_->lastError;
}

int RecordStore::RecordCount() const {
    return static_cast<int>(impl_->seqs.size());
}

// Clamps rather than refuses: with 12 records, n=0 goes to 1 and n=50 goes to 12. It fails only
// when there are no records.
bool RecordStore::GoToRecord(int n) {
    if (impl_->seqs.empty()) return false;
    int count = RecordCount();
    impl_->current = static_cast<std::size_t>(n < 1 ? 1 : n > count ? count : n);
    return true;
}

// Unlike GoToRecord, a number out of range is refused and current stays where it was.
bool RecordStore::ReachRecord(int n) {
    if (n < 1 || n > RecordCount()) return false;
    impl_->current = static_cast<std::size_t>(n);
    return true;
}

int RecordStore::CurrentRecordNumber() const {
    return static_cast<int>(impl_->current);
}

// An unknown field, or a closed store, reads as an empty string. With no current record, or no row
// found, the result is the field type's empty value.
FieldValue RecordStore::ReadField(int field) const {
    Impl& d = *impl_;
    if (!d.IsOpen() || !d.Field(field)) return std::string();
    FieldValue empty = d.EmptyValue(field);
    if (d.current == 0) return empty;
    Statement* stmt = d.ReadStatement(field);
    if (!stmt) return empty;
    stmt->Bind(1, d.seqs[d.current - 1]);
    FieldValue value = empty;
    if (stmt->Step() == SQLITE_ROW) {
        switch (d.Field(field)->type) {
            case FieldType::Integer:
                // The stored integer is truncated to 32 bits.
                value = static_cast<std::int32_t>(stmt->Int(0));
                break;
            case FieldType::Boolean:
                value = stmt->Int(0) != 0;
                break;
            default:
                value = stmt->Bytes(0);
        }
    }
    stmt->Reset();
    return value;
}

std::string RecordStore::ReadText(int field) const {
    FieldValue v = ReadField(field);
    auto* text = std::get_if<std::string>(&v);
    return text ? std::move(*text) : std::string();
}

std::int32_t RecordStore::ReadInteger(int field) const {
    FieldValue v = ReadField(field);
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return 0;
}

// No row (SQLITE_DONE) reads as empty text and still counts as success. The result is false only
// for an unusable field, no current record, or a step error.
bool RecordStore::ReadTextChecked(int field, std::string& text) const {
    Impl& d = *impl_;
    text.clear();
    const FieldDef* def = d.IsOpen() ? d.Field(field) : nullptr;
    if (!def || (def->type != FieldType::Text && def->type != FieldType::Memo) || d.current == 0) return false;
    Statement* stmt = d.ReadStatement(field);
    if (!stmt) return false;
    stmt->Bind(1, d.seqs[d.current - 1]);
    const int step = stmt->Step();
    if (step == SQLITE_ROW) text.assign(stmt->View(0));  // into the room text already has
    stmt->Reset();
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

bool RecordStore::ReadBoolean(int field) const {
    FieldValue v = ReadField(field);
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i != 0;
    return false;
}

// IS compares NULL with NULL as equal. Binding through BindValue makes a text that is too long
// compare in its cut form, as it would be written. Any failure answers false, so the caller goes
// on to write.
bool RecordStore::Impl::CurrentHolds(int field, const FieldValue& value) {
    Statement* same = Prepare("SELECT " + ColumnName(field) + " IS ? FROM " + ColumnTable(field) + " WHERE seq = ?");
    if (!same || !BindValue(*same, 1, field, value)) return false;
    same->Bind(2, seqs[current - 1]);
    const bool holds = same->Step() == SQLITE_ROW && same->Int(0) == 1;
    same->Reset();
    return holds;
}

bool RecordStore::WriteField(int field, const FieldValue& value) {
    Impl& d = *impl_;
    if (!d.Writable() || !d.Field(field) || d.current == 0) return false;
    // Outside a batch, a value the field already holds costs no transaction: a commit across both files is a
    // dozen syncs. Inside one, the write goes through the batch's own checks as any other.
    if (!d.inTransaction && d.batchDepth == 0 && d.CurrentHolds(field, value)) return true;
    Statement* stmt = d.Prepare("UPDATE " + d.ColumnTable(field) + " SET " + ColumnName(field) + " = ? WHERE seq = ?");
    if (!stmt || !d.BindValue(*stmt, 1, field, value)) return false;
    stmt->Bind(2, d.seqs[d.current - 1]);
    // The statement is prepared and bound before BeginWrite, so a value the field cannot hold
    // fails without opening a transaction.
    if (!d.BeginWrite()) return false;
    bool ok = stmt->Run();
    // Only the cached column is updated. Checksums follow through the connection's update
    // triggers.
    if (ok) d.NoteInteger(field, d.current - 1, value);
    return d.EndWrite() && ok;
}

bool RecordStore::AppendRecord(const std::vector<FieldValue>& values) {
    Impl& d = *impl_;
    // values[i] is field i+1. Fewer values are filled with empty ones, and more values than fields
    // are refused.
    if (!d.Writable() || values.size() > d.layout.fields.size()) return false;
    // With 3 values given, field 5 takes EmptyValue(5).
    auto valueOf = [&](int field) {
        return static_cast<std::size_t>(field) <= values.size() ? values[static_cast<std::size_t>(field) - 1]
                                                                : d.EmptyValue(field);
    };
    std::string fixedSql = "INSERT INTO main.records (deleted";
    std::string placeholders = "0";
    for (int f : d.layout.fixedFields) {
        fixedSql += ", " + ColumnName(f);
        placeholders += ", ?";
    }
    // With the checksums kept, the new record's come with it.
    const bool withSums = d.sumsKept;
    if (withSums) {
        for (int f : d.layout.checkedFields) {
            fixedSql += ", " + SumColumn(f);
            placeholders += ", ?";
        }
    }
    const bool withStructureSum = d.structureSumsKept;
    if (withStructureSum) {
        fixedSql += ", " + SumColumn(StructureField);
        placeholders += ", ?";
    }
    fixedSql += ") VALUES (" + placeholders + ")";
    std::string memoSql = "INSERT INTO companion.memos (seq";
    placeholders = "?";
    for (int f : d.layout.memoFields) {
        memoSql += ", " + ColumnName(f);
        placeholders += ", ?";
    }
    memoSql += ") VALUES (" + placeholders + ")";
    Statement* fixed = d.Prepare(fixedSql);
    Statement* memo = d.Prepare(memoSql);
    if (!fixed || !memo) return false;
    int index = 1;
    for (int f : d.layout.fixedFields)
        if (!d.BindValue(*fixed, index++, f, valueOf(f))) return false;
    if (withSums) {
        for (int f : d.layout.checkedFields) {
            const FieldValue value = valueOf(f);
            std::string_view stored;
            if (!d.StoredText(f, value, stored)) return false;
            // The checksum is taken over the text as stored, after any cut, so it matches what
            // SumOfValue would compute from the file.
            fixed->Bind(index++, TextChecksum(stored));
        }
    }
    if (withStructureSum) {
        // The list starts with the new deleted mark 0, then the structure fields in layout order.
        // This is the order StructureSumSql uses, so the sum equals what the structure trigger
        // would compute. A Boolean's integer is reduced to 0 or 1, as BindValue stores it.
        std::vector<std::int64_t> structure{0};
        for (int f : d.layout.structureFields) {
            const FieldValue value = valueOf(f);
            if (const auto* i = std::get_if<std::int32_t>(&value))
                structure.push_back(d.Field(f)->type == FieldType::Boolean ? (*i != 0 ? 1 : 0) : *i);
            else if (const auto* b = std::get_if<bool>(&value))
                structure.push_back(*b ? 1 : 0);
            else
                return false;
        }
        fixed->Bind(index++, StructureChecksum(structure));
    }
    // In the memo statement, parameter 1 is the seq, which is bound only after the main row
    // exists.
    index = 2;
    for (int f : d.layout.memoFields)
        if (!d.BindValue(*memo, index++, f, valueOf(f))) return false;
    if (!d.BeginWrite()) return false;
    bool ok = d.Savepoint() && fixed->Run();
    // The memo row takes the rowid of the main row just inserted as its seq, which ties the two
    // files' rows together.
    std::int64_t seq = sqlite3_last_insert_rowid(d.db.Get());
    if (ok) {
        memo->Bind(1, seq);
        ok = memo->Run();
    }
    // The write that brought the checksums in came after the record's values were bound without them.
    if (ok && ((!withSums && d.sumsKept) || (!withStructureSum && d.structureSumsKept))) ok = d.ComputeRecordSums(seq);
    ok = d.ReleaseSavepoint(ok);
    if (ok) {
        // The new record becomes the last one and the current one. The cached column grows with
        // it, so its size still equals the size of seqs.
        d.seqs.push_back(seq);
        d.marks.push_back(0);
        if (d.knownField != 0) {
            d.knownValues.push_back(0);
            d.NoteInteger(d.knownField, d.knownValues.size() - 1, valueOf(d.knownField));
        }
        d.current = d.seqs.size();
        // The kept tree parents no longer describe the live records.
        d.treeParentsStale = true;
    } else {
        // On failure the statements are reset, so they hold no unfinished step.
        fixed->Reset();
        memo->Reset();
    }
    return d.EndWrite() && ok;
}

// deleted is one of the structure trigger's columns, so the trigger refreshes the record's
// structure checksum along with the mark. An already marked record is written again, but the
// counters stay as they are.
bool RecordStore::MarkDeleted() {
    Impl& d = *impl_;
    if (!d.Writable() || d.current == 0) return false;
    Statement* stmt = d.Prepare("UPDATE main.records SET deleted = 1 WHERE seq = ?");
    if (!stmt) return false;
    stmt->Bind(1, d.seqs[d.current - 1]);
    if (!d.BeginWrite()) return false;
    bool ok = stmt->Run();
    // Changes the count only on a real change, so markedCount stays equal to the number of set
    // marks.
    if (ok && !d.marks[d.current - 1]) {
        d.marks[d.current - 1] = 1;
        ++d.markedCount;
        d.treeParentsStale = true;
    }
    return d.EndWrite() && ok;
}

// Sets or clears the deleted mark of every one of records in one commit (joining an open batch), or of none.
bool RecordStore::SetRecordMarks(const std::vector<int>& records, bool deleted) {
    Impl& d = *impl_;
    if (!d.Writable()) return false;
    // All numbers are checked before anything is written, so a single bad number means no record
    // is written.
    for (int record : records)
        if (record < 1 || record > RecordCount()) return false;
    Statement* stmt = d.Prepare(deleted ? "UPDATE main.records SET deleted = 1 WHERE seq = ?"
                                        : "UPDATE main.records SET deleted = 0 WHERE seq = ?");
    if (!stmt) return false;
    if (!d.BeginWrite()) return false;
    bool ok = d.Savepoint();
    for (std::size_t i = 0; ok && i < records.size(); ++i) {
        stmt->Bind(1, d.seqs[static_cast<std::size_t>(records[i]) - 1]);
        ok = stmt->Run();
    }
    ok = d.ReleaseSavepoint(ok);
    if (ok) {
        for (int record : records) {
            char& mark = d.marks[static_cast<std::size_t>(record) - 1];
            // A record listed twice changes its mark only once: {3, 3} with deleted raises
            // markedCount by 1.
            if (static_cast<bool>(mark) != deleted) {
                mark = deleted ? 1 : 0;
                if (deleted)
                    ++d.markedCount;
                else
                    --d.markedCount;
                d.treeParentsStale = true;
            }
        }
    }
    return d.EndWrite() && ok;
}

bool RecordStore::MarkRecordsDeleted(const std::vector<int>& records) {
    return SetRecordMarks(records, true);
}

bool RecordStore::UnmarkRecordsDeleted(const std::vector<int>& records) {
    return SetRecordMarks(records, false);
}

// Index 0 of the result is unused. With count 5 and records {2, 4}, records 1, 3 and 5 become 1, 2
// and 3, and 2 and 4 become 4 and 5. Moved records take the end places in the order they are
// listed, so {4, 2} gives 4→4 and 2→5.
std::vector<int> RecordNumbersAfterMoveToEnd(int count, const std::vector<int>& records) {
    std::vector<int> after(static_cast<std::size_t>(count) + 1, 0);
    std::vector<char> moving(static_cast<std::size_t>(count) + 1, 0);
    for (int r : records) moving[static_cast<std::size_t>(r)] = 1;
    int next = 1;
    for (int r = 1; r <= count; ++r)
        if (!moving[static_cast<std::size_t>(r)]) after[static_cast<std::size_t>(r)] = next++;
    for (int r : records) after[static_cast<std::size_t>(r)] = next++;
    return after;
}

// A record's number is its place in the order of its key, so a record changes place when its key does, in both
// files; the rows keep every field.
bool RecordStore::SwapRecords(int a, int b) {
    // seq is each row's key, so no two rows may hold the same one at once.
    Impl& d = *impl_;
    const int count = RecordCount();
    if (!d.Writable() || a < 1 || b < 1 || a > count || b > count) return false;
    if (a == b) return true;
    Statement* fixed = d.Prepare("UPDATE main.records SET seq = ? WHERE seq = ?");
    Statement* memo = d.Prepare("UPDATE companion.memos SET seq = ? WHERE seq = ?");
    if (!fixed || !memo) return false;
    const std::int64_t seqA = d.seqs[static_cast<std::size_t>(a) - 1];
    const std::int64_t seqB = d.seqs[static_cast<std::size_t>(b) - 1];
    // seqs is in key order, so one past its last key is unused. Three renames, A→spare, B→A,
    // spare→B, swap the two rows without a moment where two rows share a key.
    const std::int64_t spare = d.seqs.back() + 1;
    auto rekey = [&](std::int64_t from, std::int64_t to) {
        for (Statement* stmt : {fixed, memo}) {
            stmt->Reset();
            stmt->Bind(1, to);
            stmt->Bind(2, from);
            if (!stmt->Run()) return false;
        }
        return true;
    };
    if (!d.BeginWrite()) return false;
    // Each rename runs in both files, so a record's memo row keeps its seq.
    bool ok = d.Savepoint() && rekey(seqA, spare) && rekey(seqB, seqA) && rekey(spare, seqB);
    ok = d.ReleaseSavepoint(ok);
    if (ok) {
        // seqs stays as it was: the same keys in the same order now name the swapped rows. Marks
        // and cached values follow their rows, while current keeps its number and so shows the
        // other record.
        std::swap(d.marks[static_cast<std::size_t>(a) - 1], d.marks[static_cast<std::size_t>(b) - 1]);
        if (d.knownField != 0)
            std::swap(d.knownValues[static_cast<std::size_t>(a) - 1], d.knownValues[static_cast<std::size_t>(b) - 1]);
        d.treeParentsStale = true;
    }
    return d.EndWrite() && ok;
}

// A record listed twice is refused, since it would be renamed twice.
bool RecordStore::MoveRecordsToEnd(const std::vector<int>& records) {
    Impl& d = *impl_;
    const int count = RecordCount();
    if (!d.Writable()) return false;
    std::vector<char> listed(static_cast<std::size_t>(count) + 1, 0);
    for (int r : records) {
        if (r < 1 || r > count || listed[static_cast<std::size_t>(r)]) return false;
        listed[static_cast<std::size_t>(r)] = 1;
    }
    if (records.empty()) return true;
    Statement* fixed = d.Prepare("UPDATE main.records SET seq = ? WHERE seq = ?");
    Statement* memo = d.Prepare("UPDATE companion.memos SET seq = ? WHERE seq = ?");
    if (!fixed || !memo) return false;
    if (!d.BeginWrite()) return false;
    bool ok = d.Savepoint();
    // New keys start past the largest one, in the listed order, so every moved row lands on an
    // unused key.
    std::int64_t next = d.seqs.back() + 1;
    std::vector<std::int64_t> newSeqs;
    newSeqs.reserve(records.size());
    for (std::size_t i = 0; ok && i < records.size(); ++i, ++next) {
        for (Statement* stmt : {fixed, memo}) {
            stmt->Reset();
            stmt->Bind(1, next);
            stmt->Bind(2, d.seqs[static_cast<std::size_t>(records[i]) - 1]);
            ok = ok && stmt->Run();
        }
        newSeqs.push_back(next);
    }
    ok = d.ReleaseSavepoint(ok);
    if (ok) {
        // Each record moves to its number from RecordNumbersAfterMoveToEnd, taking its mark and
        // cached value with it. The slots at the end then receive the new keys.
        const std::vector<int> after = RecordNumbersAfterMoveToEnd(count, records);
        std::vector<std::int64_t> seqs(d.seqs.size());
        std::vector<char> marks(d.marks.size());
        std::vector<std::int32_t> known(d.knownValues.size());
        for (int r = 1; r <= count; ++r) {
            const auto to = static_cast<std::size_t>(after[static_cast<std::size_t>(r)]) - 1;
            seqs[to] = d.seqs[static_cast<std::size_t>(r) - 1];
            marks[to] = d.marks[static_cast<std::size_t>(r) - 1];
            if (d.knownField != 0) known[to] = d.knownValues[static_cast<std::size_t>(r) - 1];
        }
        d.knownValues = std::move(known);
        for (std::size_t i = 0; i < records.size(); ++i)
            seqs[static_cast<std::size_t>(count) - records.size() + i] = newSeqs[i];
        d.seqs = std::move(seqs);
        d.marks = std::move(marks);
        // current follows its record: in the {2, 4} example, current 2 becomes 4.
        if (d.current != 0) d.current = static_cast<std::size_t>(after[d.current]);
        d.treeParentsStale = true;
    }
    return d.EndWrite() && ok;
}

bool RecordStore::IsDeleted() const {
    const Impl& d = *impl_;
    return d.current != 0 && d.marks[d.current - 1] != 0;
}

bool RecordStore::PurgeDeleted() {
    Impl& d = *impl_;
    if (!d.Writable()) return false;
    if (d.markedCount == 0) return true;  // nothing to do, nothing to write
    // Only marks that their record's structure checksum vouches for: a mark that a flipped bit set is no reason
    // to remove a node. Each marked record goes by its key, so the purge costs what was deleted, not what is kept.
    Statement* fixed = d.Prepare("DELETE FROM main.records WHERE seq = ? AND " + d.MarkedSql());
    Statement* memo = d.Prepare("DELETE FROM companion.memos WHERE seq = ?");
    if (!fixed || !memo) return false;
    if (!d.BeginWrite()) return false;
    bool ok = d.Savepoint();
    std::vector<char> removed(d.seqs.size(), 0);
    for (std::size_t i = 0; ok && i < d.seqs.size(); ++i) {
        if (!d.marks[i]) continue;
        fixed->Reset();
        fixed->Bind(1, d.seqs[i]);
        ok = fixed->Run();
        // A row whose structure checksum does not vouch for its mark changes nothing. Its memo row
        // then stays, and the record is kept.
        if (!ok || sqlite3_changes(d.db.Get()) == 0) continue;
        memo->Reset();
        memo->Bind(1, d.seqs[i]);
        ok = memo->Run();
        removed[i] = 1;
    }
    ok = d.ReleaseSavepoint(ok);
    if (ok) {
        // The rest close up in their order. A mark the purge did not vouch for no longer counts, as at an open.
        std::size_t kept = 0;
        const bool known = d.knownField != 0;
        for (std::size_t i = 0; i < d.seqs.size(); ++i) {
            if (removed[i]) continue;
            d.seqs[kept] = d.seqs[i];
            d.marks[kept] = 0;
            if (known) d.knownValues[kept] = d.knownValues[i];
            ++kept;
        }
        d.seqs.resize(kept);
        d.marks.resize(kept);
        if (known) d.knownValues.resize(kept);
        d.markedCount = 0;
        // current is clamped to what is left: with current 9 and 7 records left it becomes 7. It
        // becomes 1 if it was 0 and records remain, and 0 if none remain.
        d.current = d.seqs.empty() ? 0 : std::min(d.current == 0 ? 1 : d.current, d.seqs.size());
    }
    return d.EndWrite() && ok;
}

// The tree-parent rows go in the same savepoint as the records, so the file never keeps parents
// for records that are gone.
bool RecordStore::ClearRecords() {
    Impl& d = *impl_;
    if (!d.Writable()) return false;
    if (!d.BeginWrite()) return false;
    bool ok = d.Savepoint() && d.Run("DELETE FROM companion.memos") && d.Run("DELETE FROM main.records") &&
              d.Run(DropTreeParentsSql);
    ok = d.ReleaseSavepoint(ok);
    if (ok) {
        d.seqs.clear();
        d.marks.clear();
        d.knownValues.clear();
        d.markedCount = 0;
        d.current = 0;
    }
    // Cleared even on failure, since what the file holds is then no longer known.
    d.keptKnown = false;
    return d.EndWrite() && ok;
}

namespace {

// Writes the lowest byte first: 0x01020304 with 4 bytes gives 04 03 02 01.
void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller makes sure that at+bytes does not pass the end of in. ReadTreeParents checks the
// sizes first.
std::uint64_t GetLittleEndian(const std::string& in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t{static_cast<unsigned char>(in[at + i])} << (8 * i);
    return value;
}

// The checksum of the kept tree shape: of its header's stamp and count and of every value.
std::int64_t TreeParentsChecksum(const std::string& header, const std::vector<std::int32_t>& parents) {
    // The header's bytes, followed by each value as 4 bytes with the lowest byte first.
    std::string bytes = header;
    for (std::int32_t parent : parents) PutLittleEndian(bytes, static_cast<std::uint32_t>(parent), 4);
    return TextChecksum(bytes);
}

}  // namespace

// A hash of the keys of the live records and their count: a record appended, marked or moved to another key
// changes it. One multiply-xor round per key (splitmix64's finaliser), since it runs over every record.
std::uint64_t RecordStore::Impl::LiveRecordsStamp(const std::vector<std::int64_t>& liveSeqs) {
    auto mix = [](std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };
    // Starting from the count, and feeding each key into the hash so far, means the same keys in
    // another order give a different stamp.
    std::uint64_t hash = mix(liveSeqs.size());
    for (std::int64_t seq : liveSeqs) hash = mix(hash ^ static_cast<std::uint64_t>(seq)) + 0x9e3779b97f4a7c15ull;
    return hash;
}

// The column of each part of the tree comes from fields. A field missing, or of the wrong type,
// reads as a literal instead: an empty blob for the name and 0 for parent, kind and expanded.
// Columns 0 to 5 are fixed, and the structure columns follow from 6.
std::vector<TreeFields> RecordStore::ReadTreeFields(const TreeFieldNumbers& fields) const {
    Impl& d = *impl_;
    std::vector<TreeFields> result;
    if (!d.IsOpen()) return result;
    // The records and the kept tree parents from one state of the files.
    ReadSession session(*this);
    auto column = [&d](int field, FieldType type, const char* empty) {
        const FieldDef* def = d.Field(field);
        return def && def->type == type ? ColumnName(field) : std::string(empty);
    };
    // Parents are cached and replaced only when the parent field is an Integer field.
    const bool parentField = column(fields.parent, FieldType::Integer, "") != "";
    // The same pass checks every record's structure (for RecordsWithDamagedStructure): its mark, its fields
    // that are not text and its checksum, from column 6 on.
    const bool structures = d.structureSumsKept;
    std::string structureColumns;
    if (structures) {
        structureColumns = ", deleted";
        for (int field : d.layout.structureFields) structureColumns += ", " + ColumnName(field);
        structureColumns += ", " + SumColumn(StructureField);
    }
    // MarkedSql reads a mark only where the structure checksum vouches for it, so a record whose
    // mark is not vouched for counts as live here.
    Statement* stmt =
        d.Prepare("SELECT " + d.MarkedSql() + ", " + column(fields.name, FieldType::Text, "x''") + ", " +
                  column(fields.parent, FieldType::Integer, "0") + ", " + column(fields.kind, FieldType::Integer, "0") +
                  ", " + column(fields.expanded, FieldType::Boolean, "0") + ", seq" + structureColumns +
                  " FROM main.records ORDER BY seq");
    if (!stmt) return result;
    result.reserve(d.seqs.size());
    std::vector<std::int64_t> liveSeqs;
    liveSeqs.reserve(d.seqs.size());
    std::vector<std::int32_t> stored;
    stored.reserve(parentField ? d.seqs.size() : 0);
    std::vector<int> damaged;
    int rc;
    while ((rc = stmt->Step()) == SQLITE_ROW) {
        if (structures) {
            const FieldCheck check = d.CheckStructureRow(*stmt, 6);
            // Damaged records are listed by their 1-based record number.
            if (check == FieldCheck::Damaged || check == FieldCheck::ChecksumDamaged)
                damaged.push_back(static_cast<int>(result.size()) + 1);
        }
        TreeFields row;
        row.deleted = stmt->Int(0) != 0;
        row.name = stmt->Bytes(1);
        row.parent = static_cast<std::int32_t>(stmt->Int(2));
        row.kind = static_cast<std::int32_t>(stmt->Int(3));
        row.expanded = stmt->Int(4) != 0;
        if (!row.deleted) liveSeqs.push_back(stmt->Int(5));
        if (parentField) stored.push_back(row.parent);
        result.push_back(std::move(row));
    }
    stmt->Reset();
    // The list is cached only when the pass covered every record of the list and no write is open,
    // since an uncommitted write may still roll back.
    if (structures && rc == SQLITE_DONE && result.size() == d.seqs.size() && !d.inTransaction) {
        d.damagedStructures = std::move(damaged);
        d.damagedKnown = true;
    }
    if (!parentField) return result;
    // The parent field as the records hold it, for StoredIntegers, when the pass read every record of the list.
    if (d.Writable() && rc == SQLITE_DONE && stored.size() == d.seqs.size()) {
        d.knownField = fields.parent;
        d.knownValues = std::move(stored);
    }
    std::vector<std::int32_t> kept;
    // Kept values are in live-record order, so at advances only on live rows. If the kept values
    // do not match the live records, the rows keep the parent values their fields hold.
    if (!d.ReadTreeParents(liveSeqs, kept)) return result;
    std::size_t at = 0;
    for (TreeFields& row : result)
        if (!row.deleted) row.parent = kept[at++];
    // What the file holds now, as long as no write of this connection is under way: the next write of the tree
    // parents then rewrites only the rows that change.
    if (d.Writable() && !d.inTransaction) {
        d.keptParents = std::move(kept);
        d.keptKnown = true;
    }
    return result;
}

// Only Integer fields can be read this way. The cache answers only when its size still equals the
// record count.
std::vector<std::int32_t> RecordStore::StoredIntegers(int field) const {
    Impl& d = *impl_;
    const FieldDef* def = d.IsOpen() ? d.Field(field) : nullptr;
    if (!def || def->type != FieldType::Integer) return {};
    if (field == d.knownField && d.knownValues.size() == d.seqs.size()) return d.knownValues;
    ReadSession session(*this);
    Statement* stmt = d.Prepare("SELECT " + ColumnName(field) + " FROM main.records ORDER BY seq");
    if (!stmt) return {};
    std::vector<std::int32_t> values;
    values.reserve(d.seqs.size());
    int rc;
    while ((rc = stmt->Step()) == SQLITE_ROW) values.push_back(static_cast<std::int32_t>(stmt->Int(0)));
    stmt->Reset();
    if (rc != SQLITE_DONE || values.size() != d.seqs.size()) return {};
    // The values are cached only on a writable connection.
    if (d.Writable()) {
        d.knownField = field;
        d.knownValues = values;
    }
    return values;
}

// Header layout: bytes 0–7 are the stamp, 8–11 the count, 12–19 the checksum of those and of every
// value, and 20–27 the checksum of bytes 0–19. check stays Unchecked for a 12-byte header, and for
// a header kept for other records.
bool RecordStore::Impl::ReadTreeParents(const std::vector<std::int64_t>& liveSeqs, std::vector<std::int32_t>& kept,
                                        FieldCheck* check) {
    Statement* header =
        Prepare(std::string("SELECT CAST(value AS BLOB) FROM main.meta WHERE key = '") + TreeParentsKey + "'");
    if (!header) return false;
    std::string value;
    if (header->Step() == SQLITE_ROW) value = header->Bytes(0);
    header->Reset();
    // 12 bytes: stamp and count, as older builds wrote it. 28: then the checksum of those and of every value, and
    // the checksum of the first 20 bytes, so that a damaged header is told from one kept for other records.
    const bool summed = value.size() == 28;
    if (check) *check = FieldCheck::Unchecked;
    // A summed header whose own checksum fails is reported as damage, and nothing is read.
    if (summed && CheckChecksum(static_cast<std::int64_t>(GetLittleEndian(value, 20, 8)),
                                Crc32(std::string_view(value).substr(0, 20))) != FieldCheck::Intact) {
        if (check) *check = FieldCheck::Damaged;
        return false;
    }
    // A header of any other size, or a stamp or count that differs from the live records, means
    // the rows were kept for another state. The result is then false without any damage reported.
    if ((value.size() != 12 && !summed) || GetLittleEndian(value, 0, 8) != LiveRecordsStamp(liveSeqs) ||
        GetLittleEndian(value, 8, 4) != liveSeqs.size())
        return false;
    // Rounds up: 2500 live records need 3 chunks.
    const std::size_t chunks = (liveSeqs.size() + TreeParentsChunk - 1) / TreeParentsChunk;
    Statement* rows = Prepare("SELECT key, CAST(value AS BLOB) FROM main.meta WHERE key GLOB 'treeParents:*'");
    if (!rows) return false;
    kept.assign(liveSeqs.size(), 0);
    std::vector<char> seen(chunks, 0);
    std::size_t found = 0;
    bool ok = true;
    while (ok && rows->Step() == SQLITE_ROW) {
        const std::string key = rows->Bytes(0);
        const std::string chunk = rows->Bytes(1);
        std::size_t k = 0;
        // At most 9 digits, so k cannot overflow. "treeParents:12" has 2 digits and gives k = 12.
        const std::size_t digits = key.size() - std::strlen("treeParents:");
        ok = digits > 0 && digits < 10;
        for (std::size_t i = key.size() - digits; ok && i < key.size(); ++i) {
            ok = key[i] >= '0' && key[i] <= '9';
            k = k * 10 + static_cast<std::size_t>(key[i] - '0');
        }
        // A chunk number out of range, or one seen twice, rejects the whole set.
        if (!ok || k >= chunks || seen[k]) {
            ok = false;
            break;
        }
        const std::size_t first = k * TreeParentsChunk;
        // The last chunk is shorter: with 2500 live records, chunk 2 starts at 2000, holds 500
        // values, and must be 2000 bytes long.
        const std::size_t count = std::min(TreeParentsChunk, liveSeqs.size() - first);
        if (chunk.size() != 4 * count) {
            ok = false;
            break;
        }
        // The value goes through uint32 to int32 so that a negative parent comes back as it was
        // written.
        for (std::size_t i = 0; i < count; ++i)
            kept[first + i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLittleEndian(chunk, 4 * i, 4)));
        seen[k] = 1;
        ++found;
    }
    rows->Reset();
    // Every chunk must be present.
    ok = ok && found == chunks;
    // An unsummed header gives no verdict: the result is just whether the rows were complete.
    if (!summed) return ok;
    if (!ok) {
        if (check) *check = FieldCheck::Damaged;
        return false;
    }
    // Kept with a checksum: values that do not match it are not used, and say so.
    ok = ok &&
         TreeParentsChecksum(value.substr(0, 12), kept) == static_cast<std::int64_t>(GetLittleEndian(value, 12, 8));
    if (check) *check = ok ? FieldCheck::Intact : FieldCheck::Damaged;
    return ok;
}

// Keys of the unmarked records, in list order, which is the order the stamp and kept values use.
std::vector<std::int64_t> RecordStore::Impl::LiveSeqs() const {
    std::vector<std::int64_t> live;
    live.reserve(seqs.size() - markedCount);
    for (std::size_t i = 0; i < seqs.size(); ++i)
        if (!marks[i]) live.push_back(seqs[i]);
    return live;
}

// parents holds one value per record in list order. Values of marked records are dropped, and the
// 28-byte header is built in the layout ReadTreeParents expects.
bool RecordStore::WriteTreeParents(const std::vector<std::int32_t>& parents) {
    Impl& d = *impl_;
    if (!d.Writable() || parents.size() != d.seqs.size()) return false;
    std::vector<std::int64_t> liveSeqs;
    std::vector<std::int32_t> live;
    liveSeqs.reserve(d.seqs.size() - d.markedCount);
    live.reserve(d.seqs.size() - d.markedCount);
    for (std::size_t i = 0; i < d.seqs.size(); ++i) {
        if (d.marks[i]) continue;
        liveSeqs.push_back(d.seqs[i]);
        live.push_back(parents[i]);
    }
    std::string header;
    PutLittleEndian(header, Impl::LiveRecordsStamp(liveSeqs), 8);
    PutLittleEndian(header, live.size(), 4);
    // At this point the header holds only the stamp and count, so the values' checksum covers
    // those 12 bytes, as ReadTreeParents checks it.
    PutLittleEndian(header, static_cast<std::uint64_t>(TreeParentsChecksum(header, live)), 8);
    PutLittleEndian(header, static_cast<std::uint64_t>(TextChecksum(header)), 8);
    Statement* put = d.Prepare("INSERT OR REPLACE INTO main.meta (key, value) VALUES (?, ?)");
    Statement* remove = d.Prepare("DELETE FROM main.meta WHERE key = ?");
    if (!put || !remove) return false;
    if (!d.BeginWrite()) return false;
    bool ok = d.Savepoint();
    // Rows whose values the file holds already are left alone; without knowing them, every row is written anew.
    if (ok && !d.keptKnown) {
        ok = d.Run(DropTreeParentsSql);
        d.keptParents.clear();
    }
    // Empty after the drop above, so then every chunk counts as changed and is written.
    const std::vector<std::int32_t>& old = d.keptParents;
    const std::size_t chunks = (live.size() + TreeParentsChunk - 1) / TreeParentsChunk;
    const std::size_t oldChunks = (old.size() + TreeParentsChunk - 1) / TreeParentsChunk;
    if (ok) {
        put->BindText(1, TreeParentsKey);
        put->Bind(2, header);
        ok = put->Run();
    }
    std::string chunk;
    // Runs over the larger of the new and old chunk counts, so rows past the new end are removed:
    // 3000 old values and 1500 new ones drop chunk 2.
    for (std::size_t k = 0; ok && k < std::max(chunks, oldChunks); ++k) {
        const std::string key = std::string(TreeParentsKey) + ":" + std::to_string(k);
        const std::size_t first = k * TreeParentsChunk;
        if (k >= chunks) {
            remove->BindText(1, key);
            ok = remove->Run();
            continue;
        }
        const std::size_t end = std::min(first + TreeParentsChunk, live.size());
        // A chunk is skipped only when it has the same length and the same values. A last chunk
        // growing from 500 to 600 values is rewritten.
        if (k < oldChunks && std::min(first + TreeParentsChunk, old.size()) == end &&
            std::equal(live.begin() + static_cast<std::ptrdiff_t>(first),
                       live.begin() + static_cast<std::ptrdiff_t>(end),
                       old.begin() + static_cast<std::ptrdiff_t>(first)))
            continue;
        chunk.clear();
        for (std::size_t i = first; i < end; ++i) PutLittleEndian(chunk, static_cast<std::uint32_t>(live[i]), 4);
        put->BindText(1, key);
        put->Bind(2, chunk);
        ok = put->Run();
    }
    ok = d.ReleaseSavepoint(ok);
    // keptParents now matches the file. Clearing the stale flag keeps Commit from dropping the
    // rows just written, which already reflect every earlier change.
    if (ok) {
        d.keptParents = std::move(live);
        d.keptKnown = true;
        d.treeParentsStale = false;
    } else {
        // After a failure, what the file holds is not known.
        d.keptKnown = false;
    }
    return d.EndWrite() && ok;
}

// A probe first, so that with no rows kept, no transaction is begun.
bool RecordStore::DropTreeParents() {
    Impl& d = *impl_;
    if (!d.Writable()) return false;
    // None kept: nothing to write, and outside a batch no commit either.
    Statement* any = d.Prepare("SELECT 1 FROM main.meta WHERE key = 'treeParents' OR key GLOB 'treeParents:*' LIMIT 1");
    if (!any) return false;
    const int found = any->Step();
    any->Reset();
    if (found == SQLITE_DONE) {
        d.keptKnown = false;
        return true;
    }
    if (!d.BeginWrite()) return false;
    bool ok = d.Run(DropTreeParentsSql);
    d.keptKnown = false;
    return d.EndWrite() && ok;
}

// Sessions nest: only the outermost one begins the read transaction and ends it. A session over a
// closed store does nothing.
RecordStore::ReadSession::ReadSession(const RecordStore& store) : store_(store), active_(store.impl_->IsOpen()) {
    if (!active_) return;
    Impl& d = *store_.impl_;
    if (d.readDepth++ == 0) d.ResumeReadTransaction();
}

RecordStore::ReadSession::~ReadSession() {
    if (!active_) return;
    Impl& d = *store_.impl_;
    if (d.readDepth > 0 && --d.readDepth == 0) d.EndReadTransaction();
}

// Only a writable store counts the batch. Writes made while it is open join one transaction that
// EndWrite leaves open.
RecordStore::Batch::Batch(RecordStore& store) : store_(store), active_(store.impl_->Writable()) {
    if (active_) ++store_.impl_->batchDepth;
}

RecordStore::Batch::~Batch() {
    // A destructor cannot tell anyone: a caller that must know commits first.
    (void)Commit();
}

// A second call does nothing. An inner batch only lowers the depth, and the outermost one commits,
// or rolls back if any batch was abandoned.
bool RecordStore::Batch::Commit() {
    if (!active_) return true;
    active_ = false;
    Impl& d = *store_.impl_;
    if (d.batchDepth > 0 && --d.batchDepth == 0) return d.Commit();
    return true;
}

// If this is the outermost batch, Commit rolls back now. Otherwise the rollback waits for the
// outermost batch to end, and BeginWrite refuses every write until then.
void RecordStore::Batch::Abandon() {
    if (!active_) return;
    active_ = false;
    Impl& d = *store_.impl_;
    d.batchAbandoned = true;
    if (d.batchDepth > 0 && --d.batchDepth == 0) d.Commit();
}

}  // namespace quelmora

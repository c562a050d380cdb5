#pragma once
// The record store's inner state, shared by its two halves: the schema and open protocol (StoreSchema.cpp) and
// the cursor, fields and transactions (RecordStore.cpp).
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "store/SqliteHandles.h"

namespace quelmora {

inline std::string ColumnName(int field) {
    return "f" + std::to_string(field);
}

// The checksum of text or memo field `field`, kept beside the record's fixed fields in the main file; "sum0" is
// that of the record's structure (StructureField).
inline std::string SumColumn(int field) {
    return "sum" + std::to_string(field);
}

// A checksum as the store keeps it: the CRC-32 in the low 32 bits, and in the next 31 a check of those (never 0;
// a checksum written before it had one has 0 there).
std::int64_t SealChecksum(std::uint32_t crc);
// The checksum the store keeps of a text or memo value (CRC-32 of its bytes, sealed).
std::int64_t TextChecksum(std::string_view bytes);
// The checksum of a record's structure: its deleted mark and the values of its fixed fields that are not text.
std::int64_t StructureChecksum(const std::vector<std::int64_t>& values);
// What stored, a checksum, says of a value whose CRC-32 is crc.
FieldCheck CheckChecksum(std::int64_t stored, std::uint32_t crc);
std::uint32_t Crc32(std::string_view bytes);
// Makes the checksums callable from SQL on this connection, for the triggers and the upgrade.
bool RegisterChecksumFunction(sqlite3* db);

struct Layout {
    std::vector<FieldDef> fields;
    std::vector<int> fixedFields;      // field numbers kept in the main file
    std::vector<int> memoFields;       // field numbers kept in the companion
    std::vector<int> checkedFields;    // text and memo fields, each with a checksum column
    std::vector<int> structureFields;  // integer and boolean fields: with the mark, the structure
};

struct RecordStore::Impl {
    Connection db;
    FileLock lock;
    std::string path;
    bool readOnly = false;
    OpenError lastError = OpenError::None;
    Layout layout;
    // Record n is seqs[n - 1]; marks[n - 1] says whether it is marked deleted.
    std::vector<std::int64_t> seqs;
    std::vector<char> marks;
    std::size_t markedCount = 0;
    std::size_t current = 0;  // 1-based; 0 when there is no current record
    int batchDepth = 0;
    bool batchAbandoned = false;  // a batch gave up: the transaction is rolled back when the outermost one ends
    bool inTransaction = false;
    // The open transaction changed which records are live or their keys without writing the tree parents again:
    // the kept ones are dropped before it commits.
    bool treeParentsStale = false;
    // The kept tree parents as the file holds them, when known (read or written by this connection).
    std::vector<std::int32_t> keptParents;
    bool keptKnown = false;
    // What one Integer field holds in every record, record by record as seqs, when known (knownField 0: none):
    // the tree's parent field once ReadTreeFields has read it, kept up by every write since, so that writing the
    // tree's shape at shutdown compares in memory instead of reading every record. Forgotten whenever the record
    // list is read again (a rollback among those).
    int knownField = 0;
    std::vector<std::int32_t> knownValues;
    // The records whose structure does not match its checksum, as ReadTreeFields found them in its pass; known
    // until the next write, so that RecordsWithDamagedStructure right after it costs no second pass.
    std::vector<int> damagedStructures;
    bool damagedKnown = false;
    // A read session keeps one read transaction open, so a pass over many records takes the file locks and
    // checks the journals once instead of once per read.
    int readDepth = 0;
    bool readOpen = false;
    // A read-only store keeps the read transaction of its open until it closes: one state of the files.
    bool snapshotHeld = false;
    // The checksum columns of the texts, and that of the structure, are there.
    bool sumsKept = false;
    bool structureSumsKept = false;
    bool markerAgrees = true;
    bool triggersMissing = false;                // the checksum triggers could not be put in place: nothing is written
    std::shared_ptr<const WriteHold> writeHold;  // HoldWritesUntil
    bool checkOnlyMainFile = false;              // CheckOnlyMainFileAtNextOpen
    const std::atomic<bool>* giveUp = nullptr;   // GiveUpWhen
    std::unordered_map<std::string, Statement> statements;
    std::vector<Statement*> readStatements;  // by field number; they point into `statements`

    bool IsOpen() const { return db.Get() != nullptr; }
    bool Writable() const { return IsOpen() && !readOnly; }
    Statement* Prepare(const std::string& sql);
    bool Run(const std::string& sql);
    // Closes the connection; the writer's lock goes too unless keepLock.
    void CloseConnection(bool keepLock = false);
    // Ahead of an open or create of the library at mainPath: an open connection is closed, and a lock held for
    // another library let go. True when the lock held is this library's, to be kept whatever the open does.
    bool PrepareOpen(const std::string& mainPath);
    bool LoadRecordList();
    // Keeps knownValues in step: record `index` (0-based) now holds value in field `field`.
    void NoteInteger(int field, std::size_t index, const FieldValue& value);
    // Every write runs inside a transaction over both files; the generation counter goes up in both, which is
    // what tells a later open that the two files were last written together.
    bool BeginWrite();
    // Commits unless a batch is open. A failed commit rolls everything back since the transaction began, so the
    // in-memory record list is read again.
    bool EndWrite();
    bool Commit();
    void EndReadTransaction();
    // Within a read session, reads go on in a read transaction of their own once a write has committed.
    void ResumeReadTransaction();
    Statement* ReadStatement(int field);
    // A write made of several statements is all or nothing even inside a batch.
    bool Savepoint() { return Run("SAVEPOINT op"); }
    bool ReleaseSavepoint(bool ok);
    // True when SQLite rolled the open transaction back by itself (the state is then read again).
    bool TransactionLost();
    const FieldDef* Field(int field) const;
    std::string ColumnTable(int field) const;
    // The bytes a text or memo field stores for value (a Text field's cut to its width); false for other values.
    bool StoredText(int field, const FieldValue& value, std::string_view& stored) const;
    // Binds value as field `field` would store it; false when the value cannot go into that field.
    bool BindValue(Statement& stmt, int index, int field, const FieldValue& value) const;
    // True when the current record's field already holds exactly what writing value would store.
    bool CurrentHolds(int field, const FieldValue& value);
    FieldValue EmptyValue(int field) const;
    // Identifies the records not marked deleted, for the kept tree parents (WriteTreeParents).
    static std::uint64_t LiveRecordsStamp(const std::vector<std::int64_t>& liveSeqs);
    // The kept tree parents of the live records (their keys in order); false when there are none or they belong
    // to other records.
    // check, when given, says whether they matched their checksum.
    bool ReadTreeParents(const std::vector<std::int64_t>& liveSeqs, std::vector<std::int32_t>& kept,
                         FieldCheck* check = nullptr);
    std::vector<std::int64_t> LiveSeqs() const;

    // Checksums (RecordChecksums.cpp). Reads whether the library keeps them and, on a writable connection, puts
    // in place (or takes away) the triggers that write a field's checksum with every write of the field.
    bool ReadSumState();
    // Within the open write transaction: adds the checksum columns a library from before lacks and computes every
    // record's checksums. False, with nothing of it kept, when that failed.
    bool UpgradeSums();
    // The SET list that computes every checksum of a main.records row from its stored values.
    std::string SumsFromValues() const;
    // SQL over a main.records row (its columns named with prefix, "" or "OLD." …): the structure's checksum; whether
    // it matches the stored one (a row without one counts as matching); whether the row counts as marked deleted
    // (marked, and the mark vouched for: a record whose structure is damaged is never taken for deleted).
    std::string StructureSumSql(const std::string& prefix) const;
    std::string StructureIntactSql(const std::string& prefix) const;
    std::string MarkedSql() const;
    FieldCheck CheckStructureRow(Statement& stmt, int firstColumn) const;
    // Computes the checksums of one record from what it stores.
    bool ComputeRecordSums(std::int64_t seq);
    // After a rollback the schema and the marks may be those from before the transaction.
    void ReloadAfterRollback();
    FieldCheck CheckRow(Statement& stmt, int valueColumn, int sumColumn) const;

    // The open protocol (StoreSchema.cpp).
    OpenError Open(const std::string& mainPath, const std::string& companionPath, bool forReading);
    OpenError CheckPair();
    OpenError ReadLayout();
    bool SeqIsRowNumber(const std::string& schema, const std::string& table);
};

}  // namespace quelmora

#pragma once
// A record store with a current-record cursor, typed fields addressed by 1-based number, deleted marks and
// purge. The fixed fields and the marks live in the main file, the memo fields in a companion file with the
// same base name and the extension ".edt"; both are SQLite databases committed together.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quelmora {

enum class FieldType { Text, Integer, Boolean, Memo };

struct FieldDef {
    std::string name;  // GBK
    FieldType type = FieldType::Text;
    int width = 0;  // bytes, for Text
};

// Text and Memo read as std::string (GBK bytes), Integer as std::int32_t, Boolean as bool.
using FieldValue = std::variant<std::string, std::int32_t, bool>;

// Which fields of a schema hold a tree item's name (Text), parent and kind (Integer) and expanded flag
// (Boolean). A number that names no such fixed field reads as empty, 0 or false.
struct TreeFieldNumbers {
    int name = 0;
    int parent = 0;
    int kind = 0;
    int expanded = 0;
};

// The four fixed fields of one record that the tree needs, read for all records in one pass.
struct TreeFields {
    std::string name;
    std::int32_t parent = 0;
    std::int32_t kind = 0;
    bool expanded = false;
    bool deleted = false;  // marked, not yet purged
};

// Why the last OpenDatabase / OpenDatabaseReadOnly / CreateDatabase failed.
enum class OpenError {
    None,
    Missing,      // no main file
    NotALibrary,  // not a database of this store, or damaged
    Mismatched,   // main file and companion do not belong together (or the companion is missing)
    Locked,       // another process has the library open for writing
    Io,           // the files could not be read or written (permissions, a hot journal a reader may not roll back)
};

// What a checksum says of what it covers. Each write of a text or memo field stores the checksum of the stored
// bytes in the same commit; each write of a record's kind, parent, expanded flag or deleted mark stores the
// checksum of all four (the record's structure, StructureField). A value whose bytes changed since (damage the
// database engine cannot see) no longer matches it. A checksum carries a check of its own, so damage to the
// checksum is told apart from damage to what it covers.
enum class FieldCheck {
    Intact,           // the value is what was written
    Damaged,          // the value does not match its checksum
    ChecksumDamaged,  // the checksum itself is damaged; the value may well be intact
    Unchecked,        // there is no checksum to go by: a library from before they were kept, not yet written to
};

// The pseudo field number of a record's structure: its kind, parent, expanded flag and deleted mark (every
// fixed field that is not text, and the mark), covered by one checksum.
inline constexpr int StructureField = 0;

// One field of one record that is not intact. Record 0 with StructureField: the tree's kept shape
// (WriteTreeParents).
struct FieldCheckResult {
    int record = 0;
    int field = 0;
    FieldCheck check = FieldCheck::Unchecked;
};

// The record numbers after RecordStore::MoveRecordsToEnd(records) in a store of count records: element r (1 ..
// count) is record r's new number; element 0 stays 0. Records must be distinct and in 1 .. count.
std::vector<int> RecordNumbersAfterMoveToEnd(int count, const std::vector<int>& records);

// Holds back the writes of a record store until it is released, from any thread: the start-up copy runs on a
// worker beside the open library, and the library's first write waits for it. Whoever holds one must release it
// on every path (done, failed, abandoned), or writes would wait for ever.
class WriteHold {
public:
    void Release();
    // Blocks until released.
    void Wait() const;
    bool Released() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool released_ = false;
};

class RecordStore {
public:
    RecordStore();
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Writes a new, empty database (both files), replacing existing files of those names. Closes nothing
    // that is open and leaves the new database closed.
    [[nodiscard]] bool CreateDatabase(const std::string& path, const std::vector<FieldDef>& fields);
    // Opens the main file and its companion. Fails, without changing either file, when a file is missing,
    // is not a database of this store, is damaged, or when the two files do not belong together.
    bool OpenDatabase(const std::string& path);
    // The next OpenDatabase runs SQLite's quick_check over the main file alone, not the companion: for an open
    // whose companion is checked at the very same state elsewhere (the start-up copy's own check reads every page
    // of it). Every other check of the open stays. Only that one open; later opens check both files again.
    void CheckOnlyMainFileAtNextOpen();
    // From the next open on, a statement of this store (the open's page check among them) gives up and fails as
    // soon as *giveUp is true, set from any thread: a copy's check that is being abandoned. Null: never.
    void GiveUpWhen(const std::atomic<bool>* giveUp);
    // Opens both files read-only, for tools that must never change them. The other operations then fail.
    // Takes no lock. Every read until CloseDatabase sees the one state of both files that the open saw (one read
    // transaction for the whole time, so the record list never falls behind what the reads find); a writer
    // elsewhere waits for its commit until then.
    bool OpenDatabaseReadOnly(const std::string& path);
    // The same for a pair whose companion is not named after the main file (a copy kept as "<name>.bak").
    bool OpenPairReadOnly(const std::string& mainPath, const std::string& companionPath);
    // Commits an open batch and closes; releases the writer's lock.
    void CloseDatabase();
    // Closes like CloseDatabase but goes on holding the writer's lock, so that no other process opens the library
    // for writing while its files are replaced. The next OpenDatabase, OpenDatabaseReadOnly or CreateDatabase of
    // that library uses the held lock and keeps holding it even when it fails; CloseDatabase lets go.
    void CloseDatabaseKeepingLock();
    // Takes the writer's lock of the library whose main file is path before anything opens it, kept as
    // CloseDatabaseKeepingLock keeps it (a start-up that tidies the files first). Locked when another process
    // holds it; LastOpenError then says so too.
    OpenError TakeLock(const std::string& path);
    bool HoldsLock() const;
    // From now on the next write transaction (and anything that waits with WaitForHeldWrites) first waits until
    // hold is released; after that writes go on as usual. Survives a close and reopen of the store. Null: no hold.
    void HoldWritesUntil(std::shared_ptr<const WriteHold> hold);
    // Waits for a hold set with HoldWritesUntil, for whoever changes the library's files other than through the
    // store (a restore puts other files in their place).
    void WaitForHeldWrites();
    bool IsOpen() const;
    bool IsReadOnly() const;
    OpenError LastOpenError() const;

    int RecordCount() const;
    // Clamps n into 1 .. RecordCount(); an empty store has no current record (CurrentRecordNumber() is 0).
    bool GoToRecord(int n);
    // Moves to record n when there is one and answers whether the cursor is now on n. A tree item's record
    // number that GoToRecord would clamp (0 for the root, a number past the end) is neither read nor written
    // through this; the cursor does not move then.
    bool ReachRecord(int n);
    int CurrentRecordNumber() const;

    // Values of the current record. A text never written reads empty, an integer 0, a boolean false.
    FieldValue ReadField(int field) const;
    std::string ReadText(int field) const;
    std::int32_t ReadInteger(int field) const;
    bool ReadBoolean(int field) const;
    // A text or memo field of the current record into text; false, with text empty, when there is no current
    // record or the files could not be read (damaged, cut short), where ReadText would answer an empty text.
    bool ReadTextChecked(int field, std::string& text) const;

    // Reads a text or memo field of the current record together with what its checksum says of it, in one read.
    FieldCheck ReadCheckedText(int field, std::string& text) const;
    // What the checksum says of a text or memo field of the current record, or of its structure (StructureField);
    // Unchecked for other fields.
    FieldCheck CheckField(int field) const;
    // Every text and memo field and every structure of every record, marked deleted or not, that is not intact,
    // in record order, and the kept tree shape when it is damaged (record 0). Structures count only when the
    // library keeps their checksums (KeepsStructureChecksums).
    std::vector<FieldCheckResult> CheckRecords() const;
    // True when the library keeps checksums of its texts: their columns are there. A library made before they
    // were kept gains them with its first write after opening: that write's commit computes them for every
    // record, so whatever it holds then counts as intact from there on. Once there, they are never computed
    // afresh from what the files hold: a value counts as intact only when it matches the checksum of what was
    // written.
    bool KeepsChecksums() const;
    // True when the library keeps the checksums of the records' structure; a library from before them gains
    // them, as the text checksums, with its first write.
    bool KeepsStructureChecksums() const;
    // False when the meta row that counts the writes that kept the checksums disagrees with the generation:
    // a writer that kept none changed the library, or the row is damaged. The next write sets it right; the
    // checksums go on counting either way.
    bool ChecksumMarkerAgrees() const;
    // The records whose structure does not match its checksum (Damaged or ChecksumDamaged), in one pass over the
    // main file only.
    std::vector<int> RecordsWithDamagedStructure() const;
    // The kept tree shape's own check: Intact, Damaged (it does not match its checksum, and so is not used),
    // or Unchecked (none kept for these records, or one from before it had a checksum).
    FieldCheck CheckKeptTreeShape() const;
    // Writes the fixed fields that are not text of the current record (values[i] for field fields[i], every one
    // of them given), takes its deleted mark off and stores its structure checksum for exactly these values,
    // also when the old one did not match: for taking a damaged record's structure back from a backup. An
    // ordinary write of one of them leaves a checksum that did not match as it is, so that damage to one of the
    // fields it covers is never covered up by a write to another.
    [[nodiscard]] bool RewriteStructure(const std::vector<int>& fields, const std::vector<FieldValue>& values);

    // Stores at once (committed when it returns, unless a Batch is open). A Text field is cut to its width at
    // a character boundary.
    [[nodiscard]] bool WriteField(int field, const FieldValue& value);
    // Appends after the last record; values fill fields 1, 2, ... in order, trailing ones may be omitted. The
    // new record becomes current.
    [[nodiscard]] bool AppendRecord(const std::vector<FieldValue>& values);
    [[nodiscard]] bool MarkDeleted();
    // Marks every one of records deleted in one commit (joining an open Batch), or none of them when one cannot
    // be marked or a number names no record. The cursor stays where it is.
    [[nodiscard]] bool MarkRecordsDeleted(const std::vector<int>& records);
    // Takes the marks off every one of records in one commit (joining an open Batch), or off none of them when
    // one cannot be unmarked or a number names no record; records that carry no mark stay as they are. What an
    // undo of a deletion needs before the purge makes the deletion final. The cursor stays where it is.
    [[nodiscard]] bool UnmarkRecordsDeleted(const std::vector<int>& records);
    bool IsDeleted() const;  // of the current record
    // Exchanges the places of records a and b: each takes the other's number, with all its fields and its mark.
    // No other record changes number; the cursor stays on its number.
    [[nodiscard]] bool SwapRecords(int a, int b);
    // The listed records, in the order listed, become the last records; the others keep their order and close
    // up. One commit (joining an open Batch); all or nothing. The cursor follows its record.
    // RecordNumbersAfterMoveToEnd says where every record went.
    [[nodiscard]] bool MoveRecordsToEnd(const std::vector<int>& records);
    // Removes marked records and renumbers the rest from 1 in their order. Reaches the marked records by their
    // keys: its cost follows the number of records marked, not the library's size; none marked writes nothing.
    [[nodiscard]] bool PurgeDeleted();
    [[nodiscard]] bool ClearRecords();

    // Name, parent, kind and expanded flag of every record, in record order, in one pass; `fields` says which
    // fields they are. Where the store keeps tree parents for exactly the records not marked deleted
    // (WriteTreeParents), those answer for the parent field.
    std::vector<TreeFields> ReadTreeFields(const TreeFieldNumbers& fields) const;
    // What Integer field `field` holds in every record, in record order (the field itself, never the kept tree
    // parents); empty when it cannot be read. For the tree's parent field after ReadTreeFields this costs no read:
    // the store keeps those values up to date through every write of its own.
    std::vector<std::int32_t> StoredIntegers(int field) const;

    // The tree's parent indices, kept beside the records in one value, so that a change of the tree's shape costs
    // one small write instead of a rewrite of every record whose parent's index shifted. parents[r - 1] is record
    // r's parent index, for every record; the values of records marked deleted are not kept. Joins an open Batch.
    // The values stay tied to the records not marked deleted when they were written: once a record is appended,
    // marked or moved to another number, they no longer count until they are written again.
    [[nodiscard]] bool WriteTreeParents(const std::vector<std::int32_t>& parents);
    // Forgets the kept tree parents, once the parent field itself holds them.
    [[nodiscard]] bool DropTreeParents();

    // Groups the operations made while it lives into one commit of both files. Nested batches join the
    // outer one. The destructor commits.
    class Batch {
    public:
        explicit Batch(RecordStore& store);
        ~Batch();
        // Ends the batch now; false when its commit failed, in which case none of its operations is stored.
        // An inner batch only leaves the outer one open and answers true.
        [[nodiscard]] bool Commit();
        // Ends the batch without storing anything of it: the whole transaction is rolled back, an outer batch's
        // included (whose Commit then answers false), and the record list is as it was before.
        void Abandon();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        RecordStore& store_;
        bool active_;
    };

    // Keeps one read transaction open while it lives, so a pass that reads many records (a search) costs one
    // lock instead of one per read. Writes made meanwhile commit as usual; reads go on after them. Nested
    // sessions join the outer one.
    class ReadSession {
    public:
        explicit ReadSession(const RecordStore& store);
        ~ReadSession();
        ReadSession(const ReadSession&) = delete;
        ReadSession& operator=(const ReadSession&) = delete;

    private:
        const RecordStore& store_;
        bool active_;
    };

private:
    bool SetRecordMarks(const std::vector<int>& records, bool deleted);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quelmora

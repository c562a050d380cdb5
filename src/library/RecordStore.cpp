/*
 * Keeps a library's records in a pair of SQLite files: the main file holds the fixed-width fields
 * and a deletion mark, and a companion file, attached as "companion", holds the memo fields, with
 * both tables keyed by the same seq. Opening checks each file's header, takes a lock file for a
 * writer, attaches the companion and, in one read transaction, checks that the two files belong
 * together, reads the field layout, runs a quick check and loads the list of seqs into memory.
 * Records are then addressed by 1-based number through that list and a current-record cursor. Each
 * write goes through BeginWrite/EndWrite, which bump both generation counters in one transaction;
 * Batch holds that transaction open across writes, ReadSession holds a read transaction open
 * across reads, and savepoints make a write of several statements all or nothing.
 */
#include "RecordStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <unordered_map>

#include "text/GbkText.h"

namespace quelmora {
namespace {

// Marks both files as ours ("Qlmr"); a SQLite file without it is some other program's database.
constexpr int ApplicationId = 0x516C6D72;
// Written to both meta tables as "format" and required of the main file on open; a library with
// any other value is refused as NotALibrary.
constexpr int FormatVersion = 1;
// How long a statement waits for a reader's lock before giving up.
constexpr int BusyTimeoutMs = 5000;

// Columns are named after the 1-based field number, so field 4 lives in column f4 of whichever
// table its type puts it in.
std::string ColumnName(int field) {
    return "f" + std::to_string(field);
}

// ---- small RAII wrappers over the SQLite C API ----

class Statement {
public:
    Statement() = default;
    // On a failed prepare the handle is finalized and nulled, so Valid() is false and Step()
    // returns SQLITE_MISUSE instead of touching a bad handle.
    Statement(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&& other) noexcept {
        if (this != &other) {
            sqlite3_finalize(stmt_);
            stmt_ = other.stmt_;
            other.stmt_ = nullptr;
        }
        return *this;
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Valid() const { return stmt_ != nullptr; }
    // Clears bindings too, so a statement fetched from the cache never carries the previous
    // caller's values.
    void Reset() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    void Bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    void Bind(int i, std::string_view v) {
        // Texts are GBK bytes; kept as blobs so nothing ever reinterprets them.
        sqlite3_bind_blob(stmt_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    // Used for meta keys: the key column is TEXT, and a blob key would never compare equal to a
    // text literal such as 'role' in a WHERE clause.
    void BindText(int i, std::string_view v) {
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    // Runs a statement that returns no rows; true on success. Leaves it reset for the next use.
    bool Run() {
        int rc = Step();
        Reset();
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    // Values are read as blobs, so the bytes come back exactly as stored; SQL NULL reads as an
    // empty string.
    std::string Bytes(int col) const {
        const void* data = sqlite3_column_blob(stmt_, col);
        int size = sqlite3_column_bytes(stmt_, col);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
public:
    Connection() = default;
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Any open handle is closed first. SQLite may hand back a handle even when the open fails, so
    // it is closed on error too, and only a successful handle gets extended result codes and the
    // busy timeout.
    int Open(const std::string& uri, int flags) {
        Close();
        int rc = sqlite3_open_v2(uri.c_str(), &db_, flags | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) Close();
        if (db_) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, BusyTimeoutMs);
        }
        return rc;
    }
    void Close() {
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    sqlite3* Get() const { return db_; }
    int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

// A file URI for a path, so ATTACH can say mode=ro / mode=rw and never create a missing companion.
std::string FileUri(const std::string& path, const char* mode) {
    // Bytes that would end the path part of the URI ('?', '#'), '%' itself, control bytes and
    // every byte from 0x80 up (GBK path bytes) are percent-encoded; e.g. "/d/a#.lib" with mode
    // "ro" becomes "file:/d/a%23.lib?mode=ro".
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x80) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?mode=" + mode;
}

OpenError ErrorFromSqlite(int rc) {
    // Extended result codes are on, so the low byte picks out the primary code:
    // SQLITE_BUSY_SNAPSHOT, for one, maps like SQLITE_BUSY.
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:  // a missing table or column: someone else's database
            return OpenError::NotALibrary;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return OpenError::Locked;
        default:
            return OpenError::Io;
    }
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Called after the renames: syncing the directory makes the new names last through a crash.
void SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Reads a big-endian number of `bytes` bytes, as the SQLite header stores them; e.g. bytes 0x10
// 0x00 give 4096.
std::uint32_t BigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

// Looks at a file before SQLite does: SQLite accepts a zero-length file as an empty database and reads past
// the end of a truncated one as zeros, and neither may pass for a library.
OpenError CheckFileShape(const std::string& path) {
    // Missing is told apart from other stat failures so the caller can report a missing main file,
    // and turn a missing companion into Mismatched.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? OpenError::Missing : OpenError::Io;
    if (!S_ISREG(st.st_mode)) return OpenError::NotALibrary;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return OpenError::Io;
    // The SQLite header is the first 100 bytes; a file shorter than that cannot be a database at
    // all.
    std::array<unsigned char, 100> header{};
    ssize_t got = ::pread(fd, header.data(), header.size(), 0);
    ::close(fd);
    if (got < 0) return OpenError::Io;
    if (got < static_cast<ssize_t>(header.size())) return OpenError::NotALibrary;
    static const char magic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (std::memcmp(header.data(), magic, sizeof magic) != 0) return OpenError::NotALibrary;
    // Offset 16 holds the page size, with 1 standing for 65536; anything under 512 or not a power
    // of two is no SQLite file.
    std::uint32_t pageSize = BigEndian(&header[16], 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return OpenError::NotALibrary;
    // Ours are always rollback-journal files (versions 1/1); a WAL file would make SQLite create -wal files.
    if (header[18] != 1 || header[19] != 1) return OpenError::NotALibrary;
    auto size = static_cast<std::uint64_t>(st.st_size);
    // A hot journal may legitimately leave the size off until it is rolled back.
    if (FileExists(path + "-journal")) return OpenError::None;
    if (size % pageSize != 0) return OpenError::NotALibrary;
    // The page count at offset 28 is trusted only when the change counter (offset 24) equals the
    // version-valid-for number (offset 92); e.g. 10 pages of 4096 must give a 40960-byte file.
    std::uint32_t pages = BigEndian(&header[28], 4);
    bool pagesValid = BigEndian(&header[24], 4) == BigEndian(&header[92], 4);
    if (pagesValid && pages != 0 && static_cast<std::uint64_t>(pages) * pageSize != size) return OpenError::NotALibrary;
    return OpenError::None;
}

// Draws eight 32-bit values and writes each one's four bytes low byte first, high nibble before
// low, giving 64 hex characters that name the library in both meta tables.
std::string RandomIdentity() {
    std::random_device device;
    std::string id;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        unsigned v = device();
        for (int k = 0; k < 4; ++k) {
            id += hex[(v >> (k * 8 + 4)) & 15];
            id += hex[(v >> (k * 8)) & 15];
        }
    }
    return id;
}

// "<main>-mj…" files are super-journals; SQLite leaves orphans of them behind after a crash.
void RemoveStaleSuperJournals(const std::string& mainPath) {
    // Names are collected first and removed only after the directory is closed, so unlinking never
    // runs while readdir is walking the same directory.
    std::string dir = DirectoryOf(mainPath);
    std::string prefix = BaseNameOf(mainPath) + "-mj";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* entry = ::readdir(d)) {
        std::string name = entry->d_name;
        if (StartsWith(name, prefix)) stale.push_back(dir + "/" + name);
    }
    ::closedir(d);
    for (const auto& path : stale) ::unlink(path.c_str());
}

// An exclusive advisory lock on "<main>.lock" for as long as a writer has the library open. The lock file is
// never one of SQLite's files: closing an extra descriptor of those would drop SQLite's own locks.
class LockFile {
public:
    LockFile() = default;
    ~LockFile() { Release(); }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Release comes first, so a store that locks again never keeps two descriptors; a held lock
    // gives Locked at once, with no waiting.
    OpenError Acquire(const std::string& path) {
        Release();
        // Up to eight tries: each pass where the locked file turns out to have been unlinked or
        // replaced by the previous holder closes it and opens the name afresh; after the eighth
        // such pass the result is Io.
        for (int attempt = 0; attempt < 8; ++attempt) {
            int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) return OpenError::Io;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                int err = errno;
                ::close(fd);
                return err == EWOULDBLOCK ? OpenError::Locked : OpenError::Io;
            }
            // The holder before us unlinks the file as it lets go; a lock on that old file would guard nothing.
            struct stat held {
            }, named{};
            if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
                held.st_dev == named.st_dev) {
                fd_ = fd;
                path_ = path;
                return OpenError::None;
            }
            ::close(fd);
        }
        return OpenError::Io;
    }
    // Unlinks only a lock this object holds; fd_ of -1 means nothing is held, which makes a second
    // Release and the destructor harmless.
    void Release() {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());  // while still locked, so nobody takes a lock on a file about to vanish
        ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    std::string path_;
};

// Splits the fields by where they are stored; e.g. Text, Integer, Integer, Memo, Boolean, Memo
// gives fixedFields {1, 2, 3, 5} and memoFields {4, 6}.
struct Layout {
    std::vector<FieldDef> fields;
    std::vector<int> fixedFields;  // field numbers kept in the main file
    std::vector<int> memoFields;   // field numbers kept in the companion
};

// Rejects an empty list, a type outside the four known ones and a negative width; this also
// catches a type number read from a file that matches no FieldType.
bool ValidFieldList(const std::vector<FieldDef>& fields) {
    if (fields.empty()) return false;
    for (const auto& f : fields) {
        if (f.type != FieldType::Text && f.type != FieldType::Integer && f.type != FieldType::Boolean &&
            f.type != FieldType::Memo)
            return false;
        if (f.width < 0) return false;
    }
    return true;
}

Layout MakeLayout(std::vector<FieldDef> fields) {
    Layout layout;
    layout.fields = std::move(fields);
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        int no = static_cast<int>(i) + 1;
        (layout.fields[i].type == FieldType::Memo ? layout.memoFields : layout.fixedFields).push_back(no);
    }
    return layout;
}

const char* SqlType(FieldType type) {
    // Texts and memos are BLOB columns so that GBK bytes are stored as they are; integers and
    // booleans are INTEGER.
    return type == FieldType::Text || type == FieldType::Memo ? "BLOB" : "INTEGER";
}

}  // namespace

// All state of an open library; IsOpen is the test of whether the connection exists, and
// CloseConnection puts every field back to its closed value.
struct RecordStore::Impl {
    Connection db;
    LockFile lock;
    std::string path;
    bool readOnly = false;
    OpenError lastError = OpenError::None;
    Layout layout;
    // Record n is seqs[n - 1]; marks[n - 1] says whether it is marked deleted.
    std::vector<std::int64_t> seqs;
    std::vector<char> marks;
    // Kept equal to the number of nonzero entries in marks, so PurgeDeleted can skip all work when
    // nothing is marked.
    std::size_t markedCount = 0;
    std::size_t current = 0;  // 1-based; 0 when there is no current record
    // Number of open Batch objects; while above zero EndWrite leaves the transaction open.
    int batchDepth = 0;
    bool inTransaction = false;
    // A read session keeps one read transaction open, so a pass over many records takes the file locks and
    // checks the journals once instead of once per read.
    int readDepth = 0;
    bool readOpen = false;
    // Prepared statements cached by their SQL text. An unordered_map keeps element addresses
    // across rehashing, which is what lets readStatements hold pointers into it.
    std::unordered_map<std::string, Statement> statements;
    std::vector<Statement*> readStatements;  // by field number; they point into `statements`

    bool IsOpen() const { return db.Get() != nullptr; }
    bool Writable() const { return IsOpen() && !readOnly; }

    // Returns the cached statement for this exact SQL, preparing it on first use; nullptr when it
    // does not prepare. The pointer stays good until CloseConnection clears the cache.
    Statement* Prepare(const std::string& sql) {
        auto it = statements.find(sql);
        if (it == statements.end()) {
            Statement stmt(db.Get(), sql);
            if (!stmt.Valid()) return nullptr;
            it = statements.emplace(sql, std::move(stmt)).first;
        }
        it->second.Reset();
        return &it->second;
    }

    bool Run(const std::string& sql) {
        Statement* stmt = Prepare(sql);
        return stmt && stmt->Run();
    }

    // Statements are finalized before the connection closes, and the lock is let go only after the
    // files are closed, so no other writer can open them while this connection still holds them.
    void CloseConnection() {
        readStatements.clear();
        statements.clear();
        readDepth = 0;
        readOpen = false;
        db.Close();
        lock.Release();
        seqs.clear();
        marks.clear();
        markedCount = 0;
        current = 0;
        inTransaction = false;
        layout = {};
        path.clear();
        readOnly = false;
    }

    // The new list is built aside and swapped in only after the query ran to SQLITE_DONE, so a
    // failed read leaves the old list alone. The cursor is clamped, e.g. current 7 with 5 records
    // left becomes 5.
    bool LoadRecordList() {
        Statement* stmt = Prepare("SELECT seq, deleted FROM main.records ORDER BY seq");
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
        return true;
    }

    // Every write runs inside a transaction over both files; the generation counter goes up in both, which is
    // what tells a later open that the two files were last written together.
    bool BeginWrite() {
        if (!Writable()) return false;
        if (inTransaction) return true;
        // A read session's plain BEGIN transaction has to end first, because BEGIN IMMEDIATE
        // cannot start inside another transaction; if the write cannot begin, the read transaction
        // is resumed.
        EndReadTransaction();
        if (!Run("BEGIN IMMEDIATE")) {
            ResumeReadTransaction();
            return false;
        }
        if (!Run("UPDATE main.meta SET value = value + 1 WHERE key = 'generation'") ||
            !Run("UPDATE companion.meta SET value = value + 1 WHERE key = 'generation'")) {
            Run("ROLLBACK");
            ResumeReadTransaction();
            return false;
        }
        inTransaction = true;
        return true;
    }

    // Commits unless a batch is open. A failed commit rolls everything back since the transaction began, so the
    // in-memory record list is read again.
    bool EndWrite() {
        // Inside a batch this reports success without committing; the outermost Batch::Commit does
        // the commit.
        if (batchDepth > 0 || !inTransaction) return true;
        return Commit();
    }

    bool Commit() {
        if (!inTransaction) return true;
        // Cleared before the COMMIT runs, so a failed commit followed by ROLLBACK still leaves the
        // store out of its transaction.
        inTransaction = false;
        bool ok = Run("COMMIT");
        if (!ok) {
            Run("ROLLBACK");
            // The rollback undoes appends and purges whose seqs are already in memory, so the list
            // is read back from the file.
            LoadRecordList();
        }
        ResumeReadTransaction();
        return ok;
    }

    void EndReadTransaction() {
        if (!readOpen) return;
        readOpen = false;
        Run("COMMIT");
    }

    // Within a read session, reads go on in a read transaction of their own once a write has committed.
    void ResumeReadTransaction() {
        // Runs only inside a read session and when no write transaction is open; readOpen records
        // whether BEGIN succeeded.
        if (readDepth > 0 && !readOpen && !inTransaction && IsOpen()) readOpen = Run("BEGIN");
    }

    // One cached SELECT per field number, so repeated reads of a field skip both the map lookup
    // and the string building; e.g. field 4, a memo, reads "SELECT f4 FROM companion.memos WHERE
    // seq = ?".
    Statement* ReadStatement(int field) {
        std::size_t slot = static_cast<std::size_t>(field);
        if (readStatements.size() <= slot) readStatements.resize(slot + 1, nullptr);
        if (readStatements[slot]) {
            readStatements[slot]->Reset();
            return readStatements[slot];
        }
        readStatements[slot] =
            Prepare("SELECT " + ColumnName(field) + " FROM " + ColumnTable(field) + " WHERE seq = ?");
        return readStatements[slot];
    }

    // A write made of several statements is all or nothing even inside a batch.
    bool Savepoint() { return Run("SAVEPOINT op"); }
    // On failure the savepoint is rolled back first and then released, which undoes only this
    // operation's statements and keeps the surrounding transaction, with its generation bump,
    // open.
    bool ReleaseSavepoint(bool ok) {
        if (!ok) Run("ROLLBACK TO op");
        Run("RELEASE op");
        return ok;
    }

    // Field numbers are 1-based; 0 or one past the last field gives nullptr, which callers take as
    // "no such field".
    const FieldDef* Field(int field) const {
        if (field < 1 || field > static_cast<int>(layout.fields.size())) return nullptr;
        return &layout.fields[static_cast<std::size_t>(field) - 1];
    }

    std::string ColumnTable(int field) const {
        // Needs a valid field number; callers check it with Field() first.
        return Field(field)->type == FieldType::Memo ? "companion.memos" : "main.records";
    }

    // Binds value as field `field` would store it; false when the value cannot go into that field.
    bool BindValue(Statement& stmt, int index, int field, const FieldValue& value) const {
        const FieldDef* def = Field(field);
        switch (def->type) {
            case FieldType::Text:
            case FieldType::Memo: {
                const auto* text = std::get_if<std::string>(&value);
                if (!text) return false;
                std::string_view stored = *text;
                // A Text field with a positive width is cut to that many bytes by CutAtBoundary;
                // width 0 stores the whole text, and memos are never cut.
                if (def->type == FieldType::Text && def->width > 0)
                    stored = CutAtBoundary(stored, static_cast<std::size_t>(def->width));
                stmt.Bind(index, stored);
                return true;
            }
            // Integer fields also take a bool as 0 or 1, and Boolean fields take an integer as 1
            // when it is nonzero; e.g. 7 stored in a Boolean field reads back as true.
            case FieldType::Integer:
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
                if (const auto* v = std::get_if<std::int32_t>(&value)) {
                    stmt.Bind(index, *v != 0 ? 1 : 0);
                    return true;
                }
                return false;
        }
        return false;
    }

    // The value a field reads as when there is no row: 0, false or an empty string by type.
    FieldValue EmptyValue(int field) const {
        switch (Field(field)->type) {
            case FieldType::Integer:
                return std::int32_t{0};
            case FieldType::Boolean:
                return false;
            default:
                return std::string();
        }
    }

    OpenError Open(const std::string& mainPath, bool forReading);
    OpenError CheckPair();
    OpenError ReadLayout();
};

namespace {

// Reads one value of a meta table; nullopt-like empty string when missing.
bool ReadMeta(Statement* stmt, std::string& value) {
    // Returns whether the key exists; `value` is written only when a row was found.
    if (!stmt) return false;
    int rc = stmt->Step();
    bool found = rc == SQLITE_ROW;
    if (found) value = stmt->Bytes(0);
    stmt->Reset();
    return found;
}

}  // namespace

OpenError RecordStore::Impl::CheckPair() {
    // A foreign application id in the main file means it is not a library; in the companion it
    // means the wrong companion sits beside a library.
    for (const char* schema : {"main", "companion"}) {
        Statement* stmt = Prepare(std::string("PRAGMA ") + schema + ".application_id");
        if (!stmt) return ErrorFromSqlite(sqlite3_errcode(db.Get()));
        int rc = stmt->Step();
        if (rc != SQLITE_ROW) {
            stmt->Reset();
            return ErrorFromSqlite(rc);
        }
        std::int64_t id = stmt->Int(0);
        stmt->Reset();
        if (id != ApplicationId) return std::string(schema) == "main" ? OpenError::NotALibrary : OpenError::Mismatched;
    }
    // values[s][k] holds key k of schema s. Both files must carry every key, the main file must
    // say role "main" and this format, and the companion must say "companion" with the same
    // library identity, generation and format, so files from two different writes of the same
    // library are caught.
    std::string values[2][4];
    const char* keys[4] = {"role", "library", "generation", "format"};
    const char* schemas[2] = {"main", "companion"};
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < 4; ++k) {
            Statement* stmt = Prepare(std::string("SELECT CAST(value AS BLOB) FROM ") + schemas[s] +
                                      ".meta WHERE key = '" + keys[k] + "'");
            if (!ReadMeta(stmt, values[s][k])) return s == 0 ? OpenError::NotALibrary : OpenError::Mismatched;
        }
    }
    if (values[0][0] != "main" || values[0][3] != std::to_string(FormatVersion)) return OpenError::NotALibrary;
    if (values[1][0] != "companion" || values[1][1] != values[0][1] || values[1][2] != values[0][2] ||
        values[1][3] != values[0][3])
        return OpenError::Mismatched;
    return OpenError::None;
}

OpenError RecordStore::Impl::ReadLayout() {
    // Field rows must be numbered 1, 2, 3 … without gaps; e.g. rows 1, 2, 4 fail at 4, where 3 is
    // expected.
    Statement* stmt = Prepare("SELECT no, name, type, width FROM main.fields ORDER BY no");
    if (!stmt) return OpenError::NotALibrary;
    std::vector<FieldDef> fields;
    int rc;
    while ((rc = stmt->Step()) == SQLITE_ROW) {
        if (stmt->Int(0) != static_cast<std::int64_t>(fields.size()) + 1) {
            stmt->Reset();
            return OpenError::NotALibrary;
        }
        FieldDef def;
        def.name = stmt->Bytes(1);
        // The type number is cast as it is; ValidFieldList below rejects any value that is not a
        // known FieldType.
        def.type = static_cast<FieldType>(stmt->Int(2));
        def.width = static_cast<int>(stmt->Int(3));
        fields.push_back(std::move(def));
    }
    stmt->Reset();
    if (rc != SQLITE_DONE) return ErrorFromSqlite(rc);
    if (!ValidFieldList(fields)) return OpenError::NotALibrary;
    layout = MakeLayout(std::move(fields));
    // Every column the layout names must be there, or later reads would fail one by one.
    std::string fixed = "SELECT seq, deleted";
    for (int f : layout.fixedFields) fixed += ", " + ColumnName(f);
    // LIMIT 0 prepares the query without reading rows: preparing fails when a column is missing. A
    // missing main column makes the file NotALibrary, a missing memo column makes the pair
    // Mismatched.
    if (!Prepare(fixed + " FROM main.records LIMIT 0")) return OpenError::NotALibrary;
    std::string memo = "SELECT seq";
    for (int f : layout.memoFields) memo += ", " + ColumnName(f);
    if (!Prepare(memo + " FROM companion.memos LIMIT 0")) return OpenError::Mismatched;
    return OpenError::None;
}

OpenError RecordStore::Impl::Open(const std::string& mainPath, bool forReading) {
    // Checks run from cheapest to dearest: the main file's header, the companion's existence, the
    // writer's lock, the companion's header, and only then SQLite.
    std::string companionPath = CompanionPath(mainPath);
    OpenError shape = CheckFileShape(mainPath);
    if (shape != OpenError::None) return shape;
    if (!FileExists(companionPath)) return OpenError::Mismatched;
    if (!forReading) {
        OpenError locked = lock.Acquire(LockPath(mainPath));
        if (locked != OpenError::None) return locked;
    }
    shape = CheckFileShape(companionPath);
    if (shape != OpenError::None) return shape == OpenError::Missing ? OpenError::Mismatched : shape;

    const char* mode = forReading ? "ro" : "rw";
    // A reader opens with mode=ro and never takes the lock file, so a reader may open while a
    // writer holds the library.
    int rc = db.Open(FileUri(mainPath, mode), forReading ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) return ErrorFromSqlite(rc);
    readOnly = forReading;
    {
        // The companion's URI is bound as a parameter rather than spliced into the SQL, so quotes
        // in a path do no harm.
        Statement attach(db.Get(), "ATTACH DATABASE ? AS companion");
        if (!attach.Valid()) return OpenError::Io;
        attach.Bind(1, std::string_view(FileUri(companionPath, mode)));
        if (!attach.Run()) return ErrorFromSqlite(sqlite3_errcode(db.Get()));
    }
    if (forReading) {
        // query_only makes SQLite refuse any write on this connection as well, on top of
        // Writable() being false.
        db.Exec("PRAGMA query_only = 1");
    } else {
        // The rollback journal (never WAL) keeps both files whole whenever no write is under way, and a commit
        // across both goes through a super-journal, so the pair changes together or not at all.
        for (const char* schema : {"main", "companion"}) {
            db.Exec(std::string("PRAGMA ") + schema + ".journal_mode = DELETE");
            db.Exec(std::string("PRAGMA ") + schema + ".synchronous = FULL");
        }
    }
    // One read transaction over both files: a writer elsewhere cannot commit half-way through our checks.
    if (!Run("BEGIN")) return OpenError::Io;
    OpenError result = CheckPair();
    // Each check runs only if the ones before passed, and every path reaches the COMMIT that ends
    // the read transaction; on failure the caller closes the connection.
    if (result == OpenError::None) result = ReadLayout();
    if (result == OpenError::None) {
        Statement* check = Prepare("PRAGMA quick_check");
        if (!check) return ErrorFromSqlite(sqlite3_errcode(db.Get()));
        rc = check->Step();
        // quick_check reports a single "ok" row for a sound file; any other first row, or a second
        // row, means damage.
        std::string verdict = rc == SQLITE_ROW ? check->Bytes(0) : std::string();
        bool more = rc == SQLITE_ROW && check->Step() == SQLITE_ROW;
        check->Reset();
        if (rc != SQLITE_ROW)
            result = ErrorFromSqlite(rc);
        else if (verdict != "ok" || more)
            result = OpenError::NotALibrary;
    }
    if (result == OpenError::None && !LoadRecordList()) result = ErrorFromSqlite(sqlite3_errcode(db.Get()));
    Run("COMMIT");
    if (result != OpenError::None) return result;
    // An opened library starts on record 1, or on no record when it is empty.
    current = seqs.empty() ? 0 : 1;
    path = mainPath;
    // Both files have been read under the writer's lock, so every hot journal has been rolled back; a journal
    // still lying around names no existing super-journal, and a super-journal left over belongs to nobody.
    if (!forReading) RemoveStaleSuperJournals(mainPath);
    return OpenError::None;
}

// Impl is held through a pointer, so RecordStore's header needs no SQLite types.
RecordStore::RecordStore() : impl_(std::make_unique<Impl>()) {}
RecordStore::~RecordStore() {
    CloseDatabase();
}

// Swaps the extension of the last path part for ".edt": "/lib/code.mdb" gives "/lib/code.edt". A
// leading dot is no extension ("/lib/.x" gives "/lib/.x.edt"), and a dot in a directory name does
// not count ("a.b/c" gives "a.b/c.edt").
std::string RecordStore::CompanionPath(const std::string& mainPath) {
    auto slash = mainPath.rfind('/');
    auto dot = mainPath.rfind('.');
    bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? mainPath.substr(0, dot) : mainPath) + ".edt";
}

std::string RecordStore::LockPath(const std::string& mainPath) {
    return mainPath + ".lock";
}

// lastError starts as Io so every early return of false leaves a reason; a list that
// ValidFieldList rejects reports Io too.
bool RecordStore::CreateDatabase(const std::string& path, const std::vector<FieldDef>& fields) {
    impl_->lastError = OpenError::Io;
    if (!ValidFieldList(fields)) return false;
    std::string companionPath = CompanionPath(path);
    // Replacing the files of a library another process is writing would pull them from under it.
    LockFile lock;
    OpenError locked = lock.Acquire(LockPath(path));
    if (locked != OpenError::None) {
        impl_->lastError = locked;
        return false;
    }
    // Both files are built under temporary names and moved into place only when complete.
    std::string newMain = path + ".new";
    std::string newCompanion = companionPath + ".new";
    // Removes the temporary pair with its journals and super-journals; run before building, to
    // clear leftovers of an earlier failed attempt, and after a failure.
    auto removeNew = [&] {
        for (const auto& p : {newMain, newCompanion, newMain + "-journal", newCompanion + "-journal"})
            ::unlink(p.c_str());
        RemoveStaleSuperJournals(newMain);
    };
    removeNew();
    Layout layout = MakeLayout(fields);
    bool ok = false;
    {
        Connection db;
        if (db.Open(FileUri(newMain, "rwc"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) == SQLITE_OK) {
            Statement attach(db.Get(), "ATTACH DATABASE ? AS companion");
            // mode=rwc lets both new files be created; the open of an existing library uses rw,
            // which never creates one.
            attach.Bind(1, std::string_view(FileUri(newCompanion, "rwc")));
            std::string records =
                "CREATE TABLE main.records (seq INTEGER PRIMARY KEY, deleted INTEGER NOT NULL DEFAULT 0";
            for (int f : layout.fixedFields)
                records += ", " + ColumnName(f) + " " + SqlType(layout.fields[static_cast<std::size_t>(f) - 1].type);
            records += ")";
            std::string memos = "CREATE TABLE companion.memos (seq INTEGER PRIMARY KEY";
            for (int f : layout.memoFields) memos += ", " + ColumnName(f) + " BLOB";
            memos += ")";
            std::string id = RandomIdentity();
            // Large pages keep the memo file's check at open quick: a 2 KB memo costs a fraction of a page
            // either way, but a whole-file check walks far fewer pages.
            std::string setup =
                "PRAGMA companion.page_size = 65536; PRAGMA main.application_id = " + std::to_string(ApplicationId) +
                "; PRAGMA companion.application_id = " + std::to_string(ApplicationId) +
                "; PRAGMA main.journal_mode = DELETE; PRAGMA companion.journal_mode = DELETE"
                "; PRAGMA main.synchronous = FULL; PRAGMA companion.synchronous = FULL"
                "; BEGIN IMMEDIATE"
                "; CREATE TABLE main.meta (key TEXT PRIMARY KEY, value)"
                "; CREATE TABLE companion.meta (key TEXT PRIMARY KEY, value)"
                "; CREATE TABLE main.fields (no INTEGER PRIMARY KEY, name BLOB, type INTEGER, "
                "width INTEGER); " +
                records + "; " + memos + ";";
            ok = attach.Run() && db.Exec(setup) == SQLITE_OK;
            for (const char* schema : {"main", "companion"}) {
                Statement meta(db.Get(), std::string("INSERT INTO ") + schema + ".meta (key, value) VALUES (?, ?)");
                const std::pair<const char*, std::string> rows[] = {
                    {"role", schema}, {"library", id}, {"generation", "1"}, {"format", std::to_string(FormatVersion)}};
                for (const auto& [key, value] : rows) {
                    if (!ok) break;
                    meta.BindText(1, key);
                    // The generation is stored as an integer, so BeginWrite's "value + 1" counts
                    // up from 1; the other values go in as blobs.
                    if (std::string_view(key) == "generation")
                        meta.Bind(2, std::int64_t{1});
                    else
                        meta.Bind(2, std::string_view(value));
                    ok = meta.Run();
                }
            }
            Statement field(db.Get(), "INSERT INTO main.fields (no, name, type, width) VALUES (?, ?, ?, ?)");
            for (std::size_t i = 0; ok && i < fields.size(); ++i) {
                field.Bind(1, static_cast<std::int64_t>(i + 1));
                field.Bind(2, std::string_view(fields[i].name));
                field.Bind(3, static_cast<std::int64_t>(fields[i].type));
                field.Bind(4, static_cast<std::int64_t>(fields[i].width));
                ok = field.Run();
            }
            // A failure before this point leaves the transaction uncommitted; the Connection's
            // close then discards it, and removeNew deletes the half-built files.
            ok = ok && db.Exec("COMMIT") == SQLITE_OK;
        }
    }
    if (ok) {
        // Journals of the files being replaced would otherwise be "rolled back" into the new ones.
        for (const auto& p : {path + "-journal", companionPath + "-journal"}) ::unlink(p.c_str());
        RemoveStaleSuperJournals(path);
        // Companion first: a crash between the two renames leaves a pair that the open refuses as mismatched.
        ok = ::rename(newCompanion.c_str(), companionPath.c_str()) == 0 && ::rename(newMain.c_str(), path.c_str()) == 0;
        SyncDirectory(DirectoryOf(path));
    }
    if (!ok) removeNew();
    impl_->lastError = ok ? OpenError::None : OpenError::Io;
    return ok;
}

// Opening for writing closes any open library first; on failure the half-open state is cleared and
// LastOpenError tells why.
bool RecordStore::OpenDatabase(const std::string& path) {
    CloseDatabase();
    impl_->lastError = impl_->Open(path, false);
    if (impl_->lastError != OpenError::None) impl_->CloseConnection();
    return impl_->lastError == OpenError::None;
}

bool RecordStore::OpenDatabaseReadOnly(const std::string& path) {
    CloseDatabase();
    impl_->lastError = impl_->Open(path, true);
    if (impl_->lastError != OpenError::None) impl_->CloseConnection();
    return impl_->lastError == OpenError::None;
}

void RecordStore::CloseDatabase() {
    if (!impl_->IsOpen()) return;
    impl_->Commit();
    impl_->CloseConnection();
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

// Clamps instead of failing: with 10 records, 0 goes to record 1 and 99 to record 10. False only
// when there are no records.
bool RecordStore::GoToRecord(int n) {
    if (impl_->seqs.empty()) return false;
    int count = RecordCount();
    impl_->current = static_cast<std::size_t>(n < 1 ? 1 : n > count ? count : n);
    return true;
}

int RecordStore::CurrentRecordNumber() const {
    return static_cast<int>(impl_->current);
}

// A closed store or an unknown field gives an empty string whatever the field's type; with no
// current record, or no row for its seq, the field's empty value.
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
    // A non-text field reads as an empty string.
    FieldValue v = ReadField(field);
    auto* text = std::get_if<std::string>(&v);
    return text ? std::move(*text) : std::string();
}

std::int32_t RecordStore::ReadInteger(int field) const {
    FieldValue v = ReadField(field);
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
    // A bool from a mismatched field type still converts, so ReadInteger and ReadBoolean never
    // fail: anything else reads as 0 or false.
    if (const auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return 0;
}

bool RecordStore::ReadBoolean(int field) const {
    FieldValue v = ReadField(field);
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    if (const auto* i = std::get_if<std::int32_t>(&v)) return *i != 0;
    return false;
}

bool RecordStore::WriteField(int field, const FieldValue& value) {
    Impl& d = *impl_;
    if (!d.Writable() || !d.Field(field) || d.current == 0) return false;
    // The value is bound before the write begins, so a value of the wrong type returns false
    // without starting a transaction or bumping the generation.
    Statement* stmt = d.Prepare("UPDATE " + d.ColumnTable(field) + " SET " + ColumnName(field) + " = ? WHERE seq = ?");
    if (!stmt || !d.BindValue(*stmt, 1, field, value)) return false;
    stmt->Bind(2, d.seqs[d.current - 1]);
    if (!d.BeginWrite()) return false;
    bool ok = stmt->Run();
    return d.EndWrite() && ok;
}

bool RecordStore::AppendRecord(const std::vector<FieldValue>& values) {
    Impl& d = *impl_;
    if (!d.Writable() || values.size() > d.layout.fields.size()) return false;
    // Missing trailing values take the field's empty value; e.g. with six fields and two values,
    // fields 3 to 6 get 0, false or "".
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
    // Parameter 1 of the memo insert is the seq, known only after the main row is in, so memo
    // values bind from 2.
    index = 2;
    for (int f : d.layout.memoFields)
        if (!d.BindValue(*memo, index++, f, valueOf(f))) return false;
    if (!d.BeginWrite()) return false;
    bool ok = d.Savepoint() && fixed->Run();
    // The main row's seq is taken from the connection's last insert and becomes the companion
    // row's seq, which keeps the two tables joined by seq.
    std::int64_t seq = sqlite3_last_insert_rowid(d.db.Get());
    if (ok) {
        memo->Bind(1, seq);
        ok = memo->Run();
    }
    ok = d.ReleaseSavepoint(ok);
    if (ok) {
        // The new record is last in seq order, as LoadRecordList would list it, and becomes the
        // current record.
        d.seqs.push_back(seq);
        d.marks.push_back(0);
        d.current = d.seqs.size();
    } else {
        fixed->Reset();
        memo->Reset();
    }
    return d.EndWrite() && ok;
}

bool RecordStore::MarkDeleted() {
    Impl& d = *impl_;
    if (!d.Writable() || d.current == 0) return false;
    Statement* stmt = d.Prepare("UPDATE main.records SET deleted = 1 WHERE seq = ?");
    if (!stmt) return false;
    stmt->Bind(1, d.seqs[d.current - 1]);
    if (!d.BeginWrite()) return false;
    bool ok = stmt->Run();
    // The in-memory mark and count change only after the UPDATE succeeded, and a record already
    // marked is not counted twice.
    if (ok && !d.marks[d.current - 1]) {
        d.marks[d.current - 1] = 1;
        ++d.markedCount;
    }
    return d.EndWrite() && ok;
}

bool RecordStore::MarkRecordsDeleted(const std::vector<int>& records) {
    Impl& d = *impl_;
    if (!d.Writable()) return false;
    // Every number is checked before anything is written, so one bad number writes nothing.
    for (int record : records)
        if (record < 1 || record > RecordCount()) return false;
    Statement* stmt = d.Prepare("UPDATE main.records SET deleted = 1 WHERE seq = ?");
    if (!stmt) return false;
    if (!d.BeginWrite()) return false;
    bool ok = d.Savepoint();
    for (std::size_t i = 0; ok && i < records.size(); ++i) {
        stmt->Bind(1, d.seqs[static_cast<std::size_t>(records[i]) - 1]);
        ok = stmt->Run();
    }
    ok = d.ReleaseSavepoint(ok);
    if (ok) {
        // Duplicates in `records` run the UPDATE twice but are counted once, since a mark already
        // set is skipped.
        for (int record : records) {
            char& mark = d.marks[static_cast<std::size_t>(record) - 1];
            if (!mark) {
                mark = 1;
                ++d.markedCount;
            }
        }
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
    if (!d.BeginWrite()) return false;
    // Memos go first, while the deleted rows are still in main.records to say which seqs they are.
    bool ok = d.Savepoint() &&
              d.Run("DELETE FROM companion.memos WHERE seq IN (SELECT seq FROM main.records WHERE deleted <> 0)") &&
              d.Run("DELETE FROM main.records WHERE deleted <> 0");
    ok = d.ReleaseSavepoint(ok);
    if (ok) {
        std::vector<std::int64_t> kept;
        kept.reserve(d.seqs.size() - d.markedCount);
        for (std::size_t i = 0; i < d.seqs.size(); ++i)
            if (!d.marks[i]) kept.push_back(d.seqs[i]);
        d.seqs = std::move(kept);
        d.marks.assign(d.seqs.size(), 0);
        d.markedCount = 0;
        // The cursor keeps its number, clamped to the new count, so it may now be on a different
        // record; e.g. five records with 2 and 4 marked and current 5 leaves three records with
        // current 3.
        d.current = d.seqs.empty() ? 0 : std::min(d.current == 0 ? 1 : d.current, d.seqs.size());
    }
    return d.EndWrite() && ok;
}

bool RecordStore::ClearRecords() {
    Impl& d = *impl_;
    if (!d.Writable()) return false;
    if (!d.BeginWrite()) return false;
    bool ok = d.Savepoint() && d.Run("DELETE FROM companion.memos") && d.Run("DELETE FROM main.records");
    ok = d.ReleaseSavepoint(ok);
    if (ok) {
        d.seqs.clear();
        d.marks.clear();
        d.markedCount = 0;
        d.current = 0;
    }
    return d.EndWrite() && ok;
}

std::vector<TreeFields> RecordStore::ReadTreeFields() const {
    Impl& d = *impl_;
    std::vector<TreeFields> result;
    if (!d.IsOpen()) return result;
    // Which columns play name, parent, kind and expanded: the library's 1, 2, 3 and 5.
    int text = 0, firstInt = 0, secondInt = 0, flag = 0;
    // Picks the first Text, first and second Integer and first Boolean of the fixed fields; a role
    // with no matching field reads as x'' or 0 through the fallback column.
    for (int f : d.layout.fixedFields) {
        FieldType type = d.Field(f)->type;
        if (type == FieldType::Text && !text) text = f;
        if (type == FieldType::Integer && firstInt && !secondInt) secondInt = f;
        if (type == FieldType::Integer && !firstInt) firstInt = f;
        if (type == FieldType::Boolean && !flag) flag = f;
    }
    auto column = [](int f, const char* fallback) { return f ? ColumnName(f) : std::string(fallback); };
    Statement* stmt = d.Prepare("SELECT deleted, " + column(text, "x''") + ", " + column(firstInt, "0") + ", " +
                                column(secondInt, "0") + ", " + column(flag, "0") + " FROM main.records ORDER BY seq");
    if (!stmt) return result;
    result.reserve(d.seqs.size());
    while (stmt->Step() == SQLITE_ROW) {
        TreeFields row;
        row.deleted = stmt->Int(0) != 0;
        row.name = stmt->Bytes(1);
        row.parent = static_cast<std::int32_t>(stmt->Int(2));
        row.kind = static_cast<std::int32_t>(stmt->Int(3));
        row.expanded = stmt->Int(4) != 0;
        result.push_back(std::move(row));
    }
    stmt->Reset();
    return result;
}

// A session on a closed store is inactive and does nothing. Only the outermost session begins the
// read transaction, and only the last one to end commits it.
RecordStore::ReadSession::ReadSession(const RecordStore& store) : store_(store), active_(store.impl_->IsOpen()) {
    if (!active_) return;
    Impl& d = *store_.impl_;
    if (d.readDepth++ == 0) d.ResumeReadTransaction();
}

RecordStore::ReadSession::~ReadSession() {
    if (!active_) return;
    Impl& d = *store_.impl_;
    // The readDepth > 0 test covers a store closed while sessions remained, since CloseConnection
    // sets the depth to 0.
    if (d.readDepth > 0 && --d.readDepth == 0) d.EndReadTransaction();
}

// A batch on a store that is not writable is inactive, and its Commit reports success at once.
RecordStore::Batch::Batch(RecordStore& store) : store_(store), active_(store.impl_->Writable()) {
    if (active_) ++store_.impl_->batchDepth;
}

RecordStore::Batch::~Batch() {
    Commit();
}

bool RecordStore::Batch::Commit() {
    if (!active_) return true;
    // Cleared first, so an explicit Commit followed by the destructor counts this batch only once;
    // only the batch that brings the depth to 0 commits the transaction.
    active_ = false;
    Impl& d = *store_.impl_;
    if (d.batchDepth > 0 && --d.batchDepth == 0) return d.Commit();
    return true;
}

}  // namespace quelmora

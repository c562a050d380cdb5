#include <sqlite3.h>
#include <unistd.h>

#include <random>
#include <utility>

#include "store/RecordStoreImpl.h"
#include "store/StoreFileGuards.h"

// The schema of the two files and the protocol that creates and opens them: both files carry the application
// id, one library identity and one generation counter, so a pair that does not belong together is refused.

namespace quelmora {
namespace {

// Marks both files as ours ("Qlmr"); a SQLite file without it is some other program's database.
constexpr int ApplicationId = 0x516C6D72;
constexpr int FormatVersion = 1;

OpenError ErrorFromSqlite(int rc) {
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
        if (layout.fields[i].type == FieldType::Memo || layout.fields[i].type == FieldType::Text)
            layout.checkedFields.push_back(no);
        else
            layout.structureFields.push_back(no);
    }
    return layout;
}

const char* SqlType(FieldType type) {
    return type == FieldType::Text || type == FieldType::Memo ? "BLOB" : "INTEGER";
}

// Reads one value of a meta table; nullopt-like empty string when missing.
bool ReadMeta(Statement* stmt, std::string& value) {
    if (!stmt) return false;
    int rc = stmt->Step();
    bool found = rc == SQLITE_ROW;
    if (found) value = stmt->Bytes(0);
    stmt->Reset();
    return found;
}

}  // namespace

OpenError RecordStore::Impl::CheckPair() {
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
    if (!Prepare(fixed + " FROM main.records LIMIT 0")) return OpenError::NotALibrary;
    std::string memo = "SELECT seq";
    for (int f : layout.memoFields) memo += ", " + ColumnName(f);
    if (!Prepare(memo + " FROM companion.memos LIMIT 0")) return OpenError::Mismatched;
    // Every read and write finds its record by seq, so seq must be each table's row number (its INTEGER PRIMARY
    // KEY). In a damaged schema it can be a plain column, empty in every row: one write would then change every
    // record.
    if (!SeqIsRowNumber("main", "records")) return OpenError::NotALibrary;
    if (!SeqIsRowNumber("companion", "memos")) return OpenError::Mismatched;
    return OpenError::None;
}

bool RecordStore::Impl::SeqIsRowNumber(const std::string& schema, const std::string& table) {
    if (!Prepare("SELECT rowid FROM " + schema + "." + table + " LIMIT 0")) return false;  // WITHOUT ROWID
    Statement* stmt =
        Prepare("SELECT name, pk, upper(type) FROM pragma_table_info('" + table + "', '" + schema + "') WHERE pk > 0");
    if (!stmt) return false;
    int keys = 0;
    bool seqIsKey = false;
    while (stmt->Step() == SQLITE_ROW) {
        ++keys;
        seqIsKey = stmt->Bytes(0) == "seq" && stmt->Int(1) == 1 && stmt->Bytes(2) == "INTEGER";
    }
    stmt->Reset();
    return keys == 1 && seqIsKey;
}

OpenError RecordStore::Impl::Open(const std::string& mainPath, const std::string& companionPath, bool forReading) {
    const bool mainFileOnly = std::exchange(checkOnlyMainFile, false) && !forReading;
    OpenError shape = CheckFileShape(mainPath);
    if (shape != OpenError::None) return shape;
    if (!FileExists(companionPath)) return OpenError::Mismatched;
    if (!forReading && !lock.Holds(LibraryPair::ForMainFile(mainPath).LockPath())) {
        OpenError locked = LockLibrary(lock, mainPath);
        if (locked != OpenError::None) return locked;
    }
    shape = CheckFileShape(companionPath);
    if (shape != OpenError::None) return shape == OpenError::Missing ? OpenError::Mismatched : shape;

    const char* mode = forReading ? "ro" : "rw";
    int rc = db.Open(FileUri(mainPath, mode), forReading ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK) return ErrorFromSqlite(rc);
    readOnly = forReading;
    if (giveUp) {
        sqlite3_progress_handler(
            db.Get(), 10000, [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
            const_cast<std::atomic<bool>*>(giveUp));
    }
    if (!RegisterChecksumFunction(db.Get())) return OpenError::Io;
    {
        Statement attach(db.Get(), "ATTACH DATABASE ? AS companion");
        if (!attach.Valid()) return OpenError::Io;
        attach.Bind(1, std::string_view(FileUri(companionPath, mode)));
        if (!attach.Run()) return ErrorFromSqlite(sqlite3_errcode(db.Get()));
    }
    if (forReading) {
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
    if (result == OpenError::None) result = ReadLayout();
    if (result == OpenError::None) ReadSumState();
    if (result == OpenError::None) {
        Statement* check = Prepare(mainFileOnly ? "PRAGMA main.quick_check" : "PRAGMA quick_check");
        if (!check) return ErrorFromSqlite(sqlite3_errcode(db.Get()));
        rc = check->Step();
        std::string verdict = rc == SQLITE_ROW ? check->Bytes(0) : std::string();
        bool more = rc == SQLITE_ROW && check->Step() == SQLITE_ROW;
        check->Reset();
        if (rc != SQLITE_ROW)
            result = ErrorFromSqlite(rc);
        else if (verdict != "ok" || more)
            result = OpenError::NotALibrary;
    }
    if (result == OpenError::None && !LoadRecordList()) result = ErrorFromSqlite(sqlite3_errcode(db.Get()));
    // A reader goes on in this transaction until it closes: rows a writer commits later would not be in the
    // record list just loaded.
    snapshotHeld = forReading && result == OpenError::None;
    if (!snapshotHeld) Run("COMMIT");
    if (result != OpenError::None) return result;
    current = seqs.empty() ? 0 : 1;
    path = mainPath;
    // Both files have been read under the writer's lock, so every hot journal has been rolled back; a journal
    // still lying around names no existing super-journal (a kill between the commit's deletion of the
    // super-journal and its deletion of the two journals leaves them so), and a super-journal left over belongs
    // to nobody. SQLite would leave both beside the pair until the next write.
    if (!forReading) {
        ::unlink((mainPath + "-journal").c_str());
        ::unlink((companionPath + "-journal").c_str());
        RemoveStaleSuperJournals(mainPath);
    }
    return OpenError::None;
}

bool RecordStore::CreateDatabase(const std::string& path, const std::vector<FieldDef>& fields) {
    impl_->lastError = OpenError::Io;
    if (!ValidFieldList(fields)) return false;
    const LibraryPair target = LibraryPair::ForMainFile(path);
    // Replacing the files of a library another process is writing would pull them from under it. A lock this
    // store holds for the library already (kept across a restore) is that lock.
    FileLock lock;
    OpenError locked = impl_->lock.Holds(target.LockPath()) ? OpenError::None : LockLibrary(lock, path);
    if (locked != OpenError::None) {
        impl_->lastError = locked;
        return false;
    }
    // Both files are built under temporary names and moved into place only when complete.
    const LibraryPair fresh = target.WithSuffix(".new");
    RemovePair(fresh);
    Layout layout = MakeLayout(fields);
    bool ok = false;
    {
        Connection db;
        if (db.Open(FileUri(fresh.main, "rwc"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) == SQLITE_OK) {
            Statement attach(db.Get(), "ATTACH DATABASE ? AS companion");
            attach.Bind(1, std::string_view(FileUri(fresh.companion, "rwc")));
            std::string records =
                "CREATE TABLE main.records (seq INTEGER PRIMARY KEY, deleted INTEGER NOT NULL DEFAULT 0";
            for (int f : layout.fixedFields)
                records += ", " + ColumnName(f) + " " + SqlType(layout.fields[static_cast<std::size_t>(f) - 1].type);
            for (int f : layout.checkedFields) records += ", " + SumColumn(f) + " INTEGER";
            records += ", " + SumColumn(StructureField) + " INTEGER";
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
                    // The checksums' own counter: equal to the generation while every write kept them.
                    if (std::string_view(key) == "role" && std::string_view(schema) == "main") {
                        meta.BindText(1, "sums");
                        meta.Bind(2, std::int64_t{1});
                        ok = meta.Run();
                    }
                    meta.BindText(1, key);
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
            ok = ok && db.Exec("COMMIT") == SQLITE_OK;
        }
    }
    ok = ok && MovePairIntoPlace(fresh, target);
    if (!ok) RemovePair(fresh);
    impl_->lastError = ok ? OpenError::None : OpenError::Io;
    return ok;
}

bool RecordStore::OpenDatabase(const std::string& path) {
    const bool keepLock = impl_->PrepareOpen(path);
    impl_->lastError = impl_->Open(path, LibraryPair::ForMainFile(path).companion, false);
    if (impl_->lastError != OpenError::None) impl_->CloseConnection(keepLock);
    return impl_->lastError == OpenError::None;
}

void RecordStore::GiveUpWhen(const std::atomic<bool>* giveUp) {
    impl_->giveUp = giveUp;
}

void RecordStore::CheckOnlyMainFileAtNextOpen() {
    impl_->checkOnlyMainFile = true;
}

bool RecordStore::OpenDatabaseReadOnly(const std::string& path) {
    const bool keepLock = impl_->PrepareOpen(path);
    impl_->lastError = impl_->Open(path, LibraryPair::ForMainFile(path).companion, true);
    if (impl_->lastError != OpenError::None) impl_->CloseConnection(keepLock);
    return impl_->lastError == OpenError::None;
}

bool RecordStore::OpenPairReadOnly(const std::string& mainPath, const std::string& companionPath) {
    CloseDatabase();
    impl_->lastError = impl_->Open(mainPath, companionPath, true);
    if (impl_->lastError != OpenError::None) impl_->CloseConnection();
    return impl_->lastError == OpenError::None;
}

}  // namespace quelmora

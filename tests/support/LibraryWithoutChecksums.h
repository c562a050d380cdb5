/*
 * Opens the main file through SQLite, attaches the companion file and, in one transaction, creates
 * the meta, fields, records and memos tables and fills them. A shared ok flag threads through
 * every step: once any statement fails, the later exec and prepare calls are skipped, and the flag
 * is what the function returns. Each OldRecord becomes one row in main.records and one in
 * companion.memos, linked by the same seq.
 */
#pragma once
// Writes a library pair as the store wrote it before it kept checksums: the same tables, meta rows and field list,
// without the checksum columns and counter. Raw SQLite, so it stays the old format whatever the store does now.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/LibraryDatabase.h"
#include "store/LibraryFiles.h"

namespace quelmora::testing {

// name, parent, kind and expanded go to main.records (f1, f2, f3, f5); code and remark go to
// companion.memos (f4, f6).
struct OldRecord {
    std::string name;
    std::int32_t parent = 0;
    std::int32_t kind = 0;
    std::string code;
    bool expanded = false;
    std::string remark;
    bool deleted = false;
};

// The tables are created without IF NOT EXISTS, so files that already hold them make this return
// false.
inline bool WriteLibraryWithoutChecksums(const std::string& mainPath, const std::vector<OldRecord>& records) {
    const LibraryPair pair = LibraryPair::ForMainFile(mainPath);
    sqlite3* db = nullptr;
    // sqlite3_open can hand back a handle even when it fails, so it is closed here as well.
    if (sqlite3_open(pair.main.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok = true;
    // Short-circuits, so after the first failure no further SQL is run.
    auto exec = [&](const std::string& sql) {
        ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == 0;
    };
    exec("ATTACH DATABASE '" + pair.companion + "' AS companion");
    // The companion's page size is set before any table exists there, because SQLite ignores a
    // page size change once a database has content.
    exec(
        "PRAGMA companion.page_size = 65536; PRAGMA main.application_id = 1366060402;"
        "PRAGMA companion.application_id = 1366060402; BEGIN IMMEDIATE;"
        "CREATE TABLE main.meta (key TEXT PRIMARY KEY, value);"
        "CREATE TABLE companion.meta (key TEXT PRIMARY KEY, value);"
        "CREATE TABLE main.fields (no INTEGER PRIMARY KEY, name BLOB, type INTEGER, width INTEGER);"
        "CREATE TABLE main.records (seq INTEGER PRIMARY KEY, deleted INTEGER NOT NULL DEFAULT 0, f1 BLOB, "
        "f2 INTEGER, f3 INTEGER, f5 INTEGER);"
        "CREATE TABLE companion.memos (seq INTEGER PRIMARY KEY, f4 BLOB, f6 BLOB);");
    for (const char* schema : {"main", "companion"}) {
        exec(std::string("INSERT INTO ") + schema + ".meta VALUES ('role', '" + schema +
             "'), ('library', '0123456789abcdef0123456789abcdef'), ('generation', 7), ('format', '1')");
    }
    // Prepares, binds and steps once, expecting SQLITE_DONE; finalize runs even when prepare
    // failed, since finalizing a null statement is harmless.
    auto run = [&](const std::string& sql, auto&& bind) {
        sqlite3_stmt* stmt = nullptr;
        ok = ok && sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK;
        if (ok) {
            bind(stmt);
            ok = sqlite3_step(stmt) == SQLITE_DONE;
        }
        sqlite3_finalize(stmt);
    };
    auto blob = [](sqlite3_stmt* stmt, int i, const std::string& bytes) {
        sqlite3_bind_blob(stmt, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    };
    const std::vector<FieldDef> fields = NodeRecordFields();
    // Field numbers are 1-based: fields[2] is stored as no 3.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        run("INSERT INTO main.fields VALUES (?, ?, ?, ?)", [&](sqlite3_stmt* stmt) {
            sqlite3_bind_int(stmt, 1, static_cast<int>(i) + 1);
            blob(stmt, 2, fields[i].name);
            sqlite3_bind_int(stmt, 3, static_cast<int>(fields[i].type));
            sqlite3_bind_int(stmt, 4, fields[i].width);
        });
    }
    // Deleted records are written too; records[0] gets seq 1 in both tables.
    for (std::size_t i = 0; i < records.size(); ++i) {
        const OldRecord& r = records[i];
        const int seq = static_cast<int>(i) + 1;
        run("INSERT INTO main.records VALUES (?, ?, ?, ?, ?, ?)", [&](sqlite3_stmt* stmt) {
            sqlite3_bind_int(stmt, 1, seq);
            sqlite3_bind_int(stmt, 2, r.deleted ? 1 : 0);
            blob(stmt, 3, r.name);
            sqlite3_bind_int(stmt, 4, r.parent);
            sqlite3_bind_int(stmt, 5, r.kind);
            sqlite3_bind_int(stmt, 6, r.expanded ? 1 : 0);
        });
        run("INSERT INTO companion.memos VALUES (?, ?, ?)", [&](sqlite3_stmt* stmt) {
            sqlite3_bind_int(stmt, 1, seq);
            blob(stmt, 2, r.code);
            blob(stmt, 3, r.remark);
        });
    }
    // After a failure COMMIT is skipped, and closing the handle drops the open transaction.
    exec("COMMIT");
    sqlite3_close(db);
    return ok;
}

}  // namespace quelmora::testing

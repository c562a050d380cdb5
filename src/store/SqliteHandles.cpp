/*
 * Implements move-only owners of a prepared statement and a connection, plus a builder of file
 * URIs. A Statement whose prepare failed holds null, so Valid reports it and Step returns
 * SQLITE_MISUSE. Run steps once and then resets and clears bindings, so one prepared statement can
 * be reused. Connection::Open closes any earlier handle first, then turns on extended result codes
 * and a busy timeout.
 */
#include "store/SqliteHandles.h"

namespace quelmora {
namespace {

// How long a statement waits for a reader's lock before giving up.
constexpr int BusyTimeoutMs = 5000;

}  // namespace

Statement::Statement(sqlite3* db, const std::string& sql) {
    // On failure the handle is finalized and nulled, so Valid() is false afterwards.
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

void Statement::Reset() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

void Statement::Bind(int i, std::string_view v) {
    // An empty view may carry a null pointer, which would bind SQL NULL; "" binds a zero-length
    // blob instead.
    sqlite3_bind_blob(stmt_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

bool Statement::Run() {
    int rc = Step();
    Reset();
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

std::string Statement::Bytes(int col) const {
    const void* data = sqlite3_column_blob(stmt_, col);
    int size = sqlite3_column_bytes(stmt_, col);
    // A NULL column and a zero-length blob both give a null pointer, and both become an empty
    // string.
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

std::string_view Statement::View(int col) const {
    const void* data = sqlite3_column_blob(stmt_, col);
    int size = sqlite3_column_bytes(stmt_, col);
    return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string_view();
}

int Connection::Open(const std::string& uri, int flags) {
    Close();
    int rc = sqlite3_open_v2(uri.c_str(), &db_, flags | SQLITE_OPEN_URI, nullptr);
    // A failed open can still leave a handle behind; Close frees it and nulls db_, so the setup
    // below is skipped.
    if (rc != SQLITE_OK) Close();
    if (db_) {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, BusyTimeoutMs);
    }
    return rc;
}

void Connection::Close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string FileUri(const std::string& path, const char* mode) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        // Escaping these keeps a byte of the path from ending it or starting the query part; byte
        // 0xC4 becomes "%C4" (0xC4 >> 4 = 12 gives 'C', 0xC4 & 15 = 4 gives '4').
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

}  // namespace quelmora

#pragma once
// RAII wrappers over the SQLite C API, for the record store and the library's file copies. Texts are GBK bytes
// and are bound as blobs, so nothing ever reinterprets them.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quelmora {

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const std::string& sql);
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Valid() const { return stmt_ != nullptr; }
    void Reset();
    void Bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    void Bind(int i, std::string_view v);  // as a blob
    void BindText(int i, std::string_view v) {
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    // Runs a statement that returns no rows; true on success. Leaves it reset for the next use.
    bool Run();
    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string Bytes(int col) const;
    // The column's bytes in place, valid until the next Step or Reset.
    std::string_view View(int col) const;
    bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
public:
    Connection() = default;
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // uri is a file URI (FileUri); extended result codes are on and a busy reader is waited for.
    int Open(const std::string& uri, int flags);
    void Close();
    sqlite3* Get() const { return db_; }
    int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

// A file URI for a path, so an open or ATTACH can say mode=ro / rw / rwc and never create a missing file by
// accident.
std::string FileUri(const std::string& path, const char* mode);

}  // namespace quelmora

#include <zlib.h>

#include "RecordStoreImpl.h"

// Checksums of the text and memo fields. SQLite notices a damaged page structure, but not bytes garbled inside a
// value; a CRC-32 of each value, kept in the main file's row of the record and written in the same commit as the
// value, does. The main file holds the checksums of the companion's values too, so damage to either file shows.
//
// A new record brings its checksums with it (AppendRecord). Every later change of a value goes through an
// UPDATE, and a temporary trigger of this connection rewrites that field's checksum with it, so any operation of
// the store keeps them without knowing. The triggers live in this connection only: the files carry no trigger a
// build without checksums could trip over. Such a build writing to the library
// moves the generation counter on without the checksums' own counter ("sums" in the main file's meta table);
// the library then counts as one without checksums until our next write computes them afresh.

namespace quelmora {
namespace {

constexpr const char* SumFunction = "quelmora_sum";

void SumOfValue(sqlite3_context* context, int, sqlite3_value** argv) {
    const void* data = sqlite3_value_blob(argv[0]);
    const int size = sqlite3_value_bytes(argv[0]);
    sqlite3_result_int64(
        context, TextChecksum(data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                   : std::string_view()));
}

std::string TriggerName(const char* what, int field) {
    return std::string("quelmora_sum_") + what + (field ? "_" + std::to_string(field) : std::string());
}

}  // namespace

std::int64_t TextChecksum(std::string_view bytes) {
    return static_cast<std::int64_t>(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

bool RegisterChecksumFunction(sqlite3* db) {
    return sqlite3_create_function_v2(db, SumFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SumOfValue,
                                      nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool RecordStore::Impl::ReadSumState() {
    sumsKept = false;
    bool columns = !layout.checkedFields.empty();
    for (int field : layout.checkedFields) {
        Statement probe(db.Get(), "SELECT " + SumColumn(field) + " FROM main.records LIMIT 0");
        columns = columns && probe.Valid();
    }
    if (columns) {
        Statement same(db.Get(),
                       "SELECT (SELECT value FROM main.meta WHERE key = 'sums') IS "
                       "(SELECT value FROM main.meta WHERE key = 'generation')");
        sumsKept = same.Valid() && same.Step() == SQLITE_ROW && same.Int(0) == 1;
    }
    if (readOnly) return sumsKept;

    // One trigger for each field's update. A new record brings its checksums with it (AppendRecord); a row
    // inserted any other way has none and reads as unchecked, never as damaged.
    std::vector<std::pair<std::string, std::string>> triggers;
    for (int field : layout.checkedFields) {
        const std::string set = SumColumn(field) + " = " + SumFunction + "(NEW." + ColumnName(field) + ")";
        triggers.emplace_back(TriggerName("update", field), "AFTER UPDATE OF " + ColumnName(field) + " ON " +
                                                                ColumnTable(field) + " BEGIN UPDATE records SET " +
                                                                set + " WHERE seq = NEW.seq; END");
    }
    bool ok = true;
    for (const auto& [name, body] : triggers) {
        const std::string sql =
            sumsKept ? "CREATE TEMP TRIGGER IF NOT EXISTS " + name + " " + body : "DROP TRIGGER IF EXISTS temp." + name;
        ok = db.Exec(sql) == SQLITE_OK && ok;
    }
    if (!ok && sumsKept) {
        // Without the triggers a write would leave stale checksums behind: better none at all.
        sumsKept = false;
        for (const auto& trigger : triggers) db.Exec("DROP TRIGGER IF EXISTS temp." + trigger.first);
    }
    return sumsKept;
}

std::string RecordStore::Impl::SumsFromValues() const {
    std::string set;
    for (int field : layout.checkedFields) {
        const std::string value = Field(field)->type == FieldType::Memo
                                      ? "(SELECT " + std::string(SumFunction) + "(m." + ColumnName(field) +
                                            ") FROM companion.memos AS m WHERE m.seq = records.seq)"
                                      : std::string(SumFunction) + "(" + ColumnName(field) + ")";
        set += (set.empty() ? "" : ", ") + SumColumn(field) + " = " + value;
    }
    return set;
}

bool RecordStore::Impl::UpgradeSums() {
    if (layout.checkedFields.empty() || !Run("SAVEPOINT sums")) return false;
    bool ok = true;
    for (int field : layout.checkedFields) {
        Statement probe(db.Get(), "SELECT " + SumColumn(field) + " FROM main.records LIMIT 0");
        if (!probe.Valid())
            ok = ok && db.Exec("ALTER TABLE main.records ADD COLUMN " + SumColumn(field) + " INTEGER") == SQLITE_OK;
    }
    ok = ok && db.Exec("UPDATE main.records SET " + SumsFromValues()) == SQLITE_OK &&
         db.Exec(
             "INSERT OR REPLACE INTO main.meta (key, value) SELECT 'sums', value FROM main.meta "
             "WHERE key = 'generation'") == SQLITE_OK;
    if (!ok) Run("ROLLBACK TO sums");
    Run("RELEASE sums");
    return ok && ReadSumState();
}

bool RecordStore::Impl::ComputeRecordSums(std::int64_t seq) {
    Statement* stmt = Prepare("UPDATE main.records SET " + SumsFromValues() + " WHERE seq = ?");
    if (!stmt) return false;
    stmt->Bind(1, seq);
    return stmt->Run();
}

void RecordStore::Impl::ReloadAfterRollback() {
    LoadRecordList();
    ReadSumState();
}

FieldCheck RecordStore::Impl::CheckRow(Statement& stmt, int valueColumn, int sumColumn) const {
    if (stmt.IsNull(sumColumn)) return FieldCheck::Unchecked;
    return TextChecksum(stmt.View(valueColumn)) == stmt.Int(sumColumn) ? FieldCheck::Intact : FieldCheck::Damaged;
}

bool RecordStore::KeepsChecksums() const {
    return impl_->IsOpen() && impl_->sumsKept;
}

FieldCheck RecordStore::ReadCheckedText(int field, std::string& text) const {
    Impl& d = *impl_;
    text.clear();
    const FieldDef* def = d.Field(field);
    if (!d.IsOpen() || !def || d.current == 0 || (def->type != FieldType::Text && def->type != FieldType::Memo))
        return FieldCheck::Unchecked;
    if (!d.sumsKept) {
        text = ReadText(field);
        return FieldCheck::Unchecked;
    }
    Statement* stmt = d.Prepare("SELECT (SELECT " + ColumnName(field) + " FROM " + d.ColumnTable(field) +
                                " WHERE seq = ?1), " + SumColumn(field) + " FROM main.records WHERE seq = ?1");
    if (!stmt) return FieldCheck::Unchecked;
    stmt->Bind(1, d.seqs[d.current - 1]);
    FieldCheck check = FieldCheck::Unchecked;
    if (stmt->Step() == SQLITE_ROW) {
        check = d.CheckRow(*stmt, 0, 1);
        text = stmt->Bytes(0);
    }
    stmt->Reset();
    return check;
}

FieldCheck RecordStore::CheckField(int field) const {
    std::string ignored;
    return ReadCheckedText(field, ignored);
}

std::vector<FieldCheckResult> RecordStore::CheckRecords() const {
    Impl& d = *impl_;
    std::vector<FieldCheckResult> result;
    if (!d.IsOpen()) return result;
    if (!d.sumsKept) {
        for (int record = 1; record <= RecordCount(); ++record)
            for (int field : d.layout.checkedFields) result.push_back({record, field, FieldCheck::Unchecked});
        return result;
    }
    // One pass over both files in record order; values are checked in place, never copied.
    std::string sql = "SELECT";
    for (int field : d.layout.checkedFields) {
        const std::string value =
            d.Field(field)->type == FieldType::Memo ? "m." + ColumnName(field) : "r." + ColumnName(field);
        sql += (sql.size() > 6 ? ", " : " ") + value + ", r." + SumColumn(field);
    }
    sql += " FROM main.records AS r LEFT JOIN companion.memos AS m ON m.seq = r.seq ORDER BY r.seq";
    Statement stmt(d.db.Get(), sql);
    if (!stmt.Valid()) return result;
    int record = 0;
    while (stmt.Step() == SQLITE_ROW) {
        ++record;
        for (std::size_t i = 0; i < d.layout.checkedFields.size(); ++i) {
            const int column = static_cast<int>(i) * 2;
            const FieldCheck check = d.CheckRow(stmt, column, column + 1);
            if (check != FieldCheck::Intact) result.push_back({record, d.layout.checkedFields[i], check});
        }
    }
    return result;
}

}  // namespace quelmora

#include <zlib.h>

#include <algorithm>

#include "store/RecordStoreImpl.h"

// Checksums of the text and memo fields and of each record's structure. SQLite notices a damaged page structure,
// but not bytes garbled inside a value; a CRC-32 of each value, kept in the main file's row of the record and
// written in the same commit as the value, does. The main file holds the checksums of the companion's values too,
// so damage to either file shows. One more checksum covers the record's kind, parent, expanded flag and deleted
// mark: a bit flipped there would otherwise purge a node or move it, its subtree with it.
//
// A new record brings its checksums with it (AppendRecord). Every later change of a value goes through an
// UPDATE, and a temporary trigger of this connection rewrites that value's checksum with it, so any operation of
// the store keeps them without knowing. The structure's trigger rewrites its checksum only when the old one
// matched the old values: a write to one of its fields never vouches for damage in another. The triggers live in
// this connection only: the files carry no trigger a build without checksums could trip over.
//
// Checksums are computed from what the files hold only where there were none: a library from before them gains
// them with its first write. Once their columns are there, the library keeps them for good; the counter "sums" in
// the main meta table, which moves with the generation while every write keeps them, only tells whether a writer
// that kept none came by (check says so).

namespace quelmora {
namespace {

constexpr const char* SumFunction = "quelmora_sum";
constexpr const char* StructureSumFunction = "quelmora_structure_sum";
constexpr const char* SealFunction = "quelmora_seal";

void SumOfValue(sqlite3_context* context, int, sqlite3_value** argv) {
    const void* data = sqlite3_value_blob(argv[0]);
    const int size = sqlite3_value_bytes(argv[0]);
    sqlite3_result_int64(
        context, TextChecksum(data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))
                                   : std::string_view()));
}

void SumOfStructure(sqlite3_context* context, int argc, sqlite3_value** argv) {
    std::vector<std::int64_t> values(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) values[static_cast<std::size_t>(i)] = sqlite3_value_int64(argv[i]);
    sqlite3_result_int64(context, StructureChecksum(values));
}

// Gives an unsealed checksum its seal; a sealed one (or anything else) stays as it is.
void SealOld(sqlite3_context* context, int, sqlite3_value** argv) {
    const std::int64_t stored = sqlite3_value_int64(argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && stored >= 0 && stored <= 0xFFFFFFFFll)
        sqlite3_result_int64(context, SealChecksum(static_cast<std::uint32_t>(stored)));
    else
        sqlite3_result_value(context, argv[0]);
}

std::string TriggerName(const char* what, int field) {
    return std::string("quelmora_sum_") + what + (field ? "_" + std::to_string(field) : std::string());
}

std::uint32_t SealOf(std::uint32_t crc) {
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(crc >> (8 * i));
    // A CRC of the CRC with another start value: a flipped bit in either half no longer agrees with the other.
    const std::uint32_t seal = static_cast<std::uint32_t>(crc32_z(0x5A17u, bytes, 4)) & 0x7FFFFFFFu;
    return seal == 0 ? 1 : seal;
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::int64_t SealChecksum(std::uint32_t crc) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(SealOf(crc)) << 32) | crc);
}

std::int64_t TextChecksum(std::string_view bytes) {
    return SealChecksum(Crc32(bytes));
}

std::int64_t StructureChecksum(const std::vector<std::int64_t>& values) {
    // On the stack for a structure of up to 16 values: start-up checks a million of them.
    char small[16 * 8];
    std::string large;
    char* bytes = small;
    if (values.size() > 16) {
        large.resize(values.size() * 8);
        bytes = large.data();
    }
    std::size_t at = 0;
    for (std::int64_t value : values)
        for (int i = 0; i < 8; ++i)
            bytes[at++] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
    return TextChecksum(std::string_view(bytes, at));
}

FieldCheck CheckChecksum(std::int64_t stored, std::uint32_t crc) {
    const std::uint64_t bits = static_cast<std::uint64_t>(stored);
    const auto low = static_cast<std::uint32_t>(bits & 0xFFFFFFFFu);
    const std::uint64_t seal = bits >> 32;
    if (seal != 0 && seal != SealOf(low)) return FieldCheck::ChecksumDamaged;
    return low == crc ? FieldCheck::Intact : FieldCheck::Damaged;
}

bool RegisterChecksumFunction(sqlite3* db) {
    return sqlite3_create_function_v2(db, SumFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SumOfValue,
                                      nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, StructureSumFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      SumOfStructure, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, SealFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, SealOld,
                                      nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string RecordStore::Impl::StructureSumSql(const std::string& prefix) const {
    std::string sql = std::string(StructureSumFunction) + "(" + prefix + "deleted";
    for (int field : layout.structureFields) sql += ", " + prefix + ColumnName(field);
    return sql + ")";
}

std::string RecordStore::Impl::StructureIntactSql(const std::string& prefix) const {
    if (!structureSumsKept) return "1";
    const std::string sum = prefix + SumColumn(StructureField);
    return "(" + sum + " IS NULL OR " + StructureSumSql(prefix) + " = " + sum + ")";
}

std::string RecordStore::Impl::MarkedSql() const {
    return "(deleted <> 0 AND " + StructureIntactSql("") + ")";
}

bool RecordStore::Impl::ReadSumState() {
    auto hasColumn = [this](int field) {
        Statement probe(db.Get(), "SELECT " + SumColumn(field) + " FROM main.records LIMIT 0");
        return probe.Valid();
    };
    sumsKept = !layout.checkedFields.empty();
    for (int field : layout.checkedFields) sumsKept = sumsKept && hasColumn(field);
    structureSumsKept = hasColumn(StructureField);
    {
        Statement same(db.Get(),
                       "SELECT (SELECT value FROM main.meta WHERE key = 'sums') IS "
                       "(SELECT value FROM main.meta WHERE key = 'generation')");
        markerAgrees = !sumsKept || (same.Valid() && same.Step() == SQLITE_ROW && same.Int(0) == 1);
    }
    if (readOnly) return sumsKept;

    // One trigger for each field's update. A new record brings its checksums with it (AppendRecord); a row
    // inserted any other way has none and reads as unchecked, never as damaged.
    std::vector<std::pair<std::string, std::string>> triggers;
    std::vector<std::string> unused;
    for (int field : layout.checkedFields) {
        const std::string set = SumColumn(field) + " = " + SumFunction + "(NEW." + ColumnName(field) + ")";
        const std::string name = TriggerName("update", field);
        if (!sumsKept) {
            unused.push_back(name);
            continue;
        }
        triggers.emplace_back(name, "AFTER UPDATE OF " + ColumnName(field) + " ON " + ColumnTable(field) +
                                        " BEGIN UPDATE records SET " + set + " WHERE seq = NEW.seq; END");
    }
    const std::string structureName = TriggerName("structure", 0);
    if (structureSumsKept) {
        std::string columns = "deleted";
        for (int field : layout.structureFields) columns += ", " + ColumnName(field);
        const std::string sum = SumColumn(StructureField);
        triggers.emplace_back(
            structureName, "AFTER UPDATE OF " + columns + " ON main.records BEGIN UPDATE records SET " + sum +
                               " = CASE WHEN OLD." + sum + " IS NOT NULL AND " + StructureSumSql("OLD.") + " = OLD." +
                               sum + " THEN " + StructureSumSql("NEW.") + " ELSE OLD." + sum +
                               " END WHERE seq = NEW.seq; END");
    } else {
        unused.push_back(structureName);
    }
    bool ok = true;
    for (const auto& [name, body] : triggers)
        ok = db.Exec("CREATE TEMP TRIGGER IF NOT EXISTS " + name + " " + body) == SQLITE_OK && ok;
    for (const std::string& name : unused) db.Exec("DROP TRIGGER IF EXISTS temp." + name);
    // Without the triggers a write would leave stale checksums behind, which would read as damage: this
    // connection then writes nothing (BeginWrite refuses).
    triggersMissing = !ok;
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
    if (!Run("SAVEPOINT sums")) return false;
    bool ok = true;
    auto addColumn = [&](int field) {
        Statement probe(db.Get(), "SELECT " + SumColumn(field) + " FROM main.records LIMIT 0");
        if (!probe.Valid())
            ok = ok && db.Exec("ALTER TABLE main.records ADD COLUMN " + SumColumn(field) + " INTEGER") == SQLITE_OK;
    };
    if (!sumsKept && !layout.checkedFields.empty()) {
        // A library from before the checksums: what it holds now counts as written.
        for (int field : layout.checkedFields) addColumn(field);
        ok = ok && db.Exec("UPDATE main.records SET " + SumsFromValues()) == SQLITE_OK;
    } else if (!structureSumsKept) {
        // Checksums from before they had a seal of their own get it, from themselves, never from the values.
        for (int field : layout.checkedFields) {
            const std::string sum = SumColumn(field);
            ok = ok && db.Exec("UPDATE main.records SET " + sum + " = " + SealFunction + "(" + sum + ")") == SQLITE_OK;
        }
    }
    if (!structureSumsKept) {
        addColumn(StructureField);
        ok = ok &&
             db.Exec("UPDATE main.records SET " + SumColumn(StructureField) + " = " + StructureSumSql("")) == SQLITE_OK;
    }
    ok = ok && db.Exec(
                   "INSERT OR REPLACE INTO main.meta (key, value) SELECT 'sums', value FROM main.meta "
                   "WHERE key = 'generation'") == SQLITE_OK;
    if (!ok) Run("ROLLBACK TO sums");
    Run("RELEASE sums");
    ReadSumState();
    return ok;
}

bool RecordStore::Impl::ComputeRecordSums(std::int64_t seq) {
    std::string set = SumsFromValues();
    if (structureSumsKept) set += (set.empty() ? "" : ", ") + SumColumn(StructureField) + " = " + StructureSumSql("");
    Statement* stmt = Prepare("UPDATE main.records SET " + set + " WHERE seq = ?");
    if (!stmt) return false;
    stmt->Bind(1, seq);
    return stmt->Run();
}

void RecordStore::Impl::ReloadAfterRollback() {
    ReadSumState();
    LoadRecordList();
}

FieldCheck RecordStore::Impl::CheckRow(Statement& stmt, int valueColumn, int sumColumn) const {
    if (stmt.IsNull(sumColumn)) return FieldCheck::Unchecked;
    return CheckChecksum(stmt.Int(sumColumn), Crc32(stmt.View(valueColumn)));
}

// The row's deleted mark and structure fields from firstColumn on, its structure checksum after them.
FieldCheck RecordStore::Impl::CheckStructureRow(Statement& stmt, int firstColumn) const {
    const int sumColumn = firstColumn + 1 + static_cast<int>(layout.structureFields.size());
    if (stmt.IsNull(sumColumn)) return FieldCheck::Unchecked;
    thread_local std::vector<std::int64_t> values;  // kept: a pass over every record checks each row with it
    values.clear();
    for (int column = firstColumn; column < sumColumn; ++column) values.push_back(stmt.Int(column));
    const std::int64_t expected = StructureChecksum(values);
    return CheckChecksum(stmt.Int(sumColumn), static_cast<std::uint32_t>(expected & 0xFFFFFFFF));
}

bool RecordStore::KeepsChecksums() const {
    return impl_->IsOpen() && impl_->sumsKept;
}

bool RecordStore::KeepsStructureChecksums() const {
    return impl_->IsOpen() && impl_->structureSumsKept;
}

bool RecordStore::ChecksumMarkerAgrees() const {
    return !impl_->IsOpen() || impl_->markerAgrees;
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
    Impl& d = *impl_;
    if (field != StructureField) {
        std::string ignored;
        return ReadCheckedText(field, ignored);
    }
    if (!d.IsOpen() || d.current == 0 || !d.structureSumsKept) return FieldCheck::Unchecked;
    std::string sql = "SELECT deleted";
    for (int f : d.layout.structureFields) sql += ", " + ColumnName(f);
    Statement* stmt = d.Prepare(sql + ", " + SumColumn(StructureField) + " FROM main.records WHERE seq = ?");
    if (!stmt) return FieldCheck::Unchecked;
    stmt->Bind(1, d.seqs[d.current - 1]);
    const FieldCheck check = stmt->Step() == SQLITE_ROW ? d.CheckStructureRow(*stmt, 0) : FieldCheck::Unchecked;
    stmt->Reset();
    return check;
}

std::vector<FieldCheckResult> RecordStore::CheckRecords() const {
    Impl& d = *impl_;
    std::vector<FieldCheckResult> result;
    if (!d.IsOpen()) return result;
    ReadSession session(*this);
    const bool texts = d.sumsKept;
    const bool structures = d.structureSumsKept;
    // One pass over both files in record order; values are checked in place, never copied.
    std::string sql = "SELECT r.deleted";
    for (int field : d.layout.structureFields) sql += ", r." + ColumnName(field);
    sql += structures ? ", r." + SumColumn(StructureField) : std::string(", NULL");
    for (int field : d.layout.checkedFields) {
        const std::string value =
            d.Field(field)->type == FieldType::Memo ? "m." + ColumnName(field) : "r." + ColumnName(field);
        sql += ", " + value + ", " + (texts ? "r." + SumColumn(field) : std::string("NULL"));
    }
    sql += " FROM main.records AS r LEFT JOIN companion.memos AS m ON m.seq = r.seq ORDER BY r.seq";
    Statement stmt(d.db.Get(), sql);
    if (!stmt.Valid()) return result;
    const int firstText = 2 + static_cast<int>(d.layout.structureFields.size());
    int record = 0;
    while (stmt.Step() == SQLITE_ROW) {
        ++record;
        if (structures) {
            const FieldCheck check = d.CheckStructureRow(stmt, 0);
            if (check != FieldCheck::Intact) result.push_back({record, StructureField, check});
        }
        for (std::size_t i = 0; i < d.layout.checkedFields.size(); ++i) {
            const int column = firstText + static_cast<int>(i) * 2;
            const FieldCheck check = d.CheckRow(stmt, column, column + 1);
            if (check != FieldCheck::Intact) result.push_back({record, d.layout.checkedFields[i], check});
        }
    }
    if (CheckKeptTreeShape() == FieldCheck::Damaged) result.push_back({0, StructureField, FieldCheck::Damaged});
    return result;
}

std::vector<int> RecordStore::RecordsWithDamagedStructure() const {
    Impl& d = *impl_;
    std::vector<int> damaged;
    if (!d.IsOpen() || !d.structureSumsKept) return damaged;
    if (d.damagedKnown) return d.damagedStructures;
    std::string sql = "SELECT deleted";
    for (int field : d.layout.structureFields) sql += ", " + ColumnName(field);
    Statement* stmt = d.Prepare(sql + ", " + SumColumn(StructureField) + " FROM main.records ORDER BY seq");
    if (!stmt) return damaged;
    int record = 0;
    while (stmt->Step() == SQLITE_ROW) {
        ++record;
        const FieldCheck check = d.CheckStructureRow(*stmt, 0);
        if (check == FieldCheck::Damaged || check == FieldCheck::ChecksumDamaged) damaged.push_back(record);
    }
    stmt->Reset();
    return damaged;
}

FieldCheck RecordStore::CheckKeptTreeShape() const {
    Impl& d = *impl_;
    if (!d.IsOpen()) return FieldCheck::Unchecked;
    std::vector<std::int32_t> kept;
    FieldCheck check = FieldCheck::Unchecked;
    d.ReadTreeParents(d.LiveSeqs(), kept, &check);
    return check;
}

bool RecordStore::RewriteStructure(const std::vector<int>& fields, const std::vector<FieldValue>& values) {
    Impl& d = *impl_;
    if (!d.Writable() || d.current == 0 || fields.size() != values.size() ||
        fields.size() != d.layout.structureFields.size())
        return false;
    std::string set = "deleted = 0";
    for (int field : fields) {
        if (std::find(d.layout.structureFields.begin(), d.layout.structureFields.end(), field) ==
            d.layout.structureFields.end())
            return false;
        set += ", " + ColumnName(field) + " = ?";
    }
    Statement* write = d.Prepare("UPDATE main.records SET " + set + " WHERE seq = ?");
    if (!write) return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!d.BindValue(*write, static_cast<int>(i) + 1, fields[i], values[i])) return false;
    const std::int64_t seq = d.seqs[d.current - 1];
    write->Bind(static_cast<int>(fields.size()) + 1, seq);
    if (!d.BeginWrite()) return false;
    bool ok = d.Savepoint() && write->Run();
    if (ok && d.structureSumsKept) {
        Statement* sum = d.Prepare("UPDATE main.records SET " + SumColumn(StructureField) + " = " +
                                   d.StructureSumSql("") + " WHERE seq = ?");
        ok = sum != nullptr;
        if (ok) {
            sum->Bind(1, seq);
            ok = sum->Run();
        }
    }
    ok = d.ReleaseSavepoint(ok);
    if (ok) {
        for (std::size_t i = 0; i < fields.size(); ++i) d.NoteInteger(fields[i], d.current - 1, values[i]);
    }
    if (ok && d.marks[d.current - 1]) {
        d.marks[d.current - 1] = 0;
        --d.markedCount;
        d.treeParentsStale = true;
    }
    return d.EndWrite() && ok;
}

}  // namespace quelmora

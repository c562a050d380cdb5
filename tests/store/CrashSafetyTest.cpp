// A writer killed with SIGKILL at random moments: after each kill the library must open, hold every operation
// that had returned, and both files must pass SQLite's integrity check.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "store/RecordStore.h"
#include "support/ChildProcess.h"
#include "support/LibraryTestSupport.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

struct Row {
    std::string name, code;
    std::int32_t parent = 0;
    bool expanded = false;
    bool deleted = false;
    bool operator==(const Row&) const = default;
};

enum class OpKind { Append, AppendBatch, WriteCode, WriteName, Mark };

struct Op {
    OpKind kind;
    int record = 0;         // for writes and marks
    std::vector<Row> rows;  // new rows for appends
    std::string text;       // new code or name
};

std::string RandomText(std::mt19937& rng, std::size_t maxLength) {
    std::string text(rng() % (maxLength + 1), 'x');
    for (auto& c : text) c = static_cast<char>('a' + rng() % 26);
    return text;
}

// The writer and the checker draw the same operations from the same seed.
Op NextOp(std::mt19937& rng, int count) {
    Op op;
    unsigned pick = rng() % 10;
    if (count == 0 || pick < 4) {
        op.kind = pick == 0 ? OpKind::AppendBatch : OpKind::Append;
        int n = op.kind == OpKind::AppendBatch ? 3 : 1;
        for (int i = 0; i < n; ++i) {
            Row row;
            row.name = RandomText(rng, 40);
            row.code = RandomText(rng, 6000);
            row.parent = static_cast<std::int32_t>(rng() % 50);
            row.expanded = rng() % 2 == 0;
            op.rows.push_back(row);
        }
        return op;
    }
    op.record = static_cast<int>(rng() % static_cast<unsigned>(count)) + 1;
    op.kind = pick < 7 ? OpKind::WriteCode : pick < 9 ? OpKind::WriteName : OpKind::Mark;
    op.text = RandomText(rng, op.kind == OpKind::WriteCode ? 6000 : 40);
    return op;
}

void Apply(const Op& op, std::vector<Row>& rows) {
    switch (op.kind) {
        case OpKind::Append:
        case OpKind::AppendBatch:
            rows.insert(rows.end(), op.rows.begin(), op.rows.end());
            break;
        case OpKind::WriteCode:
            rows[static_cast<std::size_t>(op.record) - 1].code = op.text;
            break;
        case OpKind::WriteName:
            rows[static_cast<std::size_t>(op.record) - 1].name = op.text;
            break;
        case OpKind::Mark:
            rows[static_cast<std::size_t>(op.record) - 1].deleted = true;
            break;
    }
}

bool Perform(RecordStore& store, const Op& op) {
    auto append = [&](const Row& row) {
        return store.AppendRecord({row.name, row.parent, KindCode, row.code, row.expanded});
    };
    switch (op.kind) {
        case OpKind::Append:
            return append(op.rows[0]);
        case OpKind::AppendBatch: {
            RecordStore::Batch batch(store);
            bool ok = true;
            for (const auto& row : op.rows) ok = append(row) && ok;
            return ok;
        }
        case OpKind::WriteCode:
            return store.GoToRecord(op.record) && store.WriteField(FieldCode, op.text);
        case OpKind::WriteName:
            return store.GoToRecord(op.record) && store.WriteField(FieldName, op.text);
        case OpKind::Mark:
            return store.GoToRecord(op.record) && store.MarkDeleted();
    }
    return false;
}

// Runs in the forked child: performs operations until killed, reporting each one that returned.
[[noreturn]] void Writer(const std::string& path, unsigned seed, int reportFd) {
    RecordStore store;
    if (!store.OpenDatabase(path)) _exit(3);
    std::mt19937 rng(seed);
    for (;;) {
        Op op = NextOp(rng, store.RecordCount());
        if (!Perform(store, op)) _exit(4);
        char done = 1;
        if (write(reportFd, &done, 1) != 1) _exit(5);
    }
}

// What the writer on a full disk reports for one operation: whether it was stored, and for a batch of appends which
// of its rows (a failed append leaves the others in the batch) and whether the batch's commit succeeded.
constexpr char StoredBit = 0x40;
constexpr char CommittedBit = 0x20;

char PerformReporting(RecordStore& store, const Op& op) {
    if (op.kind != OpKind::AppendBatch) return Perform(store, op) ? StoredBit : 0;
    RecordStore::Batch batch(store);
    char rows = 0;
    for (std::size_t i = 0; i < op.rows.size(); ++i) {
        const Row& row = op.rows[i];
        if (store.AppendRecord({row.name, row.parent, KindCode, row.code, row.expanded}))
            rows = static_cast<char>(rows | (1 << i));
    }
    return batch.Commit() ? static_cast<char>(rows | CommittedBit) : 0;
}

// Applies a reported operation to the model; false when nothing of it was stored.
bool ApplyReported(const Op& op, char report, std::vector<Row>& rows) {
    if (op.kind != OpKind::AppendBatch) {
        if (report & StoredBit) Apply(op, rows);
        return (report & StoredBit) != 0;
    }
    if (!(report & CommittedBit)) return false;
    for (std::size_t i = 0; i < op.rows.size(); ++i)
        if (report & (1 << i)) rows.push_back(op.rows[i]);
    return (report & 7) != 0;
}

// The same writer on a disk that fills up: it goes on after an operation fails, reporting each operation's outcome.
[[noreturn]] void WriterOnFullDisk(const std::string& path, unsigned seed, int reportFd) {
    RecordStore store;
    if (!store.OpenDatabase(path)) _exit(3);
    std::mt19937 rng(seed);
    for (;;) {
        Op op = NextOp(rng, store.RecordCount());
        char report = PerformReporting(store, op);
        if (write(reportFd, &report, 1) != 1) _exit(5);
    }
}

std::vector<Row> ReadRows(RecordStore& store) {
    std::vector<Row> rows;
    auto fields = store.ReadTreeFields(NodeTreeFields);
    for (int n = 1; n <= store.RecordCount(); ++n) {
        store.GoToRecord(n);
        const auto& f = fields[static_cast<std::size_t>(n) - 1];
        rows.push_back({f.name, store.ReadText(FieldCode), f.parent, f.expanded, f.deleted});
    }
    return rows;
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
}

TEST(CrashSafety, KilledWriterLosesNoReturnedOperationAndDamagesNoFile) {
    TempDir dir;
    const std::string mainPath = dir / "Quelmora.edb";
    const std::string companionPath = dir / "Quelmora.edt";
    RecordStore store;
    ASSERT_TRUE(store.CreateDatabase(mainPath, NodeFields()));
    std::vector<Row> model;
    std::mt19937 timing(2024);
    int killedMidWrite = 0;
    int operations = 0;

    for (unsigned round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            Writer(mainPath, round + 1, fds[1]);
        }
        close(fds[1]);
        // Once the writer is under way, kill it at a random moment.
        char first = 0;
        int reported = read(fds[0], &first, 1) == 1 ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::microseconds(timing() % 60000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << WEXITSTATUS(status);
        char buffer[256];
        for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) reported += static_cast<int>(got);
        close(fds[0]);
        operations += reported;

        std::mt19937 rng(round + 1);
        std::vector<Row> expected = model;
        for (int i = 0; i < reported; ++i) Apply(NextOp(rng, static_cast<int>(expected.size())), expected);
        // The operation under way when the kill came may have committed without being reported.
        std::vector<Row> oneMore = expected;
        Apply(NextOp(rng, static_cast<int>(oneMore.size())), oneMore);

        // A reader must not roll back a hot journal; whether or not it can open, it changes nothing.
        auto before = Snapshot(dir.Path());
        RecordStore reader;
        if (!reader.OpenDatabaseReadOnly(mainPath)) {
            ++killedMidWrite;
            EXPECT_EQ(reader.LastOpenError(), OpenError::Io);
        }
        reader.CloseDatabase();
        EXPECT_EQ(Snapshot(dir.Path()), before);

        ASSERT_TRUE(store.OpenDatabase(mainPath)) << static_cast<int>(store.LastOpenError());
        std::vector<Row> actual = ReadRows(store);
        store.CloseDatabase();
        ASSERT_TRUE(actual == expected || actual == oneMore)
            << "records " << actual.size() << ", expected " << expected.size() << " after " << reported << " ops";
        model = actual;

        EXPECT_EQ(IntegrityCheck(mainPath), "ok");
        EXPECT_EQ(IntegrityCheck(companionPath), "ok");
        // Nothing of the interrupted commit is left beside the pair once the writer has opened it.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find("-mj"), std::string::npos) << entry.path();
            EXPECT_EQ(name.find("-journal"), std::string::npos) << entry.path();
        }
    }
    std::printf("[ info ] %d operations, %zu records after 40 kills; %d kills left a hot journal\n", operations,
                model.size(), killedMidWrite);
}

// A disk that fills up under the writer, which is killed at random moments as above; halfway through, room is made
// again. An operation that failed stores nothing, every one that returned true survives, the files stay sound, and
// once there is room the writes succeed again. A reader on the full disk changes nothing either.
TEST(CrashSafety, FullDiskLosesNoReturnedOperationAndDamagesNoFile) {
    if (geteuid() != 0) GTEST_SKIP() << "a small tmpfs for the full disk needs root";
    TempDir dir;
    const bool passed = PassesInChild([&] {
        ASSERT_TRUE(MountSmallDisk(dir.Path(), 4 << 20));
        const std::string mainPath = dir / "Quelmora.edb";
        const std::string filler = dir / "filler";
        RecordStore store;
        ASSERT_TRUE(store.CreateDatabase(mainPath, NodeFields()));
        // Leave about 300 KB, which the writer fills within a few rounds.
        FillDisk(filler);
        std::filesystem::resize_file(filler, std::filesystem::file_size(filler) - (300 << 10));
        std::vector<Row> model;
        std::mt19937 timing(7);
        int failed = 0, storedAfterRoom = 0;
        constexpr unsigned rounds = 30;
        for (unsigned round = 0; round < rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            if (round == rounds / 2) std::filesystem::remove(filler);
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(fds[0]);
                WriterOnFullDisk(mainPath, round + 1, fds[1]);
            }
            close(fds[1]);
            char first = 0;
            std::string reports;
            if (read(fds[0], &first, 1) == 1) reports += first;
            std::this_thread::sleep_for(std::chrono::microseconds(timing() % 60000));
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << WEXITSTATUS(status);
            char buffer[256];
            for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
                reports.append(buffer, std::size_t(got));
            close(fds[0]);

            std::mt19937 rng(round + 1);
            std::vector<Row> expected = model;
            for (char report : reports) {
                Op op = NextOp(rng, static_cast<int>(expected.size()));
                if (!ApplyReported(op, report, expected))
                    ++failed;
                else if (round >= rounds / 2)
                    ++storedAfterRoom;
            }
            std::vector<Row> oneMore = expected;
            Apply(NextOp(rng, static_cast<int>(oneMore.size())), oneMore);

            auto before = Snapshot(dir.Path());
            RecordStore reader;
            reader.OpenDatabaseReadOnly(mainPath);
            reader.CloseDatabase();
            EXPECT_EQ(Snapshot(dir.Path()), before);

            ASSERT_TRUE(store.OpenDatabase(mainPath)) << static_cast<int>(store.LastOpenError());
            std::vector<Row> actual = ReadRows(store);
            store.CloseDatabase();
            ASSERT_TRUE(actual == expected || actual == oneMore)
                << "records " << actual.size() << ", expected " << expected.size() << " after " << reports.size()
                << " operations";
            model = actual;
            EXPECT_EQ(IntegrityCheck(mainPath), "ok");
            EXPECT_EQ(IntegrityCheck(dir / "Quelmora.edt"), "ok");
        }
        EXPECT_GT(failed, 0) << "the disk never filled up";
        EXPECT_GT(storedAfterRoom, 0) << "nothing was stored after room was made";
        std::printf("[ info ] %d operations failed on the full disk; %d stored after room was made\n", failed,
                    storedAfterRoom);
    });
    EXPECT_TRUE(passed);
}

}  // namespace

// The tree as a folder of files: quelmora-cli export and import-tree on generated libraries, the manifest's
// escapes and safe file names, and the refusals (a non-empty target, a malformed manifest, a held library).
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "library/CodeTree.h"
#include "library/TreeFolder.h"
#include "store/LibraryFiles.h"
#include "support/CliRun.h"
#include "support/LibraryTestSupport.h"
#include "text/GbkCodec.h"
#include "text/GbkText.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// Names, codes and remarks that are hard to keep as files: path separators, line breaks, empty, bytes that are
// not GBK, 100 bytes, "." and "..", a GBK character whose second byte is a backslash, the manifest's own name.
std::vector<std::string> AwkwardNames() {
    // Fifty copies of a two-byte GBK character make the 100-byte name.
    std::string hundred;
    for (int i = 0; i < 50; ++i) hundred += Utf8ToGbk("名");
    return {"/",
            "\\",
            "a\nb",
            "",
            "\x81",
            "\xFF\xFE\x80",
            hundred,
            ".",
            "..",
            "tab\tname",
            "trail. ",
            "_manifest.txt",
            "0001 x",
            "a:b*c?|<>",
            "\x7F\x01ctl",
            "\x81\x5C",
            Utf8ToGbk("子程序 甲"),
            "a/../b"};
}

// Covers empty code, CRLF source text, bytes that are not GBK, and lone LF and CR line ends.
std::vector<std::string> Codes() {
    return {"", Utf8ToGbk(".版本 2\r\n\r\n.子程序 计算, 整数型\r\n.局部变量 i, 整数型\r\n返回 (i ＋ 1)\r\n"),
            "\x81\x82\xFF raw \x80\r\n\x00 zero", "only LF\nand CR\rend"};
}

std::vector<std::string> Remarks() {
    return {"", "one\nline two\r\nthree", "back\\slash\ttab", "\xFE\xFF", Utf8ToGbk("备注：中文\r\n第二行")};
}

// Writes a library of `count` nodes into dir the way the program builds one: each node appended as the last child
// of a random folder (so record order and display order differ), then some nodes and subtrees deleted and left in
// the files unpurged, and every 上级 saved as the shutdown saves it. bigCode gives one node 10 MB of code.
void MakeLibrary(const std::string& dir, unsigned seed, int count, bool bigCode) {
    // A fixed seed per case makes each generated library, and so any failure, repeatable.
    std::mt19937 random(seed);
    // Picks a uniformly random element; every list passed here is non-empty.
    auto pick = [&random](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    const std::vector<std::string> names = AwkwardNames(), codes = Codes(), remarks = Remarks();
    const std::string path = LibraryPair::InRunDirectory(dir).main;
    RecordStore store;
    ASSERT_TRUE(store.CreateDatabase(path, NodeRecordFields()));
    ASSERT_TRUE(store.OpenDatabase(path));
    CodeTree tree;
    // All appends, deletion marks and parent rewrites go into this one batch, committed at the
    // end.
    RecordStore::Batch batch(store);
    for (int n = 0; n < count; ++n) {
        // A random existing item is chosen and then walked up to its nearest folder or the root.
        // The first node always gets parent 0, because then only the root exists.
        int parent = std::uniform_int_distribution<int>(0, tree.ItemCount() - 1)(random);
        while (parent > 0 && tree.Kind(parent) != KindFolder) parent = tree.Parent(parent);
        // One in three nodes is forced to be a folder, and the rest take any kind, which may also
        // be a folder.
        const int kind = random() % 3 == 0 ? KindFolder : static_cast<int>(random() % KindCount);
        // With bigCode, node count / 2 (node 40 of 80) gets 10 << 20 = 10,485,760 bytes of 'x'
        // plus three more bytes. With count 1 that is node 0.
        std::string code = n == count / 2 && bigCode ? std::string(10 << 20, 'x') + "\xA1\r\n" : pick(codes);
        const std::string name = pick(names);
        // The stored 上级 is the parent's index at append time; the loop further down overwrites it
        // once deletions have shifted the indices.
        ASSERT_TRUE(store.AppendRecord({name, parent, kind, std::move(code), random() % 2 == 0, pick(remarks)}));
        // The tree mirrors the append with the name cut to NameWidth at a character boundary, and
        // it records the store's record number.
        tree.AddLastChild(parent, {std::string(CutAtBoundary(name, NameWidth)), kind, store.CurrentRecordNumber()});
    }
    // Removes count / 10 random subtrees (8 of 80 nodes' worth), and stops early if only the root
    // is left.
    for (int d = 0; d < count / 10 && tree.ItemCount() > 1; ++d) {
        const int item = std::uniform_int_distribution<int>(1, tree.ItemCount() - 1)(random);
        std::vector<int> records;
        // A subtree occupies the SubtreeSize items that start at its own index in display order,
        // so this collects every record under it.
        for (int i = item; i < item + tree.SubtreeSize(item); ++i) records.push_back(tree.RecordNumber(i));
        // Records are only marked, not purged, so the files keep dead records between live ones,
        // as an unpurged library would.
        ASSERT_TRUE(store.MarkRecordsDeleted(records));
        tree.Remove(item);
    }
    // Writes each live record's current display parent. Without this, parents saved before a
    // removal would point at shifted indices.
    for (int i = 1; i < tree.ItemCount(); ++i) {
        ASSERT_TRUE(store.ReachRecord(tree.RecordNumber(i)));
        ASSERT_TRUE(store.WriteField(FieldParent, static_cast<std::int32_t>(tree.Parent(i))));
    }
    ASSERT_TRUE(batch.Commit());
    store.CloseDatabase();
}

// Every node's name, kind, code, expanded flag and remark, in display order, as the next start shows them.
std::vector<std::string> NodeFieldsOf(const std::string& dir) {
    RecordStore store;
    // Returning a marker instead of an empty list makes a failed open show up as a mismatch.
    if (!store.OpenDatabaseReadOnly(LibraryPair::InRunDirectory(dir).main)) return {"cannot open"};
    CodeTree tree;
    // Builds the tree without a purge, so reading changes nothing in the files.
    FillTreeWithoutPurge(store, tree);
    std::vector<std::string> nodes;
    for (int i = 1; i < tree.ItemCount(); ++i) {
        store.ReachRecord(tree.RecordNumber(i));
        // One string per node, fields joined by '|', so a mismatch message shows which node and
        // field differ.
        nodes.push_back(store.ReadText(FieldName) + '|' + std::to_string(store.ReadInteger(FieldKind)) + '|' +
                        (store.ReadBoolean(FieldExpanded) ? '1' : '0') + '|' + store.ReadText(FieldCode) + '|' +
                        store.ReadText(FieldRemark));
    }
    return nodes;
}

std::string TreeOf(const std::string& dir) {
    CliResult tree = RunCli({"tree", dir});
    EXPECT_EQ(tree.status, 0) << tree.err;
    return tree.out;
}

// Every file below dir with its bytes, paths relative to dir.
std::map<std::string, std::string> SnapshotTree(const std::string& dir) {
    // Directories map to "<dir>" and files to their bytes, keyed by path relative to dir, so both
    // the layout and the contents are compared.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string relative = std::filesystem::relative(entry.path(), dir).string();
        files[relative] = entry.is_directory() ? "<dir>" : ReadFileBytes(entry.path().string());
    }
    return files;
}

struct RoundTripCase {
    unsigned seed;
    int count;
    bool bigCode;
    bool utf8;
};

class TreeFolderRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The copy must match the original both in the CLI tree listing and in every node's fields, and
// the export must leave the original's files untouched.
TEST_P(TreeFolderRoundTrip, ExportThenImportIntoAnEmptyLibraryKeepsEveryByte) {
    const RoundTripCase c = GetParam();
    TempDir original, exported, copy;
    MakeLibrary(original.Path(), c.seed, c.count, c.bigCode);
    const auto filesBefore = Snapshot(original.Path());

    std::vector<std::string> exportArgs{"export", original.Path(), exported / "out"};
    // --utf8 changes only the form of the exported files; the import has to restore the same GBK
    // bytes either way.
    if (c.utf8) exportArgs.push_back("--utf8");
    CliResult out = RunCli(exportArgs);
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(Snapshot(original.Path()), filesBefore) << "the export changed the library";

    CliResult in = RunCli({"import-tree", exported / "out", copy.Path()});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(TreeOf(copy.Path()), TreeOf(original.Path()));
    EXPECT_EQ(NodeFieldsOf(copy.Path()), NodeFieldsOf(original.Path()));
}

// Cases 5 and 6 cover a single node and an empty library. Seeds 1 and 4 include the 10 MB code, in
// GBK and UTF-8 form.
INSTANTIATE_TEST_SUITE_P(GeneratedLibraries, TreeFolderRoundTrip,
                         ::testing::Values(RoundTripCase{1, 80, true, false}, RoundTripCase{2, 120, false, false},
                                           RoundTripCase{3, 120, false, true}, RoundTripCase{4, 30, true, true},
                                           RoundTripCase{5, 1, false, false}, RoundTripCase{6, 0, false, true}),
                         [](const auto& info) {
                             // Gives names such as seed1_80nodes_10MB_gbk.
                             const RoundTripCase& c = info.param;
                             return "seed" + std::to_string(c.seed) + "_" + std::to_string(c.count) + "nodes" +
                                    (c.bigCode ? "_10MB" : "") + (c.utf8 ? "_utf8" : "_gbk");
                         });

// A small library whose export is read as a person would read it.
class TreeFolderCli : public ::testing::Test {
protected:
    // Builds four records: folder 父夹/甲 (record 1, under the root), a/b and C under item 1, and D
    // under the root. Record order equals display order here.
    void SetUp() override {
        RecordStore store;
        ASSERT_TRUE(store.CreateDatabase(library.File("Quelmora.edb"), NodeRecordFields()));
        ASSERT_TRUE(store.OpenDatabase(library.File("Quelmora.edb")));
        // 父夹/甲 (folder, expanded) with a/b (code) and C (command); then D (code) under the root.
        ASSERT_TRUE(store.AppendRecord(
            {Utf8ToGbk("父夹/甲"), 0, KindFolder, std::string(), true, Utf8ToGbk("第一行\r\n第二行")}));
        ASSERT_TRUE(store.AppendRecord({std::string("a/b"), 1, KindCode, Utf8ToGbk(".子程序 甲\r\n")}));
        ASSERT_TRUE(store.AppendRecord({std::string("C"), 1, KindCommand, std::string("\x81 bad")}));
        ASSERT_TRUE(store.AppendRecord({std::string("D"), 0, KindCode}));
    }
    // Fixture members are built when the fixture is constructed, before SetUp runs, so library and
    // target exist by then.
    TempDir library, target;
};

// Each manifest line holds order, kind, expanded, folder directory, file, text form, name and
// remark. Folders get a directory instead of a file. '/' in names becomes '_' in file names, and
// the remark's CRLF is written as escapes. C's code is not valid GBK, so it is kept as gbk even
// under --utf8.
TEST_F(TreeFolderCli, WritesADirectoryPerFolderAFilePerNodeAndAManifestPerDirectory) {
    CliResult out = RunCli({"export", library.Path(), target / "out", "--utf8"});
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, "exported 4 nodes to " + target / "out" + "\n");
    const std::map<std::string, std::string> expected{
        {".gitattributes", "* -text\n"},
        {"_manifest.txt",
         "quelmora tree folder 1\n"
         "1\t0\t1\t0001 父夹_甲\t\t\t父夹/甲\t第一行\\r\\n第二行\n"
         "4\t1\t0\t\t0002 D.e.txt\tutf8\tD\t\n"},
        {"0001 父夹_甲", "<dir>"},
        {"0001 父夹_甲/_manifest.txt",
         "quelmora tree folder 1\n"
         "2\t1\t0\t\t0001 a_b.e.txt\tutf8\ta/b\t\n"
         "3\t2\t0\t\t0002 C.e.txt\tgbk\tC\t\n"},
        {"0001 父夹_甲/0001 a_b.e.txt", ".子程序 甲\r\n"},
        {"0001 父夹_甲/0002 C.e.txt", "\x81 bad"},
        {"0002 D.e.txt", ""},
    };
    EXPECT_EQ(SnapshotTree(target / "out"), expected);
}

// In the expected listing the columns are index, parent, record number after purge, kind, expanded
// and name. X and Y become records 5 and 6 and are placed as items 4 and 5, after item 1's two
// children; D keeps record 4 but moves from item 4 to item 6.
TEST_F(TreeFolderCli, ImportsUnderAnItemAfterItsChildrenAndShiftsTheItemsBelow) {
    TempDir other, exported;
    {
        RecordStore store;
        ASSERT_TRUE(store.CreateDatabase(other.File("Quelmora.edb"), NodeRecordFields()));
        ASSERT_TRUE(store.OpenDatabase(other.File("Quelmora.edb")));
        ASSERT_TRUE(store.AppendRecord({std::string("X"), 0, KindFolder, std::string(), false}));
        ASSERT_TRUE(store.AppendRecord({std::string("Y"), 1, KindMethod, std::string("y")}));
    }
    // Exported without --utf8, so the import also reads the gbk text form.
    ASSERT_EQ(RunCli({"export", other.Path(), exported / "x"}).status, 0);
    // Item 1 is the folder 父夹/甲 with two children; D (item 4) comes after it and must move down by two.
    CliResult in = RunCli({"import-tree", exported / "x", library.Path(), "--under", "1"});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(in.out, "imported 2 nodes under item 1, the first is item 4\n");
    EXPECT_EQ(RunCli({"tree", library.Path(), "--utf8"}).out,
              "0\t-1\t0\t0\t1\t易语言代码\n"
              "1\t0\t1\t0\t1\t父夹/甲\n"
              "2\t1\t2\t1\t0\ta/b\n"
              "3\t1\t3\t2\t0\tC\n"
              "4\t1\t5\t0\t0\tX\n"
              "5\t4\t6\t5\t0\tY\n"
              "6\t0\t4\t1\t0\tD\n");
    const std::vector<std::string> fields = NodeFieldsOf(library.Path());
    ASSERT_EQ(fields.size(), 6u);
    // Y's fields: name Y, kind 5, not expanded, code "y", empty remark.
    EXPECT_EQ(fields[4], "Y|5|0|y|");
}

// Each refusal exits with status 2 and leaves the library's files exactly as they were before.
TEST_F(TreeFolderCli, RefusesANonEmptyTargetAndAnUnknownItemWithoutWriting) {
    const auto libraryBefore = Snapshot(library.Path());
    WriteFileBytes(target / "keep.txt", "mine");
    CliResult out = RunCli({"export", library.Path(), target.Path()});
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.err.find("not empty"), std::string::npos) << out.err;
    EXPECT_EQ(SnapshotTree(target.Path()), (std::map<std::string, std::string>{{"keep.txt", "mine"}}));

    TempDir exported;
    ASSERT_EQ(RunCli({"export", library.Path(), exported / "x"}).status, 0);
    // The library has items 0 to 4, so item 9 does not exist.
    CliResult in = RunCli({"import-tree", exported / "x", library.Path(), "--under", "9"});
    EXPECT_EQ(in.status, 2);
    EXPECT_NE(in.err.find("no item 9"), std::string::npos) << in.err;
    EXPECT_EQ(Snapshot(library.Path()), libraryBefore);

    TempDir nothing;
    // No target directory may be created when the source has no library.
    out = RunCli({"export", nothing.Path(), target / "new"});
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.err.find("no library file"), std::string::npos) << out.err;
    EXPECT_FALSE(std::filesystem::exists(target / "new"));
    in = RunCli({"import-tree", nothing.Path(), library.Path()});
    EXPECT_EQ(in.status, 2);
    EXPECT_NE(in.err.find("_manifest.txt: missing"), std::string::npos) << in.err;
    EXPECT_EQ(Snapshot(library.Path()), libraryBefore);
}

TEST_F(TreeFolderCli, RefusesALibraryTheProgramHolds) {
    TempDir exported;
    ASSERT_EQ(RunCli({"export", library.Path(), exported / "x"}).status, 0);
    // While this store holds the library open for writing, import-tree must refuse, yet TreeOf's
    // read of the tree still works.
    RecordStore running;  // opened for writing, as the program opens it, under the writer's lock
    ASSERT_TRUE(running.OpenDatabase(library.File("Quelmora.edb")));
    const std::string treeBefore = TreeOf(library.Path());
    CliResult in = RunCli({"import-tree", exported / "x", library.Path()});
    EXPECT_EQ(in.status, 2);
    EXPECT_NE(in.err.find("open in the program"), std::string::npos) << in.err;
    EXPECT_EQ(TreeOf(library.Path()), treeBefore);
}

// A companion cut short under the reader: the export stops with the item named instead of writing empty code.
TEST(TreeFolderExport, ARecordThatCannotBeReadStopsTheExport) {
    TempDir library, target;
    {
        RecordStore writer;
        ASSERT_TRUE(writer.CreateDatabase(library.File("Quelmora.edb"), NodeRecordFields()));
        ASSERT_TRUE(writer.OpenDatabase(library.File("Quelmora.edb")));
        RecordStore::Batch batch(writer);
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(writer.AppendRecord({"n" + std::to_string(i), 0, KindCode, std::string(100000, 'a' + i)}));
        ASSERT_TRUE(batch.Commit());
    }
    RecordStore store;
    ASSERT_TRUE(store.OpenDatabaseReadOnly(library.File("Quelmora.edb")));
    CodeTree tree;
    FillTreeWithoutPurge(store, tree);
    std::filesystem::resize_file(library.File("Quelmora.edt"), 64 * 1024);
    int count = -1;
    TreeFolderProblem problem;
    // Expected to fail with a Store problem and to leave no output directory behind, not even a
    // partial one.
    EXPECT_FALSE(ExportTreeFolder(tree, store, target / "out", {}, count, problem));
    EXPECT_EQ(problem.kind, TreeFolderProblem::Kind::Store);
    EXPECT_NE(DescribeProblem(problem).find("cannot be read at item"), std::string::npos) << DescribeProblem(problem);
    EXPECT_FALSE(std::filesystem::exists(target / "out"));
}

// Folders nested deeper than a path may be long: 40 levels of 100-byte names make paths of over 6,000 bytes.
TEST(TreeFolderDeep, NestingBeyondThePathLimitRoundTrips) {
    std::string hundred;
    for (int i = 0; i < 50; ++i) hundred += Utf8ToGbk("深");
    TempDir original, exported, copy;
    {
        RecordStore store;
        ASSERT_TRUE(store.CreateDatabase(original.File("Quelmora.edb"), NodeRecordFields()));
        ASSERT_TRUE(store.OpenDatabase(original.File("Quelmora.edb")));
        RecordStore::Batch batch(store);
        for (int level = 0; level < 40; ++level)
            ASSERT_TRUE(store.AppendRecord({hundred, level, KindFolder, std::string(), true}));
        ASSERT_TRUE(store.AppendRecord({std::string("leaf"), 40, KindCode, std::string("deep code")}));
        ASSERT_TRUE(batch.Commit());
    }
    CliResult out = RunCli({"export", original.Path(), exported / "x"});
    ASSERT_EQ(out.status, 0) << out.err;
    CliResult in = RunCli({"import-tree", exported / "x", copy.Path()});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(TreeOf(copy.Path()), TreeOf(original.Path()));
    EXPECT_EQ(NodeFieldsOf(copy.Path()), NodeFieldsOf(original.Path()));
}

// A manifest broken in one way each: refused with its file and line named, and nothing stored.
struct Breakage {
    const char* what;
    const char* manifest;  // relative to the export
    const char* from;
    const char* to;
    const char* expected;  // in the message
};

class TreeFolderMalformed : public ::testing::TestWithParam<Breakage> {};

// First a known-good folder is imported into target. Then the first occurrence of from is replaced
// in one file, and the second import must fail with status 2 and leave target's tree as the first
// import made it.
TEST_P(TreeFolderMalformed, IsRefusedNamingFileAndLineAndStoresNothing) {
    const Breakage b = GetParam();
    TempDir exported, target;
    // A folder of a fixed shape to break: one folder holding two nodes, a blank line between them.
    const std::string dir = exported / "x";
    std::filesystem::create_directories(dir + "/0001 F");
    WriteFileBytes(dir + "/_manifest.txt", "quelmora tree folder 1\n1\t0\t1\t0001 F\t\t\tF\t\n");
    WriteFileBytes(
        dir + "/0001 F/_manifest.txt",
        "quelmora tree folder 1\n2\t1\t0\t\t0001 a.e.txt\tgbk\ta\tr\\n\n\n3\t2\t0\t\t0002 b.e.txt\tutf8\tb\t\n");
    WriteFileBytes(dir + "/0001 F/0001 a.e.txt", "a");
    WriteFileBytes(dir + "/0001 F/0002 b.e.txt", "b");
    ASSERT_EQ(RunCli({"import-tree", dir, target.Path()}).status, 0) << "the unbroken folder imports";
    const std::string treeBefore = TreeOf(target.Path());

    const std::string path = dir + "/" + b.manifest;
    std::string text = ReadFileBytes(path);
    const std::size_t at = text.find(b.from);
    ASSERT_NE(at, std::string::npos) << b.what;
    text.replace(at, std::string(b.from).size(), b.to);
    WriteFileBytes(path, text);
    CliResult in = RunCli({"import-tree", dir, target.Path()});
    EXPECT_EQ(in.status, 2) << b.what;
    EXPECT_NE(in.err.find(b.expected), std::string::npos) << b.what << ": " << in.err;
    EXPECT_EQ(TreeOf(target.Path()), treeBefore) << b.what;
}

// Each case changes one field or file; the expected text names the file, the line where relevant,
// and the problem.
INSTANTIATE_TEST_SUITE_P(
    Manifests, TreeFolderMalformed,
    ::testing::Values(
        Breakage{"header", "_manifest.txt", "folder 1", "folder 2", "_manifest.txt:1:"},
        Breakage{"too few fields", "0001 F/_manifest.txt", "\tb\t\n", "\tb\n", "0001 F/_manifest.txt:4:"},
        Breakage{"kind", "0001 F/_manifest.txt", "2\t1\t0", "2\t8\t0", "0001 F/_manifest.txt:2: the kind"},
        Breakage{"expanded", "_manifest.txt", "1\t0\t1", "1\t0\t2", "_manifest.txt:2: expanded"},
        Breakage{"order", "_manifest.txt", "1\t0", "x\t0", "_manifest.txt:2: the order"},
        Breakage{"escape", "0001 F/_manifest.txt", "r\\n", "r\\q", "0001 F/_manifest.txt:2: the remark"},
        Breakage{"cut escape", "0001 F/_manifest.txt", "\ta\t", "\ta\\x4\t", "0001 F/_manifest.txt:2: the name"},
        Breakage{"not UTF-8", "_manifest.txt", "\tF\t", "\t\xC3\t", "_manifest.txt:2: the name"},
        Breakage{"path outside", "_manifest.txt", "\t0001 F\t", "\t../x\t", "_manifest.txt:2: the folder"},
        Breakage{"missing file", "0001 F/_manifest.txt", "0002 b.e.txt", "0009 b.e.txt",
                 "0001 F/0009 b.e.txt: No such file"},
        Breakage{"text form", "0001 F/_manifest.txt", "\tutf8\t", "\tlatin1\t", "_manifest.txt:4: the text"},
        // Hand edits that a manifest check alone would let through.
        Breakage{"a line deleted", "0001 F/_manifest.txt", "\n\n3\t2\t0\t\t0002 b.e.txt\tutf8\tb\t\n", "\n",
                 "0001 F/0002 b.e.txt: no line of 0001 F/_manifest.txt names it"},
        Breakage{"a folder's line deleted", "_manifest.txt", "1\t0\t1\t0001 F\t\t\tF\t\n", "",
                 "0001 F: no line of _manifest.txt names it"},
        Breakage{"a character GBK lacks", "0001 F/0002 b.e.txt", "b", "b\n\xF0\x9F\x98\x80",
                 "0001 F/0002 b.e.txt:2: U+1F600, which GBK cannot hold"},
        Breakage{"bytes that are not UTF-8", "0001 F/0002 b.e.txt", "b", "\xFF",
                 "0001 F/0002 b.e.txt:1: bytes that are not UTF-8"}));

// Folders edited by hand: order numbers that contradict the listed order give way to it (siblings must stay in
// record order, or the next start would show them otherwise), and a link back up to a folder above is refused.
TEST(TreeFolderEdited, ListedOrderWinsAndALinkBackUpIsRefused) {
    TempDir exported, target;
    const std::string dir = exported / "x";
    std::filesystem::create_directories(dir + "/0001 F");
    WriteFileBytes(dir + "/_manifest.txt", "quelmora tree folder 1\n1\t0\t1\t0001 F\t\t\tF\t\n");
    // Order numbers 3 and 2 are listed in the order a, b; the result keeps the listed order, a as
    // item 2 on record 2 and b as item 3 on record 3.
    WriteFileBytes(dir + "/0001 F/_manifest.txt", "quelmora tree folder 1\n3\t1\t0\t\t\t\ta\t\n2\t1\t0\t\t\t\tb\t\n");
    CliResult in = RunCli({"import-tree", dir, target.Path()});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(TreeOf(target.Path()), "0\t-1\t0\t0\t1\t" + Utf8ToGbk("易语言代码") +
                                         "\n1\t0\t1\t0\t1\tF\n2\t1\t2\t1\t0\ta\n3\t1\t3\t1\t0\tb\n");

    // A directory link to ".." inside 0001 F, listed as a folder, would lead back to the folder
    // above, and it is refused.
    std::filesystem::create_directory_symlink("..", dir + "/0001 F/0002 up");
    WriteFileBytes(dir + "/0001 F/_manifest.txt", "quelmora tree folder 1\n2\t0\t0\t0002 up\t\t\tup\t\n");
    in = RunCli({"import-tree", dir, target.Path()});
    EXPECT_EQ(in.status, 2);
    EXPECT_NE(in.err.find("0001 F/0002 up: the folder contains itself"), std::string::npos) << in.err;
}

// A code file that is a link leaving the folder is refused (one inside it is read); a name longer than a record
// holds is cut, and stderr says so.
TEST(TreeFolderEdited, ALinkOutOfTheFolderIsRefusedAndACutNameIsSaid) {
    TempDir exported, target, elsewhere;
    const std::string dir = exported / "x";
    std::filesystem::create_directories(dir);
    WriteFileBytes(elsewhere / "secret.txt", "not for the library");
    WriteFileBytes(dir + "/inside.txt", "inside");
    // A link to a file inside the folder is read like a regular file.
    std::filesystem::create_symlink(dir + "/inside.txt", dir + "/0001 a.e.txt");
    const std::string longName(120, 'n');
    WriteFileBytes(dir + "/_manifest.txt", "quelmora tree folder 1\n1\t1\t0\t\t0001 a.e.txt\tgbk\t" + longName +
                                               "\t\n2\t1\t0\t\tinside.txt\tgbk\tb\t\n");
    CliResult in = RunCli({"import-tree", dir, target.Path()});
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_NE(in.err.find("_manifest.txt:2: the name is 120 bytes long; only its first 100 are kept"),
              std::string::npos)
        << in.err;
    const std::string before = TreeOf(target.Path());

    std::filesystem::remove(dir + "/0001 a.e.txt");
    // The same entry now links to a file outside the exported folder, which must be refused with
    // status 2 and no change to the tree.
    std::filesystem::create_symlink(elsewhere / "secret.txt", dir + "/0001 a.e.txt");
    in = RunCli({"import-tree", dir, target.Path()});
    EXPECT_EQ(in.status, 2);
    EXPECT_NE(in.err.find("_manifest.txt:2: 0001 a.e.txt is a symbolic link to "), std::string::npos) << in.err;
    EXPECT_EQ(TreeOf(target.Path()), before);
}

TEST(TreeFolderFormat, ManifestTextKeepsEveryByteAndReadsAsText) {
    struct Case {
        std::string gbk;
        std::string field;
    };
    // Backslash, tab, LF and CR become letter escapes. Control bytes and bytes that form no GBK
    // character become \x escapes, and valid GBK reads as UTF-8 text.
    const Case cases[] = {
        {"", ""},
        {Utf8ToGbk("名称"), "名称"},
        {"a\\b\tc\nd\re", "a\\\\b\\tc\\nd\\re"},
        {"\x01\x1F\x7F", "\\x01\\x1F\\x7F"},
        {"\x81", "\\x81"},
        {"\xFF\x80x", "\\xFF€x"},
        {"\x81\x5C", "乗"},  // a GBK character whose second byte is a backslash stays one character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeManifestText(c.gbk), c.field) << c.field;
        std::string back;
        ASSERT_TRUE(UnescapeManifestText(c.field, back)) << c.field;
        EXPECT_EQ(back, c.gbk) << c.field;
    }
    // Every lead byte paired with seven chosen trail bytes makes 256 × 7 = 1,792 pairs. These must
    // round-trip and escape to text with no raw tab, LF or CR.
    std::string all;
    for (int b = 0; b < 256; ++b)
        for (int t : {0x40, 0x5C, 0x7F, 0x80, 0xA1, 0xFE, 0xFF}) all += {static_cast<char>(b), static_cast<char>(t)};
    std::string back;
    ASSERT_TRUE(UnescapeManifestText(EscapeManifestText(all), back));
    EXPECT_EQ(back, all);
    EXPECT_EQ(EscapeManifestText(all).find_first_of("\t\n\r"), std::string::npos);
    // Each bad input must be rejected: a lone backslash, an unknown escape, a short hex escape, a
    // non-hex digit, and a byte that is not valid UTF-8.
    for (const char* bad : {"\\", "\\q", "\\x4", "\\xG0", "\xC3"}) EXPECT_FALSE(UnescapeManifestText(bad, back)) << bad;
}

TEST(TreeFolderFormat, FileNamesAreSafeAndShort) {
    std::string hundred;
    for (int i = 0; i < 50; ++i) hundred += Utf8ToGbk("名");
    // Path separators, reserved characters, control bytes and non-GBK bytes each become '_'. "."
    // and ".." become empty, and trailing dots and spaces are dropped.
    const std::pair<std::string, std::string> cases[] = {
        {"a/b\\c", "a_b_c"},
        {"x:y*z?\"<>|", "x_y_z_____"},
        {"line\nbreak\x01", "line_break_"},
        {"\x81 bad", "_ bad"},
        {".", ""},
        {"..", ""},
        {"dots... ", "dots"},
        {Utf8ToGbk("名称"), "名称"},
        {"\x81\x5C", "乗"},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(SafeFileName(name), safe) << name;
    // 200 GBK bytes become 300 bytes as UTF-8, and the result must be cut to at most 200; the
    // 100-byte name (150 bytes as UTF-8) is kept whole.
    EXPECT_LE(SafeFileName(hundred + hundred).size(), 200u);
    EXPECT_EQ(SafeFileName(hundred), GbkToUtf8(hundred));
}

// A write that fails half way (the file size limit, as a full disk would) leaves no export behind.
TEST(TreeFolderExport, AFailedWriteRemovesWhatWasWritten) {
    // One node's code is larger than the limit allows.
    TempDir big, target;
    {
        RecordStore writer;
        ASSERT_TRUE(writer.CreateDatabase(big.File("Quelmora.edb"), NodeRecordFields()));
        ASSERT_TRUE(writer.OpenDatabase(big.File("Quelmora.edb")));
        ASSERT_TRUE(writer.AppendRecord({std::string("small"), 0, KindCode, std::string("x")}));
        ASSERT_TRUE(writer.AppendRecord({std::string("large"), 0, KindCode, std::string(1 << 20, 'y')}));
    }
    RecordStore bigStore;
    ASSERT_TRUE(bigStore.OpenDatabaseReadOnly(big.File("Quelmora.edb")));
    CodeTree bigTree;
    FillTreeWithoutPurge(bigStore, bigTree);

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending the
    // process.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 64 KiB is below the 1 MiB code of "large", so writing its file fails partway through.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int count = -1;
    TreeFolderProblem problem;
    const bool ok = ExportTreeFolder(bigTree, bigStore, target / "out", {}, count, problem);
    // The limit and handler are restored right after the call, before any check, so a failing
    // expectation cannot leave the process limited.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(problem.kind, TreeFolderProblem::Kind::Unwritable);
    // The problem names the file whose write failed.
    EXPECT_NE(DescribeProblem(problem).find("0002 large.e.txt"), std::string::npos) << DescribeProblem(problem);
    EXPECT_FALSE(std::filesystem::exists(target / "out"));

    // Into an empty folder that was there before: the folder stays, empty.
    ASSERT_TRUE(std::filesystem::create_directory(target / "kept"));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    signal(SIGXFSZ, SIG_IGN);
    // A target that existed beforehand is emptied again rather than removed.
    const bool again = ExportTreeFolder(bigTree, bigStore, target / "kept", {}, count, problem);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(again);
    EXPECT_TRUE(std::filesystem::is_empty(target / "kept"));
}

}  // namespace

// A shown node whose text no longer matches its checksums: the status bar and a message box say so, and the
// node's text is taken back from the newest backup that holds it intact, when the user agrees.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppTexts.h"
#include "app/CurrentNode.h"
#include "app/DamagedNodeRepair.h"
#include "app/DatedBackups.h"
#include "app/SettingsFile.h"
#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"
#include "store/LibraryFiles.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"
#include "text/GbkCodec.h"

using namespace quelmora;
using quelmora::testing::ScriptedPrompts;
using quelmora::testing::TempDir;

namespace {

// Shows text exactly as set, so a read-back returns the stored bytes unchanged. IsEdited is always
// false here: the pane never reports a typed edit, so these tests only exercise what is shown, not
// what is written back. Read-only mode is ignored.
class Pane : public TextPane {
public:
    std::string text;
    void SetText(const std::string& t) override { text = t; }
    std::string Text() const override { return text; }
    bool IsEdited() const override { return false; }
    void SetReadOnly(bool) override {}
};

// Keeps only the panel texts; icons and widths are dropped because these tests check only what the
// panels say.
class Status : public StatusBar {
public:
    std::string texts[StatusPanelCount];
    void SetPanel(int panel, int, const std::string& text) override { texts[panel] = text; }
    std::string PanelText(int panel) const override { return texts[panel]; }
    void SetPanelWidth(int, int) override {}
};

class Control : public TreeControl {
public:
    void SetLabelEditingAllowed(bool) override {}
    void FocusTree() override {}
};

// Hands back the list exactly as set. The tests fill it newest first, so its order is the order in
// which backups are searched.
class Backups : public LibraryBackups {
public:
    std::vector<LibraryBackup> list;
    std::vector<LibraryBackup> NewestFirst() const override { return list; }
};

// One row for WriteLibrary and FillTree. A node's position in the vector plus one is both its
// record number and its item index, as long as nodes are listed in display order.
struct Node {
    int parent;  // index of the parent item; records are written in display order, so also its record number
    std::string name;
    int kind;
    std::string code;
    std::string remark;
};

// Creates a fresh database at mainPath and appends the nodes in order, so the i-th node becomes
// record i+1. The expanded flag is always false.
void WriteLibrary(const std::string& mainPath, const std::vector<Node>& nodes) {
    RecordStore store;
    ASSERT_TRUE(store.CreateDatabase(mainPath, NodeRecordFields()));
    ASSERT_TRUE(store.OpenDatabase(mainPath));
    for (const Node& n : nodes) ASSERT_TRUE(store.AppendRecord({n.name, n.parent, n.kind, n.code, false, n.remark}));
}

// Bypasses RecordStore and writes straight through SQLite, so the changed values keep their old
// checksums. That mismatch is the damage the repair must detect.
void ExecRaw(const std::string& mainPath, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(mainPath.c_str(), &db), SQLITE_OK);
    // The ATTACH runs first in the same exec, so the caller's SQL can name both main.records and
    // companion.memos.
    const std::string all =
        "ATTACH DATABASE '" + LibraryPair::ForMainFile(mainPath).companion + "' AS companion; " + sql;
    EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Folder is record 1 under the root, Node is record 2 under Folder, and Other is record 3 under
// the root; their item indices are the same numbers.
const std::vector<Node> Library = {
    {0, "Folder", KindFolder, "", ""},
    {1, "Node", KindCode, "the code", "the remark"},
    {0, "Other", KindCode, "other code", ""},
};

// Items: 0 root, 1 Folder, 2 Node, 3 Other. Two backups: the newest holds Node damaged as the library does, the
// older one intact.
class DamagedNodeTest : public ::testing::Test {
protected:
    // The library and the older backup are written from the same nodes, so the older one holds
    // Node intact. Other is then renamed in the library only. A repair that copied more than Node
    // would undo that rename. The newer backup's files do not exist until Damage copies them.
    void SetUp() override {
        WriteLibrary(libraryPath, Library);
        WriteLibrary(olderBackup, Library);
        ChangeOtherSinceTheBackups();
        backups.list = {{LibraryPair::ForMainFile(newerBackup), "newer"},
                        {LibraryPair::ForMainFile(olderBackup), "older"}};
    }

    // Through the store, as the program changes a node.
    void ChangeOtherSinceTheBackups() {
        // Written through a separate store, so the name and its checksum stay consistent. This is
        // a legitimate change, not damage.
        RecordStore writer;
        ASSERT_TRUE(writer.OpenDatabase(libraryPath));
        ASSERT_TRUE(writer.ReachRecord(3));
        ASSERT_TRUE(writer.WriteField(FieldName, std::string("Other changed since")));
    }

    void OpenLibrary() {
        ASSERT_TRUE(store.OpenDatabase(libraryPath));
        FillTreeWithoutPurge(store, tree);
    }

    // Garbles the library, then copies both files to the newer backup, so the newest backup is
    // damaged too and must be skipped. copy_file with default options fails if the target exists,
    // which is why each test round removes the newer files first.
    void Damage(const std::string& sql) {
        ExecRaw(libraryPath, sql);
        std::filesystem::copy_file(libraryPath, newerBackup);
        std::filesystem::copy_file(LibraryPair::ForMainFile(libraryPath).companion,
                                   LibraryPair::ForMainFile(newerBackup).companion);
    }

    std::string Stored(int record, int field) {
        store.ReachRecord(record);
        return store.ReadText(field);
    }

    // Members are initialized in declaration order: dir first, because every path below is built
    // from it, and current and repair last, after everything they refer to.
    TempDir dir;
    std::string libraryPath = dir / "Quelmora.edb";
    std::string newerBackup = dir / "newer.edb";
    std::string olderBackup = dir / "older.edb";
    RecordStore store;
    CodeTree tree;
    SettingsFile settings{dir / "Quelmora.ini"};
    Pane pane;
    Status status;
    Control control;
    // Starts out agreeing to every prompt; each test round replaces the fallback answer through
    // otherwise.
    ScriptedPrompts prompts{ScriptedPrompts::Agreeing()};
    Backups backups;
    CurrentNode current{tree, store, settings, pane, status, control};
    DamagedNodeRepair repair{tree, store, prompts, status, backups};
};

// fields lists the damaged fields in the order the message is expected to name them.
struct Case {
    const char* what;
    const char* sql;  // garbles Node's text past the store
    std::vector<int> fields;
    MessageAnswer answer;
    bool readOnly;
    const char* panelAfter;  // panel 2 at the end: "damaged" or "taken back"
};

// Every statement targets seq 2, Node's row. Each pairs a column with the listed field: f4 with
// code, f6 with remark and f1 with name. For example, 'the cade' replaces "the code" without
// updating its checksum.
const Case Cases[] = {
    {"code, taken back",
     "UPDATE companion.memos SET f4 = 'the cade' WHERE seq = 2",
     {FieldCode},
     MessageAnswer::Yes,
     false,
     "taken back"},
    {"code and remark, declined",
     "UPDATE companion.memos SET f4 = 'x', f6 = 'y' WHERE seq = 2",
     {FieldCode, FieldRemark},
     MessageAnswer::No,
     false,
     "damaged"},
    {"name, taken back",
     "UPDATE main.records SET f1 = 'Nade' WHERE seq = 2",
     {FieldName},
     MessageAnswer::Yes,
     false,
     "taken back"},
    {"remark, library read-only",
     "UPDATE companion.memos SET f6 = 'x' WHERE seq = 2",
     {FieldRemark},
     MessageAnswer::Yes,
     true,
     "damaged"},
};

// Each round rebuilds the library and the newer backup from scratch. The older backup written in
// SetUp is reused and stays intact.
TEST_F(DamagedNodeTest, TheShownNodeIsCheckedAndTakenBackFromTheNewestIntactBackup) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        store.CloseDatabase();
        std::filesystem::remove(newerBackup);
        std::filesystem::remove(LibraryPair::ForMainFile(newerBackup).companion);
        WriteLibrary(libraryPath, Library);
        ChangeOtherSinceTheBackups();
        Damage(c.sql);
        OpenLibrary();
        current.SetDamageHandler(&repair);
        current.SetLibraryReadOnly(c.readOnly);
        prompts.asked.clear();
        prompts.otherwise = ScriptedPrompts::Always(c.answer);
        // Read before Node is selected, so a declined repair can be checked to leave exactly this
        // garbled text in the pane.
        const std::string damagedCode = Stored(2, FieldCode);

        // Other was changed through the store, so its checksums match; selecting it first must
        // raise no prompt.
        tree.Select(3);
        EXPECT_TRUE(prompts.asked.empty()) << "an intact node says nothing";
        tree.Select(2);

        std::string list;
        // Joins the field names with "、" in the order of c.fields, giving the list the message and
        // the panel are expected to contain.
        for (int field : c.fields) list += (list.empty() ? "" : "、") + GbkToUtf8(texts::FieldNameText(field));
        ASSERT_EQ(prompts.asked.size(), 1u);
        const std::string said = GbkToUtf8(prompts.asked[0].text);
        EXPECT_NE(said.find("的" + list + "已损坏"), std::string::npos) << said;
        // A read-only library gets only an OK box with nothing offered, so even the Yes answer
        // leaves the node damaged.
        if (c.readOnly) {
            EXPECT_EQ(prompts.asked[0].buttons, MessageButtons::Ok);
            EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Exclamation);
        } else {
            EXPECT_EQ(prompts.asked[0].buttons, MessageButtons::YesNo);
            EXPECT_NE(said.find("“older”中有此节点完好的内容"), std::string::npos) << said;
        }
        const bool takenBack = std::string(c.panelAfter) == "taken back";
        EXPECT_EQ(GbkToUtf8(status.texts[2]),
                  takenBack ? "已从“older”取回此节点。" : "此节点的" + list + "已损坏，与保存时的内容不符。");
        // After a repair, the name, code and remark all come from the older backup. An empty
        // CheckRecords means every checksum matches again.
        if (takenBack) {
            EXPECT_EQ(pane.text, "the code");
            EXPECT_EQ(status.texts[1], "the remark");
            EXPECT_EQ(tree.Text(2), "Node");
            EXPECT_EQ(Stored(2, FieldName), "Node");
            EXPECT_TRUE(store.CheckRecords().empty());
        } else {
            EXPECT_EQ(pane.text, damagedCode);
            EXPECT_FALSE(store.CheckRecords().empty());
        }
        // Only that node: a change made to another since the backup stays.
        EXPECT_EQ(Stored(3, FieldName), "Other changed since");
        // Moves the selection back to the root, so the next round's selections are real changes.
        tree.Select(0);
    }
}

// The newest backup holds the same damage and the second one has no files, so no intact copy is
// found. The user gets only an OK box and the garbled code stays shown.
TEST_F(DamagedNodeTest, WithoutAnIntactBackupTheUserIsToldSo) {
    Damage("UPDATE companion.memos SET f4 = 'garbled' WHERE seq = 2");
    backups.list = {{LibraryPair::ForMainFile(newerBackup), "newer"},
                    {LibraryPair::ForMainFile(dir / "missing.edb"), "missing"}};
    OpenLibrary();
    current.SetDamageHandler(&repair);
    tree.Select(2);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].buttons, MessageButtons::Ok);
    EXPECT_NE(GbkToUtf8(prompts.asked[0].text).find("备份中没有此节点完好的内容"), std::string::npos);
    EXPECT_EQ(pane.text, "garbled");
}

TEST_F(DamagedNodeTest, TheRunDirectorysNewestIntactBackupIsOffered) {
    // Dated backups from before and after the damage, and a start-up copy taken after it.
    std::time_t now = 1765600000;
    // The lambda reads now by reference, so advancing now by 3600 seconds gives the second dated
    // backup a time one hour later.
    const BackupClock clock = [&now] { return now; };
    DatedBackup intact;
    // Taken before the damage, so it holds Node intact; intact receives its file names and label
    // for the checks below.
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock, &intact));
    ExecRaw(libraryPath, "UPDATE companion.memos SET f4 = 'garbled' WHERE seq = 2");
    now += 3600;
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock));
    ASSERT_TRUE(MakeStartupCopies(dir.Path()));
    RunDirectoryBackups runDirectoryBackups(dir.Path());
    const std::vector<LibraryBackup> listed = runDirectoryBackups.NewestFirst();
    // Expected order, newest first: the dated backup taken after the damage, then the intact one,
    // then the start-up copy.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1].files.main, intact.files.main);
    EXPECT_EQ(listed[2].label, texts::StartupCopyLabel());

    DamagedNodeRepair fromRunDirectory{tree, store, prompts, status, runDirectoryBackups};
    OpenLibrary();
    current.SetDamageHandler(&fromRunDirectory);
    tree.Select(2);
    ASSERT_EQ(prompts.asked.size(), 1u);
    // The prompt names the intact backup by its label followed by the DatedBackupLabelAfter text,
    // compared as raw GBK.
    EXPECT_NE(prompts.asked[0].text.find(intact.Label() + texts::DatedBackupLabelAfter()), std::string::npos);
    EXPECT_EQ(pane.text, "the code");
}

// Same numbering as WriteLibrary: the i-th node points at record i+1 and, being appended in order,
// becomes item i+1.
void FillTree(CodeTree& tree, const std::vector<Node>& nodes) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        tree.AddLastChild(nodes[i].parent, {nodes[i].name, nodes[i].kind, static_cast<int>(i) + 1});
}

// The cases look up item 2 (F/N) in a backup tree. The same index and name match; otherwise the
// same path of names and kind is searched (N at 3 after X). A different folder name or a different
// kind gives NoItem. With a damaged name, only a same-place match is accepted: in the shifted
// case, index 2 is a folder and nothing else is tried.
TEST(FindNodeInBackup, SameIndexElseTheSamePathOfNames) {
    CodeTree tree;
    FillTree(tree, {{0, "F", KindFolder, "", ""}, {1, "N", KindCode, "", ""}});
    struct {
        const char* what;
        std::vector<Node> backup;
        bool nameDamaged;
        int expected;
    } cases[] = {
        {"same place", {{0, "F", KindFolder, "", ""}, {1, "N", KindCode, "", ""}}, false, 2},
        {"shifted by a node before it",
         {{0, "F", KindFolder, "", ""}, {1, "X", KindCode, "", ""}, {1, "N", KindCode, "", ""}},
         false,
         3},
        {"same name under another folder", {{0, "G", KindFolder, "", ""}, {1, "N", KindCode, "", ""}}, false, NoItem},
        {"another kind", {{0, "F", KindFolder, "", ""}, {1, "N", KindType, "", ""}}, false, NoItem},
        {"damaged name, same place", {{0, "F", KindFolder, "", ""}, {1, "M", KindCode, "", ""}}, true, 2},
        {"damaged name, shifted",
         {{0, "F", KindFolder, "", ""}, {1, "X", KindFolder, "", ""}, {1, "N", KindCode, "", ""}},
         true,
         NoItem},
    };
    for (const auto& c : cases) {
        CodeTree backup;
        FillTree(backup, c.backup);
        EXPECT_EQ(FindNodeInBackup(tree, 2, c.nameDamaged, backup), c.expected) << c.what;
    }
}

}  // namespace

// A node whose kind, parent or marks no longer match their checksum is offered back from the backup like its
// text; a damaged checksum over a value that looks intact is said as such, with nothing offered.
TEST_F(DamagedNodeTest, AStructureIsTakenBackAndADamagedChecksumIsOnlySaid) {
    struct StructureCase {
        const char* what;
        const char* sql;
        const char* said;
        MessageButtons buttons;
        const char* panel;
    };
    // f3 = 5 changes Node's kind without its checksum, so a structure repair is offered. Raising
    // sum4 leaves the code intact but its checksum wrong, so the damage is only reported, with an
    // OK button.
    const StructureCase cases[] = {
        {"a kind", "UPDATE main.records SET f3 = 5 WHERE seq = 2", "的类型、上级或标记已损坏", MessageButtons::YesNo,
         "已从“older”取回此节点。"},
        {"the code's checksum", "UPDATE main.records SET sum4 = sum4 + 1 WHERE seq = 2", "的代码的校验值已损坏",
         MessageButtons::Ok, "此节点的代码的校验值已损坏，内容看来完好。"},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.what);
        store.CloseDatabase();
        std::filesystem::remove(newerBackup);
        std::filesystem::remove(LibraryPair::ForMainFile(newerBackup).companion);
        WriteLibrary(libraryPath, Library);
        Damage(c.sql);
        OpenLibrary();
        current.SetDamageHandler(&repair);
        current.SetLibraryReadOnly(false);
        prompts.asked.clear();
        prompts.otherwise = ScriptedPrompts::Always(MessageAnswer::Yes);
        tree.Select(2);
        ASSERT_EQ(prompts.asked.size(), 1u);
        const std::string said = GbkToUtf8(prompts.asked[0].text);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(prompts.asked[0].buttons, c.buttons);
        EXPECT_EQ(GbkToUtf8(status.texts[2]), c.panel);
        // Only the YesNo case repairs anything, so kind and checksums are checked there. In both
        // cases the code itself was never garbled, so the pane shows "the code".
        if (c.buttons == MessageButtons::YesNo) {
            EXPECT_EQ(tree.Kind(2), KindCode);
            EXPECT_TRUE(store.CheckRecords().empty());
        }
        EXPECT_EQ(pane.text, "the code");
        tree.Select(0);
    }
}

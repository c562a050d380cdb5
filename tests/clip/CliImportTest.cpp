// quelmora-cli import against the paste commands: the same texts give the same library, and the tool keeps off a
// library the program has open.
#include <gtest/gtest.h>

#include <filesystem>

#include "ClipFixture.h"
#include "clip/ClipTexts.h"

namespace quelmora::testing {
namespace {

constexpr const char* Bom = "\xEF\xBB\xBF";

// Writes the fixture's records into dir as NodeTreeTest::Open does, for a library only the tool opens.
void WriteLibrary(const std::string& dir, const std::vector<FixtureItem>& items) {
    RecordStore writer;
    ASSERT_TRUE(writer.CreateDatabase(dir + "/Quelmora.edb", NodeRecordFields()));
    ASSERT_TRUE(writer.OpenDatabase(dir + "/Quelmora.edb"));
    for (const auto& item : items)
        ASSERT_TRUE(writer.AppendRecord({Utf8ToGbk(item.name), item.parent, item.kind, std::string(), item.expanded}));
    writer.CloseDatabase();
}

// Every record's name, kind and code, as the next start numbers them.
std::vector<std::string> Records(const std::string& dir) {
    RecordStore reader;
    EXPECT_TRUE(reader.OpenDatabaseReadOnly(dir + "/Quelmora.edb"));
    std::vector<std::string> records;
    for (int r = 1; r <= reader.RecordCount(); ++r) {
        reader.GoToRecord(r);
        if (reader.IsDeleted()) continue;
        records.push_back(GbkToUtf8(reader.ReadText(FieldName)) + "|" + std::to_string(reader.ReadInteger(FieldKind)) +
                          "|" + GbkToUtf8(reader.ReadText(FieldCode)));
    }
    return records;
}

class CliImportTest : public ClipTest {
protected:
    TempDir files;
    std::string WriteText(const std::string& name, const std::string& bytes) {
        WriteFileBytes(files / name, bytes);
        return files / name;
    }
};

// Four pastes through the commands and the same four texts imported: the same tree, the same records. The texts
// go in as GBK files, one of them with a UTF-8 byte-order mark, and as a UTF-8 file with one (--utf8).
TEST_F(CliImportTest, GivesTheTreeThePasteCommandsGive) {
    const std::string subroutine = ".子程序 取值, 整数型\r\n返回 (1)\r\n";
    const std::string dlls = ".DLL命令 GetTickCount, 整数型, \"kernel32\"\r\n.DLL命令 Sleep, , \"kernel32\"\r\n";
    const std::string constant = ".常量 圆周率, \"3.14\"\r\n";

    Open(StandardTree());
    Select(X);
    SetClipboard(subroutine);
    paste.PasteAsNew(AutomaticKind);
    Select(E);
    SetClipboard(IdeProgramSet());
    paste.BatchPaste(BatchVariant::Subroutine);
    Select(NoItem);
    SetClipboard(dlls);
    paste.BatchPaste(BatchVariant::DllCommand);
    Select(M);
    SetClipboard(constant);
    paste.PasteAsNew(KindMethod);
    const std::string viaCommands = Restart();

    TempDir other;
    WriteLibrary(other.Path(), StandardTree());
    CliResult one = RunCli({"import", other.Path(), "--under", std::to_string(X), "--kind", "auto",
                            WriteText("one.txt", Bom + Utf8ToGbk(subroutine))});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "9\t2\t" + Utf8ToGbk("取值") + "\n");
    CliResult two = RunCli({"import", other.Path(), "--kind", "sub", "--utf8", "--under", std::to_string(E),
                            WriteText("two.txt", Bom + std::string(IdeProgramSet()))});
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(two.out, "6\t2\t取值\n7\t2\t__启动窗口_创建完毕\n8\t2\t清零\n");
    CliResult three = RunCli({"import", other.Path(), "--kind", "dll", WriteText("three.txt", Utf8ToGbk(dlls))});
    EXPECT_EQ(three.status, 0) << three.err;
    CliResult four = RunCli({"import", "--under", std::to_string(M), "--kind", "5", other.Path(),
                             WriteText("four.txt", Utf8ToGbk(constant))});
    EXPECT_EQ(four.status, 0) << four.err;

    CliResult tree = RunCli({"tree", other.Path(), "--utf8"});
    EXPECT_EQ(tree.out, viaCommands);
    EXPECT_EQ(Records(other.Path()), Records(dir.Path()));
}

// Files that give no node are named and skipped (exit 1); a new library is made as at a first start; an item
// that does not exist, a file that cannot be read or a wrong option is an error (exit 2) that changes nothing.
TEST_F(CliImportTest, ExitStatusAndErrors) {
    TempDir fresh;
    const std::string good = WriteText("good.txt", Utf8ToGbk(".子程序 甲\r\n"));
    const std::string none = WriteText("none.txt", Utf8ToGbk("调试输出 (1)\r\n"));
    const std::string empty = WriteText("empty.txt", "");
    CliResult some = RunCli({"import", fresh.Path(), none, good, empty});
    EXPECT_EQ(some.status, 1);
    EXPECT_EQ(some.out, "1\t2\t" + Utf8ToGbk("甲") + "\n");
    EXPECT_NE(some.err.find("none.txt"), std::string::npos) << some.err;
    EXPECT_NE(some.err.find("empty.txt"), std::string::npos) << some.err;
    EXPECT_EQ(some.err.find("good.txt"), std::string::npos) << some.err;

    // With --utf8, a file GBK cannot hold whole is refused, as the paste commands refuse such a clipboard.
    const std::string emoji = WriteText("emoji.txt", ".子程序 乙\r\n' 😀\r\n");
    const std::string notUtf8 = WriteText("latin1.txt", ".子程序 丙\r\n\r\n\xE9t\xE9\r\n");
    const std::string goodUtf8 = WriteText("good-utf8.txt", ".子程序 丁\r\n");

    const auto before = Snapshot(fresh.Path());
    for (const auto& [file, says] : {std::pair{emoji, "line 2: U+1F600, which GBK cannot hold"},
                                     std::pair{notUtf8, "line 3: bytes that are not UTF-8"}}) {
        CliResult result = RunCli({"import", fresh.Path(), "--utf8", goodUtf8, file});
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "quelmora-cli import: " + file + " " + says + "; nothing was imported\n");
    }
    for (const std::vector<std::string>& args : {std::vector<std::string>{"import", fresh.Path(), "--under", "2", good},
                                                 {"import", fresh.Path(), good, files / "missing.txt"},
                                                 {"import", fresh.Path(), "--kind", "8", good},
                                                 {"import", fresh.Path(), "--under", "-1", good},
                                                 {"import", fresh.Path()}}) {
        CliResult result = RunCli(args);
        EXPECT_EQ(result.status, 2) << args.back() << result.err;
        EXPECT_TRUE(result.out.empty());
        EXPECT_FALSE(result.err.empty());
    }
    EXPECT_EQ(Snapshot(fresh.Path()), before);
    EXPECT_EQ(RunCli({"tree", fresh.Path(), "--utf8"}).out, "0\t-1\t0\t0\t1\t易语言代码\n1\t0\t1\t2\t0\t甲\n");
}

// A library folder that does not exist is made with its parents, and the library in it as at a first start, by
// both commands that write; a file where the folder should be is an error that names it.
TEST_F(CliImportTest, AMissingLibraryFolderIsMade) {
    TempDir source, exported, places;
    WriteLibrary(source.Path(), {{0, KindCode, "甲"}});
    ASSERT_EQ(RunCli({"export", source.Path(), exported / "x"}).status, 0);
    const std::string file = WriteText("one.txt", Utf8ToGbk(".子程序 乙\r\n"));
    WriteFileBytes(places / "taken", "a file");
    struct Case {
        std::vector<std::string> args;
        std::string tree;  // after it, in the new folder
    } const cases[] = {
        {{"import", places / "run9/a", file}, "0\t-1\t0\t0\t1\t易语言代码\n1\t0\t1\t2\t0\t乙\n"},
        {{"import-tree", exported / "x", places / "run9/b"}, "0\t-1\t0\t0\t1\t易语言代码\n1\t0\t1\t1\t0\t甲\n"},
    };
    for (const Case& c : cases) {
        const std::string folder = c.args.back() == file ? c.args[1] : c.args.back();
        CliResult result = RunCli(c.args);
        EXPECT_EQ(result.status, 0) << c.args[0] << ": " << result.err;
        EXPECT_TRUE(std::filesystem::exists(folder + "/Quelmora.edb")) << c.args[0];
        EXPECT_EQ(RunCli({"tree", folder, "--utf8"}).out, c.tree) << c.args[0];
    }
    for (const std::vector<std::string>& args : {std::vector<std::string>{"import", places / "taken", file},
                                                 {"import-tree", exported / "x", places / "taken"}}) {
        CliResult result = RunCli(args);
        EXPECT_EQ(result.status, 2) << args[0];
        EXPECT_NE(result.err.find("cannot make the folder " + places / "taken"), std::string::npos) << result.err;
    }
    EXPECT_EQ(ReadFileBytes(places / "taken"), "a file");
}

// While the program has the library open (it holds the writer's lock), the tool refuses and changes nothing.
TEST_F(CliImportTest, RefusesALibraryTheProgramHasOpen) {
    Open(StandardTree());
    const std::string file = WriteText("one.txt", Utf8ToGbk(".子程序 甲\r\n"));
    const auto before = Snapshot(dir.Path());
    CliResult result = RunCli({"import", dir.Path(), file});
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find("open in the program"), std::string::npos) << result.err;
    EXPECT_EQ(Snapshot(dir.Path()), before);
    EXPECT_EQ(store.RecordCount(), 9);
}

}  // namespace
}  // namespace quelmora::testing

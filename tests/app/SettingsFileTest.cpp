#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AppTexts.h"
#include "app/SettingsFile.h"
#include "support/TestFiles.h"
#include "text/GbkCodec.h"

using namespace quelmora;
using quelmora::testing::ReadFileBytes;
using quelmora::testing::TempDir;
using quelmora::testing::WriteFileBytes;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("Quelmora.ini");
    SettingsFile settings{path};
};

const std::string Layout = Utf8ToGbk("布局");
const std::string Toolbar = Utf8ToGbk("工具栏");

}  // namespace

TEST_F(SettingsFileTest, MissingFileGivesDefaultAndFirstWriteCreatesIt) {
    EXPECT_EQ(settings.Read(Layout, Toolbar), "");
    EXPECT_EQ(settings.Read(Layout, Toolbar, "x"), "x");
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_TRUE(settings.Write(Layout, Toolbar, SettingsText(false)));
    EXPECT_EQ(ReadFileBytes(path), "[" + Layout + "]\r\n" + Toolbar + "=" + SettingsText(false) + "\r\n");
    EXPECT_EQ(settings.Read(Layout, Toolbar, "x"), SettingsText(false));
    EXPECT_EQ(settings.Read(Layout, "other", "d"), "d");
    EXPECT_EQ(settings.Read("other", Toolbar, "d"), "d");
}

TEST_F(SettingsFileTest, NamesIgnoreAsciiCaseOnly) {
    ASSERT_TRUE(settings.Write("Find", "Mode", "2"));
    EXPECT_EQ(settings.Read("FIND", "mode"), "2");
    ASSERT_TRUE(settings.Write("find", "MODE", "1"));  // replaces, not adds
    EXPECT_EQ(ReadFileBytes(path), "[Find]\r\nMODE=1\r\n");
    // GBK names match byte for byte: 0xB2 0xBC is not "lowered" into anything else.
    ASSERT_TRUE(settings.Write("\xB2\xBC", "k", "a"));
    EXPECT_EQ(settings.Read("\xB2\xDC", "k", "none"), "none");
}

TEST_F(SettingsFileTest, WritingKeepsEveryOtherLineAsItWas) {
    const std::string original =
        "; comment line\r\n"
        "[A]\r\n"
        "one = 1\r\n"
        "junk without equals\r\n"
        "\r\n"
        "[B]\n"
        "two=2\n";
    WriteFileBytes(path, original);
    ASSERT_TRUE(settings.Write("a", "ONE", "9"));    // replaced in place
    ASSERT_TRUE(settings.Write("A", "three", "3"));  // added after the section's content, before the blank line
    ASSERT_TRUE(settings.Write("C", "four", "4"));   // a new section at the end
    EXPECT_EQ(ReadFileBytes(path),
              "; comment line\r\n"
              "[A]\r\n"
              "ONE=9\r\n"
              "junk without equals\r\n"
              "three=3\r\n"
              "\r\n"
              "[B]\n"
              "two=2\n"
              "\r\n"
              "[C]\r\n"
              "four=4\r\n");
    EXPECT_EQ(settings.Read("B", "two"), "2");  // a file with LF line ends reads as well
}

TEST_F(SettingsFileTest, FirstOfDuplicatesWins) {
    WriteFileBytes(path, "[S]\r\nk=first\r\nk=second\r\n[s]\r\nk=third\r\nj=other\r\n");
    EXPECT_EQ(settings.Read("S", "k"), "first");
    EXPECT_EQ(settings.Read("S", "j", "absent"), "absent");  // only the first section counts
    ASSERT_TRUE(settings.Write("S", "k", "new"));
    EXPECT_EQ(ReadFileBytes(path), "[S]\r\nk=new\r\nk=second\r\n[s]\r\nk=third\r\nj=other\r\n");
}

// A byte of 0x80 or above just before a line feed (a file damaged or edited by hand) does not take the line feed
// with it: the next line is still a line of its own, and a key written after it can be read back.
TEST_F(SettingsFileTest, EveryLineFeedEndsALineEvenAfterAStrayLeadByte) {
    struct Case {
        const char* what;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"a stray lead byte ends the section's last line", "[S]\r\nx=1\xFA\n"},
        {"a stray lead byte ends the section line", "[S]\xFA\nk=old\n"},
        {"a stray lead byte ends the line before the section", "; note \x81\n[S]\nk=old\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(path, c.file);
        if (c.file.find("k=old") != std::string::npos) {
            EXPECT_EQ(settings.Read("S", "k", "default"), "old");
        }
        ASSERT_TRUE(settings.Write("S", "k", "first"));
        EXPECT_EQ(settings.Read("S", "k", "default"), "first");
        ASSERT_TRUE(settings.Write("S", "k", "second"));
        EXPECT_EQ(settings.Read("S", "k", "default"), "second");
        const std::string written = ReadFileBytes(path);
        EXPECT_EQ(written.find("k=first"), std::string::npos) << "the second write added a line instead of replacing";
    }
}

TEST_F(SettingsFileTest, ValuesRoundTripExactly) {
    const std::vector<std::string> values = {
        "",
        "plain",
        "  leading and trailing  ",
        "\"quoted\"",
        "'single'",
        "a=b=c",
        "[not a section]",
        ";not a comment",
        "\xA1\xA1" + Utf8ToGbk("全角空格") + "\xA1\xA1",
        "\x80\xFF\x81",  // not valid GBK: kept byte for byte
    };
    for (const std::string& value : values) {
        ASSERT_TRUE(settings.Write("S", "k", value)) << value;
        EXPECT_EQ(settings.Read("S", "k", "default"), value) << value;
    }
}

TEST_F(SettingsFileTest, HandWrittenBlanksAndQuotesAreDropped) {
    WriteFileBytes(path, "  [ S ]  \r\n  k  =   v w  \r\nq=\"x y\"\r\ne=\r\n");
    EXPECT_EQ(settings.Read("S", "k"), "v w");
    EXPECT_EQ(settings.Read("S", "q"), "x y");
    EXPECT_EQ(settings.Read("S", "e", "default"), "");  // present but empty is not the default
}

TEST_F(SettingsFileTest, LongValueIsCutAtACharacterBoundary) {
    const std::size_t limit = SettingsFile::ReadBufferSize - 1;  // 10239
    const std::string ascii(limit + 50, 'a');
    ASSERT_TRUE(settings.Write("S", "ascii", ascii));
    EXPECT_EQ(settings.Read("S", "ascii"), ascii.substr(0, limit));

    // Two-byte characters only: the 10239th byte is the first half of a character, which must not arrive alone.
    std::string wide;
    while (wide.size() < limit + 10) wide += "\xD6\xD0";
    ASSERT_TRUE(settings.Write("S", "wide", wide));
    EXPECT_EQ(settings.Read("S", "wide"), wide.substr(0, limit - 1));
    ASSERT_TRUE(settings.Write("S", "shifted", "a" + wide));  // shifted by one byte, the cut falls between two
    EXPECT_EQ(settings.Read("S", "shifted"), ("a" + wide).substr(0, limit));

    const std::string exact(limit, 'b');
    ASSERT_TRUE(settings.Write("S", "exact", exact));
    EXPECT_EQ(settings.Read("S", "exact"), exact);
}

TEST_F(SettingsFileTest, RejectsWhatTheFileFormCannotHoldAndLeavesTheFileAlone) {
    ASSERT_TRUE(settings.Write("S", "k", "v"));
    const std::string before = ReadFileBytes(path);
    struct Case {
        std::string section, key, value;
    };
    const std::vector<Case> cases = {
        {"", "k", "v"},
        {"S", "", "v"},
        {"a]b", "k", "v"},
        {"S", "a=b", "v"},
        {"S", ";k", "v"},
        {"S", "[k", "v"},
        {"S", "k", "a\r\nb"},
        {"S", "k", "a\nb"},
        {"S\n", "k", "v"},
        {"S", " k", "v"},
        // a line feed after a stray lead byte still ends the line
        {"S", "k", "0[\xCA\n="},
        {"S", "k\xCA\n", "v"},
        {"S\xCA\n", "k", "v"},
    };
    for (const Case& c : cases) EXPECT_FALSE(settings.Write(c.section, c.key, c.value)) << c.section << "/" << c.key;
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(SettingsFileTest, EveryReadSeesTheFileAsItIsNowAndWritesLeaveNoTemporaryFiles) {
    ASSERT_TRUE(settings.Write("S", "k", "1"));
    EXPECT_EQ(settings.Read("S", "k"), "1");
    WriteFileBytes(path, "[S]\r\nk=2\r\n");
    EXPECT_EQ(settings.Read("S", "k"), "2");
    std::filesystem::remove(path);
    EXPECT_EQ(settings.Read("S", "k", "gone"), "gone");

    for (int i = 0; i < 5; ++i) ASSERT_TRUE(settings.Write("S", "k" + std::to_string(i), "v"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"Quelmora.ini"});
}

TEST_F(SettingsFileTest, WriteFailsWhenTheFolderIsMissing) {
    SettingsFile nowhere(dir.File("missing/Quelmora.ini"));
    EXPECT_FALSE(nowhere.Write("S", "k", "v"));
    EXPECT_EQ(nowhere.Read("S", "k", "d"), "d");
}

// A settings file or folder whose mode lets nobody write stays as it is, though root could write it and a new
// file could be renamed over a read-only one; the value is lost and reads give what the file holds.
TEST_F(SettingsFileTest, AFileOrFolderNobodyMayWriteIsLeftAsItIs) {
    namespace fs = std::filesystem;
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read;
    const fs::perms readOnlyFolder = readOnly | fs::perms::owner_exec | fs::perms::group_exec;
    struct Case {
        const char* what;
        bool fileReadOnly;
        bool folderReadOnly;
    };
    for (const Case& c : {Case{"read-only file", true, false}, Case{"read-only folder", false, true}}) {
        SCOPED_TRACE(c.what);
        TempDir run;
        const std::string file = run.File("Quelmora.ini");
        WriteFileBytes(file, "[S]\r\nk=old\r\n");
        if (c.fileReadOnly) fs::permissions(file, readOnly);
        if (c.folderReadOnly) fs::permissions(run.Path(), readOnlyFolder);
        SettingsFile locked(file);
        EXPECT_FALSE(locked.Write("S", "k", "new"));
        EXPECT_FALSE(locked.Write("T", "k", "v"));
        EXPECT_EQ(locked.Read("S", "k"), "old");
        EXPECT_EQ(ReadFileBytes(file), "[S]\r\nk=old\r\n");
        EXPECT_EQ(std::distance(fs::directory_iterator(run.Path()), fs::directory_iterator()), 1);
        fs::permissions(run.Path(), fs::perms::owner_all);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    }
}

// A settings file that is a symbolic link is read but never written: a write would put a copy of its target in its
// place. Start-up says so once.
TEST_F(SettingsFileTest, ALinkIsReadButNeverWritten) {
    TempDir elsewhere;
    const std::string target = elsewhere.File("shared.ini");
    WriteFileBytes(target, "[" + Layout + "]\r\n" + Toolbar + "=" + SettingsText(false) + "\r\n");
    std::filesystem::create_symlink(target, path);
    EXPECT_EQ(settings.Read(Layout, Toolbar), SettingsText(false));
    EXPECT_FALSE(settings.Write(Layout, Toolbar, SettingsText(true)));
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadFileBytes(target), "[" + Layout + "]\r\n" + Toolbar + "=" + SettingsText(false) + "\r\n");
    EXPECT_EQ(settings.CheckAtStart(), quelmora::texts::SettingsNotAFileText());
}

// A settings file over 1 MB is no settings file of ours: it is set aside at start-up, and the defaults hold.
TEST_F(SettingsFileTest, AHugeFileIsSetAsideAndTheDefaultsHold) {
    const std::string garbage = "[" + Layout + "]\r\n" + Toolbar + "=" + SettingsText(false) + "\r\n" +
                                std::string(SettingsFile::MaxFileSize, 'g');
    WriteFileBytes(path, garbage);
    EXPECT_EQ(settings.Read(Layout, Toolbar, "d"), "d");
    const std::string notice = settings.CheckAtStart();
    EXPECT_NE(notice.find("Quelmora.ini.broken"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadFileBytes(path + ".broken"), garbage);
    EXPECT_TRUE(settings.Write(Layout, Toolbar, SettingsText(true)));
    EXPECT_EQ(settings.Read(Layout, Toolbar), SettingsText(true));
    EXPECT_EQ(settings.CheckAtStart(), "");
}

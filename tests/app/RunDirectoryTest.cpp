#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <filesystem>
#include <string>
#include <vector>

#include "app/RunDirectory.h"
#include "support/TestFiles.h"

using namespace quelmora;
using quelmora::testing::TempDir;
using quelmora::testing::WriteFileBytes;

namespace {

QString Q(const std::string& path) {
    return QFile::decodeName(path.c_str());
}

struct ArgumentCase {
    const char* what;
    QStringList arguments;
    QString runDirectory;
    bool error;
};

TEST(ProgramArguments, ReadsTheRunDirectoryOptionAndRejectsTheRest) {
    const std::vector<ArgumentCase> cases = {
        {"no arguments", {}, {}, false},
        {"--dir DIR", {"--dir", "/tmp/lib"}, "/tmp/lib", false},
        {"--dir=DIR", {"--dir=/tmp/lib"}, "/tmp/lib", false},
        {"the last --dir counts", {"--dir", "/a", "--dir=/b"}, "/b", false},
        {"--dir without a folder", {"--dir"}, {}, true},
        {"--dir= with an empty folder", {"--dir="}, {}, true},
        {"--verbose beside --dir", {"--verbose", "--dir", "/a"}, "/a", false},
        {"an unknown option", {"--demo"}, {}, true},
        {"a stray word", {"library"}, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramArguments parsed = ParseProgramArguments(c.arguments);
        EXPECT_EQ(!parsed.error.isEmpty(), c.error) << parsed.error.toStdString();
        if (!c.error) {
            EXPECT_EQ(parsed.runDirectory, c.runDirectory);
        }
    }
}

// The program's folder, and the user's data folder (XDG_DATA_HOME) for when it cannot be used.
class RunDirectoryTest : public ::testing::Test {
protected:
    RunDirectoryTest() {
        QCoreApplication::setApplicationName(QStringLiteral("Quelmora"));
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(Q(home.Path())));
        std::filesystem::create_directory(programFolder);
    }
    ~RunDirectoryTest() override {
        ::chmod(programFolder.c_str(), 0755);  // so TempDir can remove it
        if (savedDataHome_.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome_);
    }

    TempDir home;
    TempDir base;
    std::string programFolder = base / "bin";
    std::string dataFolder = home / "Quelmora";

private:
    QByteArray savedDataHome_;
};

// How the program folder stands among the folders of installed programs.
enum class Listed { No, Itself, ThroughLink };

struct FolderCase {
    const char* what;
    bool programFolderWritable;
    const char* fileInProgramFolder;  // nullptr for none
    bool expectProgramFolder;
    Listed listed = Listed::No;
};

TEST_F(RunDirectoryTest, TheProgramFolderWhenItCanBeUsedElseTheUsersDataFolder) {
    const std::vector<FolderCase> cases = {
        {"a portable copy in a writable folder", true, nullptr, true},
        {"installed in a folder nobody may write", false, nullptr, false},
        {"a read-only folder that holds a library", false, "Quelmora.edb", true},
        {"a read-only folder that holds a lone companion", false, "Quelmora.edt", true},
        {"a read-only folder with other files only", false, "quelmora", false},
        // root may write /usr/bin: an installed program must still not strew its files there
        {"a writable folder of installed programs", true, nullptr, false, Listed::Itself},
        {"a writable folder of installed programs, named through a link", true, nullptr, false, Listed::ThroughLink},
        {"a folder of installed programs that already holds a library", true, "Quelmora.edb", true, Listed::Itself},
    };
    const std::string link = base / "linked-bin";
    std::filesystem::create_directory_symlink(programFolder, link);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dataFolder);
        ::chmod(programFolder.c_str(), 0755);
        for (const char* name : {"Quelmora.edb", "Quelmora.edt", "quelmora"})
            std::filesystem::remove(programFolder + "/" + name);
        if (c.fileInProgramFolder != nullptr) WriteFileBytes(programFolder + "/" + c.fileInProgramFolder, "x");
        ::chmod(programFolder.c_str(), c.programFolderWritable ? 0755 : 0555);

        QStringList systemFolders;
        if (c.listed != Listed::No) systemFolders << Q(c.listed == Listed::Itself ? programFolder : link);

        const QString chosen = ChooseRunDirectory(Q(programFolder), {}, systemFolders);

        if (c.expectProgramFolder) {
            EXPECT_EQ(chosen, Q(programFolder));
            EXPECT_FALSE(std::filesystem::exists(dataFolder));
        } else {
            EXPECT_EQ(chosen, Q(dataFolder));
            EXPECT_TRUE(std::filesystem::is_directory(dataFolder));  // created, ready for the library
        }
    }
}

TEST_F(RunDirectoryTest, AProgramInstalledUnderAnyPrefixKeepsItsFilesWithTheUser) {
    // cmake --install build --prefix DIR: DIR/bin is writable and in no list of installed programs' folders, but
    // the menu entry installed beside it says what it is.
    std::filesystem::create_directories(base / "share/applications");
    WriteFileBytes(base / "share/applications/quelmora.desktop", "[Desktop Entry]\n");
    EXPECT_EQ(ChooseRunDirectory(Q(programFolder), {}, {}), Q(dataFolder));
    EXPECT_FALSE(std::filesystem::exists(programFolder + "/Quelmora.edb"));
    // Unless the library already lives beside the program, as a portable copy keeps it.
    WriteFileBytes(programFolder + "/Quelmora.edb", "x");
    EXPECT_EQ(ChooseRunDirectory(Q(programFolder), {}, {}), Q(programFolder));
}

TEST_F(RunDirectoryTest, AFolderNamedWithDirIsUsedAndCreated) {
    const std::string chosen = base / "libraries/mine";
    EXPECT_EQ(ChooseRunDirectory(Q(programFolder), Q(chosen + "/")), Q(chosen));
    EXPECT_TRUE(std::filesystem::is_directory(chosen));

    // A relative folder is taken from the current folder, and made absolute for everything that follows.
    const QString relative = ChooseRunDirectory(Q(programFolder), QStringLiteral("relative-run"));
    EXPECT_TRUE(QDir::isAbsolutePath(relative));
    EXPECT_EQ(relative, QDir::current().absoluteFilePath(QStringLiteral("relative-run")));
    QDir().rmdir(relative);
}

}  // namespace

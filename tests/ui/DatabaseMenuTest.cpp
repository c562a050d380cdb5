// The start-up copies in the real program: taken before the library opens, and the commands of "&S.数据库",
// the history of dated backups among them.
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>

#include "WindowTestSupport.h"
#include "app/AppTexts.h"
#include "app/DatedBackups.h"
#include "app/StartupCopies.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "ui/CodeTextEdit.h"
#include "ui/HistoryBackupsDialog.h"
#include "ui/StatusPanels.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// Records in a pair, deleted ones included, read from plain copies of its files.
int RecordsInPair(const TempDir& dir, const LibraryPair& pair) {
    const LibraryPair check = LibraryPair::ForMainFile(dir / "check.edb");
    std::filesystem::copy_file(pair.main, check.main, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(pair.companion, check.companion, std::filesystem::copy_options::overwrite_existing);
    RecordStore store;
    const int count = store.OpenDatabaseReadOnly(check.main) ? store.RecordCount() : -1;
    store.CloseDatabase();
    std::filesystem::remove(check.main);
    std::filesystem::remove(check.companion);
    return count;
}

}  // namespace

class DatabaseMenuTest : public QObject {
    Q_OBJECT
private slots:
    void copiesAreTakenBeforeTheLibraryOpens();
    void restoreFromTheMenu();
    void theNotes();
    void historyListsTheBackupsAndRestoresOne();
    void emptyingTheLibraryBacksItUpFirst();
};

void DatabaseMenuTest::copiesAreTakenBeforeTheLibraryOpens() {
    TempDir dir;
    {
        Program program(dir);
        program.AddNode(0, "A", KindCode);
        program.AddNode(0, "B", KindCode);
    }
    {
        // A mark the last run left unpurged (it was killed): the start-up purge removes it, the copy keeps it.
        RecordStore store;
        QVERIFY(store.OpenDatabase(dir / "Quelmora.edb"));
        store.GoToRecord(2);
        QVERIFY(store.MarkDeleted());
    }
    Program program(dir);
    QVERIFY(program.Shell().WaitForStartupCopy());
    QCOMPARE(RecordsInPair(dir, StartupCopyPair(dir.Path())), 2);
    QCOMPARE(program.Shell().Store().RecordCount(), 1);
}

void DatabaseMenuTest::restoreFromTheMenu() {
    TempDir dir;
    {
        Program program(dir);
        program.AddNode(0, "A", KindCode, "code of A");
    }
    Program program(dir);
    program.Tree().Select(1);
    program.window->Router().Run(Command::NewNode1);
    QCOMPARE(program.Tree().ItemCount(), 3);
    QCOMPARE(program.window->Panels().PanelText(0), Gbk("新代码"));

    program.boxes.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    program.window->Router().Run(Command::RestoreStartupCopy);
    QCOMPARE(program.boxes.asked.size(), std::size_t{2});
    QCOMPARE(program.boxes.asked[0].text, texts::RestoreQuestionText());
    QCOMPARE(program.boxes.asked[1].text, texts::RestoredText());
    QCOMPARE(program.Tree().ItemCount(), 2);
    QCOMPARE(program.Tree().Text(1), std::string("A"));
    QCOMPARE(program.Tree().Selected(), 0);
    QCOMPARE(program.window->TextPaneWidget()->Text(), texts::AboutText());
    QCOMPARE(program.window->Panels().PanelText(0), texts::RootItemText());
    QVERIFY(program.window->Tree()->currentIndex().isValid());
    // The library it replaced is the newest dated backup.
    const auto backups = ListDatedBackups(dir.Path());
    QCOMPARE(backups.size(), std::size_t{2});
    QCOMPARE(NodeCountOf(backups[0]), 2);

    // The program goes on with the restored library, and the next start shows it.
    program.Tree().Select(1);
    QCOMPARE(program.window->TextPaneWidget()->Text(), std::string("code of A"));
    program.Close();
    Program again(dir);
    QCOMPARE(again.Tree().ItemCount(), 2);
}

void DatabaseMenuTest::theNotes() {
    TempDir dir;
    Program program(dir);
    program.window->Router().Run(Command::AboutStartupCopy);
    program.window->Router().Run(Command::AboutManualBackup);
    QCOMPARE(program.boxes.asked.size(), std::size_t{2});
    QCOMPARE(program.boxes.asked[0].text, texts::RestoreInfoText());
    QCOMPARE(program.boxes.asked[1].text, texts::ManualBackupInfoText());
    QCOMPARE(program.boxes.asked[1].icon, MessageIcon::Information);
}

// Starts that each add a node: every start backs up the library as the previous run left it. The dialog lists
// the backups newest first with their node counts, and a restore of an older one brings its single node back
// while the library as it was becomes a backup of its own.
void DatabaseMenuTest::historyListsTheBackupsAndRestoresOne() {
    TempDir dir;
    { Program program(dir); }  // the first start has no library to back up yet
    for (const char* name : {"A", "B", "C"}) {
        Program program(dir);
        program.AddNode(0, name, KindCode);
    }
    Program program(dir);
    QVERIFY(program.Shell().WaitForStartupCopy());
    const auto backups = ListDatedBackups(dir.Path());
    QCOMPARE(backups.size(), std::size_t{4});
    QCOMPARE(program.Tree().ItemCount(), 4);

    program.window->Router().Run(Command::HistoryBackups);
    auto* dialog = program.window->findChild<HistoryBackupsDialog*>();
    QVERIFY(dialog != nullptr);
    QTreeWidget* list = dialog->List();
    QCOMPARE(list->topLevelItemCount(), 4);
    QTRY_VERIFY(dialog->AllCounted());
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(list->topLevelItem(row)->text(0).toStdString(), backups[static_cast<std::size_t>(row)].Label());
        QCOMPARE(list->topLevelItem(row)->text(1), QString::number(3 - row));
    }
    QCOMPARE(list->currentItem(), list->topLevelItem(0));

    list->setCurrentItem(list->topLevelItem(2));
    program.boxes.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    dialog->RestoreButton()->click();
    QCOMPARE(program.boxes.asked.size(), std::size_t{2});
    QCOMPARE(program.boxes.asked[0].text, texts::DatedRestoreQuestionText(backups[2].Label()));
    QCOMPARE(program.boxes.asked[1].text, texts::DatedRestoredText());
    QCOMPARE(program.Tree().ItemCount(), 2);
    QCOMPARE(program.Tree().Text(1), std::string("A"));
    QCOMPARE(program.Tree().Selected(), 0);
    QTRY_VERIFY(program.window->findChild<HistoryBackupsDialog*>() == nullptr);
    QCOMPARE(NodeCountOf(ListDatedBackups(dir.Path()).at(0)), 3);
}

void DatabaseMenuTest::emptyingTheLibraryBacksItUpFirst() {
    TempDir dir;
    Program program(dir);
    program.AddNode(0, "A", KindCode);
    program.AddNode(0, "B", KindFolder);
    QVERIFY(ListDatedBackups(dir.Path()).empty());  // the first start had no library to back up
    program.Tree().Select(0);
    program.boxes.answers = {MessageAnswer::Ok};
    program.window->Router().Run(Command::DeleteNode);
    QCOMPARE(program.Tree().ItemCount(), 1);
    const auto backups = ListDatedBackups(dir.Path());
    QCOMPARE(backups.size(), std::size_t{1});
    QCOMPARE(NodeCountOf(backups[0]), 2);
}

QTEST_MAIN(DatabaseMenuTest)
#include "DatabaseMenuTest.moc"

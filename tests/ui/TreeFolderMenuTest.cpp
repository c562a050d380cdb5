// "&E.导出到文件夹..." and "&I.从文件夹导入..." in the real window: the items of "&Q.扩展", the folder dialog answered
// by a script, the tree view after an import, and the import greyed out on a library that cannot be written.
#include <QMenu>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "WindowTestSupport.h"
#include "app/TreeFolderCommands.h"
#include "ui/ActionTable.h"
#include "ui/CodeTextEdit.h"
#include "ui/CodeTreeModel.h"
#include "ui/Menus.h"
#include "ui/QtText.h"
#include "ui/StatusPanels.h"

using namespace quelmora;
using namespace quelmora::testing;

class TreeFolderMenuTest : public QObject {
    Q_OBJECT
private slots:
    void exportAndImportFromTheExtensionMenu();
    void importIsGreyedOutOnALibraryThatCannotBeWritten();
};

void TreeFolderMenuTest::exportAndImportFromTheExtensionMenu() {
    TempDir dir, files;
    Program program(dir);
    const int f = program.AddNode(0, "F", KindFolder);
    const int a = program.AddNode(f, "A", KindCode, "code of A");
    program.AddNode(0, "B", KindMethod);

    QStringList texts;
    for (const QAction* action : program.window->Menus().SubmenuOf(Submenu::Extension)->actions())
        if (!action->isSeparator()) texts << action->text();
    QVERIFY(texts.contains(QString::fromUtf8("&E.导出到文件夹...")));
    QVERIFY(texts.contains(QString::fromUtf8("&I.从文件夹导入...")));

    // An edit in the text pane is stored before the export reads the node.
    program.Tree().Select(a);
    CodeTextEdit* pane = program.window->TextPaneWidget();
    pane->moveCursor(QTextCursor::End);
    QTest::keyClicks(pane, " typed");
    const QString out = QFile::decodeName((files / "out").c_str());
    program.dialogs.answers = {{out}};
    program.window->Router().Run(Command::ExportTreeFolder);
    QCOMPARE(program.dialogs.titles.back(), ToQString(Gbk(treefoldertexts::ExportTitle)));
    QCOMPARE(program.window->Panels().PanelLabel(2)->text(), QString::fromUtf8("已导出 3 个节点到文件夹。"));
    QCOMPARE(ReadFileBytes(files / "out/0001 F/0001 A.e.txt"), std::string("code of A typed"));

    // Imported under the selected folder: the view shows the new nodes and selects the first.
    program.Tree().Select(f);
    program.dialogs.answers = {{out}};
    program.window->Router().Run(Command::ImportTreeFolder);
    QCOMPARE(program.window->Panels().PanelLabel(2)->text(), QString::fromUtf8("已从文件夹导入 3 个节点。"));
    const int first = program.Tree().Selected();
    QCOMPARE(first, 3);
    QCOMPARE(program.Tree().Text(first), std::string("F"));
    QCOMPARE(program.Tree().Parent(first), f);
    CodeTreeModel* model = program.window->TreeModel();
    QCOMPARE(model->rowCount(model->ModelIndex(f)), 3);
    QCOMPARE(model->rowCount(model->ModelIndex(first)), 1);
    QCOMPARE(program.window->Tree()->currentIndex(), model->ModelIndex(first));
    QVERIFY(program.window->Tree()->isExpanded(model->ModelIndex(f)));
    program.Tree().Select(first + 1);
    QCOMPARE(pane->toPlainText(), QStringLiteral("code of A typed"));
}

void TreeFolderMenuTest::importIsGreyedOutOnALibraryThatCannotBeWritten() {
    TempDir dir;
    {
        Program first(dir);
        first.AddNode(0, "A", KindCode);
    }
    for (const char* name : {"Quelmora.edb", "Quelmora.edt"})
        std::filesystem::permissions(dir.File(name), std::filesystem::perms::owner_read);
    Program program(dir);
    program.window->Actions().Refresh();
    QVERIFY(!program.window->Actions().Action(Command::ImportTreeFolder)->isEnabled());
    QVERIFY(program.window->Actions().Action(Command::ExportTreeFolder)->isEnabled());
}

QTEST_MAIN(TreeFolderMenuTest)
#include "TreeFolderMenuTest.moc"

#pragma once
// The program on a temporary run directory for widget tests of its smaller windows: message boxes and file
// dialogs answered from scripts, and a way to act on a modal window while it waits.
#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interaction/UserPrompts.h"
#include "library/CodeTree.h"
#include "library/NodeRecord.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"
#include "text/GbkCodec.h"
#include "ui/FileDialogs.h"
#include "ui/MainWindow.h"

namespace quelmora::testing {

inline std::string Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

// File dialogs answered from a script; each call takes the next answer (empty: cancelled) and records its title.
class ScriptedDialogs : public FileDialogs {
public:
    std::deque<QStringList> answers;
    std::vector<QString> titles;
    std::vector<QString> filters;

    QString OpenFileName(QWidget*, const QString& title, const QString& filter) override {
        const QStringList answer = Next(title, filter);
        return answer.isEmpty() ? QString() : answer.first();
    }
    QStringList OpenFileNames(QWidget*, const QString& title, const QString& filter) override {
        return Next(title, filter);
    }
    QString SaveFileName(QWidget*, const QString& title, const QString& filter, const QString&) override {
        const QStringList answer = Next(title, filter);
        return answer.isEmpty() ? QString() : answer.first();
    }
    QString ExistingDirectory(QWidget*, const QString& title) override {
        const QStringList answer = Next(title, {});
        return answer.isEmpty() ? QString() : answer.first();
    }

private:
    QStringList Next(const QString& title, const QString& filter) {
        titles.push_back(title);
        filters.push_back(filter);
        if (answers.empty()) return {};
        QStringList answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Runs `act` on the modal window that `open` brings up, once it is shown; `open` returns when it has closed.
// Fails the test when no modal window came.
inline bool WithModalWindow(const std::function<void()>& open, const std::function<void(QWidget*)>& act) {
    bool seen = false;
    QTimer timer;  // goes with this call, so it never fires after `open` returned without a window
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        seen = true;
        act(modal);
    });
    timer.start(0);
    open();
    return seen;
}

// One run of the program: start-up in the constructor, shutdown in Close().
class Program {
public:
    explicit Program(const TempDir& dir) {
        window = std::make_unique<MainWindow>(
            QFile::decodeName(dir.Path().c_str()),
            [this](std::string_view code) { return PageFileContent(renderer, code); }, &boxes, &dialogs);
        window->Start();
        window->show();
        started = QTest::qWaitForWindowExposed(window.get());
    }
    ~Program() { Close(); }

    void Close() {
        if (!window) return;
        window->close();
        window.reset();
    }

    ProgramShell& Shell() { return window->Shell(); }
    CodeTree& Tree() { return Shell().Tree(); }

    int AddNode(int parent, const std::string& name, int kind, const std::string& code = {},
                const std::string& remark = {}) {
        if (!Shell().Store().AppendRecord({name, parent, kind, code, false, remark})) return NoItem;
        return Tree().AddLastChild(parent, {name, kind, Shell().Store().CurrentRecordNumber()});
    }

    IdePageRenderer renderer;
    ScriptedPrompts boxes{ScriptedPrompts::Agreeing()};
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    bool started = false;
};

}  // namespace quelmora::testing

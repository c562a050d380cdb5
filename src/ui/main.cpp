// The desktop program: `quelmora [--dir DIR] [--verbose]`; everything it keeps lies in its run directory.
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/AppTexts.h"
#include "app/EndSignals.h"
#include "app/RunDirectory.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "ui/ChineseInterface.h"
#include "ui/MainWindow.h"
#include "ui/PageExport.h"
#include "ui/SingleInstance.h"

namespace {

// What the program itself may answer before it needs a display: --help, -h and --version. True when one was asked.
bool AnswerWithoutDisplay(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "%s\n\n"
                "Keeps Easy Language code snippets in a tree and shows each the way the IDE shows it.\n\n"
                "  --dir DIR   keep the library, settings and backups in DIR (made when missing); without it\n"
                "              the program's own folder when it may write there, else ~/.local/share/Quelmora\n"
                "  --verbose   print the page pane's start-up messages (so does QUELMORA_DEBUG=1)\n"
                "  --version   print the version\n\n"
                "quelmora-cli --help lists the commands for scripts and terminals.\n",
                qPrintable(quelmora::ProgramUsage()));
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quelmora %s\n", quelmora::texts::ProductVersion());
            return true;
        }
    }
    return false;
}

bool Verbose(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QUELMORA_DEBUG")) return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--verbose") == 0) return true;
    }
    return false;
}

// The page pane's engine reports its graphics set-up and sandbox on every start: kept for --verbose. Warnings and
// errors of the program's own always show.
void QuietPagePaneStartUp() {
    QByteArray rules = qgetenv("QT_LOGGING_RULES");
    if (!rules.isEmpty()) rules += ';';
    qputenv("QT_LOGGING_RULES", rules + "qt.webenginecontext.info=false;qt.webenginecontext.debug=false");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --log-level=3");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtDebugMsg || type == QtInfoMsg) return;
        std::fprintf(stderr, "%s\n", qPrintable(message));
        if (type == QtFatalMsg) std::abort();
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswerWithoutDisplay(argc, argv)) return 0;
    if (!Verbose(argc, argv)) QuietPagePaneStartUp();
    // Chromium refuses to run as root with its sandbox on.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    quelmora::AskWebEngineForChinese();
    QApplication app(argc, argv);
    quelmora::UseChineseInterface(app);
    app.setQuitOnLastWindowClosed(false);  // hiding to the tray is not the end; shutdown ends the program
    QCoreApplication::setApplicationName(QStringLiteral("Quelmora"));  // names the user's data folder

    const quelmora::ProgramArguments arguments = quelmora::ParseProgramArguments(app.arguments().mid(1));
    if (!arguments.error.isEmpty()) {
        std::fprintf(stderr, "quelmora: %s\n%s\n", qPrintable(arguments.error), qPrintable(quelmora::ProgramUsage()));
        return 2;
    }
    const QString runDirectory =
        quelmora::ChooseRunDirectory(QCoreApplication::applicationDirPath(), arguments.runDirectory);
    quelmora::SingleInstance instance(runDirectory);
    if (!instance.Acquire()) {
        if (!instance.NotifyRunning()) {
            std::fprintf(stderr, "quelmora: Quelmora already runs on %s, but its window did not answer\n",
                         qPrintable(runDirectory));
            return 1;
        }
        std::printf("Quelmora already runs on %s; its window was raised\n", qPrintable(runDirectory));
        return 0;
    }

    // The program-wide objects live for the whole run, created before the window and destroyed after it.
    quelmora::IdePageRenderer renderer;
    int status = 0;
    {
        quelmora::MainWindow window(
            runDirectory, [&renderer](std::string_view code) { return quelmora::PageFileContent(renderer, code); });
        QObject::connect(&instance, &quelmora::SingleInstance::ActivationRequested, &window,
                         &quelmora::MainWindow::BringToFront);
        QObject::connect(&window, &quelmora::MainWindow::ShutDownFinished, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        // Ended from outside: SIGTERM, SIGHUP, SIGINT, or the desktop session going away. Each runs the shutdown
        // of the close button.
        quelmora::EndSignals endSignals([&window](int) { window.EndSession(); });
#ifndef QT_NO_SESSIONMANAGER
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.EndSession(); });
#endif
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] { window.EndSession(); });
        window.Start();
        window.show();
        status = app.exec();
        // Once the shutdown has run, the library is closed, the settings written and the page file gone; what the
        // destructors would still do is give back memory and tear the page pane's engine down, most of a second
        // with a big library. Only an export still writing its file is waited for, and the lock and socket that
        // keep out a second program are let go; then the process ends at once.
        if (window.Shell().IsShutDown()) {
            window.PageExporter().WaitForWriting();
            instance.Release();
            std::fflush(nullptr);
            std::_Exit(status);
        }
    }
    return status;
}

// The desktop program: `quelmora [--dir DIR]`; everything it keeps lies in its run directory.
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#include "app/EndSignals.h"
#include "app/RunDirectory.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "ui/ChineseInterface.h"
#include "ui/MainWindow.h"
#include "ui/SingleInstance.h"

int main(int argc, char** argv) {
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
        instance.NotifyRunning();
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
    }
    return status;
}

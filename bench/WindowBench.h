#pragma once
// What the benchmarks that drive the real window share: prompts that agree to every question, and a main() that
// runs the benchmarks inside a QApplication (offscreen unless a platform is named).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <string>

#include "library/UserPrompts.h"

namespace quelmora::bench {

class YesPrompts : public UserPrompts {
public:
    MessageAnswer ShowMessage(const std::string&, MessageButtons buttons, MessageIcon, const std::string&) override {
        return buttons == MessageButtons::OkCancel ? MessageAnswer::Ok : MessageAnswer::Yes;
    }
};

inline int RunWindowBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace quelmora::bench

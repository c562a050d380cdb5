#pragma once
// What the benchmarks that drive the real window share: the scripted message boxes (set to agree to every
// question), the longest stall of the event loop while a step runs, and a main() that runs the benchmarks inside a
// QApplication (offscreen unless a platform is named).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <string>

#include "support/ScriptedPrompts.h"
#include "text/GbkCodec.h"

namespace quelmora::bench {

// Code of ordinary length for the big pages and nodes: a version line and a support library, then as many copies
// of one subroutine as a benchmark needs.
inline std::string SampleCodeHeader() {
    return Utf8ToGbk(".版本 2\r\n.支持库 eAPI\r\n\r\n");
}

inline const std::string& SampleSubroutine() {
    static const std::string block = Utf8ToGbk(
        ".子程序 计算总和, 整数型, , 把数组中的数加起来\r\n"
        ".参数 数组, 整数型, 数组\r\n"
        ".局部变量 i, 整数型\r\n"
        ".局部变量 和, 整数型\r\n"
        "\r\n"
        ".计次循环首 (取数组成员数 (数组), i)\r\n"
        "    和 ＝ 和 ＋ 数组 [i]\r\n"
        "    调试输出 (“当前：” ＋ 到文本 (和))\r\n"
        ".计次循环尾 ()\r\n"
        "返回 (和)\r\n\r\n");
    return block;
}

// The longest gap between two turns of the event loop while step runs and settleMs after it: a precise 1 ms
// timer notes when it fires, so a gap is as long as whatever held the thread in between. On a machine shared with
// other work the wall-clock gap also holds the time the thread waited for a processor, so the processor time the
// thread itself spent in the gap is noted too.
struct Stall {
    double wallMs = 0;
    double threadCpuMs = 0;
};

inline double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline Stall LongestStall(const std::function<void()>& step, int settleMs = 0) {
    QElapsedTimer clock;
    qint64 last = 0;
    double lastCpu = 0;
    Stall longest;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = ThreadCpuMs();
        longest.wallMs = std::max(longest.wallMs, static_cast<double>(now - last) / 1e6);
        longest.threadCpuMs = std::max(longest.threadCpuMs, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
    };
    QObject::connect(&probe, &QTimer::timeout, tick);
    clock.start();
    lastCpu = ThreadCpuMs();
    probe.start();
    step();
    if (settleMs > 0) QTest::qWait(settleMs);
    probe.stop();
    tick();
    return longest;
}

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

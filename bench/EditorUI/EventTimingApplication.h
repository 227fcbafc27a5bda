#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <ctime>
#include <utility>

namespace BenchSupport {

// The calling thread's CPU time, in milliseconds.
inline double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times every event the main thread handles outside another one.
class TimingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (depth_ > 0)
            return QApplication::notify(receiver, event);
        ++depth_;
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMs();
        const int type = int(event->type());
        const char* className = receiver ? receiver->metaObject()->className() : "";
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs() - cpuStart;
        if (std::exchange(marked, false))
            markedEvent = ms;
        if (ms > longest) {
            longest = ms;
            longestCpuOfIt = cpu;
            longestWhat = QStringLiteral("%1 for %2").arg(type).arg(QLatin1StringView(className));
        }
        if (cpu > longestCpu) {
            longestCpu = cpu;
            longestCpuWhat = QStringLiteral("%1 for %2").arg(type).arg(QLatin1StringView(className));
        }
        return handled;
    }
    void reset()
    {
        longest = 0;
        longestCpuOfIt = 0;
        longestWhat.clear();
        longestCpu = 0;
        longestCpuWhat.clear();
    }

    double longest = 0;
    double longestCpuOfIt = 0;
    QString longestWhat;
    // Under load the longest event by the clock may be one that waited for the CPU: the one
    // that used the most of it is given too.
    double longestCpu = 0;
    QString longestCpuWhat;
    // Set during an event to have that event's duration kept in `markedEvent`.
    bool marked = false;
    double markedEvent = 0;

private:
    int depth_ = 0;
};

} // namespace BenchSupport

#pragma once

#include "Terminal/AgentReportRouting.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;

namespace Terminal {

// The folder through which hooks that run outside any pane report: "agent-reports" in the
// integration folder (private to the user, checked before use). A hook writes one file per report
// there; each finished file is read, removed, and its signals handed to the pane that runs the
// report's session, the same as if they had come through that pane's terminal. A report no single
// pane fits is dropped. The folder exists while the channel listens, so a hook with nobody to read
// its report leaves none. Main thread; an idle channel costs nothing (the kernel wakes it).
class AgentReportChannel : public QObject {
    Q_OBJECT
public:
    explicit AgentReportChannel(QObject* parent = nullptr);
    ~AgentReportChannel() override;

    bool isListening() const { return notifier_ != nullptr; }
    QString folder() const { return folder_; }
    // Reads, removes and routes the named report files of the folder.
    void readReports(const QStringList& names);

    // Codex's interface on the pane's terminal (the master side given); the background server,
    // which has no terminal, never is.
    static QList<AgentReportRouting::AgentProcess> agentProcessesOnTerminal(int masterDescriptor);

private:
    void deliver(const QByteArray& bytes);

    QString folder_;
    int inotify_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace Terminal

/*
 * Gives the tests a real bash on a pseudo-terminal, so that job control, process groups and
 * signals behave as in a pane. The constructor forks the shell and hooks the master side to the
 * event loop. Output therefore arrives only while the test processes events. Text goes in through
 * the same descriptor, and the terminal's foreground group tells whether the shell or a job would
 * read it. A failed setup does not throw, so check started() before using the object.
 */
#pragma once

#include "Terminal/ShellCommandRunner.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

namespace TerminalTesting {

// An interactive bash on a pseudo-terminal of its own, with job control, so foreground jobs get
// their own process group as in a pane. Its output is drained by the event loop into `output`.
class PtyShell final : public Terminal::ShellCommandTarget {
public:
    PtyShell()
    {
        // O_NOCTTY keeps the test process from taking this as its own controlling terminal, and
        // O_CLOEXEC keeps the master out of bash.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        const char* slaveName = ::ptsname(master_);
        if (!slaveName)
            return;
        // Copied because ptsname returns a pointer to storage that a later call may overwrite.
        const std::string slave = slaveName;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            // Opened after setsid, since only a session leader without a terminal can take this
            // one as its controlling terminal, which job control needs.
            const int fd = ::open(slave.c_str(), O_RDWR);
            if (fd < 0)
                ::_exit(127);
            ::ioctl(fd, TIOCSCTTY, 0);
            ::dup2(fd, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            // If the slave already landed on 0, 1 or 2, closing it would take away a standard
            // stream.
            if (fd > 2)
                ::close(fd);
            ::setenv("TERM", "dumb", 1);
            ::setenv("PS1", "$ ", 1);
            ::execl("/bin/bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { drain(); });
    }

    ~PtyShell() override
    {
        // The notifier goes before its descriptor is closed, so Qt never watches a closed or
        // reused number.
        notifier_.reset();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0)
            ::close(master_);
    }

    bool started() const { return pid_ > 0 && master_ >= 0; }
    int masterDescriptor() const override { return master_; }
    pid_t shellProcessID() const override { return pid_; }
    void sendText(const QString& text) override
    {
        // Looked up before writing, because the text itself may start a job. Once set, the flag
        // stays set.
        sentWhileAJobRan = sentWhileAJobRan || !shellInFront();
        sent += text;
        write(text.toUtf8());
    }

    void write(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            // A write may take only part of the bytes, so the next one starts where it stopped.
            const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
    }

    pid_t foregroundGroup() const { return ::tcgetpgrp(master_); }
    // An interactive shell with job control gives a foreground job its own group, so equal groups
    // mean the shell is at its prompt.
    bool shellInFront() const { return foregroundGroup() == ::getpgid(pid_); }

    QString sent;
    // Text typed while a job, not the shell, held the terminal (the job would have read it).
    bool sentWhileAJobRan = false;
    QByteArray output;

private:
    void drain()
    {
        char buffer[4096];
        // Reads until the non-blocking master has nothing more, so one activation empties
        // everything that is waiting.
        for (;;) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            output.append(buffer, n);
        }
    }

    int master_ = -1;
    pid_t pid_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace TerminalTesting

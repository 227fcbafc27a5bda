#pragma once

// The files the agent stand-ins keep their state in, under their private HOME.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <iostream>
#include <string>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace FakeAgentFiles {

inline QString home()
{
    return QString::fromLocal8Bit(qgetenv("HOME"));
}

inline QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline void append(const QString& path, const QString& line)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.write((line + u'\n').toUtf8());
}

// Runs one hook command through /bin/sh with the JSON on its input, as the agents do: in a new
// session, so with no controlling terminal (its /dev/tty cannot be opened), unless it runs in the
// agent's own (`ownSession` false, as Gemini CLI runs them), and in `folder` when one is given.
// What it prints on its own output (it should print nothing there) is appended to `outputFile`.
inline void runHook(const QString& command, const QByteArray& payload, const QString& folder, const QString& outputFile,
    bool ownSession = true)
{
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0)
        return;
    const QByteArray line = command.toUtf8();
    const QByteArray where = QFile::encodeName(folder);
    const pid_t child = fork();
    if (child == 0) {
        if (ownSession)
            setsid();
        if (!where.isEmpty() && chdir(where.constData()) != 0)
            _exit(126);
        dup2(input[0], 0);
        dup2(output[1], 1);
        close(input[0]);
        close(input[1]);
        close(output[0]);
        close(output[1]);
        execl("/bin/sh", "sh", "-c", line.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    // A hook that does not read its input must not stop the agent.
    signal(SIGPIPE, SIG_IGN);
    for (qsizetype done = 0; done < payload.size();) {
        const ssize_t n = write(input[1], payload.constData() + done, size_t(payload.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    close(input[1]);
    QByteArray printed;
    char buffer[4096];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, n);
    close(output[0]);
    waitpid(child, nullptr, 0);
    if (!printed.isEmpty())
        append(outputFile, QString::fromUtf8(printed));
}

// Plays the steps of an events file in order: "wait" waits for a line typed on the terminal,
// "await\t<name>" until the test has made the file <name> beside the events file (a step that
// needs no key: a key typed into a working agent is the user's), and every other step goes to
// `play`, which answers whether to go on. Then it waits for "exit" typed on the terminal; a
// terminal that ends stops it at once. Every other line typed goes to `typed`.
inline void playEvents(const QString& path, const std::function<bool(const QString& step)>& play,
    const std::function<void(const std::string& line)>& typed = {})
{
    std::string line;
    for (const QString& step : readText(path).split(u'\n', Qt::SkipEmptyParts)) {
        if (step == u"wait") {
            if (!std::getline(std::cin, line))
                return;
            if (typed)
                typed(line);
            continue;
        }
        if (step.startsWith(QStringLiteral("await\t"))) {
            const QString awaited = QFileInfo(path).path() + u'/' + step.mid(6);
            while (!QFileInfo::exists(awaited))
                usleep(10000);
            continue;
        }
        if (!play(step))
            break;
    }
    while (std::getline(std::cin, line) && line != "exit") {
        if (typed)
            typed(line);
    }
}

} // namespace FakeAgentFiles

// A stand-in for Codex's `codex` program, for the agent tests: it runs its hooks as Codex 0.177
// does, in a background server outside the pane. It lives at $HOME/.local/bin/codex and keeps its
// state in $HOME/.fake-codex:
// - each run is appended to "calls"; its session id is the one after "resume", else the one in
//   "session-id";
// - the events of "events" ("<Event>\t<JSON>" lines, "wait" waiting for a line typed on the
//   terminal) go to the server, which runs the commands of the hooks in $CODEX_HOME/config.toml
//   (else ~/.codex/config.toml) with that JSON, completed with the session id, the folder and the
//   event's name as Codex sends them. The server is started in a session of its own, without a
//   terminal, by a process that then leaves: neither it nor its hooks descend from the pane. Each
//   hook runs in a session of its own in the session's folder; what it prints goes to
//   "hook-output", and its name to "ran" once it is over.
#include "FakeAgentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <iostream>
#include <string>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace FakeAgentFiles;

namespace {

QString state(const QString& name)
{
    return home() + QStringLiteral("/.fake-codex/") + name;
}

// The commands of the event's hooks in Codex's config.toml (the lines "[[hooks.<Event>.hooks]]"
// and "command = "…"" as Tolva's installer writes them).
QStringList hookCommands(const QString& event)
{
    const QString codexHome = qEnvironmentVariable("CODEX_HOME", home() + QStringLiteral("/.codex"));
    QStringList commands;
    QString current;
    for (const QString& line : readText(codexHome + QStringLiteral("/config.toml")).split(u'\n')) {
        if (line.startsWith(QStringLiteral("[[hooks.")) && line.endsWith(QStringLiteral(".hooks]]")))
            current = line.mid(8, line.size() - 16);
        else if (line.startsWith(u'['))
            current.clear();
        else if (current == event && line.startsWith(QStringLiteral("command = \"")) && line.endsWith(u'"')) {
            QString value;
            const QString quoted = line.mid(11, line.size() - 12);
            for (qsizetype i = 0; i < quoted.size(); ++i)
                value += quoted[i] == u'\\' && i + 1 < quoted.size() ? quoted[++i] : quoted[i];
            commands.append(value);
        }
    }
    return commands;
}

// The background server: one "<Event>\t<JSON>" line at a time from `requests`.
[[noreturn]] void serve(int requests, const QString& session, const QString& folder)
{
    signal(SIGPIPE, SIG_IGN);
    std::string line;
    char c;
    while (read(requests, &c, 1) == 1) {
        if (c != '\n') {
            line.push_back(c);
            continue;
        }
        const QString step = QString::fromStdString(line);
        line.clear();
        const qsizetype tab = step.indexOf(u'\t');
        const QString event = step.left(tab);
        QJsonObject payload = QJsonDocument::fromJson(step.mid(tab + 1).toUtf8()).object();
        payload.insert(QStringLiteral("session_id"), session);
        payload.insert(QStringLiteral("cwd"), folder);
        payload.insert(QStringLiteral("hook_event_name"), event);
        for (const QString& command : hookCommands(event))
            runHook(command, QJsonDocument(payload).toJson(QJsonDocument::Compact), folder, state(QStringLiteral("hook-output")));
        append(state(QStringLiteral("ran")), event);
    }
    _exit(0);
}

// Starts the server away from the pane; answers the pipe its requests go to.
int startServer(const QString& session, const QString& folder)
{
    int requests[2];
    if (pipe(requests) != 0)
        return -1;
    const pid_t starter = fork();
    if (starter == 0) {
        setsid();
        if (fork() == 0) {
            close(requests[1]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            serve(requests[0], session, folder);
        }
        _exit(0);
    }
    waitpid(starter, nullptr, 0);
    close(requests[0]);
    return requests[1];
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    append(state(QStringLiteral("calls")), (QStringLiteral("run ") + arguments.join(u' ')).trimmed());
    QString session = readText(state(QStringLiteral("session-id"))).trimmed();
    if (const qsizetype resume = arguments.indexOf(QStringLiteral("resume")); resume >= 0 && resume + 1 < arguments.size())
        session = arguments[resume + 1];
    std::printf("fake codex %s\n", session.toUtf8().constData());
    std::fflush(stdout);
    const int server = startServer(session, QDir::currentPath());
    signal(SIGPIPE, SIG_IGN);
    std::string line;
    for (const QString& step : readText(state(QStringLiteral("events"))).split(u'\n', Qt::SkipEmptyParts)) {
        if (step == u"wait") {
            if (!std::getline(std::cin, line))
                return 0;
            continue;
        }
        const QByteArray request = step.toUtf8() + '\n';
        if (server >= 0 && write(server, request.constData(), size_t(request.size())) != request.size())
            break;
    }
    while (std::getline(std::cin, line)) {
        if (line == "exit")
            break;
    }
    return 0;
}

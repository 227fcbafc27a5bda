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
//   "hook-output", and its name to "ran" once it is over;
// - "notify\t<JSON>" runs the config's notify program with the JSON (completed with the folder)
//   as its last argument, as Codex does at the end of a turn, its hidden title turn's included;
// - "title\t<text>" sets the terminal's title, as Codex's interface does while it works and asks,
//   once the server has run every event before it;
// - "await\t<name>" waits until the test has made the file <name> in that folder (as every fake does).
#include "FakeAgentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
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

// The config's notify program as one shell command, its arguments quoted (the array as Tolva's
// installer writes it, on one line).
QString notifyCommand(const QString& argument)
{
    const QString codexHome = qEnvironmentVariable("CODEX_HOME", home() + QStringLiteral("/.codex"));
    for (const QString& line : readText(codexHome + QStringLiteral("/config.toml")).split(u'\n')) {
        if (!line.startsWith(QStringLiteral("notify = ")))
            continue;
        const QJsonArray program = QJsonDocument::fromJson(line.mid(9).toUtf8()).array();
        QStringList words;
        for (const QJsonValue& word : program)
            words.append(word.toString());
        words.append(argument);
        for (QString& word : words)
            word = u'\'' + word.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
        return words.join(u' ');
    }
    return {};
}

// The background server: one "<Event>\t<JSON>" line at a time from `requests`, a byte on `done`
// after each.
[[noreturn]] void serve(int requests, int done, const QString& session, const QString& folder)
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
        if (event == u"notify") {
            if (!payload.contains(QStringLiteral("cwd")))
                payload.insert(QStringLiteral("cwd"), folder);
            const QString command = notifyCommand(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
            if (!command.isEmpty())
                runHook(command, {}, folder, state(QStringLiteral("hook-output")));
        } else {
            payload.insert(QStringLiteral("session_id"), session);
            payload.insert(QStringLiteral("cwd"), folder);
            payload.insert(QStringLiteral("hook_event_name"), event);
            for (const QString& command : hookCommands(event))
                runHook(command, QJsonDocument(payload).toJson(QJsonDocument::Compact), folder, state(QStringLiteral("hook-output")));
        }
        append(state(QStringLiteral("ran")), event);
        if (write(done, "r", 1) != 1)
            break;
    }
    _exit(0);
}

struct Server {
    // Where requests go, and where a byte comes back for each one run.
    int requests = -1;
    int done = -1;
};

// Starts the server away from the pane.
Server startServer(const QString& session, const QString& folder)
{
    int requests[2];
    int done[2];
    if (pipe(requests) != 0 || pipe(done) != 0)
        return {};
    const pid_t starter = fork();
    if (starter == 0) {
        setsid();
        if (fork() == 0) {
            close(requests[1]);
            close(done[0]);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            serve(requests[0], done[1], session, folder);
        }
        _exit(0);
    }
    waitpid(starter, nullptr, 0);
    close(requests[0]);
    close(done[1]);
    return { requests[1], done[0] };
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
    const Server server = startServer(session, QDir::currentPath());
    signal(SIGPIPE, SIG_IGN);
    int pending = 0;
    playEvents(state(QStringLiteral("events")), [&](const QString& step) {
        if (step.startsWith(QStringLiteral("title\t"))) {
            for (char byte; pending > 0 && read(server.done, &byte, 1) == 1;)
                --pending;
            std::printf("\033]0;%s\007", step.mid(6).toUtf8().constData());
            std::fflush(stdout);
            return true;
        }
        const QByteArray request = step.toUtf8() + '\n';
        if (server.requests >= 0 && write(server.requests, request.constData(), size_t(request.size())) != request.size())
            return false;
        ++pending;
        return true;
    });
    return 0;
}

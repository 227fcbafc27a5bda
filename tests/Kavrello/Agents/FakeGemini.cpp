// A stand-in for Gemini CLI's `gemini` program, for the agent tests. It lives at
// $HOME/.local/bin/gemini and keeps its state in $HOME/.fake-gemini. Like Gemini CLI 0.72 it names
// itself in the terminal's title ("◇  Ready (<folder>)" at its prompt, "✦  Working… (<folder>)"
// during a turn) and draws its prompt; the events of "events" ("<Event>\t<JSON>" lines, "wait"
// waiting for a line typed on the terminal) run the commands of the hooks in
// ~/.gemini/settings.json with that JSON, completed with the session id, the folder and the
// event's name. Gemini runs its hooks in its own session, so they have the pane as their
// terminal; what they print goes to "hook-output", and each event's name to "ran" once it is over.
#include "FakeAgentFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <iostream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

using namespace FakeAgentFiles;

namespace {

QString state(const QString& name)
{
    return home() + QStringLiteral("/.fake-gemini/") + name;
}

void title(const char* mark, const char* word)
{
    std::printf("\x1b]0;%s  %s (%s)\x07", mark, word, QFileInfo(QDir::currentPath()).fileName().toUtf8().constData());
    std::fflush(stdout);
}

// One hook command through /bin/sh with the JSON on its input, in this process's session.
void runInSession(const QString& command, const QByteArray& payload)
{
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0)
        return;
    const QByteArray line = command.toUtf8();
    const pid_t child = fork();
    if (child == 0) {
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
    signal(SIGPIPE, SIG_IGN);
    if (write(input[1], payload.constData(), size_t(payload.size())) < 0) { }
    close(input[1]);
    QByteArray printed;
    char buffer[4096];
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, n);
    close(output[0]);
    waitpid(child, nullptr, 0);
    if (!printed.isEmpty())
        append(state(QStringLiteral("hook-output")), QString::fromUtf8(printed));
}

void runHooks(const QString& event, QJsonObject payload, const QString& session)
{
    payload.insert(QStringLiteral("session_id"), session);
    payload.insert(QStringLiteral("cwd"), QDir::currentPath());
    payload.insert(QStringLiteral("hook_event_name"), event);
    const QJsonObject settings = QJsonDocument::fromJson(readText(home() + QStringLiteral("/.gemini/settings.json")).toUtf8()).object();
    for (const QJsonValue& definition : settings.value(QStringLiteral("hooks")).toObject().value(event).toArray()) {
        for (const QJsonValue& hook : definition.toObject().value(QStringLiteral("hooks")).toArray())
            runInSession(hook.toObject().value(QStringLiteral("command")).toString(), QJsonDocument(payload).toJson(QJsonDocument::Compact));
    }
    append(state(QStringLiteral("ran")), event);
}

} // namespace

int main()
{
    const QString session = readText(state(QStringLiteral("session-id"))).trimmed();
    title("\xe2\x97\x87", "Ready");
    std::printf(" >   Type your message or @path/to/file\n");
    std::fflush(stdout);
    std::string line;
    for (const QString& step : readText(state(QStringLiteral("events"))).split(u'\n', Qt::SkipEmptyParts)) {
        if (step == u"wait") {
            if (!std::getline(std::cin, line))
                return 0;
            continue;
        }
        const qsizetype tab = step.indexOf(u'\t');
        const QString event = step.left(tab);
        if (event == u"BeforeAgent")
            title("\xe2\x9c\xa6", "Working\xe2\x80\xa6");
        runHooks(event, QJsonDocument::fromJson(step.mid(tab + 1).toUtf8()).object(), session);
        if (event == u"AfterAgent")
            title("\xe2\x97\x87", "Ready");
    }
    while (std::getline(std::cin, line)) {
        if (line == "exit")
            break;
    }
    return 0;
}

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

void runHooks(const QString& event, QJsonObject payload, const QString& session)
{
    payload.insert(QStringLiteral("session_id"), session);
    payload.insert(QStringLiteral("cwd"), QDir::currentPath());
    payload.insert(QStringLiteral("hook_event_name"), event);
    const QJsonObject settings = QJsonDocument::fromJson(readText(home() + QStringLiteral("/.gemini/settings.json")).toUtf8()).object();
    for (const QJsonValue& definition : settings.value(QStringLiteral("hooks")).toObject().value(event).toArray()) {
        for (const QJsonValue& hook : definition.toObject().value(QStringLiteral("hooks")).toArray())
            runHook(hook.toObject().value(QStringLiteral("command")).toString(), QJsonDocument(payload).toJson(QJsonDocument::Compact), {},
                state(QStringLiteral("hook-output")), false);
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
    playEvents(state(QStringLiteral("events")), [&](const QString& step) {
        const qsizetype tab = step.indexOf(u'\t');
        const QString event = step.left(tab);
        if (event == u"BeforeAgent")
            title("\xe2\x9c\xa6", "Working\xe2\x80\xa6");
        runHooks(event, QJsonDocument::fromJson(step.mid(tab + 1).toUtf8()).object(), session);
        if (event == u"AfterAgent")
            title("\xe2\x97\x87", "Ready");
        return true;
    });
    return 0;
}

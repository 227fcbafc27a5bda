// A stand-in for Claude Code's `claude` program, for the agent tests. It lives at
// $HOME/.local/bin/claude and keeps its state in $HOME/.fake-claude:
// - "plugin …": the arguments are appended to "calls", what its input is to "stdin" and its PATH
//   to "path"; the first line of "answers" whose first field starts the arguments gives the exit
//   status (or "hang") and the output, tab-separated. "plugin marketplace add <folder>" that
//   succeeds keeps the folder; "plugin install" that succeeds copies the marketplace's plug-in
//   into ~/.claude/plugins/cache/claude-code-tolva/tolva/<its version>, as the real program does,
//   and names that copy in "installed".
// - anything else: the run is appended to "calls", ~/.claude/sessions/<pid>.json is written (the
//   session of "--resume <id>", else the one in "session-id", else "fake-<pid>"; with
//   "--fork-session" a new one, "fork-<pid>"), and, once the plug-in is installed, the events of
//   "events" ("<Event>\t<JSON>" lines, "wait" waiting for a line typed on the terminal, "await\t<name>"
//   for the test's file <name>, "say <text>" printing a line, "spin" drawing the working spinner
//   until Esc is typed, which stops the turn with no hook, as the real program's interrupt does) run the commands of the installed copy's hook table with that JSON and the
//   event's name, each in a session of its own as the real program runs them. As the real program,
//   it keeps a session's conversation (~/.claude/projects/<folder>/<id>.jsonl) from the first
//   message typed or turn run.
#include "FakeAgentFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <cerrno>
#include <csignal>

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace FakeAgentFiles;

namespace {

QString state(const QString& name)
{
    return home() + QStringLiteral("/.fake-claude/") + name;
}

bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// The plug-in of the marketplace added last (the one Tolva makes, by default), copied where Claude
// Code keeps an installed plug-in.
bool installCopy()
{
    QString marketplace = readText(state(QStringLiteral("marketplace"))).trimmed();
    if (marketplace.isEmpty())
        marketplace = home() + QStringLiteral("/.tolva/claude-code-tolva");
    const QString source = marketplace + QStringLiteral("/plugins/tolva");
    const QJsonObject manifest = QJsonDocument::fromJson(readText(source + QStringLiteral("/.claude-plugin/plugin.json")).toUtf8()).object();
    const QString version = manifest.value(QStringLiteral("version")).toString(QStringLiteral("unknown"));
    const QString copy = home() + QStringLiteral("/.claude/plugins/cache/claude-code-tolva/tolva/") + version;
    QDir(copy).removeRecursively();
    if (!copyTree(source, copy))
        return false;
    QFile::remove(state(QStringLiteral("installed")));
    append(state(QStringLiteral("installed")), copy);
    return true;
}

int plugin(const QStringList& arguments)
{
    const QString joined = arguments.join(u' ');
    append(state(QStringLiteral("calls")), joined);
    append(state(QStringLiteral("stdin")), QFileInfo(QStringLiteral("/proc/self/fd/0")).symLinkTarget());
    append(state(QStringLiteral("path")), QString::fromLocal8Bit(qgetenv("PATH")));
    int status = 0;
    QString output;
    for (const QString& line : readText(state(QStringLiteral("answers"))).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 2 || !joined.startsWith(fields[0]))
            continue;
        if (fields[1] == u"hang") {
            for (;;)
                pause();
        }
        status = fields[1].toInt();
        output = fields.value(2);
        break;
    }
    if (!output.isEmpty())
        std::printf("%s\n", output.toUtf8().constData());
    if (status == 0 && joined.startsWith(QStringLiteral("plugin marketplace add ")) && arguments.size() > 3) {
        QFile::remove(state(QStringLiteral("marketplace")));
        append(state(QStringLiteral("marketplace")), arguments[3]);
    }
    if (status == 0 && joined.startsWith(QStringLiteral("plugin install")))
        status = installCopy() ? 0 : 1;
    return status;
}

// Claude Code's spinner while it works, redrawn ten times a second in raw mode, until Esc; then
// the line it prints and its prompt, in the terminal's own mode again.
void spinUntilEscape()
{
    termios saved {};
    const bool terminal = tcgetattr(0, &saved) == 0;
    termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 1;
    if (terminal)
        tcsetattr(0, TCSANOW, &raw);
    static const char* const frames[] = { "\xc2\xb7", "\xe2\x9c\xa2", "\xe2\x9c\xb3", "\xe2\x9c\xb6", "\xe2\x9c\xbb", "\xe2\x9c\xbd" };
    for (unsigned frame = 0;; ++frame) {
        std::printf("\r%s Working\xe2\x80\xa6 (esc to interrupt)", frames[frame % 6]);
        std::fflush(stdout);
        char byte = 0;
        const ssize_t n = read(0, &byte, 1);
        if ((n == 1 && byte == '\x1b') || (n < 0 && errno != EINTR) || (n == 0 && !terminal))
            break;
    }
    if (terminal)
        tcsetattr(0, TCSANOW, &saved);
    std::printf("\r\n  \xe2\x8e\xbf  Interrupted \xc2\xb7 What should Claude do instead?\n> ");
    std::fflush(stdout);
}

void runHook(const QJsonObject& table, const QString& event, const QByteArray& payload)
{
    for (const QJsonValue& group : table.value(QStringLiteral("hooks")).toObject().value(event).toArray()) {
        for (const QJsonValue& hook : group.toObject().value(QStringLiteral("hooks")).toArray())
            FakeAgentFiles::runHook(hook.toObject().value(QStringLiteral("command")).toString(), payload, {}, state(QStringLiteral("hook-output")));
    }
}

int session(const QStringList& arguments)
{
    append(state(QStringLiteral("calls")), QStringLiteral("run ") + arguments.join(u' '));
    QString id = readText(state(QStringLiteral("session-id"))).trimmed();
    if (const qsizetype resume = arguments.indexOf(QStringLiteral("--resume")); resume >= 0 && resume + 1 < arguments.size())
        id = arguments[resume + 1];
    if (id.isEmpty())
        id = QStringLiteral("fake-%1").arg(getpid());
    if (arguments.contains(QStringLiteral("--fork-session")))
        id = QStringLiteral("fork-%1").arg(getpid());
    // A message: the conversation is written from then on, in the folder named after the working folder.
    const auto message = [&id](const std::string& typed) {
        if (typed.empty())
            return;
        QString folder = QDir::currentPath();
        folder.replace(u'/', u'-');
        append(home() + QStringLiteral("/.claude/projects/") + folder + u'/' + id + QStringLiteral(".jsonl"),
            QStringLiteral("{\"type\":\"user\"}"));
    };
    const QString sessions = home() + QStringLiteral("/.claude/sessions");
    QDir().mkpath(sessions);
    QFile file(sessions + QStringLiteral("/%1.json").arg(getpid()));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(QJsonObject { { QStringLiteral("pid"), getpid() }, { QStringLiteral("sessionId"), id } }).toJson());
    file.close();
    std::printf("fake claude %s\n", id.toUtf8().constData());
    std::fflush(stdout);

    const QString pluginRoot = readText(state(QStringLiteral("installed"))).trimmed();
    qputenv("CLAUDE_PLUGIN_ROOT", QFile::encodeName(pluginRoot));
    QFile table(pluginRoot + QStringLiteral("/hooks/hooks.json"));
    const bool installed = !pluginRoot.isEmpty() && table.open(QIODevice::ReadOnly);
    const QJsonObject hooks = installed ? QJsonDocument::fromJson(table.readAll()).object() : QJsonObject();
    playEvents(installed ? state(QStringLiteral("events")) : QString(), [&](const QString& step) {
        if (step == u"spin") {
            spinUntilEscape();
            append(state(QStringLiteral("ran")), QStringLiteral("interrupted"));
            return true;
        }
        if (step.startsWith(QStringLiteral("say "))) {
            std::printf("%s\n", step.mid(4).toUtf8().constData());
            std::fflush(stdout);
            return true;
        }
        const qsizetype tab = step.indexOf(u'\t');
        // A prompt or a tool is a turn: the conversation is kept by then.
        if (step.startsWith(QStringLiteral("UserPromptSubmit\t")) || step.startsWith(QStringLiteral("PreToolUse\t")))
            message("(turn)");
        // Claude Code names the event in every payload.
        QJsonObject payload = QJsonDocument::fromJson(step.mid(tab + 1).toUtf8()).object();
        payload.insert(QStringLiteral("hook_event_name"), step.left(tab));
        runHook(hooks, step.left(tab), QJsonDocument(payload).toJson(QJsonDocument::Compact));
        append(state(QStringLiteral("ran")), step.left(tab));
        return true;
    }, [&](const std::string& line) { message(line); });
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!arguments.isEmpty() && arguments.front() == u"plugin")
        return plugin(arguments);
    return session(arguments);
}

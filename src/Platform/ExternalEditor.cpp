/*
 * Finds a fixed set of editors on this machine and starts one on a folder. For each candidate, the
 * desktop entries are read and their Exec values parsed into arguments; when none is usable, the
 * program names are looked up instead. Either way the result is a command list whose first element
 * is the program, so open only has to append the folder and start it. No state is kept: each call
 * searches again.
 */
#include "Platform/ExternalEditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

namespace Platform {

namespace {

// desktopFiles is tried in order within each folder, and programs only when no entry is usable;
// the order inside each list is the preference.
struct Candidate {
    const char* id;
    const char* name;
    QStringList desktopFiles;
    QStringList programs;
};

QList<Candidate> candidates()
{
    return {
        { "vscode", "VS Code", { "code.desktop", "com.visualstudio.code.desktop" }, { "code" } },
        { "cursor", "Cursor", { "cursor.desktop", "co.anysphere.cursor.desktop" }, { "cursor" } },
        { "zed", "Zed", { "dev.zed.Zed.desktop", "zed.desktop" }, { "zed", "zeditor" } },
    };
}

struct DesktopEntry {
    QString exec;
    QString icon;
};

// Takes Exec and Icon from the main group only, since other groups, such as desktop actions, may
// carry an Exec of their own. A hidden entry, or one with no Exec, counts as absent, so the caller
// moves on to the next place. When a key is repeated, the last value stands.
std::optional<DesktopEntry> readDesktopEntry(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    DesktopEntry entry;
    bool inMain = false;
    bool hidden = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain)
            continue;
        if (line.startsWith(QLatin1String("Exec=")))
            entry.exec = line.mid(5);
        else if (line.startsWith(QLatin1String("Icon=")))
            entry.icon = line.mid(5);
        else if (line == QLatin1String("Hidden=true"))
            hidden = true;
    }
    if (hidden || entry.exec.isEmpty())
        return std::nullopt;
    return entry;
}

} // namespace

QStringList ExternalEditor::execArguments(const QString& exec)
{
    // For example, code --new-window %F gives the two arguments code and --new-window: %F adds
    // nothing and leaves hasToken false, so no empty argument follows.
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    // Tells an empty quoted argument from no argument: "" sets it and yields one empty string,
    // while a run of spaces yields nothing.
    bool hasToken = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == u'\\' && i + 1 < exec.size()) {
                current.append(exec[++i]);
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                current.append(c);
            }
            continue;
        }
        if (c == u'"') {
            inQuotes = true;
            hasToken = true;
        } else if (c.isSpace()) {
            if (hasToken)
                arguments.append(current);
            current.clear();
            hasToken = false;
        } else if (c == u'%' && i + 1 < exec.size()) {
            // A field code stands for what the launcher fills in; the folder is added separately.
            const QChar code = exec[++i];
            if (code == u'%') {
                current.append(u'%');
                hasToken = true;
            }
        } else {
            // A % that ends the value also lands here and is kept as text.
            current.append(c);
            hasToken = true;
        }
    }
    if (inQuotes)
        return {};
    if (hasToken)
        arguments.append(current);
    return arguments;
}

QList<ExternalEditor> ExternalEditor::installedEditors(const QStringList& dataDirs, const std::optional<QString>& path)
{
    const QStringList folders = dataDirs.isEmpty() ? QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)
                                                   : [&] {
                                                         QStringList result;
                                                         for (const QString& dir : dataDirs)
                                                             result.append(dir + QStringLiteral("/applications"));
                                                         return result;
                                                     }();
    // Without `path` the list is empty, and findExecutable then searches the PATH of the
    // environment.
    const QStringList searchPath = path ? path->split(u':', Qt::SkipEmptyParts) : QStringList();
    QList<ExternalEditor> editors;
    for (const Candidate& candidate : candidates()) {
        std::optional<ExternalEditor> found;
        // Folders come before file names, so an entry in an earlier folder wins over one in a
        // later folder, whichever of the names it has.
        for (const QString& folder : folders) {
            for (const QString& desktopFile : candidate.desktopFiles) {
                const auto entry = readDesktopEntry(folder + u'/' + desktopFile);
                if (!entry)
                    continue;
                QStringList command = execArguments(entry->exec);
                // An Exec that cannot be split, or that holds only field codes, is skipped, which
                // keeps every returned command non-empty.
                if (command.isEmpty())
                    continue;
                found = ExternalEditor { QString::fromLatin1(candidate.id), QString::fromLatin1(candidate.name), command, entry->icon };
                break;
            }
            if (found)
                break;
        }
        for (qsizetype i = 0; !found && i < candidate.programs.size(); ++i) {
            const QString program = QStandardPaths::findExecutable(candidate.programs[i], searchPath);
            if (!program.isEmpty())
                found = ExternalEditor { QString::fromLatin1(candidate.id), QString::fromLatin1(candidate.name), { program }, QString() };
        }
        if (found)
            editors.append(*found);
    }
    return editors;
}

// A command of code and --new-window opened on /srv/app starts code with the arguments
// --new-window and /srv/app. A relative folder is resolved against the current directory of this
// process.
bool ExternalEditor::open(const QString& folder) const
{
    if (command.isEmpty())
        return false;
    // Absolute, so a folder named like an option ("-n") is never read as one.
    QStringList arguments = command.mid(1);
    arguments.append(QFileInfo(folder).absoluteFilePath());
    return QProcess::startDetached(command.first(), arguments);
}

} // namespace Platform

#pragma once

// An X display for the window tests: an Xvfb server on a display it picks itself, and xdotool run
// against it while the test's own windows keep handling their events.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <functional>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Kavrello::Testing {

// Stopped when this goes away.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const QString& executable)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            // Ends with the test's process, should that die before stopping it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string path = executable.toStdString();
            // No reset when the last client leaves (between two runs of the application): a
            // resetting server lets another test's server take its display meanwhile.
            execl(path.c_str(), path.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(fds[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// A user of the test's own for a started `tolva`: HOME and the XDG folders ("home", "config",
// "data", "cache", "state", "runtime") made below `root`, the runtime folder private.
inline void usePrivateFolders(QProcessEnvironment& environment, const QString& root)
{
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = { { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" }, { "XDG_DATA_HOME", "data" }, { "XDG_CACHE_HOME", "cache" },
        { "XDG_STATE_HOME", "state" }, { "XDG_RUNTIME_DIR", "runtime" } };
    for (const auto& each : folders) {
        const QString path = QDir(root).filePath(QString::fromLatin1(each.folder));
        QDir().mkpath(path);
        environment.insert(QString::fromLatin1(each.variable), path);
    }
    QFile::setPermissions(QDir(root).filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A user's own launch of `tolva` on `display`: bash as the shell, no test-host mark, and the
// folders `usePrivateFolders` makes below `root`.
inline QProcessEnvironment userLaunchEnvironment(const std::string& display, const QString& root)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("SHELL"), QStringLiteral("/bin/bash"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    usePrivateFolders(environment, root);
    return environment;
}

// Marks the first-run tour as finished in the settings of the folders `usePrivateFolders` made, so
// that a started `tolva` opens on its window; other settings already written there are kept.
inline bool finishFirstRunTour(const QString& root)
{
    const QString folder = QDir(root).filePath(QStringLiteral("config/tolva"));
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("settings.json")));
    QJsonObject settings;
    if (file.open(QIODevice::ReadOnly))
        settings = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    settings.insert(QStringLiteral("tolva.onboarding.completed.v1"), true);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QJsonDocument(settings).toJson()) > 0;
}

// Runs a tool to its end while `wait` keeps the caller's events going; its standard output, or
// none when it failed.
inline std::optional<QString> runTool(const QString& executable, const QStringList& arguments,
    const std::function<bool(const std::function<bool()>&, int)>& wait)
{
    QProcess tool;
    tool.start(executable, arguments);
    if (!wait([&] { return tool.state() == QProcess::NotRunning; }, 30000))
        return std::nullopt;
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace Kavrello::Testing

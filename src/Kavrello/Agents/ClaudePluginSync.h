#pragma once

#include <QString>
#include <QStringList>

namespace Kavrello {

// Once per launch, brings an installed Claude Code plug-in (its scripts, hook table and manifest)
// up to the one the application carries, wherever a file differs. Claude Code runs the copy it
// made of the plug-in when it installed it, in its own plug-in cache, not the marketplace folder
// it installed from: both are refreshed, so the hooks of an updated application reach the next
// Claude session even though the plug-in's version did not change. It never runs `claude`, reports
// nothing, and does nothing when the plug-in was never installed from Tolva.
class ClaudePluginSync {
public:
    explicit ClaudePluginSync(QString home);

    // Starts `syncIfNeeded` on a worker thread and returns at once.
    static void startInBackground(const QString& home);

    void syncIfNeeded() const;
    // An installed marketplace manifest with a version, and a copy with a file that differs from
    // the application's.
    bool needsSync() const;
    // True when every copy now matches the application's files.
    bool sync() const;

    // The marketplace's plug-in folder, then each of Claude Code's installed copies of it.
    QStringList pluginCopies() const;

    // Every file of `from` over the file of the same name in `to`, with the permissions when given.
    static bool copyDirectoryContents(const QString& from, const QString& to, bool executable);
    // Replaces `to` when `from` exists and the two differ; true when nothing had to be done or the
    // copy succeeded.
    static bool replaceFile(const QString& from, const QString& to, bool executable = false);

private:
    // A file the application carries is missing from the copy, or differs there.
    static bool differs(const QString& copy);

    QString home_;
    QString marketplace_;
};

} // namespace Kavrello

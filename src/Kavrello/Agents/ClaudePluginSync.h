#pragma once

#include <QString>

#include <optional>

namespace Kavrello {

// Once per launch, refreshes an installed copy of the Claude Code plug-in (its scripts, hook table
// and manifest) from the application's resources when a different application version refreshed
// it last. It never runs `claude` and reports nothing; the version marker is written only when
// every file was copied, so a refresh that failed is tried again at the next launch.
class ClaudePluginSync {
public:
    ClaudePluginSync(QString home, std::optional<QString> applicationVersion);

    // Starts `syncIfNeeded` on a worker thread and returns at once.
    static void startInBackground(const QString& home, const QString& applicationVersion);

    void syncIfNeeded() const;
    // An installed manifest with a version, and a marker other than the application's version.
    bool needsSync() const;
    // True when every file was replaced (the marker then names this version).
    bool sync() const;

    // ".../plugins/tolva/.hooks-synced-app-version" inside the marketplace.
    QString markerPath() const;

    // Every file of `from` over the file of the same name in `to`, with the permissions when given.
    static bool copyDirectoryContents(const QString& from, const QString& to, bool executable);
    // Replaces `to` when `from` exists; true when nothing had to be done or the copy succeeded.
    static bool replaceFile(const QString& from, const QString& to, bool executable = false);

private:
    QString marketplace_;
    std::optional<QString> version_;
};

} // namespace Kavrello

#pragma once

#include "CommandPalette/CommandPaletteItemProvider.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace Kavrello {

// Files found by name for the palette's files mode, by walking the active workspace's folders at
// query time: hidden files too, symlinked folders not followed, the folders the workspace index
// leaves out and the folder names of each root's ignore files pruned, git's link files and the
// worktrees made inside a root left to themselves, at most 120 hits. A longer query that
// starts with the last exhaustive one filters that walk's hits without touching the disk. A
// newer query stops the walk of an older one. Asked on the main thread.
class KavrelloOnDemandFileCommandPaletteProvider final : public CommandPalette::CommandPaletteItemProvider {
public:
    using RootsProvider = std::function<QList<QUrl>()>;
    using CancelCheck = std::function<bool()>;
    // Runs a walk away from the main thread; the thread pool's by default.
    using Executor = std::function<void(std::function<void()>)>;

    static constexpr int resultLimit = 120;

    explicit KavrelloOnDemandFileCommandPaletteProvider(RootsProvider rootsProvider, Executor executor = {});
    ~KavrelloOnDemandFileCommandPaletteProvider() override;

    QFuture<QList<CommandPalette::CommandPaletteItem>> items(const CommandPalette::CommandPaletteQuery& query) override;

    // Walks begun so far (a reused walk begins none).
    int walkCount() const { return walkCount_; }

    // The walk itself, on any thread: roots in order, each file listed once, for the first root
    // that reaches it.
    static QList<CommandPalette::CommandPaletteItem> walk(const QStringList& roots, const QString& needle, const CancelCheck& isCancelled);
    // The folder names a root's ".gitignore", ".ignore" and ".rgignore" prune.
    static QSet<QString> ignoredFolderNames(const QString& root);
    static CommandPalette::CommandPaletteItem fileItem(const QString& path, const QString& relativePath, const QString& rootName);

private:
    struct WalkCache {
        QString needle;
        QString rootsSignature;
        QList<CommandPalette::CommandPaletteItem> items;
        bool isExhaustive = false;
    };

    RootsProvider rootsProvider_;
    Executor executor_;
    std::optional<WalkCache> walkCache_;
    // Continuations come back to the main thread through it, and stop with it.
    std::unique_ptr<QObject> context_;
    std::shared_ptr<std::atomic<quint64>> generation_;
    int walkCount_ = 0;
};

} // namespace Kavrello

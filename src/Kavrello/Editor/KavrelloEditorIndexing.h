#pragma once

#include "Kavrello/Editor/KavrelloEditorStoreInterface.h"

#include "WorkspaceIndexingDomain/WorkspaceIndexCollectionState.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexingConfiguration.h"

#include "AppMessaging/KavrelloTimerSource.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace WorkspaceIndexing {
class WorkspaceIndexingCollectionCoordinator;
}

namespace Kavrello {

// Which folders of the active area are indexed for files and symbols: an intent's roots, nested
// ones collapsed and ones too broad to index (the folder of homes, the home folder, its folder of
// projects) dropped, identified by a signature so a repeated request does no work. Each run's
// states are published; finished ones are kept by signature, the least recently used dropped
// past the limit. Main thread.
class KavrelloEditorIndexing final : public QObject {
    Q_OBJECT
public:
    static constexpr int debounceMilliseconds = 350;

    KavrelloEditorIndexing(std::shared_ptr<AppMessaging::KavrelloTimerSource> timers, int maximumCachedStates, QObject* parent = nullptr);
    ~KavrelloEditorIndexing() override;

    void update(const KavrelloIndexingIntent& intent, bool debounce);
    // `update` without debouncing, for an intent with roots to index; one without leaves the
    // index alone rather than clearing it.
    void request(const KavrelloIndexingIntent& intent);
    void cancel(const QString& reason);

    const WorkspaceIndexingDomain::WorkspaceIndexCollectionState& state() const { return state_; }
    const QString& rootsSignature() const { return signature_; }
    KavrelloIndexingProgress progress() const;

    // The folders an intent indexes; `home` stands for the user's home folder.
    static QList<QUrl> roots(const KavrelloIndexingIntent& intent, const QString& home);
    static QList<QUrl> collapseNestedRoots(const QList<QUrl>& roots);
    static bool isIndexableRoot(const QUrl& root, const QString& home);
    static WorkspaceIndexingDomain::WorkspaceIndexingConfiguration configuration(int processorCount);

Q_SIGNALS:
    void stateChanged();

private:
    void start(const QList<WorkspaceIndexingDomain::WorkspaceDescriptor>& descriptors, const QString& signature);
    void apply(const WorkspaceIndexingDomain::WorkspaceIndexCollectionState& state, const QString& signature);
    void setState(WorkspaceIndexingDomain::WorkspaceIndexCollectionState state);
    void markUsed(const QString& signature);

    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers_;
    std::unique_ptr<AppMessaging::KavrelloTimer> debounce_;
    std::unique_ptr<WorkspaceIndexing::WorkspaceIndexingCollectionCoordinator> coordinator_;
    WorkspaceIndexingDomain::WorkspaceIndexCollectionState state_;
    QString signature_;
    QHash<QString, WorkspaceIndexingDomain::WorkspaceIndexCollectionState> cache_;
    QStringList accessOrder_;
    int maximumCachedStates_;
};

} // namespace Kavrello

#pragma once

#include "OstrelDirectUpdates/DirectUpdateFramework.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace OstrelDirectUpdateUI {
class DirectUpdateNotificationCenter;
}

namespace OstrelDirectUpdates {

// Update notices: a background check 3 s after start and then daily, and a check whenever the
// interface asks (the toolbar button, Help › Check for Updates…), each posted as statuses the
// toolbar shows. Nothing is downloaded or installed: a check the user asked for that finds a
// release opens its page; one that finds none says so. Main thread only.
class DirectUpdateManager : public QObject, private DirectUpdateFramework::Delegate {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds firstCheckDelay { 3000 };
    static constexpr std::chrono::hours checkInterval { 24 };

    struct Dependencies {
        std::unique_ptr<DirectUpdateFramework> framework;
        OstrelDirectUpdateUI::DirectUpdateNotificationCenter* center = nullptr;
        // Runs the work after the delay while `context` lives; a single-shot timer when empty.
        std::function<void(std::chrono::milliseconds, QObject* context, std::function<void()>)> schedule;
        // Opens a release page; QDesktopServices when empty.
        std::function<void(const QUrl&)> openPage;
        // Tells the user they have the latest version; a message box when empty.
        std::function<void()> showUpToDate;
    };

    explicit DirectUpdateManager(Dependencies dependencies, QObject* parent = nullptr);
    ~DirectUpdateManager() override;

    // Once: starts the framework, then follows install requests and schedules the checks. A
    // framework that cannot start posts failed with its reason, and nothing is checked.
    void start();
    bool isStarted() const { return started_; }
    const std::optional<QString>& lastVersion() const { return lastVersion_; }

private:
    void checkNow(bool userInitiated);
    void scheduleBackgroundCheck(std::chrono::milliseconds delay);
    void updateFound(const DirectUpdateFramework::Update& update, bool userInitiated) override;
    void noUpdateFound(bool userInitiated) override;
    void checkFailed(const QString& message) override;

    Dependencies dependencies_;
    bool started_ = false;
    std::optional<QString> lastVersion_;
};

} // namespace OstrelDirectUpdates

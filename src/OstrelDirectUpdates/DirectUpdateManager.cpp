/*
 * Drives update checks and translates their outcomes into statuses on the notification center.
 * Timed checks and install requests both go through checkNow, which posts checking and hands over
 * to the framework; the framework later answers through one of the three delegate methods, and
 * each posts the resulting status. The user-initiated flag travels with a check and decides
 * whether a page or a message box may open.
 */
#include "OstrelDirectUpdates/DirectUpdateManager.h"

#include "OstrelDirectUpdateUI/DirectUpdateNotificationCenter.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QTimer>

namespace OstrelDirectUpdates {

using OstrelDirectUpdateUI::DirectUpdateNotificationCenter;
using OstrelDirectUpdateUI::DirectUpdateState;

DirectUpdateManager::DirectUpdateManager(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
{
    // Empty hooks are filled once here, so the other methods call them without testing.
    if (!dependencies_.schedule) {
        dependencies_.schedule = [](std::chrono::milliseconds delay, QObject* context, std::function<void()> work) {
            QTimer::singleShot(delay, context, std::move(work));
        };
    }
    if (!dependencies_.openPage)
        dependencies_.openPage = [](const QUrl& page) { QDesktopServices::openUrl(page); };
    if (!dependencies_.showUpToDate) {
        dependencies_.showUpToDate = [] {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Tolva"), QStringLiteral("You\u2019re up to date"), QMessageBox::Ok);
            box.setInformativeText(QStringLiteral("Tolva is running the latest version."));
            box.exec();
        };
    }
    dependencies_.framework->setDelegate(this);
}

DirectUpdateManager::~DirectUpdateManager()
{
    // The framework is a member and is destroyed after this body. Ending a running request can
    // still report a result, which must not reach a manager already being torn down.
    dependencies_.framework->setDelegate(nullptr);
}

void DirectUpdateManager::start()
{
    if (started_)
        return;
    // Set before the framework is tried, so a failed start is not repeated by a second call.
    started_ = true;
    DirectUpdateNotificationCenter& center = *dependencies_.center;
    if (const auto started = dependencies_.framework->start(); !started) {
        center.postStatus(DirectUpdateNotificationCenter::statusInfo(DirectUpdateState::failed, std::nullopt, std::nullopt, started.error()));
        return;
    }
    // Connected only after a successful start: after a failed one, clicks on the button lead to no
    // check.
    connect(&center, &DirectUpdateNotificationCenter::installRequested, this, [this] { checkNow(true); });
    scheduleBackgroundCheck(firstCheckDelay);
}

void DirectUpdateManager::scheduleBackgroundCheck(std::chrono::milliseconds delay)
{
    // Each run books the next one, even when checkNow returned early because a check was running,
    // so the chain does not break.
    dependencies_.schedule(delay, this, [this] {
        checkNow(false);
        scheduleBackgroundCheck(checkInterval);
    });
}

void DirectUpdateManager::checkNow(bool userInitiated)
{
    // A check already running answers this request too.
    if (dependencies_.framework->sessionInProgress())
        return;
    // Posted before the check begins, so that it cannot overwrite the check's outcome.
    dependencies_.center->postStatus(DirectUpdateNotificationCenter::statusInfo(DirectUpdateState::checking));
    dependencies_.framework->check(userInitiated);
}

void DirectUpdateManager::updateFound(const DirectUpdateFramework::Update& update, bool userInitiated)
{
    // Kept so that a later failed check can still name the version found earlier.
    lastVersion_ = update.displayVersion;
    // Only an update this build could install would move on to installing; none can.
    dependencies_.center->postStatus(DirectUpdateNotificationCenter::statusInfo(DirectUpdateState::available, update.displayVersion));
    // A background find only changes the status; clicking the button then runs a new check, and
    // that one opens the page.
    if (userInitiated && update.releasePage.scheme() == u"https")
        dependencies_.openPage(update.releasePage);
}

void DirectUpdateManager::noUpdateFound(bool userInitiated)
{
    // Posted first because the default message box blocks until it is dismissed; the button is
    // told to hide before that.
    dependencies_.center->postStatus(DirectUpdateNotificationCenter::statusInfo(DirectUpdateState::idle));
    if (userInitiated)
        dependencies_.showUpToDate();
}

void DirectUpdateManager::checkFailed(const QString& message)
{
    dependencies_.center->postStatus(DirectUpdateNotificationCenter::statusInfo(DirectUpdateState::failed, lastVersion_, std::nullopt, message));
}

} // namespace OstrelDirectUpdates

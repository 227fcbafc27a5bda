// Update notices in the real window: a feed naming a newer release than this build shows the
// toolbar's update button after the first background check; with no feed there is no check and
// "Check for Updates…" is disabled.
#include "Kavrello/App/KavrelloMenuBar.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Window/KavrelloToolbar.h"
#include "OstrelDirectUpdateUI/DirectUpdateToolbarButton.h"
#include "Settings/SettingsKeys.h"
#include "../MainWindowFixture.h"

#include <QAction>
#include <QFile>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using OstrelDirectUpdateUI::DirectUpdateState;

class UpdateNotices : public Kavrello::Testing::MainWindowFixture {
protected:
    void prepareSettings(Settings::SettingsStore& settings) override
    {
        QFile feed(feedFolder.filePath(QStringLiteral("feed.json")));
        ASSERT_TRUE(feed.open(QIODevice::WriteOnly));
        feed.write(R"({"version": "999.0", "url": "https://example.org/releases/999.0"})");
        feed.close();
        // The running build's version, as the executable sets it.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        ASSERT_TRUE(settings.setString(Settings::SettingsKeys::updatesFeedURL.key(), QUrl::fromLocalFile(feed.fileName()).toString()));
    }
    OstrelDirectUpdateUI::DirectUpdateToolbarButton* button() const
    {
        return window->findChild<OstrelDirectUpdateUI::DirectUpdateToolbarButton*>();
    }

    QTemporaryDir feedFolder;
};

TEST_F(UpdateNotices, ANewerReleaseOnTheFeedShowsTheToolbarButton)
{
    ASSERT_NE(button(), nullptr);
    EXPECT_TRUE(window->menus().action(QStringLiteral("Check for Updates\u2026"))->isEnabled());
    // The first check runs 3 s after start.
    ASSERT_TRUE(processEventsUntil([&] { return button()->state() == DirectUpdateState::available; }, 20000))
        << "state " << OstrelDirectUpdateUI::rawValue(button()->state()).toStdString() << ": " << button()->toolTip().toStdString();
    EXPECT_TRUE(button()->isVisible());
    EXPECT_EQ(button()->toolTip(), QStringLiteral("Update 999.0 is available: open its release page")) << "a click opens the page";
}

class NoUpdateFeed : public Kavrello::Testing::MainWindowFixture { };

TEST_F(NoUpdateFeed, WithoutAFeedNothingChecksAndTheMenuItemIsDisabled)
{
    EXPECT_EQ(application->updateManager(), nullptr);
    EXPECT_FALSE(window->menus().action(QStringLiteral("Check for Updates\u2026"))->isEnabled());
    ASSERT_NE(window->findChild<OstrelDirectUpdateUI::DirectUpdateToolbarButton*>(), nullptr);
    EXPECT_TRUE(window->findChild<OstrelDirectUpdateUI::DirectUpdateToolbarButton*>()->isHidden());
}

} // namespace
} // namespace Kavrello

// The toolbar's update button: what each status shows and which take clicks.
#include "OstrelDirectUpdateUI/DirectUpdateNotificationCenter.h"
#include "OstrelDirectUpdateUI/DirectUpdateToolbarButton.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace OstrelDirectUpdateUI {
namespace {

// Posts statuses through a notification center and reads what the button makes of them:
// visibility, help text, whether it is enabled and whether it shows the busy indicator. Clicks
// travel the other way, from the button through the center as install requests. One button takes
// all the rows in turn, so each status must also undo what the one before it left.
TEST(DirectUpdateToolbarButton, EachStatusShowsItsStateHelpAndClickability)
{
    DirectUpdateNotificationCenter center;
    // Keeps to the center passed here, which is declared first and so outlives the button.
    DirectUpdateToolbarButton button(28, Qt::darkYellow, Qt::red, center);
    int requests = 0;
    QObject::connect(&center, &DirectUpdateNotificationCenter::installRequested, [&] { ++requests; });
    // A status to post, followed by what the button must then show.
    struct Row {
        QVariantMap info;
        bool shown;
        const char* help;
        bool enabled;
        bool busy;
    };
    // A call through a function pointer cannot use default arguments, so each row spells out all
    // four.
    const auto info = &DirectUpdateNotificationCenter::statusInfo;
    // Busy and enabled are separate: a download with known progress is neither, while one without
    // progress is busy. Available and failed are the two states that take clicks. A version or
    // message, when given, replaces the general help text.
    const Row rows[] {
        { info(DirectUpdateState::checking, std::nullopt, std::nullopt, std::nullopt), true, "Checking for updates", false, true },
        { info(DirectUpdateState::available, std::nullopt, std::nullopt, std::nullopt), true, "An update is available: open its release page", true, false },
        { info(DirectUpdateState::available, QStringLiteral("1.4.0"), std::nullopt, std::nullopt), true,
            "Update 1.4.0 is available: open its release page", true, false },
        { info(DirectUpdateState::downloading, std::nullopt, 0.999, std::nullopt), true, "Downloading update", false, false },
        { info(DirectUpdateState::downloading, std::nullopt, std::nullopt, std::nullopt), true, "Downloading update", false, true },
        { info(DirectUpdateState::installing, std::nullopt, std::nullopt, std::nullopt), true, "Installing and relaunching", false, true },
        { info(DirectUpdateState::failed, std::nullopt, std::nullopt, std::nullopt), true, "Update failed", true, false },
        { info(DirectUpdateState::failed, std::nullopt, std::nullopt, QStringLiteral("No feed")), true, "No feed", true, false },
        { info(DirectUpdateState::idle, std::nullopt, std::nullopt, std::nullopt), false, "", false, false },
        // A state that names none of the six, even by capitals, hides the button.
        { QVariantMap { { QStringLiteral("state"), QStringLiteral("Available") } }, false, "", false, false },
        { QVariantMap { { QStringLiteral("state"), 3 } }, false, "", false, false },
        { QVariantMap {}, false, "", false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QVariant(row.info).toString().toStdString() + " " + row.help);
        center.postStatus(row.info);
        EXPECT_EQ(!button.isHidden(), row.shown);
        EXPECT_EQ(button.toolTip(), QString::fromUtf8(row.help));
        // The label is painted: screen readers get the help text as the button's name.
        if (row.shown) {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name), QString::fromUtf8(row.help));
        }
        EXPECT_EQ(button.isEnabled(), row.enabled);
        EXPECT_EQ(button.showsBusyIndicator(), row.busy);
        // `requests` grows over all rows, so the difference gives this row's clicks alone.
        const int before = requests;
        button.click();
        // Qt ignores click() on a disabled button, so those rows must add no request.
        EXPECT_EQ(requests - before, row.enabled ? 1 : 0);
    }
    center.postStatus(QVariantMap { { QStringLiteral("state"), QStringLiteral("Available") }, { QStringLiteral("version"), QStringLiteral("9") } });
    // An unknown state counts as idle, yet the version sent with it is still taken over.
    EXPECT_EQ(button.state(), DirectUpdateState::idle);
    EXPECT_EQ(button.version(), QStringLiteral("9")) << "every value is replaced";
}

// Cutting off keeps an unfinished download from reading as done: 0.999 is 99.9 percent and shows
// "99%", where rounding would give "100%".
TEST(DirectUpdateToolbarButton, PercentTextTruncates)
{
    EXPECT_EQ(DirectUpdateToolbarButton::percentText(0.424), QStringLiteral("42%"));
    EXPECT_EQ(DirectUpdateToolbarButton::percentText(0.999), QStringLiteral("99%"));
    EXPECT_EQ(DirectUpdateToolbarButton::percentText(1.0), QStringLiteral("100%"));
    // Not a number cannot be converted to an integer in a defined way, so it needs its own result,
    // which is the full percentage.
    EXPECT_EQ(DirectUpdateToolbarButton::percentText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("100%"));
}

} // namespace
} // namespace OstrelDirectUpdateUI

/*
 * Builds the General tab: two sidebar toggles bound through the form helpers, and a usage-data box
 * wired by hand because its tick is the opposite of the stored value. The privacy caption follows
 * a different key from the box above it, so a changed endpoint rewrites the text without touching
 * the box.
 */
#include "Kavrello/Preferences/KavrelloGeneralSettingsPane.h"

#include "Kavrello/Preferences/KavrelloSettingsForm.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Kavrello {

namespace Form = KavrelloSettingsForm;
namespace Keys = Settings::SettingsKeys;

KavrelloGeneralSettingsPane::KavrelloGeneralSettingsPane(Settings::SettingsStore& store, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kavrello.settings.general"));
    QVBoxLayout* pane = Form::makePane(this);

    QVBoxLayout* sidebar = Form::addSection(pane, QStringLiteral("Sidebar"));
    compactSidebar_ = Form::addToggle(sidebar, QStringLiteral("Always use compact sidebar (rail)"), store, Keys::sidebarAlwaysCompact);
    Form::addHelp(sidebar,
        QStringLiteral("Shows the workspace sidebar as a narrow icon-only rail. When off, the sidebar uses its full width and only "
                       "collapses to the rail automatically when the window gets too small to keep the editor/terminal usable."));

    QVBoxLayout* appearance = Form::addSection(pane, QStringLiteral("Appearance"));
    translucency_ = Form::addToggle(appearance, QStringLiteral("Translucent sidebar background"), store, Keys::sidebarTranslucency);
    Form::addHelp(appearance,
        QStringLiteral("Gives the workspace sidebar a frosted-glass blur with a subtle tint, letting the desktop show through. "
                       "Turn off for a solid, opaque sidebar."));

    QVBoxLayout* privacy = Form::addSection(pane, QStringLiteral("Privacy"));
    // Not made with addToggle, which would show the stored value as it is: the key records an
    // opt-out while the box offers an opt-in. The object name is still the key, as for the other
    // bound controls.
    shareUsageData_ = new QCheckBox(QStringLiteral("Share anonymous usage data"));
    shareUsageData_->setObjectName(Keys::telemetryOptOut.key());
    privacy->addWidget(shareUsageData_);
    Form::follow(store, Keys::telemetryOptOut.key(), shareUsageData_, [this, &store] {
        // Keeps setChecked from raising toggled, which would send the value just read back through
        // setTelemetryOptOut.
        const QSignalBlocker quiet(shareUsageData_);
        // A stored true leaves the box clear and a stored false ticks it. The handler below
        // negates in the same way, so ticking the box passes an opt-out of false; the two
        // negations must stay paired.
        shareUsageData_->setChecked(!store.read(Keys::telemetryOptOut));
    });
    connect(shareUsageData_, &QCheckBox::toggled, this, [&store](bool on) { Settings::setTelemetryOptOut(!on, store); });
    // Starts empty; the follow() call below fills it at once.
    privacyCaption_ = Form::addHelp(privacy, {});
    Form::follow(store, Keys::telemetryEndpoint.key(), privacyCaption_,
        [this, &store] { privacyCaption_->setText(privacyText(store.read(Keys::telemetryEndpoint))); });
    pane->addStretch();
}

QString KavrelloGeneralSettingsPane::privacyText(const QString& endpoint)
{
    // The endpoint goes into its own sentence first, and that sentence then fills the %1 of the
    // full text. QString::arg does not scan what it inserts, so a percent sequence inside the
    // endpoint, such as %20, survives unchanged.
    const QString where = endpoint.isEmpty()
        ? QStringLiteral("No analytics endpoint is configured, so nothing is sent even when this is on.")
        : QStringLiteral("Events go to %1.").arg(endpoint);
    return QStringLiteral("Off until you turn it on. When on, only anonymous product events, such as the application "
                          "starting, are sent, with no user or machine identifier. Terminal output, commands, file paths, "
                          "repositories, code and agent prompts never are. %1 Turning this off stops all sending.")
        .arg(where);
}

} // namespace Kavrello

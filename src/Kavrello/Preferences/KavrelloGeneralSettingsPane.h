#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace Settings {
class SettingsStore;
}

namespace Kavrello {

// The General tab: the sidebar's compact rail and translucency, and the telemetry opt-in, which
// reads on only while "tolva.telemetry.optOut" holds false. Main thread only.
class KavrelloGeneralSettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit KavrelloGeneralSettingsPane(Settings::SettingsStore& store, QWidget* parent = nullptr);

    QCheckBox* compactSidebar() const { return compactSidebar_; }
    QCheckBox* translucency() const { return translucency_; }
    QCheckBox* shareUsageData() const { return shareUsageData_; }
    QLabel* privacyCaption() const { return privacyCaption_; }

    // The privacy caption for an endpoint (none configured: nothing is sent).
    static QString privacyText(const QString& endpoint);

private:
    QCheckBox* compactSidebar_;
    QCheckBox* translucency_;
    QCheckBox* shareUsageData_;
    QLabel* privacyCaption_;
};

} // namespace Kavrello

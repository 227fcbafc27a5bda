#pragma once

#include "OstrelDirectUpdateUI/DirectUpdateState.h"

#include <QColor>
#include <QToolButton>

#include <optional>

class QProgressBar;

namespace OstrelDirectUpdateUI {

class DirectUpdateNotificationCenter;

// The toolbar's update button: hidden while idle; a busy indicator while checking, downloading
// without a known size, or installing; the download's percentage when its size is known; an
// arrow in the accent colour when an update can be had, and a warning sign in the failure colour.
// Only those two take clicks, which ask for the update. It follows the posted statuses only.
class DirectUpdateToolbarButton : public QToolButton {
    Q_OBJECT
public:
    DirectUpdateToolbarButton(int size, QColor accent, QColor failedColor, DirectUpdateNotificationCenter& center,
        QWidget* parent = nullptr);

    DirectUpdateState state() const { return state_; }
    const std::optional<QString>& version() const { return version_; }
    const std::optional<double>& progress() const { return progress_; }
    const std::optional<QString>& message() const { return message_; }
    // Shown in place of the symbol while a check, a download of unknown size or an install runs.
    bool showsBusyIndicator() const;

    // Takes a posted status: every value replaced, a status naming no state meaning idle.
    void apply(const QVariantMap& userInfo);

    // "42%": the progress times 100, truncated.
    static QString percentText(double progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    int size_;
    QColor accent_;
    QColor failedColor_;
    DirectUpdateState state_ = DirectUpdateState::idle;
    std::optional<QString> version_;
    std::optional<double> progress_;
    std::optional<QString> message_;
    QProgressBar* busy_;
};

} // namespace OstrelDirectUpdateUI

#pragma once

#include "Notifications/KavrelloToastCard.h"

#include <QFontMetrics>
#include <QStringList>

#include <functional>

class QToolButton;

namespace Notifications {

// A compact notice: icon, a one-line title and detail, and a close button; a click anywhere but
// the close button runs `onTap`. At most 320 pt wide plus the card's margin.
class KavrelloInfoToast : public KavrelloToastCard {
    Q_OBJECT
public:
    static constexpr int maximumCardWidth = 320;

    // How the detail is shown: on one line, cut to the width, or whole, a path broken after its
    // slashes onto as many lines as it needs.
    enum class Detail { oneLine, wholePath };

    KavrelloInfoToast(const QString& icon, const QColor& tint, const QString& title, const QString& detail,
        std::function<void()> onTap, std::function<void()> onClose, Detail detailStyle = Detail::oneLine, QWidget* parent = nullptr);

    // The text as lines no wider than `width`: broken after a slash where one fits, else anywhere.
    static QStringList brokenToWidth(const QString& text, const QFontMetrics& metrics, int width);

    QToolButton* closeButton() const { return close_; }
    const QString& iconName() const { return iconName_; }
    const QColor& tint() const { return tint_; }
    // The texts as given, before any cut to the width.
    const QString& title() const { return title_; }
    const QString& detail() const { return detail_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString iconName_;
    QColor tint_;
    QString title_;
    QString detail_;
    std::function<void()> onTap_;
    std::function<void()> onClose_;
    QToolButton* close_ = nullptr;
};

} // namespace Notifications

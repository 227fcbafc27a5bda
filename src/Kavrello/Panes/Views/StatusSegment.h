#pragma once

#include "Shell/IconSetImage.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <functional>
#include <optional>

namespace Kavrello {

// A clickable piece of a pane's status bar: an optional icon and runs of text over a rounded
// hover fill. Without an action it is disabled: no hover fill, no pointing hand, no click.
class StatusSegment : public QAbstractButton {
    Q_OBJECT
public:
    struct Piece {
        QString text;
        // Invalid: the bar's secondary colour.
        QColor color;
        std::optional<QFont> font;
    };

    struct Content {
        std::optional<Shell::IconSetImage> icon;
        double spacing = 4;
        QList<Piece> pieces;
    };

    StatusSegment(QString objectName, QWidget* parent = nullptr);

    void setContent(Content content);
    const Content& content() const { return content_; }
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(action_); }
    bool isHovered() const { return hovered_; }
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont pieceFont(const Piece& piece) const;

    Content content_;
    std::function<void()> action_;
    bool hovered_ = false;
};

} // namespace Kavrello

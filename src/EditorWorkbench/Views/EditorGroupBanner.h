#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace EditorWorkbench {

// An orange strip at the top of a group's content that tells of something about the file shown
// and offers the answers: a warning triangle, the message and its buttons in one row when they
// fit; otherwise the message wraps onto as many lines as it needs and the buttons go below it,
// at the trailing edge. Nothing is cut: only a file name too long for a line of its own is
// shortened in its middle. Its height follows its width.
class EditorGroupBanner : public QWidget {
    Q_OBJECT
public:
    explicit EditorGroupBanner(QWidget* parent = nullptr);

    // `name`, when it occurs in the message, is the part shortened should it not fit a line.
    void setMessage(const QString& message, const QString& name = QString());
    QString message() const { return message_; }
    QLabel* messageLabel() const { return label_; }
    // A button after those added before: borderless, or filled with the accent colour.
    QPushButton* addButton(const QString& text, bool prominent, std::function<void()> action);
    // Shows or hides one of its buttons, the others moving to make room.
    void setButtonShown(QPushButton* button, bool shown);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Places the message and the buttons anew: after a button was shown or hidden.
    void arrange();
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Placement {
        QString text;
        QRect label;
        QList<QRect> buttons;
        int height = 0;
    };
    Placement place(int width) const;
    QList<QPushButton*> shownButtons() const;

    QString message_;
    QString name_;
    QLabel* label_ = nullptr;
    QList<QPushButton*> buttons_;
    int iconTop_ = 0;
};

} // namespace EditorWorkbench

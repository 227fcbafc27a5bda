#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace EditorWorkbench {

// The orange bar above a file's editor when the file changed on disk while it had unsaved
// edits (the user keeps the edits or takes the disk's text), or when it was deleted on disk
// (Reload takes the file should it be back).
class ExternalChangeBanner final : public QWidget {
    Q_OBJECT
public:
    explicit ExternalChangeBanner(QWidget* parent = nullptr);

    void setFileName(const QString& fileName, bool deleted = false);
    std::function<void()> onReload;
    std::function<void()> onKeepMine;

    QString message() const { return message_; }
    QPushButton* reloadButton() const { return reload_; }
    QPushButton* keepMineButton() const { return keepMine_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString message_;
    QLabel* label_ = nullptr;
    QPushButton* keepMine_ = nullptr;
    QPushButton* reload_ = nullptr;
};

} // namespace EditorWorkbench

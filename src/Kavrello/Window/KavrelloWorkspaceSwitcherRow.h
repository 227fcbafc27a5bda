#pragma once

#include "Kavrello/Window/KavrelloWorkspaceSwitcherItem.h"

#include <QWidget>

namespace Kavrello {

// One workspace of the switcher's list, as high as the list's rows are: its symbol, its title and
// its root folder on one line each, on the accent colour when it is the highlighted one.
class KavrelloWorkspaceSwitcherRow : public QWidget {
    Q_OBJECT
public:
    // `name` is the row's object name, the list's own with ".row" after it.
    KavrelloWorkspaceSwitcherRow(KavrelloWorkspaceSwitcherItem item, bool selected, const QString& name, int height, QWidget* parent = nullptr);

    const KavrelloWorkspaceSwitcherItem& item() const { return item_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    // The path as drawn: one line, its middle given up when it does not fit.
    QString shownPath() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QFont pathFont() const;
    int textWidth() const;

    KavrelloWorkspaceSwitcherItem item_;
    bool selected_;
};

} // namespace Kavrello

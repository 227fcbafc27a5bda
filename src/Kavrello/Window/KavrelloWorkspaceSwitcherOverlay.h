#pragma once

#include "Kavrello/Window/KavrelloWorkspaceSwitcherItem.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QScrollArea;
class QVariantAnimation;

namespace Kavrello {

class KavrelloWorkspaceSwitcherRow;

// The floating panel that lists a window's workspaces while the user steps through them with
// Ctrl+Tab, the one that will become active highlighted. It only shows: it takes neither keys
// nor clicks. Its widget is the panel with a margin around it for the shadow. Main thread only.
class KavrelloWorkspaceSwitcherOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* identifier = "kavrello.workspaceSwitcher";
    static constexpr int panelWidth = 320;
    static constexpr int rowHeight = 38;
    static constexpr int rowSpacing = 2;
    static constexpr int rowsSizedFor = 8;
    static constexpr double cornerRadius = 14;
    static constexpr int shadowRadius = 24;
    static constexpr int scrollMilliseconds = 100;

    explicit KavrelloWorkspaceSwitcherOverlay(QWidget* parent = nullptr);

    // Room for one to eight rows and the header; the list scrolls beyond eight.
    static int panelHeight(qsizetype itemCount);

    // The workspaces in window order and the highlighted one. A new selection while shown scrolls
    // the list, briefly animated, to centre its row.
    void setContent(const QList<KavrelloWorkspaceSwitcherItem>& items, const QUuid& selectedID);
    const QList<KavrelloWorkspaceSwitcherItem>& items() const { return items_; }
    const QUuid& selectedID() const { return selectedID_; }
    // The highlighted item's title; empty when no item has the selected id.
    QString selectedTitle() const;

    // The panel inside the shadow's margin, in this widget's coordinates.
    QRect panelRect() const;
    // Places the panel at the centre of `area` (the parent's coordinates).
    void centreIn(const QRect& area);
    QScrollArea* list() const { return list_; }
    // The rows, in item order.
    QList<KavrelloWorkspaceSwitcherRow*> rows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildRows();
    void scrollToSelection();

    QList<KavrelloWorkspaceSwitcherItem> items_;
    QUuid selectedID_;
    QWidget* panel_;
    QScrollArea* list_;
    QWidget* rowsHolder_;
    QVariantAnimation* scroll_;
};

} // namespace Kavrello

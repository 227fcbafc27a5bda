#pragma once

#include "CommandPaletteDomain/CommandPaletteState.h"

#include <QAbstractScrollArea>

#include <vector>

class QVariantAnimation;

namespace CommandPalette {

class CommandPaletteRow;

// The ranked entries under their section headings, 300 points high. Groups are made in one pass
// in the order of their first entry (entries without a section, or with an empty one, go
// together without a heading); only the rows in view exist as widgets, taken from a pool as the
// list scrolls. A new selection scrolls its row to the middle in 60 ms. With no entries it shows
// "Searching…" while a search runs, else that nothing was found. Main thread only.
class CommandPaletteResultsList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int listHeight = 300;
    static constexpr int padding = 8;
    static constexpr int rowSpacing = 2;
    static constexpr int headerHeight = 22;
    static constexpr int scrollMilliseconds = 60;

    // One drawn line: a heading, or the entry at `index` of the state's items.
    struct Line {
        qint64 index = -1;
        QString section;
        int top = 0;
        bool isHeader() const { return index < 0; }
    };

    explicit CommandPaletteResultsList(QWidget* parent = nullptr);

    void setState(const CommandPaletteDomain::CommandPaletteState& state);

    const std::vector<Line>& lines() const { return lines_; }
    // The rows that exist now, in view.
    QList<CommandPaletteRow*> visibleRows() const;
    // Where the list is scrolled to once its scroll animation ends.
    int scrollTarget() const;

Q_SIGNALS:
    void rowClicked(const CommandPaletteDomain::CommandPaletteItemID& id, qint64 index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void rebuildLines();
    void layoutRows();
    void updateScrollRange();
    void scrollToSelection();
    int contentHeight() const;

    CommandPaletteDomain::CommandPaletteState state_;
    std::vector<Line> lines_;
    // Line index of each entry, by its index in the items.
    std::vector<qint32> lineOfItem_;
    QList<CommandPaletteRow*> pool_;
    QVariantAnimation* scroll_;
    int scrollTarget_ = 0;
};

} // namespace CommandPalette

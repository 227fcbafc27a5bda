#pragma once

#include "CommandPaletteDomain/CommandPaletteState.h"

#include <QAbstractScrollArea>

#include <utility>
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

    // Every line, top to bottom (built when asked: the list itself keeps blocks).
    std::vector<Line> lines() const;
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
    // A heading (none for an empty section) and the rows under it. Rows are laid at a fixed
    // pitch, so a block places any of its rows without a line of its own.
    struct Block {
        QString section;
        int top = 0;
        // The entries of its rows: `items` in order, or when that is empty `count` entries from
        // `firstItem` on (one section for the whole list, the usual case).
        qint64 firstItem = 0;
        qint64 count = 0;
        std::vector<qint32> items;
        int rowsTop() const { return top + (section.isEmpty() ? 0 : headerHeight); }
        qint64 item(qint64 row) const { return items.empty() ? firstItem + row : items[size_t(row)]; }
    };

    void rebuildLines();
    void layoutRows();
    void updateScrollRange();
    void scrollToSelection();
    int contentHeight() const;
    // The top of the row of the entry at `index` of the items.
    int rowTop(qint64 index) const;

    CommandPaletteDomain::CommandPaletteState state_;
    std::vector<Block> blocks_;
    // Block and row of each entry, by its index in the items; empty while one block holds all.
    std::vector<std::pair<qint32, qint32>> rowOfItem_;
    QList<CommandPaletteRow*> pool_;
    QVariantAnimation* scroll_;
    int scrollTarget_ = 0;
};

} // namespace CommandPalette

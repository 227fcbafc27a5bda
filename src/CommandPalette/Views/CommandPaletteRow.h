#pragma once

#include "CommandPaletteDomain/CommandPaletteItem.h"

#include <QWidget>

namespace CommandPalette {

using CommandPaletteDomain::CommandPaletteItem;

class CommandPaletteChip;

// One entry of the results: its kind-tinted icon, title and subtitle, detail, shortcut chip and,
// when selected, the accent fill and the ↵ chip. The results list reuses rows as they scroll:
// `setItem` shows another entry. Its object name is "commandPalette.row." followed by the entry's
// id; a click reports the entry and the index it was drawn at. Main thread only.
class CommandPaletteRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 42;

    explicit CommandPaletteRow(QWidget* parent = nullptr);

    void setItem(const CommandPaletteItem& item, qint64 index, bool selected);
    const CommandPaletteItem& item() const { return item_; }
    qint64 index() const { return index_; }
    bool isSelected() const { return selected_; }
    // The shortcut chip; hidden when the entry has no hint.
    CommandPaletteChip* shortcutChip() const { return shortcut_; }

    // The kind's tint: blue files, purple symbols, orange commands, grey agents and sessions.
    static QColor kindColor(CommandPaletteDomain::CommandPaletteItemKind kind, const QWidget* widget);

Q_SIGNALS:
    void clicked(const CommandPaletteDomain::CommandPaletteItemID& id, qint64 index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChips();

    CommandPaletteItem item_;
    qint64 index_ = -1;
    bool selected_ = false;
    CommandPaletteChip* shortcut_;
    CommandPaletteChip* returnHint_;
};

// A small rounded label: a key or a hint.
class CommandPaletteChip : public QWidget {
    Q_OBJECT
public:
    explicit CommandPaletteChip(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace CommandPalette

#pragma once

#include "CommandPalette/CommandPaletteStore.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace Shell {
class ShellStatusElement;
}

namespace CommandPalette {

class CommandPaletteChip;
class CommandPaletteFooter;
class CommandPaletteModeTab;
class CommandPaletteResultsList;
class CommandPaletteSearchField;
class CommandPaletteSpinner;

// The palette's panel, 620 points wide: the header with the mode's icon, the search field, the
// searching indicator and the mode badge; the mode tabs; the results; the key hints and the
// status. It draws the store's state and turns keys and clicks into the store's operations:
// arrows move the selection, Return runs the selected entry (Alt+Return its secondary action,
// Shift+Return its tertiary one), Escape closes, Ctrl+Tab and Ctrl+Shift+Tab cycle the modes.
// Three status elements publish the count, the selected title and the query for automation.
// Main thread only.
class CommandPaletteView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 620;
    static constexpr int headerHeight = 48;
    static constexpr int footerHeight = 28;
    static constexpr double cornerRadius = 12;

    explicit CommandPaletteView(CommandPaletteStore& store, QWidget* parent = nullptr);

    CommandPaletteSearchField& searchField() const { return *field_; }
    CommandPaletteResultsList& results() const { return *results_; }
    QList<CommandPaletteModeTab*> tabs() const { return tabs_; }
    // The footer's status: the store's status, else "Searching…" with no entries while a search
    // runs, else the count of entries: "1 result", "2 results".
    QString statusText() const;
    // The key hints of the footer, keycap and label, in order.
    QList<std::pair<QString, QString>> keyHints() const;
    Shell::ShellStatusElement* probe(const QString& identifier) const;

    // The next mode of the tab row after (or, reversed, before) `mode`; every mode without a tab
    // starts the row.
    static CommandPaletteMode cycledMode(CommandPaletteMode mode, bool reverse);
    static QString headerSymbol(CommandPaletteMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void activatePrimary();
    void claimFieldFocus(bool claim);

    CommandPaletteStore& store_;
    QLabel* modeIcon_;
    CommandPaletteSearchField* field_;
    CommandPaletteSpinner* spinner_;
    CommandPaletteChip* badge_;
    QList<CommandPaletteModeTab*> tabs_;
    CommandPaletteResultsList* results_;
    CommandPaletteFooter* footer_;
    QList<Shell::ShellStatusElement*> probe_;
    std::optional<CommandPaletteMode> shownMode_;
};

// One mode's capsule in the tab row.
class CommandPaletteModeTab : public QWidget {
    Q_OBJECT
public:
    CommandPaletteModeTab(CommandPaletteMode mode, QWidget* parent = nullptr);
    CommandPaletteMode mode() const { return mode_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked(CommandPaletteMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CommandPaletteMode mode_;
    bool selected_ = false;
};

} // namespace CommandPalette

#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;

namespace Marrowick {

class BufferLine;
class Terminal;
class TerminalView;

// A developer's aid: attached to a terminal view, it shows the buffer's cursor and scroll numbers
// in a one-line label and draws the buffer's whole line ring slot by slot, with "D" on the
// display row's slot and "B" on the base row's. The terminal view refreshes it after every
// display update. Nothing creates one by default; place it in a window of your choice.
class TerminalDebugView : public QWidget {
    Q_OBJECT
public:
    // Attaches itself to the view (`TerminalView::debug`) until it is destroyed.
    TerminalDebugView(const QRect& frame, TerminalView* terminalView, QWidget* parent = nullptr);
    ~TerminalDebugView() override;

    TerminalView* terminalView() const { return terminalView_; }
    const QFont& dumpFont() const { return font_; }
    // Height of one dump row.
    double lineHeight() const { return lineHeight_; }
    QLabel* label() const { return dbg_; }

    // Repaints and sets the label to the buffer's numbers.
    void refresh();

    // What row o of the dump says: the slot and the slot it maps to, the markers and the line
    // stored in slot o, then the slot, the markers and the line at the mapped index.
    QString slotText(std::int64_t slot) const;
    // Number of storage slots of the line ring: one dump row each.
    std::int64_t slotCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString lineText(const Terminal& terminal, const BufferLine* line) const;
    // The terminal the view holds now, or null: a terminal the view replaced is gone.
    Terminal* terminal() const;

    QPointer<TerminalView> terminalView_;
    QFont font_;
    double lineHeight_ = 0;
    QLabel* dbg_ = nullptr;
};

} // namespace Marrowick

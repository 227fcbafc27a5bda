/*
 * Draws one terminal's sidebar row and turns clicks, hovering and its context menu into calls on
 * the Actions it was given. refresh() stores new activity data, then refreshState() asks Actions
 * about hovering, the held command key and title editing, and repaints when the answers differ
 * from those last drawn. The Rect methods hold the shared geometry: painting, tooltips and clicks
 * all ask them, and an empty rect means the element is absent at that moment. The spinner and the
 * title editor are child widgets laid over the painted row, so they are placed again when the
 * layout changes.
 */
#include "Kavrello/Sidebar/KavrelloTerminalRow.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Kavrello/Panes/Views/BrailleSpinner.h"
#include "Platform/ExternalEditor.h"
#include "Shell/IconSetImage.h"
#include "Kavrello/Sidebar/LeftPanelChords.h"
#include "Kavrello/Sidebar/WorkspaceTitleEditor.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace Kavrello {

namespace {

using TerminalProcessDomain::ActivityStatus;

// Pixels. In a row 200 wide the status box starts at 200 - 8 - 14 = 178 and covers x 178 to 191.
constexpr int rowTopPadding = 7;
constexpr int rowLeadingPadding = 10;
constexpr int rowTrailingPadding = 8;
constexpr int rowStatusWidth = 14;
constexpr int rowStatusHeight = 16;

const QColor rowGreen(52, 199, 89);
const QColor rowRed(255, 59, 48);
const QColor rowOrange(255, 149, 0);
const QColor rowBlue(10, 132, 255);

QString statusWord(ActivityStatus status)
{
    switch (status) {
    case ActivityStatus::running:
        return QStringLiteral("running");
    case ActivityStatus::needsAttention:
        return QStringLiteral("needs attention");
    case ActivityStatus::succeeded:
        return QStringLiteral("succeeded");
    case ActivityStatus::failed:
        return QStringLiteral("failed");
    case ActivityStatus::interrupted:
        return QStringLiteral("interrupted");
    case ActivityStatus::idle:
        break;
    }
    return QStringLiteral("idle");
}

// A URL that is no local file still gives its path part, so the menu has some text to copy.
QString pathOf(const QUrl& url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

QFont sized(QFont font, double pixels, QFont::Weight weight)
{
    // Pixel sizes are whole numbers, so halves round up here: 12.5 becomes 13 and 9.5 becomes 10.
    // Measuring and painting must both go through this function with the same numbers, or text and
    // rects drift apart.
    font.setPixelSize(int(std::lround(pixels)));
    font.setWeight(weight);
    return font;
}

} // namespace

KavrelloTerminalRow::KavrelloTerminalRow(Actions actions, const QString& paneID)
    : actions_(std::move(actions))
    , paneID_(paneID)
{
    setFixedHeight(rowHeight);
    setCursor(Qt::PointingHandCursor);
    // The row owns the spinner as its child; it stays hidden until refreshState() finds a running
    // terminal.
    spinner_ = new BrailleSpinner(this);
    spinner_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    spinner_->hide();
}

bool KavrelloTerminalRow::isHovered() const
{
    // The row keeps no hover flag of its own: enterEvent() and leaveEvent() report to Actions, and
    // the answer is read back from there.
    return actions_.isHovered();
}

bool KavrelloTerminalRow::isFocused() const
{
    return actions_.isFocused();
}

bool KavrelloTerminalRow::showsDigit() const
{
    // The index counts from zero and the digit is index + 1, so index 8 shows 9 and index 9 shows
    // none. Rows that are not standalone never show one.
    return actions_.commandHeld() && index_ < 9 && standalone_;
}

QRect KavrelloTerminalRow::statusRect() const
{
    return QRect(width() - rowTrailingPadding - rowStatusWidth, rowTopPadding, rowStatusWidth, rowStatusHeight);
}

QRect KavrelloTerminalRow::closeButtonRect() const
{
    // The digit is painted in this same box, so while it shows there is no close button to hit,
    // even under the pointer.
    return isHovered() && !showsDigit() ? statusRect() : QRect();
}

bool KavrelloTerminalRow::isEditingTitle() const
{
    return standalone_ && actions_.isEditingTitle(activity_.workspaceAreaID);
}

QRect KavrelloTerminalRow::renameButtonRect() const
{
    if (!standalone_ || !isHovered() || showsDigit() || isEditingTitle())
        return QRect();
    // The pencil sits 2 pixels left of the status box: with the box at 178 it starts at 178 - 2 -
    // 16 = 160 and covers x 160 to 175.
    const QRect box = statusRect();
    return QRect(box.left() - 2 - 16, box.top(), 16, rowStatusHeight);
}

WorkspaceTitleEditor* KavrelloTerminalRow::titleEditor() const
{
    // The editor object outlives an edit and is used again, so it is handed out just while an edit
    // is on.
    return titleEditor_ && isEditingTitle() ? titleEditor_ : nullptr;
}

QRect KavrelloTerminalRow::titleLineRect() const
{
    const QFontMetrics metrics(sized(font(), 12.5, QFont::Medium));
    const QRect box = statusRect();
    const QRect counts = changeCountRect();
    // Both text lines end 14 pixels before whichever trailing element reaches further left. At
    // width 200 without counts that is 178 - 14 = 164, a width of 154; counts 40 wide start at 152
    // and bring it down to 128. A very narrow row gives width 0, not a negative one.
    const int right = std::min(box.left(), counts.isEmpty() ? box.left() : counts.left()) - 8 - 6;
    return QRect(rowLeadingPadding, rowTopPadding, std::max(0, right - rowLeadingPadding), metrics.height());
}

QString KavrelloTerminalRow::changeCountText() const
{
    if (!activity_.hasDiff())
        return QString();
    // A missing number reads as 0, so three additions with no deletion count give +3/-0.
    // paintEvent() draws the same pieces in separate colours, so a change of format has to be made
    // in both places.
    return u'+' + QString::number(activity_.additions.value_or(0)) + u'/' + u'-' + QString::number(activity_.deletions.value_or(0));
}

QRect KavrelloTerminalRow::changeCountRect() const
{
    if (!activity_.hasDiff())
        return QRect();
    // This must be the font paintEvent() uses for the counts, since the text is right-aligned
    // through the width measured here.
    const QFontMetrics metrics(sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 9.5, QFont::Medium));
    const int textWidth = metrics.horizontalAdvance(changeCountText());
    return QRect(width() - rowTrailingPadding - textWidth, rowTopPadding + rowStatusHeight + 5, textWidth, metrics.height());
}

QString KavrelloTerminalRow::shownTitle() const
{
    // A name given by the user wins over the terminal's own title, but just in a standalone row;
    // an empty name means none was given.
    if (standalone_) {
        const QString named = actions_.manualTitle(activity_.workspaceAreaID);
        if (!named.isEmpty())
            return named;
    }
    return activity_.title;
}

void KavrelloTerminalRow::refresh(const TerminalActivityDTO& activity, qsizetype index, bool standalone)
{
    // Compared before the members are overwritten. The title is compared apart, after they are
    // set, because shownTitle() reads them and a manual name can change while the activity stays
    // equal.
    bool changed = activity != activity_ || index != index_ || standalone != standalone_;
    activity_ = activity;
    index_ = index;
    standalone_ = standalone;
    const QString title = shownTitle();
    changed = changed || title != shownTitle_;
    shownTitle_ = title;
    if (changed) {
        setObjectName(activity.isAgent ? QStringLiteral("leftPanel.terminal.agent") : QStringLiteral("leftPanel.terminal.shell"));
        // Reads, for example: build · running · src · main · +3/-1, where the branch and the
        // counts are left out when absent.
        QStringList parts { title, statusWord(activity.status), activity.folder };
        if (activity.branch)
            parts.append(*activity.branch);
        if (activity.hasDiff())
            parts.append(changeCountText());
        setAccessibleName(parts.join(QStringLiteral(" · ")));
    }
    // Runs even when the data is unchanged, because hovering, the held key and editing live
    // outside the activity.
    refreshState();
    if (changed)
        update();
}

void KavrelloTerminalRow::refreshState()
{
    const bool hovered = isHovered();
    const bool digit = showsDigit();
    const bool editing = isEditingTitle();
    // The editor is made on the first edit. Hiding it at once lets the visibility test below treat
    // this as the start of an edit.
    if (editing && titleEditor_ == nullptr) {
        titleEditor_ = actions_.makeTitleEditor(activity_.workspaceAreaID, this);
        titleEditor_->hide();
    }
    if (titleEditor_ != nullptr) {
        // The text is loaded just when the editor is not yet visible; doing so on each refresh
        // would overwrite what the user is typing.
        if (editing && !titleEditor_->isVisible())
            titleEditor_->start(actions_.editorText(activity_.workspaceAreaID));
        // Placed before it is shown, and again on each refresh, since changed counts move the
        // right end of the title line.
        placeTitleEditor();
        titleEditor_->setVisible(editing);
    }
    const bool spins = activity_.status == ActivityStatus::running && !digit;
    spinner_->setColor(activity_.isAgent ? rowBlue : KavrelloColors::secondaryText().resolved(this));
    // Hidden under the close button while hovered, as the glyph is.
    spinner_->setVisible(spins && !hovered);
    placeSpinner();
    // The drawn flags remember what the last repaint was asked for, so calls that change nothing
    // cost no painting.
    if (hovered != drawnHovered_ || digit != drawnDigit_ || editing != drawnEditing_) {
        drawnHovered_ = hovered;
        drawnDigit_ = digit;
        drawnEditing_ = editing;
        update();
    }
}

void KavrelloTerminalRow::placeTitleEditor()
{
    // The editor reaches 4 pixels left of the title and 2 above and below it: a title at x 10 puts
    // its left edge at 6.
    if (titleEditor_ != nullptr)
        titleEditor_->setGeometry(titleLineRect().adjusted(-4, -2, 0, 2));
}

void KavrelloTerminalRow::placeSpinner()
{
    const QSize hint = spinner_->sizeHint();
    const QRect box = statusRect();
    // QRect::right() is the last pixel inside, hence the + 1: a box covering 178 to 191 ends the
    // spinner flush at 192, centred in height.
    spinner_->setGeometry(QRect(QPoint(box.right() + 1 - hint.width(), box.top() + (box.height() - hint.height()) / 2), hint));
}

void KavrelloTerminalRow::resizeEvent(QResizeEvent* event)
{
    // The spinner and the editor hang on the row's right edge, so a new width moves or resizes
    // them.
    QWidget::resizeEvent(event);
    placeSpinner();
    placeTitleEditor();
}

void KavrelloTerminalRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovered = isHovered();
    const bool focused = isFocused();
    if (focused || hovered) {
        QColor fill = focused ? palette().color(QPalette::Highlight) : KavrelloColors::primaryText().resolved(this);
        // Focus wins over hovering: a row with both gets the highlight colour at 0.1, not the
        // fainter text colour.
        fill.setAlphaF(focused ? 0.1 : 0.04);
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(background, fill);
    }
    const QColor primary = KavrelloColors::primaryText().resolved(this);
    const QColor secondary = KavrelloColors::secondaryText().resolved(this);
    QColor tertiary = secondary;
    tertiary.setAlphaF(0.6);

    // Trailing column: the status box, then the change counts.
    const QRect box = statusRect();
    const QRect counts = changeCountRect();
    const QRect rename = renameButtonRect();
    const int textWidth = titleLineRect().width();

    const QFont titleFont = sized(font(), 12.5, QFont::Medium);
    painter.setFont(titleFont);
    painter.setPen(primary);
    const QFontMetrics titleMetrics(titleFont);
    // The pencil takes the title's last room while it shows; the editor takes the whole line.
    const int titleWidth = rename.isEmpty() ? textWidth : std::min(textWidth, rename.left() - 4 - rowLeadingPadding);
    if (!isEditingTitle())
        painter.drawText(QRect(rowLeadingPadding, rowTopPadding, titleWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            titleMetrics.elidedText(shownTitle(), Qt::ElideRight, titleWidth));
    if (!rename.isEmpty())
        Shell::IconSetImage { QStringLiteral("pencil"), 11, QStringLiteral("pencil") }.draw(painter, rename, secondary);

    // Location line: folder, then "·" and the branch.
    const QFont locationFont = sized(font(), 11, QFont::Normal);
    const QFontMetrics locationMetrics(locationFont);
    painter.setFont(locationFont);
    const int lineTop = rowTopPadding + titleMetrics.height() + 3;
    const int lineHeight = locationMetrics.height();
    // The two lambdas below share x as a cursor and move it on past what they draw. A piece that
    // finds no room draws nothing and leaves x alone.
    int x = rowLeadingPadding;
    const int right = rowLeadingPadding + textWidth;
    const auto icon = [&](const char* id, const char* fallback) {
        // An icon is drawn whole or not at all, while text is shortened.
        if (x + 9 > right)
            return;
        Shell::IconSetImage { QString::fromLatin1(id), 9, QString::fromLatin1(fallback) }.draw(
            painter, QRectF(x, lineTop, 9, lineHeight), secondary);
        x += 9 + 3;
    };
    const auto text = [&](const QString& value, const QColor& colour) {
        const int available = right - x;
        if (available <= 0)
            return;
        // Shortened in the middle, so both the start and the end of a long folder or branch name
        // stay readable.
        const QString shown = locationMetrics.elidedText(value, Qt::ElideMiddle, available);
        painter.setPen(colour);
        painter.drawText(QRect(x, lineTop, available, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += locationMetrics.horizontalAdvance(shown) + 5;
    };
    icon("folder", "folder");
    text(activity_.folder, secondary);
    if (activity_.branch) {
        text(QStringLiteral("·"), tertiary);
        icon("git-branch", "arrow.triangle.branch");
        text(*activity_.branch, secondary);
    }

    // One box, three uses in order of rank: the digit, then the close cross, then the status.
    // closeButtonRect() follows the same order, so the cross is clickable exactly when it is
    // drawn.
    if (showsDigit()) {
        QFont digit = sized(font(), 10, QFont::Bold);
        painter.setFont(digit);
        painter.setPen(focused ? palette().color(QPalette::Highlight) : secondary);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QString::number(index_ + 1));
    } else if (hovered) {
        Shell::IconSetImage { QStringLiteral("x"), 11, QStringLiteral("xmark") }.draw(painter, box, secondary);
    } else {
        switch (activity_.status) {
        // Nothing to paint: the spinner child shows this state, and refreshState() hides it for
        // the digit and the close cross.
        case ActivityStatus::running:
            break;
        case ActivityStatus::needsAttention:
            Shell::IconSetImage { QStringLiteral("hand"), 13, QStringLiteral("hand.raised.fill") }.draw(painter, box, rowOrange);
            break;
        case ActivityStatus::succeeded:
            Shell::IconSetImage { QStringLiteral("check"), 13, QStringLiteral("checkmark") }.draw(painter, box, rowGreen);
            break;
        case ActivityStatus::failed:
            Shell::IconSetImage { QStringLiteral("triangle-alert"), 13, QStringLiteral("exclamationmark.triangle.fill") }.draw(
                painter, box, rowRed);
            break;
        case ActivityStatus::interrupted:
            Shell::IconSetImage { QStringLiteral("circle-slash"), 12, QStringLiteral("minus.circle") }.draw(painter, box, secondary);
            break;
        case ActivityStatus::idle: {
            QColor dot = secondary;
            dot.setAlphaF(0.3);
            painter.setPen(Qt::NoPen);
            painter.setBrush(dot);
            // Leaves 4 pixels free on the right: a box ending at 192 puts the 6 pixel dot from 182
            // to 188.
            painter.drawEllipse(QRectF(box.right() + 1 - 6 - 4, box.center().y() - 2.5, 6, 6));
            break;
        }
        }
    }

    if (!counts.isEmpty()) {
        painter.setFont(sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), 9.5, QFont::Medium));
        const QFontMetrics metrics = painter.fontMetrics();
        const QString added = u'+' + QString::number(activity_.additions.value_or(0));
        const QString removed = u'-' + QString::number(activity_.deletions.value_or(0));
        int at = counts.left();
        QColor plus = rowGreen;
        plus.setAlphaF(0.9);
        QColor minus = rowRed;
        minus.setAlphaF(0.9);
        // Drawn piece by piece from the left edge of the measured text, each starting where the
        // one before ended, because one drawText() call has one colour.
        for (const auto& [piece, colour] : { std::pair { added, plus }, std::pair { QStringLiteral("/"), tertiary }, std::pair { removed, minus } }) {
            painter.setPen(colour);
            painter.drawText(QRect(at, counts.top(), metrics.horizontalAdvance(piece), counts.height()), Qt::AlignLeft | Qt::AlignVCenter, piece);
            at += metrics.horizontalAdvance(piece);
        }
    }
}

bool KavrelloTerminalRow::event(QEvent* event)
{
    // The row has no help text of its own; its two buttons have theirs.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QRect close = closeButtonRect();
        const QRect counts = changeCountRect();
        const QRect rename = renameButtonRect();
        // Tooltips use the bare rects, whereas clicks accept a small margin around them. The rect
        // passed on makes Qt drop the tip once the pointer leaves it.
        if (!close.isEmpty() && close.contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Close terminal"), this, close);
        else if (!rename.isEmpty() && rename.contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Rename workspace"), this, rename);
        else if (!counts.isEmpty() && counts.contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Open diff"), this, counts);
        else
            QToolTip::hideText();
        // Handled here in every case, so the request does not go on to a parent's tooltip.
        return true;
    }
    return QWidget::event(event);
}

void KavrelloTerminalRow::mousePressEvent(QMouseEvent* event)
{
    // Accepting keeps the press from passing to the parent and makes this row receive the release,
    // where the click acts.
    event->accept();
}

void KavrelloTerminalRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the row cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const QPoint at = event->position().toPoint();
    // The first match wins, so the order matters where margins meet. At width 200 the close area
    // starts at 176 and the pencil's ends at 176: a click there closes. A click on none of the
    // three reveals the terminal.
    if (const QRect close = closeButtonRect(); !close.isEmpty() && close.adjusted(-2, -2, 2, 2).contains(at)) {
        actions_.close();
        return;
    }
    if (const QRect rename = renameButtonRect(); !rename.isEmpty() && rename.adjusted(-1, -2, 1, 2).contains(at)) {
        actions_.beginRename(activity_.workspaceAreaID);
        return;
    }
    if (const QRect counts = changeCountRect(); !counts.isEmpty() && counts.adjusted(-2, -2, 2, 2).contains(at)) {
        actions_.openDiff(activity_);
        return;
    }
    actions_.reveal();
}

void KavrelloTerminalRow::enterEvent(QEnterEvent*)
{
    actions_.setHovered(true);
}

void KavrelloTerminalRow::leaveEvent(QEvent*)
{
    actions_.setHovered(false);
}

QMenu* KavrelloTerminalRow::buildContextMenu()
{
    auto* menu = new QMenu(this);
    // Each opening builds a new menu, which deletes itself on closing; the row is its parent and
    // takes it along if it goes first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor tint = palette().color(QPalette::WindowText);
    const auto symbol = [&](const char* name) {
        const auto picture = Shell::IconSetImage { QString(), 14, QString::fromLatin1(name) }.image();
        // Rendered at the row's pixel ratio to stay sharp on scaled screens; a symbol without a
        // picture leaves the entry without an icon.
        return picture ? QIcon(Shell::templatePixmap(*picture, QSizeF(14, 14), devicePixelRatioF(), tint)) : QIcon();
    };
    // The path and the URL are copied for the handlers, so the entries keep to the folder the menu
    // was opened for even if refresh() brings another one meanwhile.
    const QString path = pathOf(activity_.cwd);
    const QUrl cwd = activity_.cwd;
    const auto reveal = [this, cwd] { actions_.revealInFileManager(cwd); };
    connect(menu->addAction(symbol("doc.on.doc"), QStringLiteral("Copy Path")), &QAction::triggered, this,
        [path] { QGuiApplication::clipboard()->setText(path, QClipboard::Clipboard); });
    connect(menu->addAction(symbol("folder"), QStringLiteral("Reveal in File Manager")), &QAction::triggered, this, reveal);
    QMenu* openIn = menu->addMenu(symbol("arrow.up.forward.app"), QStringLiteral("Open in"));
    openIn->setObjectName(QStringLiteral("leftPanel.terminal.openIn"));
    // Looked up each time the submenu opens: an editor installed meanwhile shows up.
    connect(openIn, &QMenu::aboutToShow, openIn, [openIn, path, reveal] {
        // Without this the entries of the last opening would stay and be listed twice.
        openIn->clear();
        for (const Platform::ExternalEditor& editor : Platform::ExternalEditor::installedEditors()) {
            QAction* entry = openIn->addAction(QIcon::fromTheme(editor.iconName), editor.name);
            entry->setObjectName(editor.id);
            connect(entry, &QAction::triggered, openIn, [editor, path] { editor.open(path); });
        }
        openIn->addSeparator();
        connect(openIn->addAction(QIcon::fromTheme(QStringLiteral("system-file-manager")), QStringLiteral("File Manager")), &QAction::triggered,
            openIn, reveal);
    });
    menu->addSeparator();
    // Offered only where a stored agent session of the pane's folder can be resumed.
    if (actions_.canResumeAgent()) {
        QAction* resume = menu->addAction(symbol("arrow.clockwise"), QStringLiteral("Resume Agent Session"));
        resume->setObjectName(QStringLiteral("leftPanel.terminal.resumeAgent"));
        connect(resume, &QAction::triggered, this, [this] { actions_.resumeAgent(); });
    }
    if (standalone_) {
        // The area is captured by value too: the rename goes to the workspace this menu was opened
        // on.
        connect(menu->addAction(symbol("pencil"), QStringLiteral("Rename Workspace")), &QAction::triggered, this,
            [this, area = activity_.workspaceAreaID] { actions_.beginRename(area); });
    }
    // Reveals this terminal first, then asks for a new one in the same folder.
    connect(menu->addAction(symbol("plus.square.on.square"), QStringLiteral("Duplicate Tab")), &QAction::triggered, this, [this, cwd] {
        actions_.reveal();
        actions_.send(KavrelloCommand::OpenTerminalAt { cwd });
    });
    const QString closeChord = LeftPanelChords::closeTab();
    // QMenu shows the text after the tab in its shortcut column. That is display alone and binds
    // no key; an empty chord leaves the tab out.
    QAction* close = menu->addAction(symbol("xmark"), closeChord.isEmpty() ? QStringLiteral("Close Tab") : QStringLiteral("Close Tab\t") + closeChord);
    connect(close, &QAction::triggered, this, [this] { actions_.close(); });
    return menu;
}

void KavrelloTerminalRow::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once, so the menu has to live on the heap and clean up after itself.
    buildContextMenu()->popup(event->globalPos());
}

} // namespace Kavrello

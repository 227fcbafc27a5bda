/*
 * Shows a search strip for one pane and drives the search in that pane's terminal view. Typing
 * restarts a single-shot timer whose timeout runs the search, while Return, Shift+Return and the
 * arrow buttons search at once. The view is looked up by pane ID at each use and may be absent, in
 * which case nothing is searched. The last query lives in the shared TerminalFindController: a
 * timed search stores it, and emptying the field or closing the bar clears it.
 */
#include "Terminal/TerminalFindBar.h"

#include "Marrowick/View/TerminalView.h"
#include "Shell/ShellIconImage.h"
#include "Shell/ShellIconSet.h"
#include "Terminal/TerminalFindController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace Terminal {

namespace {

// The row layout and minimumWidth both use these numbers, so a change here moves the layout
// thresholds too.
constexpr int spacing = 6;
constexpr int buttonSize = 18;
constexpr int margin = 8;
constexpr int glassSize = 12;

QIcon lucideIcon(const QString& name, const QColor& tint, qreal ratio)
{
    const auto svg = Shell::ShellIconSet::current().svg(name);
    // An icon missing from the set gives an empty one; the button then still has its tooltip and
    // accessible name.
    if (!svg)
        return {};
    const Shell::ShellIconImage image { Shell::ShellIconImage::Source::iconSet, name, *svg, {} };
    return QIcon(Shell::templatePixmap(image, QSizeF(10, 10), ratio, tint));
}

QToolButton* makeButton(QWidget* parent, const QString& icon, const QString& tip, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // Clicking a button leaves the keyboard focus in the field, so Return and Escape go on working
    // there.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(buttonSize, buttonSize);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(lucideIcon(icon, parent->palette().color(QPalette::PlaceholderText), parent->devicePixelRatioF()));
    button->setIconSize(QSize(10, 10));
    return button;
}

} // namespace

TerminalFindBar::TerminalFindBar(QString paneID, std::function<void()> onClose, QColor backgroundColor,
    QColor borderColor, ViewLookup viewLookup, QWidget* parent)
    : QWidget(parent)
    , paneID_(std::move(paneID))
    , onClose_(std::move(onClose))
    , backgroundColor_(backgroundColor)
    , borderColor_(borderColor)
    , viewLookup_(std::move(viewLookup))
{
    setObjectName(QStringLiteral("kavrello.terminal.findBar"));
    setFixedHeight(barHeight);
    // paintEvent fills the background itself.
    setAttribute(Qt::WA_StyledBackground, false);

    glass_ = new QLabel(this);
    glass_->setPixmap(lucideIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText), devicePixelRatioF())
                          .pixmap(glassSize, glassSize));
    glass_->setFixedSize(glassSize, glassSize);

    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("kavrello.terminal.findField"));
    field_->setPlaceholderText(QStringLiteral("Find"));
    field_->setFrame(false);
    QFont font = field_->font();
    font.setPixelSize(12);
    field_->setFont(font);
    // The filter sees each key before the field does, which is how Escape and Shift+Return get
    // their own meaning.
    field_->installEventFilter(this);

    previous_ = makeButton(this, QStringLiteral("chevron-up"), QStringLiteral("Previous match"),
        QStringLiteral("kavrello.terminal.findPrevious"));
    next_ = makeButton(this, QStringLiteral("chevron-down"), QStringLiteral("Next match"),
        QStringLiteral("kavrello.terminal.findNext"));
    close_ = makeButton(this, QStringLiteral("x"), QStringLiteral("Close find bar"),
        QStringLiteral("kavrello.terminal.findClose"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(margin, 0, margin, 0);
    row->setSpacing(spacing);
    // The bar takes whatever width the pane gives it and picks its layout from that.
    row->setSizeConstraint(QLayout::SetNoConstraint);
    row->addWidget(glass_);
    row->addWidget(field_, 1);
    auto* arrows = new QHBoxLayout;
    arrows->setSpacing(2);
    arrows->addWidget(previous_);
    arrows->addWidget(next_);
    row->addLayout(arrows);
    row->addWidget(close_);

    searchTimer_ = new QTimer(this);
    searchTimer_->setSingleShot(true);
    searchTimer_->setInterval(debounceMilliseconds);
    connect(searchTimer_, &QTimer::timeout, this, &TerminalFindBar::debouncedSearch);
    connect(field_, &QLineEdit::textChanged, this, &TerminalFindBar::queryChanged);
    connect(field_, &QLineEdit::returnPressed, this, &TerminalFindBar::findNext);
    connect(previous_, &QToolButton::clicked, this, &TerminalFindBar::findPrevious);
    connect(next_, &QToolButton::clicked, this, &TerminalFindBar::findNext);
    connect(close_, &QToolButton::clicked, this, &TerminalFindBar::close);
}

TerminalFindBar::~TerminalFindBar() = default;

QString TerminalFindBar::query() const
{
    return field_->text();
}

void TerminalFindBar::setQuery(const QString& query)
{
    // A text that differs from the current one emits textChanged, so it is searched after the same
    // delay as typing.
    field_->setText(query);
}

int TerminalFindBar::minimumWidth(Layout layout)
{
    // Two arrows, the 2 between them and the gap before the close button: 18 * 2 + 2 + 6 = 44.
    // With it the least widths come to 242 for wide, 174 for medium and 100 for narrow.
    const int buttons = buttonSize * 2 + 2 + spacing;
    switch (layout) {
    case Layout::wide:
        return margin * 2 + glassSize + spacing + 140 + spacing + buttons + buttonSize;
    case Layout::medium:
        return margin * 2 + 90 + spacing + buttons + buttonSize;
    case Layout::narrow:
        return margin * 2 + 60 + spacing + buttonSize;
    }
    return 0;
}

void TerminalFindBar::applyLayout(int width)
{
    // A width of 242 gives wide, 241 medium and 173 narrow; narrow also serves anything below its
    // own minimum.
    layout_ = width >= minimumWidth(Layout::wide) ? Layout::wide
        : width >= minimumWidth(Layout::medium)   ? Layout::medium
                                                  : Layout::narrow;
    glass_->setVisible(layout_ == Layout::wide);
    // Hidden widgets take no room in the row. Without the arrows, Return and Shift+Return still
    // step through the matches.
    previous_->setVisible(layout_ != Layout::narrow);
    next_->setVisible(layout_ != Layout::narrow);
    // These widths repeat the field's share in minimumWidth and must change together with it.
    field_->setMinimumWidth(layout_ == Layout::wide ? 140 : layout_ == Layout::medium ? 90 : 60);
}

void TerminalFindBar::resizeEvent(QResizeEvent* event)
{
    applyLayout(width());
    QWidget::resizeEvent(event);
}

void TerminalFindBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyLayout(width());
    // Takes the focus on the next turn of the event loop, once showing is done. The field is also
    // the timer's context, so the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

void TerminalFindBar::hideEvent(QHideEvent* event)
{
    // Going away for any reason drops the pending search and the highlight, not the last query.
    searchTimer_->stop();
    clearHighlight();
    QWidget::hideEvent(event);
}

void TerminalFindBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor_);
    // The border is the bottom row of pixels, painted over the background.
    painter.fillRect(QRect(0, height() - 1, width(), 1), borderColor_);
}

bool TerminalFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Consumed here because the field would otherwise emit returnPressed for Shift+Return as
        // well, and that runs findNext.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ShiftModifier)) {
            findPrevious();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

Marrowick::TerminalView* TerminalFindBar::view() const
{
    // Looked up afresh instead of being stored, so the bar holds no pointer to a view that may
    // have gone.
    return viewLookup_ ? viewLookup_(paneID_) : nullptr;
}

// The operation is a pointer to one of the view's search methods, so both directions share the
// checks for an empty query and an absent view.
void TerminalFindBar::runSearch(SearchOperation operation)
{
    const QString term = query();
    if (term.isEmpty())
        return;
    if (Marrowick::TerminalView* target = view())
        (target->*operation)(term, Marrowick::SearchOptions {}, true);
}

void TerminalFindBar::findNext()
{
    runSearch(&Marrowick::TerminalView::findNext);
}

void TerminalFindBar::findPrevious()
{
    runSearch(&Marrowick::TerminalView::findPrevious);
}

void TerminalFindBar::clearHighlight()
{
    if (Marrowick::TerminalView* target = view())
        target->clearSearch();
}

void TerminalFindBar::queryChanged(const QString& query)
{
    // Stopping first makes each change restart the wait: only a text left alone for
    // debounceMilliseconds is searched.
    searchTimer_->stop();
    if (query.isEmpty()) {
        // An emptied field takes effect at once, as there is nothing to search for. With the timer
        // stopped, the previous text cannot be highlighted again.
        clearHighlight();
        TerminalFindController::shared().setLastQuery(QString());
        return;
    }
    pendingQuery_ = query;
    searchTimer_->start();
}

void TerminalFindBar::debouncedSearch()
{
    if (Marrowick::TerminalView* target = view())
        target->findNext(pendingQuery_, Marrowick::SearchOptions {}, true);
    // Remembered even when no view was found to search.
    TerminalFindController::shared().setLastQuery(pendingQuery_);
}

void TerminalFindBar::close()
{
    // Stopped before the highlight is cleared, so that a pending search cannot bring it back.
    searchTimer_->stop();
    clearHighlight();
    TerminalFindController::shared().setLastQuery(QString());
    // Called last: nothing of the bar is used here once the owner has been told.
    if (onClose_)
        onClose_();
}

} // namespace Terminal

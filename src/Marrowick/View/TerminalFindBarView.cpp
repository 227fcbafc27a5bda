/*
 * Builds the bar's widgets in the constructor and turns their signals and the field's keys into
 * calls of the public callbacks. Buttons and keys meet in the same three methods: a click on Next
 * and Return in the field both end in nextTapped, and Escape ends where the close button does. The
 * option boxes share one path, which reports the state of all three together. Callbacks are looked
 * up at the moment of use, so they can be set or replaced after construction.
 */
#include "Marrowick/View/TerminalFindBarView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>

namespace Marrowick {

TerminalFindBarView::TerminalFindBarView(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("marrowick.findBar"));
    // The corners outside the rounded panel must show what lies behind the bar, so Qt fills no
    // background and paintEvent draws the panel itself.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);

    searchField_ = new QLineEdit(this);
    searchField_->setObjectName(QStringLiteral("marrowick.findBar.searchField"));
    searchField_->setPlaceholderText(QStringLiteral("Find"));
    searchField_->setClearButtonEnabled(true);
    searchField_->setMinimumWidth(minimumFieldWidth);
    searchField_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The filter sees Return and Escape before the line edit handles them; without it eventFilter
    // gets none of the field's keys.
    searchField_->installEventFilter(this);
    // Only the user's edits: text put in by the view must not search a second time.
    connect(searchField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (onSearchChanged)
            onSearchChanged(text);
    });

    previousButton_ = makeIconButton("go-up", QStyle::SP_ArrowUp, QStringLiteral("Previous"));
    nextButton_ = makeIconButton("go-down", QStyle::SP_ArrowDown, QStringLiteral("Next"));
    closeButton_ = makeIconButton("window-close", QStyle::SP_TitleBarCloseButton, QStringLiteral("Close"));
    connect(previousButton_, &QToolButton::clicked, this, &TerminalFindBarView::previousTapped);
    connect(nextButton_, &QToolButton::clicked, this, &TerminalFindBarView::nextTapped);
    connect(closeButton_, &QToolButton::clicked, this, &TerminalFindBarView::closeTapped);

    caseSensitiveButton_ = makeOptionBox(QStringLiteral("Aa"), QStringLiteral("Case Sensitive"));
    regexButton_ = makeOptionBox(QStringLiteral(".*"), QStringLiteral("Regex"));
    wholeWordButton_ = makeOptionBox(QStringLiteral("Word"), QStringLiteral("Whole Word"));

    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
    stack->setSpacing(spacing);
    for (QWidget* item : std::initializer_list<QWidget*> { searchField_, previousButton_, nextButton_,
             caseSensitiveButton_, regexButton_, wholeWordButton_, closeButton_ })
        stack->addWidget(item, 0, Qt::AlignVCenter);
    // The widgets were added with stretch 0, so the field alone takes the spare width and the
    // buttons keep their own.
    stack->setStretchFactor(searchField_, 1);
    // Giving focus to the bar puts the caret in the field.
    setFocusProxy(searchField_);
}

QToolButton* TerminalFindBarView::makeIconButton(const char* themeIcon, int fallback, const QString& title)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("marrowick.findBar.") + title.toLower());
    // The style's own pixmap stands in where the icon theme has no icon of that name.
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(themeIcon), style()->standardIcon(static_cast<QStyle::StandardPixmap>(fallback))));
    button->setToolTip(title);
    button->setAccessibleName(title);
    button->setAccessibleDescription(title);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus in the field, so typing goes on after stepping to a match.
    button->setFocusPolicy(Qt::NoFocus);
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    button->setIconSize(QSize(side, side));
    return button;
}

QCheckBox* TerminalFindBarView::makeOptionBox(const QString& title, const QString& toolTip)
{
    auto* box = new QCheckBox(title, this);
    // "Case Sensitive" becomes "marrowick.findBar.casesensitive".
    box->setObjectName(QStringLiteral("marrowick.findBar.") + toolTip.toLower().remove(QLatin1Char(' ')));
    box->setToolTip(toolTip);
    box->setAccessibleName(toolTip);
    box->setFocusPolicy(Qt::NoFocus);
    QFont small = box->font();
    small.setPixelSize(11);
    box->setFont(small);
    // The clicked signal comes from the user's click, not from setChecked, so code can set a box
    // without reporting a change.
    connect(box, &QCheckBox::clicked, this, &TerminalFindBarView::optionChanged);
    return box;
}

SearchOptions TerminalFindBarView::options() const
{
    // The values are positional: their order must stay that of the fields in SearchOptions.
    return SearchOptions { caseSensitiveButton_->isChecked(), regexButton_->isChecked(), wholeWordButton_->isChecked() };
}

void TerminalFindBarView::searchFieldAction(Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::ShiftModifier))
        previousTapped();
    else
        nextTapped();
}

void TerminalFindBarView::previousTapped()
{
    if (onFindPrevious)
        onFindPrevious();
}

void TerminalFindBarView::nextTapped()
{
    if (onFindNext)
        onFindNext();
}

void TerminalFindBarView::closeTapped()
{
    if (onClose)
        onClose();
}

void TerminalFindBarView::optionChanged()
{
    if (onOptionsChanged)
        onOptionsChanged(options());
}

bool TerminalFindBarView::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the key from the line edit and from parent widgets. Other keys go on to
    // the field as usual.
    if (watched == searchField_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            searchFieldAction(key->modifiers());
            return true;
        case Qt::Key_Escape:
            closeTapped();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TerminalFindBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // A one-pixel outline is centred on its path, so half a pixel of inset keeps it inside the
    // widget: at a width of 300 the path runs from 0.5 to 299.5 and the line covers whole pixels.
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.95F);
    painter.fillPath(panel, fill);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawPath(panel);
}

} // namespace Marrowick

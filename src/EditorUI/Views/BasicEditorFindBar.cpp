/*
 * Connects the find controls to the coordinator in both directions. Typing, the case toggle and
 * the buttons call the coordinator, and setState writes the find state it is given back into the
 * field, toggle, counter and match buttons. Keys meant for the field pass through an event filter
 * first, so Return, Escape and Ctrl+G act on the bar before an application shortcut can take them.
 * The coordinator is held weakly and tested before each use, so a bar that outlives it goes quiet
 * instead of failing.
 */
#include "EditorUI/Views/BasicEditorFindBar.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/BasicEditorIconButton.h"

#include "Shell/ShellIconImage.h"

#include <QKeyEvent>
#include <QTimer>

namespace EditorUI {

namespace {
constexpr int fieldMinimumWidth = 96;
// A field narrower than this holds too little of a query to be worth showing.
constexpr int fieldNarrowestWidth = 40;
} // namespace

BasicEditorFindBar::BasicEditorFindBar(EditorCoordinator* coordinator, QWidget* parent) : BasicEditorFloatingBar(parent), coordinator_(coordinator)
{
    setObjectName(QStringLiteral("editor.findBar"));
    icon_ = new QLabel(this);
    if (const auto image = Shell::makeSystemSymbolImage(QStringLiteral("magnifyingglass"), QString()))
        icon_->setPixmap(Shell::templatePixmap(*image, QSizeF(11, 11), devicePixelRatioF(), QColor(128, 128, 128)));
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("editor.findBar.field"));
    field_->setPlaceholderText(tr("Find"));
    field_->setFrame(false);
    field_->setFont(monospacedFont(11.5));
    field_->setMinimumWidth(fieldMinimumWidth);
    field_->setMaximumWidth(150);
    field_->installEventFilter(this);
    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("editor.findBar.counter"));
    counter_->setFont(monospacedFont(10.5));
    counter_->setForegroundRole(QPalette::PlaceholderText);
    caseToggle_ = new QToolButton(this);
    caseToggle_->setObjectName(QStringLiteral("editor.findBar.case"));
    caseToggle_->setText(QStringLiteral("Aa"));
    caseToggle_->setFont(monospacedFont(10.5, QFont::Medium));
    caseToggle_->setCheckable(true);
    caseToggle_->setAutoRaise(true);
    // Clicking the toggle leaves the keyboard in the field, so typing can go on.
    caseToggle_->setFocusPolicy(Qt::NoFocus);
    caseToggle_->setToolTip(tr("Case sensitive"));
    previous_ = new BasicEditorIconButton(QStringLiteral("chevron.up"), tr("Previous match (Shift+Return)"), this);
    next_ = new BasicEditorIconButton(QStringLiteral("chevron.down"), tr("Next match (Return)"), this);
    close_ = new BasicEditorIconButton(QStringLiteral("xmark"), tr("Close find (Esc)"), this);
    // Controls stand in the row in this order. The casts give the braced list a single element
    // type, which cannot be deduced from a mix of pointer classes.
    for (QWidget* child : { static_cast<QWidget*>(icon_), static_cast<QWidget*>(field_), static_cast<QWidget*>(counter_),
             static_cast<QWidget*>(caseToggle_), static_cast<QWidget*>(previous_), static_cast<QWidget*>(next_), static_cast<QWidget*>(close_) })
        row()->addWidget(child);
    setFocusProxy(field_);

    // textEdited reports the user's typing but not setText, so setState can rewrite the field
    // without starting another search. In the same way the toggle's clicked stays silent under
    // setChecked.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (coordinator_)
            coordinator_->updateFindQuery(text);
    });
    connect(caseToggle_, &QToolButton::clicked, this, [this](bool checked) {
        if (coordinator_)
            coordinator_->setFindCaseSensitive(checked);
    });
    connect(previous_, &QAbstractButton::clicked, this, [this] { step(true); });
    connect(next_, &QAbstractButton::clicked, this, [this] { step(false); });
    connect(close_, &QAbstractButton::clicked, this, [this] { close(); });

    if (coordinator_)
        applyTheme(coordinator_->theme());
    takeKeyboard();
}

void BasicEditorFindBar::takeKeyboard()
{
    // The field is the timer's context object as well: if it is destroyed before the event loop
    // comes round, the call is dropped and the captured pointer is not touched.
    QTimer::singleShot(0, field_, [field = field_] {
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
    });
}

// Starts from the full bar on each call, so controls dropped at a narrow width return once there
// is room. Each later step runs only if the steps before it did not free enough.
void BasicEditorFindBar::fitWithin(int width)
{
    // What gives way first: the magnifying glass, room in the field, the case toggle, then the
    // match buttons (Return and Shift+Return still step). The field and close always stay.
    for (QWidget* each : { static_cast<QWidget*>(icon_), static_cast<QWidget*>(caseToggle_), static_cast<QWidget*>(previous_), static_cast<QWidget*>(next_) })
        each->show();
    field_->setMinimumWidth(fieldMinimumWidth);
    // Measured afresh at each test, because hiding a control or narrowing the field changes the
    // minimum size hint.
    const auto over = [&] { return minimumSizeHint().width() - width; };
    if (over() > 0)
        icon_->hide();
    // Takes just the missing pixels from the field, down to the floor: 30 too many gives 96 - 30 =
    // 66, while 80 too many would give 16 and so stops at 40.
    if (over() > 0)
        field_->setMinimumWidth(std::max(fieldMinimumWidth - over(), fieldNarrowestWidth));
    if (over() > 0)
        caseToggle_->hide();
    if (over() > 0) {
        previous_->hide();
        next_->hide();
    }
    BasicEditorFloatingBar::fitWithin(width);
}

QString BasicEditorFindBar::counterText(const EditorEngine::EditorFindState& state)
{
    if (state.query.isEmpty())
        return QString();
    if (state.matches.isEmpty())
        return QStringLiteral("0");
    // The index counts from zero and the display from one: index 2 of 12 matches reads "3/12".
    // With matches but no active one, it reads "1/12".
    return QStringLiteral("%1/%2").arg(state.activeMatchIndex.value_or(0) + 1).arg(state.matches.size());
}

void BasicEditorFindBar::setState(const EditorEngine::EditorFindState& state)
{
    // Rewriting the same text would move the cursor of the field being typed in.
    if (field_->text() != state.query)
        field_->setText(state.query);
    caseToggle_->setChecked(state.isCaseSensitive);
    // While a large text is searched, the count is on its way.
    const QString counter = coordinator_ && coordinator_->isFindSearching() ? QStringLiteral("…") : counterText(state);
    counter_->setText(counter);
    counter_->setVisible(!counter.isEmpty());
    // The buttons follow the matches in the state, whatever the counter shows during a search.
    previous_->setEnabled(!state.matches.isEmpty());
    next_->setEnabled(!state.matches.isEmpty());
    if (coordinator_)
        applyTheme(coordinator_->theme());
}

// Shared by the buttons and the keys. The keyboard ends up in the field either way, so Return can
// be pressed again after a click.
void BasicEditorFindBar::step(bool backward)
{
    if (!coordinator_)
        return;
    if (backward)
        coordinator_->findPrevious();
    else
        coordinator_->findNext();
    field_->setFocus(Qt::OtherFocusReason);
}

// Hides QWidget::close() inside this class: a plain close() here leaves the widget's visibility to
// the coordinator and does nothing once that is gone.
void BasicEditorFindBar::close()
{
    if (coordinator_)
        coordinator_->closeFindFocusingEditor();
}

bool BasicEditorFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the numeric keypad carries KeypadModifier; without masking it out, that key
        // would fail the comparisons with NoModifier and ShiftModifier.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool handled = (isReturn && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) || (key->key() == Qt::Key_Escape && mods == Qt::NoModifier)
            || (key->key() == Qt::Key_G && mods == Qt::ControlModifier);
        if (!handled)
            return false;
        // Claimed before any shortcut sees it; acted on when it arrives as a key press.
        event->accept();
        // Accepting the override makes Qt deliver the same key again as a KeyPress. Acting here
        // too would step twice for one press.
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        if (key->key() == Qt::Key_Escape) {
            close();
        } else if (key->key() == Qt::Key_G) {
            // A disabled next button answers no shortcut.
            if (next_->isEnabled())
                step(false);
        } else if (mods == Qt::ShiftModifier) {
            step(true);
        } else {
            step(false);
        }
        return true;
    }
    return BasicEditorFloatingBar::eventFilter(watched, event);
}

} // namespace EditorUI

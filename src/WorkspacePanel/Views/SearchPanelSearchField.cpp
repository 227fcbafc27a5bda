#include "WorkspacePanel/Views/SearchPanelSearchField.h"

#include "WorkspacePanel/Views/WorkspacePanelFocusRegistration.h"
#include "WorkspacePanel/Views/WorkspacePanelKeys.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QKeyEvent>
#include <QPointer>

namespace WorkspacePanel {

SearchPanelSearchField::SearchPanelSearchField(std::shared_ptr<AppMessaging::KavrelloTimerSource> timers, QWidget* parent)
    : QLineEdit(parent)
    , timers_(std::move(timers))
{
    setObjectName(QStringLiteral("rightPanel.search.input"));
    setAccessibleName(objectName());
    setPlaceholderText(tr("Search"));
    setClearButtonEnabled(true);
    setFont(WorkspacePanelTheme::font(12));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (onTextChange)
            onTextChange(text);
    });
}

void SearchPanelSearchField::showText(const QString& text)
{
    if (this->text() != text) {
        const QSignalBlocker quiet(this);
        setText(text);
    }
}

void SearchPanelSearchField::keyPressEvent(QKeyEvent* event)
{
    if (!WorkspacePanelKeys::hasCommandModifier(*event)) {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (onMoveSelection)
                onMoveSelection(event->key() == Qt::Key_Up ? -1 : 1);
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Typed text goes out first, so the result opened belongs to it.
            if (onTextChange)
                onTextChange(text());
            if (onSubmit)
                onSubmit();
            event->accept();
            return;
        default:
            break;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void SearchPanelSearchField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // At the end of the text (UTF-16 units, so after a last emoji too).
    setCursorPosition(int(text().size()));
}

void SearchPanelSearchField::focusSearchField()
{
    focusTask_.clear(); // the older task's attempts are cancelled
    int due = 0;
    for (std::size_t number = 0; number < focusAttemptDelays.size(); ++number) {
        due += focusAttemptDelays[number];
        auto timer = timers_->makeTimer();
        timer->start(due, [self = QPointer<SearchPanelSearchField>(this), number] {
            if (self)
                self->attempt(number);
        });
        focusTask_.push_back(std::move(timer));
    }
}

void SearchPanelSearchField::attempt(std::size_t number)
{
    QWidget* window = this->window();
    if (!window)
        return;
    if (number != 0 && windowFocusIsHeldElsewhere(window)) {
        // Someone holds focus now (this field, or a view the user went to): the task is over.
        for (const auto& pending : focusTask_)
            pending->stop();
        return;
    }
    // The compositor may refuse to activate the window; focus then waits for it.
    window->raise();
    window->activateWindow();
    setFocus(Qt::OtherFocusReason);
    setCursorPosition(int(text().size()));
}

} // namespace WorkspacePanel

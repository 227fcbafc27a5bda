/*
 * Turns the active file's language server readiness into one floating notice and keeps it placed
 * over that file's editor. Store and readiness signals lead to refresh, which asks presentation
 * what to show, fills the widgets and calls place. There the row is sized and moved, and the text
 * view is told how much of it is covered. Event filters on the parent and on the followed editor's
 * widgets call place again when their geometry or visibility changes. shown_ holds the outcome of
 * the last refresh, and the dismissal keys are kept across refreshes.
 */
#include "EditorWorkbench/Views/KavrelloLSPReadinessBanner.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorCompletionPopup.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorPanelLayout.h"

#include "Shell/ShellIconImage.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>

namespace EditorWorkbench {

namespace State = LSPDomain::ReadinessState;
using LSPDomain::LanguageServerReadinessIssue;
using LSPDomain::LanguageServerRemediation;

namespace {

// Problems get fixed colours; the secondary tint is the palette's text colour at 55% opacity, so
// it follows the theme.
QColor tintColor(KavrelloLSPReadinessBanner::Tint tint, const QPalette& palette)
{
    switch (tint) {
    case KavrelloLSPReadinessBanner::Tint::orange:
        return QColor(255, 149, 0);
    case KavrelloLSPReadinessBanner::Tint::red:
        return QColor(255, 59, 48);
    case KavrelloLSPReadinessBanner::Tint::secondary:
        break;
    }
    QColor secondary = palette.color(QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    return secondary;
}

// Builds the notice for one issue or advisory. The dismissal key is the path, a # and the
// requirement ID, such as /src/a.ts#server-binary. presentation builds the same string to look a
// dismissal up, so the two places must change together.
KavrelloLSPReadinessBanner::Presentation issuePresentation(const LanguageServerReadinessIssue& issue, const EditorWorkbenchLanguageServerReadiness& readiness,
    const QString& icon, KavrelloLSPReadinessBanner::Tint tint)
{
    KavrelloLSPReadinessBanner::Presentation shown;
    shown.icon = icon;
    shown.tint = tint;
    shown.title = issue.title;
    // The file is ready with its server missing from the search path only when the server can
    // start without it: the title says so, not only that it is missing.
    if (tint == KavrelloLSPReadinessBanner::Tint::secondary && issue.requirementID == u"server-binary")
        shown.title += QStringLiteral(" \u2014 it starts through npx");
    shown.detail = readiness.serverName + QStringLiteral(": ") + issue.explanation;
    shown.issue = issue;
    shown.dismissKey = readiness.fileURL.path() + u'#' + issue.requirementID;
    return shown;
}

// Decides whether an issue gets an action button: only remedies that run commands or create a file
// do. With another kind, or no remedy, the notice is text alone.
bool runsSomething(const std::optional<LanguageServerReadinessIssue>& issue)
{
    if (!issue || !issue->remediation)
        return false;
    const auto kind = issue->remediation->kind;
    return kind == LanguageServerRemediation::Kind::runCommand || kind == LanguageServerRemediation::Kind::runCommands
        || kind == LanguageServerRemediation::Kind::createFile;
}

// The first sentence of a failure: the cause, without the advice that follows it.
QString firstSentence(const QString& text)
{
    // The cut is at a full stop followed by a space, so a dot inside a name does not end the
    // sentence: "Cannot run server.js. Install it." gives "Cannot run server.js". Without such a
    // break the whole text is kept, less one final full stop.
    const QString trimmed = text.trimmed();
    const qsizetype end = trimmed.indexOf(QStringLiteral(". "));
    QString sentence = end < 0 ? trimmed : trimmed.left(end);
    if (sentence.endsWith(u'.'))
        sentence.chop(1);
    return sentence;
}

// Shortens a remedy's title to fit the button: "Install the server" gives "Install". refresh puts
// the full title in the button's tooltip. A title with no words comes back unchanged.
QString firstWord(const QString& title)
{
    const QStringList words = title.split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? title : words.first();
}

} // namespace

KavrelloLSPReadinessBanner::KavrelloLSPReadinessBanner(EditorWorkbenchStore& store, QWidget* parent)
    : QWidget(parent)
    , store_(&store)
{
    setObjectName(QStringLiteral("editor.lspReadinessBanner"));
    setAccessibleName(QStringLiteral("editor.lspReadinessBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 6, 5);
    row->setSpacing(7);
    icon_ = new QLabel(this);
    icon_->setFixedSize(12, 12);
    row->addWidget(icon_);
    progress_ = new QProgressBar(this);
    // Minimum and maximum both 0 make Qt show a busy indicator, as no share of the work done is
    // known.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(28, 6);
    row->addWidget(progress_);
    title_ = new QLabel(this);
    QFont font = title_->font();
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    title_->setFont(font);
    // Titles quote issues and failure reasons; as plain text, a < in them is shown and not read as
    // markup.
    title_->setTextFormat(Qt::PlainText);
    row->addWidget(title_, 1);
    action_ = new QPushButton(this);
    QFont small = action_->font();
    small.setPixelSize(11);
    action_->setFont(small);
    row->addWidget(action_);
    dismiss_ = new QToolButton(this);
    dismiss_->setAutoRaise(true);
    dismiss_->setToolTip(tr("Dismiss"));
    dismiss_->setAccessibleName(tr("Dismiss"));
    dismiss_->setIconSize(QSize(9, 9));
    row->addWidget(dismiss_);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 31));
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 1);
    setGraphicsEffect(shadow);

    connect(action_, &QPushButton::clicked, this, &KavrelloLSPReadinessBanner::runAction);
    connect(dismiss_, &QToolButton::clicked, this, [this] {
        // The key is stored before refresh runs, so that presentation already skips this notice
        // and can bring up the file's next advisory.
        if (shown_ && shown_->dismissKey)
            dismissedKeys_.insert(*shown_->dismissKey);
        refresh();
    });
    connect(&store, &EditorWorkbenchStore::windowStateChanged, this, &KavrelloLSPReadinessBanner::refresh);
    connect(&store.languageServers(), &EditorWorkbenchLanguageServers::languageServerReadinessChanged, this, &KavrelloLSPReadinessBanner::refresh);
    if (parent)
        parent->installEventFilter(this);
    refresh();
}

// Maps a readiness state to a notice, or to nullopt when there is nothing to show. The result
// depends on the arguments alone. Keys start with the file's path, so a dismissal in one file does
// not hide the same issue in another. A state not tested for here shows nothing.
std::optional<KavrelloLSPReadinessBanner::Presentation> KavrelloLSPReadinessBanner::presentation(
    const EditorWorkbenchLanguageServerReadiness& readiness, const QSet<QString>& dismissedKeys)
{
    const QString path = readiness.fileURL.path();
    if (const auto* ready = std::get_if<State::Ready>(&readiness.state)) {
        // With advisories A and B, dismissing A lets the next refresh show B; once both are
        // dismissed, nothing shows.
        for (const auto& advisory : ready->advisories) {
            if (!dismissedKeys.contains(path + u'#' + advisory.requirementID))
                return issuePresentation(advisory, readiness, QStringLiteral("info.circle"), Tint::secondary);
        }
        return std::nullopt;
    }
    if (const auto* blocked = std::get_if<State::Blocked>(&readiness.state)) {
        // Issues come first, and advisories stand in only when there are none. Only the first
        // entry counts: while it is the first and is dismissed, the entries after it stay hidden
        // too, unlike in the ready state above.
        const auto& list = blocked->issues.empty() ? blocked->advisories : blocked->issues;
        if (list.empty() || dismissedKeys.contains(path + u'#' + list.front().requirementID))
            return std::nullopt;
        return issuePresentation(list.front(), readiness, QStringLiteral("exclamationmark.triangle.fill"), Tint::orange);
    }
    if (const auto* remediating = std::get_if<State::Remediating>(&readiness.state)) {
        // No dismissal key is set, so refresh hides the dismiss button and a running remedy's
        // notice stays until the readiness changes. An issue without a remedy lends its own title.
        Presentation shown;
        shown.icon = QStringLiteral("gearshape.2.fill");
        shown.title = (remediating->issue.remediation ? remediating->issue.remediation->title : remediating->issue.title) + QChar(0x2026);
        shown.isRemediating = true;
        return shown;
    }
    if (const auto* degraded = std::get_if<State::Degraded>(&readiness.state)) {
        // One key per file whatever the reason: after a dismissal, a later failure with another
        // cause is hidden for this file as well.
        const QString key = path + QStringLiteral("#degraded");
        if (dismissedKeys.contains(key))
            return std::nullopt;
        Presentation shown;
        shown.icon = QStringLiteral("bolt.slash.fill");
        shown.tint = Tint::red;
        // The cause is said, not only that the server is down; the whole text is the tooltip.
        const QString cause = firstSentence(degraded->reason);
        shown.title = readiness.serverName + QStringLiteral(" language server is not running") + (cause.isEmpty() ? QString() : QStringLiteral(": ") + cause);
        shown.detail = degraded->reason;
        shown.isRetry = true;
        shown.dismissKey = key;
        return shown;
    }
    return std::nullopt;
}

// Looks up the readiness by the active tab's buffer, and gives nullopt for a tab that is not a
// local file. store_ is a guarded pointer, so it reads as null once the store is destroyed.
std::optional<EditorWorkbenchLanguageServerReadiness> KavrelloLSPReadinessBanner::activeReadiness() const
{
    if (!store_)
        return std::nullopt;
    const auto tab = store_->activeTab();
    if (!tab || !tab->bufferID.isLocalFile())
        return std::nullopt;
    return store_->languageServers().readiness(tab->bufferID);
}

void KavrelloLSPReadinessBanner::refresh()
{
    const auto readiness = activeReadiness();
    // The notice and its file are replaced together, because runAction later sends the action to
    // the file stored here and does not look up the active tab again.
    shown_ = readiness ? presentation(*readiness, dismissedKeys_) : std::nullopt;
    shownFile_ = readiness ? std::optional(readiness->fileURL) : std::nullopt;
    if (!shown_) {
        hide();
        // With nothing to show, the editor is let go: the event filters come off and the text gets
        // back the room kept for the notice.
        follow(nullptr);
        setCoveredText(nullptr, 0);
        return;
    }
    const Presentation& shown = *shown_;
    progress_->setVisible(shown.isRemediating);
    icon_->setVisible(!shown.isRemediating);
    if (const auto image = Shell::makeSystemSymbolImage(shown.icon, QString()))
        icon_->setPixmap(Shell::templatePixmap(*image, QSizeF(10, 10), devicePixelRatioF(), tintColor(shown.tint, palette())));
    title_->setText(shown.title);
    const QString tip = shown.detail ? *shown.detail : shown.title;
    setToolTip(tip);
    setAccessibleDescription(tip);

    if (shown.isRetry) {
        action_->setText(tr("Retry"));
        // The button is reused from one notice to the next, so the tooltip of an earlier remedy
        // has to be cleared.
        action_->setToolTip(QString());
        action_->setDefault(true);
        action_->show();
    } else if (runsSomething(shown.issue)) {
        const QString title = shown.issue->remediation->title;
        action_->setText(firstWord(title));
        action_->setToolTip(title);
        // Prominent for problems, plain for advice.
        action_->setDefault(shown.tint != Tint::secondary);
        action_->show();
    } else {
        action_->hide();
    }
    dismiss_->setVisible(shown.dismissKey.has_value());
    if (const auto image = Shell::makeSystemSymbolImage(QStringLiteral("xmark"), QString())) {
        QColor tertiary = palette().color(QPalette::WindowText);
        tertiary.setAlphaF(0.35f);
        dismiss_->setIcon(QIcon(Shell::templatePixmap(*image, QSizeF(9, 9), devicePixelRatioF(), tertiary)));
    }
    show();
    // Siblings created after the banner would otherwise be stacked over it.
    raise();
    place();
    // A tab just chosen gets its editor after this notice heard of it: placed again once it has.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Another refresh may have cleared the notice between queuing and running. The banner
            // is also the call's context object, so the call is dropped if the banner is destroyed
            // first.
            if (shown_)
                place();
        },
        Qt::QueuedConnection);
}

// Acts on the notice last shown. A retry notice carries no issue and an issue notice is no retry,
// so the two branches cannot compete.
void KavrelloLSPReadinessBanner::runAction()
{
    if (!store_ || !shown_ || !shownFile_)
        return;
    if (shown_->isRetry)
        store_->languageServers().retryLanguageServer(*shownFile_);
    else if (shown_->issue)
        store_->languageServers().remediateLanguageServerIssue(shown_->issue->requirementID, *shownFile_);
}

// Searches the parent's descendants for the visible editor that uses the active file's
// coordinator. It is null while a tab just chosen has no such editor yet, and place then falls
// back to the parent's own area.
EditorUI::BasicEditorContent* KavrelloLSPReadinessBanner::activeContent() const
{
    QWidget* host = parentWidget();
    const auto tab = store_ ? store_->activeTab() : std::nullopt;
    const EditorUI::EditorCoordinator* active = tab ? store_->existingCoordinator(tab->bufferID) : nullptr;
    if (!host || !active)
        return nullptr;
    for (EditorUI::BasicEditorContent* content : host->findChildren<EditorUI::BasicEditorContent*>()) {
        if (content->coordinator() == active && content->isVisible())
            return content;
    }
    return nullptr;
}

void KavrelloLSPReadinessBanner::follow(EditorUI::BasicEditorContent* content)
{
    // The same editor again leaves the filters as they are, which matters because place calls this
    // each time it runs.
    if (followed_.data() == static_cast<QObject*>(content))
        return;
    // The old widgets are released before the new ones are stored, so one editor at most is
    // watched. The guarded pointers read as null if those widgets have been destroyed meanwhile.
    if (followedArea_)
        followedArea_->removeEventFilter(this);
    if (followedPopup_)
        followedPopup_->removeEventFilter(this);
    followed_ = content;
    followedArea_ = content ? content->editorArea() : nullptr;
    followedPopup_ = content ? content->completionPopup() : nullptr;
    if (content) {
        // The text area changes size as the references and problems panels open and close.
        followedArea_->installEventFilter(this);
        followedPopup_->installEventFilter(this);
    }
}

// Tells a text view how much of its bottom is covered and first resets the view told before, so
// that an editor left behind keeps no empty strip. A null text does only the reset.
void KavrelloLSPReadinessBanner::setCoveredText(EditorUI::EditorTextView* text, double height)
{
    if (coveredText_.data() != static_cast<QObject*>(text)) {
        // A text view being destroyed is no longer one: only a whole one is told.
        if (auto* old = qobject_cast<EditorUI::EditorTextView*>(coveredText_.data()))
            old->setObscuredBottom(0);
        coveredText_ = text;
    }
    if (text)
        text->setObscuredBottom(height);
}

void KavrelloLSPReadinessBanner::place()
{
    QWidget* host = parentWidget();
    if (!host || placing_)
        return;
    // Showing and hiding below come back here through the followed widgets' events.
    const QScopedValueRollback guard(placing_, true);
    // Without a notice this is null even if an editor is open, so the steps below drop the
    // filters, hide the banner and release the covered text.
    EditorUI::BasicEditorContent* content = shown_ ? activeContent() : nullptr;
    follow(content);
    // The active file's text, above its panels and bottom bar; without one, the host above the
    // editor's bottom bar.
    const QWidget* area = content ? content->editorArea() : nullptr;
    // Mapped to the parent's coordinates, as move() takes those and the text area may lie several
    // widgets deeper.
    const QRect room = area ? QRect(area->mapTo(host, QPoint(0, 0)), area->size())
                            : QRect(0, 0, host->width(), host->height() - int(EditorUI::BasicEditorPanelLayout::bottomBarHeight));
    // The width the row wants with its title on one line; a narrower editor wraps the title
    // rather than cut it.
    title_->setWordWrap(false);
    // Word wrap changes what the row asks for, so the layout's cached sizes are thrown away before
    // each measurement.
    layout()->invalidate();
    const int ideal = layout()->sizeHint().width();
    // Keeps 14 pixels free on each side. In a room 400 wide, a row that wants 500 gets 372 and
    // wraps, while one that wants 300 keeps its 300 on one line. A room narrower than 28 gives 0
    // and not a negative width.
    const int width = std::min(ideal, std::max(0, room.width() - 28));
    title_->setWordWrap(width < ideal);
    layout()->invalidate();
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->sizeHint().height();
    resize(width, height);
    // Centred, with its lower edge 12 pixels above the room's: a room from 50 to 650 and a banner
    // 28 high give y = 50 + 600 - 28 - 12 = 610.
    move(room.left() + (room.width() - width) / 2, room.top() + room.height() - height - 12);

    // The completion list the user is reading wins over the notice.
    const QWidget* list = content ? content->completionPopup() : nullptr;
    // Compares with the geometry just set, so this has to follow resize and move.
    const bool underList = list && list->isVisible() && QRect(list->mapTo(host, QPoint(0, 0)), list->size()).intersects(geometry());
    setVisible(shown_ && !underList);
    EditorUI::EditorTextView* text = content ? content->surface()->textView() : nullptr;
    double covered = 0;
    // Stepping aside for the list keeps the room it left: the text does not move under the list.
    if (text && shown_) {
        const QRect viewport(text->viewport()->mapTo(host, QPoint(0, 0)), text->viewport()->size());
        // Counts from the banner's top edge to the end of the viewport, so the gap below the
        // banner is included: a viewport ending at 650 and a banner at 610 give 40, which is 28 +
        // 12.
        if (viewport.intersects(geometry()))
            covered = viewport.top() + viewport.height() - y();
    }
    setCoveredText(text, covered);
}

// Only watches: the event is passed on to the base class and still reaches its widget. The
// parent's resize matters while the banner is visible, but the followed widgets are heard whenever
// there is a notice, even a hidden one, because the completion list's hiding is what brings the
// banner back.
bool KavrelloLSPReadinessBanner::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && type == QEvent::Resize && isVisible())
        place();
    else if (watched && (watched == followedArea_.data() || watched == followedPopup_.data())
        && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Move || type == QEvent::Resize) && shown_)
        place();
    return QWidget::eventFilter(watched, event);
}

void KavrelloLSPReadinessBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on pixel centres and keeps all of it inside
    // the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    // A capsule on one line; a wrapped title keeps the same rounding at the corners.
    const qreal radius = std::min(capsule.height() / 2, 13.0);
    path.addRoundedRect(capsule, radius, radius);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.94f);
    painter.fillPath(path, fill);
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.14f * 0.6f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
}

} // namespace EditorWorkbench

/*
 * Shows the documents of a comparison bundle under each other in one scrolling list, a header and
 * a diff for each. Section heights are worked out from the documents beforehand, so positions are
 * known while the diffs, which are made only near the visible part, do not exist yet. setBundle()
 * loads the controller and rebuilds the sections; from then on `sections_[i]` belongs to
 * `bundle_.documents[i]`. Search and change stepping go to the controller, whose signals come back
 * to refresh() and followReveal(). Edits the disk refused go to the keeper attached to each diff's
 * write-back.
 */
#include "EditorUI/Diff/EditorAllChangesView.h"

#include "EditorUI/Diff/DiffEditorSetup.h"
#include "EditorUI/Diff/DiffKeptEdits.h"
#include "EditorUI/Diff/EditorDiffPaneView.h"
#include "EditorUI/Diff/UnifiedDiffEditorView.h"

#include "EditorDomain/EditorComparisonUnifiedDiffBuilder.h"

#include "Shell/ShellIconImage.h"

#include <QEasingCurve>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace EditorUI {

using EditorDomain::EditorComparisonDocument;
using EditorDomain::EditorComparisonUnifiedDiffBuilder;
using EditorDomain::EditorDiffViewMode;

namespace {

// A new task only when the title, the number of documents or the number of hunks changed.
QString bundleSignature(const EditorDomain::EditorComparisonBundle& bundle)
{
    return bundle.title + u'#' + DiffEditorSetup::contentSignature(bundle.documents);
}

QString documentPath(const EditorComparisonDocument& document)
{
    // Empty when the document has no preferred ID; the section then shows the document's title and
    // no path, and revealSection() cannot find it.
    if (const auto id = document.preferredDocumentID())
        return id->rawValue;
    return {};
}

QFont sizedFont(int pixels, QFont::Weight weight, bool monospaced = false)
{
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QLabel* symbolLabel(const QString& symbol, QWidget* parent)
{
    auto* label = new QLabel(parent);
    if (const auto image = Shell::makeSystemSymbolImage(symbol, symbol))
        label->setPixmap(Shell::templatePixmap(*image, QSizeF(11, 11), label->devicePixelRatioF(), label->palette().color(QPalette::PlaceholderText)));
    return label;
}

QLabel* textLabel(const QString& text, const QFont& font, QPalette::ColorRole role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setForegroundRole(role);
    return label;
}

} // namespace

// The height of a diff's rows before its editor exists. It has to agree with what the editor then
// shows, since the section's body gets a fixed height from it.
int EditorAllChangesView::sectionHeight(const EditorComparisonDocument& document, EditorDiffViewMode viewMode)
{
    // No rows to count here, so the body gets a flat height.
    if (document.isBinary || document.hunks.empty())
        return 96;
    // Rows of text and the widget rows between them both take a line of height.
    const auto rows = [](const EditorComparisonDocument& side) {
        const auto projection = EditorComparisonUnifiedDiffBuilder::build(side);
        return projection.visibleRowCount + qint64(projection.widgetRows.size());
    };
    qint64 count = rows(document);
    // Side by side, the reversed document is counted too and the taller side decides: 20 rows
    // against 25 give 25 lines plus 10 pixels.
    if (viewMode == EditorDiffViewMode::sideBySide)
        count = std::max(count, rows(document.reversed()));
    // At least one line, so a projection without rows still gets a body.
    return int(std::max<qint64>(count, 1) * lineHeight + 10);
}

// The view starts with a keeper of its own, so refused edits have a place until setKeptEdits()
// hands over a shared one. The bundle is set last, because rebuilding needs the list, its layout,
// the pinned header and the animation.
EditorAllChangesView::EditorAllChangesView(const EditorDomain::EditorComparisonBundle& bundle, EditorEngine::EditorThemeMode themeMode,
    const std::optional<QString>& themeSelectionRaw, EditorDiffViewMode viewMode, QWidget* parent)
    : QWidget(parent)
    , themeMode_(themeMode)
    , themeSelectionRaw_(themeSelectionRaw)
    , viewMode_(viewMode)
    , keeper_(std::make_shared<DiffKeptEdits>())
{
    setObjectName(QStringLiteral("editor.allChangesList"));
    controller_ = new AllChangesController(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const DiffEditorSetup::ReviewToolbar toolbar = DiffEditorSetup::makeReviewToolbar(this);
    search_ = toolbar.search;
    matchCount_ = toolbar.matchCount;
    auto* previousMatch = toolbar.previousMatch;
    auto* nextMatch = toolbar.nextMatch;
    // refresh() shows these only while there is text to search for.
    searchControls_ = { matchCount_, previousMatch, nextMatch, toolbar.clearSearch };
    auto* previousChange = toolbar.previousChange;
    auto* nextChange = toolbar.nextChange;
    toolbarEnd_ = toolbar.end;
    layout->addWidget(toolbar.bar);
    layout->addWidget(DiffEditorSetup::makeRule(Qt::Horizontal, this));

    list_ = new QScrollArea(this);
    list_->setObjectName(QStringLiteral("editor.allChanges.list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setFocusPolicy(Qt::StrongFocus);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; the scroll area takes ownership in setWidget().
    content_ = new QWidget;
    sectionsLayout_ = new QVBoxLayout(content_);
    sectionsLayout_->setContentsMargins(0, 0, 0, 0);
    sectionsLayout_->setSpacing(0);
    list_->setWidget(content_);
    // A child of the viewport and not of the content, so it stays in place while the sections
    // scroll under it.
    pinned_ = new QWidget(list_->viewport());
    pinned_->hide();
    layout->addWidget(list_, 1);
    scrollAnimation_ = new QPropertyAnimation(list_->verticalScrollBar(), "value", this);
    scrollAnimation_->setEasingCurve(QEasingCurve::InOutQuad);

    // These names are the keys refresh() looks the markers up by, so both places must change
    // together.
    for (const char* name : { "matchCount", "changeCount", "revealDoc", "revealLine" }) {
        const QString id = QStringLiteral("editor.allChanges.") + QLatin1String(name);
        markers_.insert(QLatin1String(name), DiffEditorSetup::makeMarker(id, this));
    }

    // Key presses are watched on the list, which has the focus, and resizes on its viewport.
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    // The scroll animation drives this value too, so sections are made and the header changes
    // while it runs.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        makeVisibleDiffs();
        updatePinnedHeader();
    });
    connect(search_, &QLineEdit::textChanged, controller_, &AllChangesController::setSearchText);
    // Return also moves the focus to the list, so the arrow keys step through the changes from
    // there.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        controller_->moveMatch(1);
        list_->setFocus(Qt::OtherFocusReason);
    });
    connect(previousMatch, &QToolButton::clicked, controller_, [this] { controller_->moveMatch(-1); });
    connect(nextMatch, &QToolButton::clicked, controller_, [this] { controller_->moveMatch(1); });
    connect(previousChange, &QToolButton::clicked, controller_, [this] { controller_->moveChange(-1); });
    connect(nextChange, &QToolButton::clicked, controller_, [this] { controller_->moveChange(1); });
    connect(controller_, &AllChangesController::changed, this, &EditorAllChangesView::refresh);
    connect(controller_, &AllChangesController::revealChanged, this, &EditorAllChangesView::followReveal);
    setBundle(bundle);
    // Called directly, so the counts, markers and search controls have their first state whatever
    // signals loading sent.
    refresh();
}

void EditorAllChangesView::setBundle(const EditorDomain::EditorComparisonBundle& bundle)
{
    const QString signature = bundleSignature(bundle);
    // An equal signature returns before anything is touched, so the diffs already made and the
    // scroll position stay.
    if (!bundleSignature_.isNull() && signature == bundleSignature_)
        return;
    bundleSignature_ = signature;
    bundle_ = bundle;
    // Loaded before the sections are rebuilt, since a diff made there takes its reveal from the
    // controller.
    controller_->load(bundle_.documents);
    rebuildSections();
}

qsizetype EditorAllChangesView::sectionIndex(const QString& docID) const
{
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (sections_[i].docID == docID)
            return qsizetype(i);
    }
    return -1;
}

QWidget* EditorAllChangesView::sectionDiff(const QString& docID) const
{
    const qsizetype index = sectionIndex(docID);
    return index < 0 ? nullptr : sections_[size_t(index)].diff.data();
}

int EditorAllChangesView::sectionTop(const QString& docID) const
{
    const qsizetype index = sectionIndex(docID);
    return index < 0 ? -1 : sections_[size_t(index)].top;
}

QWidget* EditorAllChangesView::makeHeader(const Section& section, QWidget* parent) const
{
    auto* header = new QWidget(parent);
    // The same 30 pixels are counted in a section's height and given to the pinned header; change
    // them together.
    header->setFixedHeight(30);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Window);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(symbolLabel(QStringLiteral("doc.text"), header));
    auto* name = textLabel(section.name, sizedFont(12, QFont::DemiBold), QPalette::WindowText, header);
    name->setObjectName(QStringLiteral("editor.allChanges.sectionName"));
    row->addWidget(name);
    if (!section.path.isEmpty()) {
        auto* path = textLabel(section.path, sizedFont(10, QFont::Normal), QPalette::PlaceholderText, header);
        // Shortened in the middle to 420 pixels, which keeps both the start of the path and the
        // file name; the tooltip has it whole.
        path->setText(path->fontMetrics().elidedText(section.path, Qt::ElideMiddle, 420));
        path->setToolTip(section.path);
        row->addWidget(path);
    }
    row->addStretch(1);
    row->addWidget(textLabel(section.sides, sizedFont(10, QFont::Medium, true), QPalette::PlaceholderText, header));
    column->addLayout(row, 1);
    column->addWidget(DiffEditorSetup::makeRule(Qt::Horizontal, header));
    return header;
}

void EditorAllChangesView::rebuildSections()
{
    // A running animation aims at a position among the old sections.
    scrollAnimation_->stop();
    // takeAt() only takes the item out of the layout, so the widget and the item are both deleted
    // here. A stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = sectionsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    sections_.clear();
    // Reset, so the next pinned header is built anew even when the same index is reached again:
    // that index now belongs to another section.
    pinnedIndex_ = -1;
    pinned_->hide();
    if (bundle_.documents.empty()) {
        // An empty bundle counts as loading when its title contains the word, in upper or lower
        // case; otherwise there is nothing to show.
        const bool loading = bundle_.title.contains(QStringLiteral("loading"), Qt::CaseInsensitive);
        auto* state = new QWidget(content_);
        auto* column = new QVBoxLayout(state);
        column->setContentsMargins(0, 60, 0, 60);
        column->setSpacing(10);
        if (loading) {
            state->setObjectName(QStringLiteral("editor.allChanges.loading"));
            auto* progress = new QProgressBar(state);
            // A range of 0 to 0 makes the bar a busy indicator without a percentage.
            progress->setRange(0, 0);
            progress->setTextVisible(false);
            progress->setFixedSize(80, 6);
            column->addWidget(progress, 0, Qt::AlignHCenter);
        }
        auto* text = textLabel(loading ? tr("Loading changes…") : tr("No changes to display"), sizedFont(12, QFont::Medium), QPalette::PlaceholderText, state);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        sectionsLayout_->addWidget(state);
        sectionsLayout_->addStretch(1);
        return;
    }
    int top = 0;
    for (const auto& document : bundle_.documents) {
        Section section;
        section.docID = document.id;
        section.path = documentPath(document);
        // The last part of the path: "src/ui/View.cpp" gives "View.cpp".
        section.name = section.path.isEmpty() ? document.title : section.path.section(u'/', -1);
        section.sides = document.left.title + QStringLiteral(" → ") + document.right.title;
        section.widget = new QWidget(content_);
        auto* column = new QVBoxLayout(section.widget);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(makeHeader(section, section.widget));
        section.body = new QWidget(section.widget);
        // The rows, and room for a horizontal scroll bar under them: here scroll bars take space.
        const int bodyHeight = sectionHeight(document, viewMode_) + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // Fixed while the body is still empty, so making the diff later does not move the sections
        // below it.
        section.body->setFixedHeight(bodyHeight);
        // The header, the diff and the separator line under it.
        section.top = top;
        section.height = 30 + bodyHeight + 1;
        // Bodies of 200 and 100 pixels give sections of 231 and 131, so the tops are 0 and 231,
        // and a third section would start at 362.
        top += section.height;
        auto* bodyLayout = new QVBoxLayout(section.body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        column->addWidget(section.body);
        column->addWidget(DiffEditorSetup::makeRule(Qt::Horizontal, section.widget));
        sectionsLayout_->addWidget(section.widget);
        sections_.push_back(std::move(section));
    }
    // Takes up spare room in a tall viewport; otherwise the sections would be spread out and no
    // longer lie at their computed tops.
    sectionsLayout_->addStretch(1);
    makeVisibleDiffs();
}

void EditorAllChangesView::makeVisibleDiffs()
{
    // Nothing is made while the view is hidden or has no height; showEvent() and the viewport's
    // resize call this again.
    if (!isVisible() || list_->viewport()->height() <= 0)
        return;
    // Sections a screen above and below the view too, so scrolling finds them made.
    const int height = list_->viewport()->height();
    // With a viewport of 500 scrolled to 1000, the span runs from 500 to 2000: a section ending at
    // exactly 500 is left out, one starting at 2000 is made.
    const int top = list_->verticalScrollBar()->value() - height;
    const int bottom = list_->verticalScrollBar()->value() + 2 * height;
    const auto& reveal = controller_->reveal();
    for (size_t i = 0; i < sections_.size(); ++i) {
        Section& section = sections_[i];
        // A diff once made is kept when it scrolls out of the span, so its editor and pending text
        // stay.
        if (section.diff || section.top + section.height <= top || section.top > bottom)
            continue;
        const EditorComparisonDocument& document = bundle_.documents[i];
        // followReveal() can only reach diffs that exist, so one made later picks up the
        // controller's current reveal here.
        std::optional<EditorDiffReveal> embedded;
        if (reveal && reveal->docID == section.docID)
            embedded = EditorDiffReveal { reveal->line, reveal->token };
        QWidget* diff = nullptr;
        if (viewMode_ == EditorDiffViewMode::sideBySide)
            diff = new EditorDiffPaneView(document, false, themeMode_, themeSelectionRaw_, embedded, 0, nullptr, std::nullopt, section.body);
        else
            diff = new UnifiedDiffEditorView(document, themeMode_, themeSelectionRaw_, embedded, 0, nullptr, std::nullopt, section.body);
        section.body->layout()->addWidget(diff);
        section.diff = diff;
        // An edit the disk refused is kept for the review, which shows the disk.
        keeper_->attach(sectionWriteBack(diff), section.path);
    }
}

void EditorAllChangesView::setKeptEdits(std::shared_ptr<DiffKeptEdits> keeper)
{
    // Without a new keeper the present one stays, so `keeper_` is never null.
    if (!keeper)
        return;
    // Edits kept so far move over first; left behind, they would be reported as lost when the old
    // keeper goes.
    for (DiffKeptEdits::Edit& edit : keeper_->takeAll())
        keeper->keep(std::move(edit));
    keeper_ = std::move(keeper);
    // Attaching again replaces each sink, which still points to the old keeper. Diffs made later
    // are attached to the new one in makeVisibleDiffs().
    for (const Section& section : sections_) {
        if (section.diff)
            keeper_->attach(sectionWriteBack(section.diff), section.path);
    }
}

// The diffs' write-backs report what they write as the list goes: to the application, not to it.
EditorAllChangesView::~EditorAllChangesView()
{
    // The diffs are child widgets and still exist here; they are deleted after this body, when
    // their write-backs may still signal.
    for (DiffFileWriteBack* writeBack : writeBacks())
        disconnect(writeBack, nullptr, this, nullptr);
}

// Null when the widget is neither kind of diff view; attach() and writeBacks() both accept that.
DiffFileWriteBack* EditorAllChangesView::sectionWriteBack(QWidget* diff)
{
    if (auto* pane = qobject_cast<EditorDiffPaneView*>(diff))
        return pane->model().writeBack();
    if (auto* unified = qobject_cast<UnifiedDiffEditorView*>(diff))
        return unified->model().writeBack();
    return nullptr;
}

QList<DiffFileWriteBack*> EditorAllChangesView::writeBacks() const
{
    QList<DiffFileWriteBack*> list;
    for (const Section& section : sections_) {
        // Sections whose diff has not been made have nothing to write and are left out.
        if (DiffFileWriteBack* writeBack = section.diff ? sectionWriteBack(section.diff) : nullptr)
            list << writeBack;
    }
    return list;
}

void EditorAllChangesView::updatePinnedHeader()
{
    const int value = list_->verticalScrollBar()->value();
    qsizetype index = -1;
    for (size_t i = 0; i < sections_.size(); ++i) {
        // Both bounds are strict, so a header is pinned only once the section's own has started to
        // scroll away. With sections at 0 to 231 and 231 to 362, a scroll value of 1 pins the
        // first, 231 pins none and 232 pins the second.
        if (sections_[i].top < value && value < sections_[i].top + sections_[i].height) {
            index = qsizetype(i);
            break;
        }
    }
    // Built again only when the section changes, not at each scroll step.
    if (index != pinnedIndex_) {
        pinnedIndex_ = index;
        delete pinned_;
        // An empty widget stands in when no section is pinned, so `pinned_` can be used without a
        // null test.
        pinned_ = index < 0 ? new QWidget(list_->viewport()) : makeHeader(sections_[size_t(index)], list_->viewport());
        pinned_->setObjectName(QStringLiteral("editor.allChanges.pinnedHeader"));
    }
    // Set on each call, because the viewport's width may have changed while the section did not.
    pinned_->setGeometry(0, 0, list_->viewport()->width(), 30);
    pinned_->setVisible(index >= 0);
    pinned_->raise();
}

// `index` must name an existing section; both callers make sure of it.
void EditorAllChangesView::scrollToSection(qsizetype index, int milliseconds)
{
    QScrollBar* bar = list_->verticalScrollBar();
    // The last sections may not be able to reach the top: one at 900 with a scroll maximum of 700
    // ends at 700.
    const int target = std::min(sections_[size_t(index)].top, bar->maximum());
    scrollAnimation_->stop();
    // Nobody would see the movement of a hidden view, so it jumps to the target.
    if (!isVisible()) {
        bar->setValue(target);
        return;
    }
    scrollAnimation_->setDuration(milliseconds);
    // Starts from the present value, so a new target during an animation goes on from where the
    // list is.
    scrollAnimation_->setStartValue(bar->value());
    scrollAnimation_->setEndValue(target);
    scrollAnimation_->start();
}

void EditorAllChangesView::followReveal()
{
    refresh();
    const auto& reveal = controller_->reveal();
    // The reveal may be empty or name a document without a section; then only the counts and
    // markers are brought up to date.
    if (!reveal)
        return;
    const qsizetype index = sectionIndex(reveal->docID);
    if (index < 0)
        return;
    scrollToSection(index, 180);
    Section& section = sections_[size_t(index)];
    const EditorDiffReveal embedded { reveal->line, reveal->token };
    // The casts give null when the section's diff is not made yet, and nothing is set here;
    // makeVisibleDiffs() hands the reveal over when it makes the diff.
    if (auto* pane = qobject_cast<EditorDiffPaneView*>(section.diff.data()))
        pane->setReveal(embedded);
    else if (auto* unified = qobject_cast<UnifiedDiffEditorView*>(section.diff.data()))
        unified->setReveal(embedded);
}

void EditorAllChangesView::setThemeSelectionRaw(const std::optional<QString>& raw)
{
    // No selection means no change: the present theme is kept.
    if (!raw)
        return;
    // Stored as well as passed on, so diffs made later start with the same theme.
    themeSelectionRaw_ = raw;
    for (const Section& section : sections_) {
        if (auto* pane = qobject_cast<EditorDiffPaneView*>(section.diff.data()))
            pane->setThemeSelectionRaw(raw);
        else if (auto* unified = qobject_cast<UnifiedDiffEditorView*>(section.diff.data()))
            unified->setThemeSelectionRaw(raw);
    }
}

// Looks a section up by path, not by document ID, and takes the first that matches. It only
// scrolls: the controller's reveal stays as it is, and an unknown path does nothing.
void EditorAllChangesView::revealSection(const EditorDomain::EditorSectionReveal& reveal)
{
    for (size_t i = 0; i < bundle_.documents.size() && i < sections_.size(); ++i) {
        const QString path = documentPath(bundle_.documents[i]);
        if (!path.isEmpty() && path == reveal.path) {
            scrollToSection(qsizetype(i), 200);
            return;
        }
    }
}

void EditorAllChangesView::refresh()
{
    const bool searching = !controller_->searchText().isEmpty();
    matchCount_->setText(QString::number(controller_->matchCount()));
    // The controls are hidden without search text, so an idle toolbar shows no count of 0.
    for (QWidget* control : searchControls_)
        control->setVisible(searching);
    const auto set = [this](const char* name, const QString& text) { DiffEditorSetup::setMarkerText(markers_.value(QLatin1String(name)), text); };
    const auto& reveal = controller_->reveal();
    set("matchCount", QString::number(controller_->matchCount()));
    set("changeCount", QString::number(controller_->changeCount()));
    set("revealDoc", reveal ? reveal->docID : QString());
    set("revealLine", reveal ? QString::number(reveal->line) : QStringLiteral("-1"));
}

bool EditorAllChangesView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // On macOS the arrow keys carry the keypad modifier, so it is let through. With Shift,
        // Control or another modifier the key keeps its usual effect.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
                controller_->moveChange(key->key() == Qt::Key_Down ? 1 : -1);
                // Handled here, so the list does not scroll by a step as well.
                return true;
            }
        }
    }
    // A taller viewport can bring more sections into reach, and the pinned header has to follow
    // the new width.
    if (watched == list_->viewport() && event->type() == QEvent::Resize) {
        makeVisibleDiffs();
        updatePinnedHeader();
    }
    return QWidget::eventFilter(watched, event);
}

void EditorAllChangesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show may take the focus, so coming back to the view later does not move it.
    if (!shown_) {
        shown_ = true;
        // The list takes it only if no widget inside the view has it already and the keyboard
        // guard, when there is one, agrees.
        if (!focusWidget() && (!firstShowKeyboard_ || firstShowKeyboard_->allowsGrab(list_)))
            list_->setFocus(Qt::OtherFocusReason);
    }
    // Sections set while the view was hidden get their diffs here.
    makeVisibleDiffs();
}

} // namespace EditorUI

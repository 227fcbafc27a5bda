/*
 * Carries a comparison into an editor coordinator and builds the small widgets around the diff
 * views. A projection supplies decorations, deletion blocks and widget rows, collapsed stretches
 * become folds, and a store keeps the view state between showings. The functions hold no state of
 * their own: what lasts lives in the coordinator, the store or the widgets, which belong to the
 * parent passed in. The review toolbar is put together from the same button helper and returned as
 * plain pointers for the host to connect.
 */
#include "EditorUI/Diff/DiffEditorSetup.h"

#include "EditorUI/Diff/DiffFileWriteBack.h"
#include "EditorUI/Model/EditorCoordinator.h"

#include "Shell/ShellIconImage.h"

#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace EditorUI::DiffEditorSetup {

QString filePath(const EditorDomain::EditorComparisonDocument& document)
{
    if (const auto& id = document.right.documentID)
        return id->rawValue;
    if (const auto& id = document.left.documentID)
        return id->rawValue;
    return document.title;
}

QString contentSignature(const std::vector<EditorDomain::EditorComparisonDocument>& documents)
{
    size_t seed = 0;
    qsizetype hunks = 0;
    for (const auto& document : documents) {
        // Each document is hashed with the previous result as its seed, so the order of the
        // documents counts too.
        seed = qHashMulti(seed, document.id, document.left.text, document.right.text, document.hunks.size());
        hunks += qsizetype(document.hunks.size());
    }
    // Two documents with five hunks in all give "2#5#" followed by the hash in hexadecimal.
    return QStringLiteral("%1#%2#%3").arg(documents.size()).arg(hunks).arg(seed, 0, 16);
}

void applyProjection(EditorCoordinator& coordinator, const EditorDomain::EditorUnifiedDiffProjection& projection, bool asDeletions)
{
    // A diff of a Markdown file is a diff: its text, never a preview.
    coordinator.setShowsMarkdownViews(false);
    // A copy, because the kinds may be rewritten below while the projection stays as it is.
    QList<EditorDomain::EditorLineDecoration> decorations(projection.decorations.begin(), projection.decorations.end());
    if (asDeletions) {
        for (auto& decoration : decorations)
            decoration.kind = EditorDomain::EditorDiffDecorationKind::deletion;
    }
    coordinator.setLineDecorations(decorations);
    // `asDeletions` affects the decorations alone; blocks and rows are passed on unchanged either
    // way.
    coordinator.setDeletionBlocks(QList<EditorDomain::EditorDeletionBlock>(projection.deletionBlocks.begin(), projection.deletionBlocks.end()));
    coordinator.setWidgetRows(QList<EditorDomain::EditorWidgetRow>(projection.widgetRows.begin(), projection.widgetRows.end()));
}

void foldCollapsed(EditorCoordinator& coordinator, const std::vector<EditorDomain::HalfOpenRange>& collapsed)
{
    // With nothing collapsed the coordinator is not touched, and whatever outside ranges it has
    // stay.
    if (collapsed.empty())
        return;
    QList<EditorEngine::FoldingRange> ranges;
    ranges.reserve(qsizetype(collapsed.size()));
    for (const auto& range : collapsed) {
        // Lines count from 1, and an end before the start is raised to it: 0 to 5 becomes 1 to 5,
        // and 0 to 0 becomes 1 to 1.
        const qint64 start = std::max<qint64>(range.lower, 1);
        ranges.append(EditorEngine::FoldingRange(start, std::max(range.upper, start), EditorEngine::FoldingRange::Kind::indentation));
    }
    coordinator.setExternalFoldingRanges(ranges, true);
}

void keepViewState(EditorCoordinator& coordinator, const std::shared_ptr<DiffViewStateStore>& store, const std::optional<QString>& key)
{
    if (!store || !key)
        return;
    // The coordinator holds this handler, so it captures the store weakly and does not keep it
    // alive; the key is copied because the caller's may be gone by the time a state arrives.
    coordinator.viewStateChangeHandler = [weakStore = std::weak_ptr<DiffViewStateStore>(store), key = *key](const EditorDomain::EditorViewState& state) {
        if (const auto held = weakStore.lock())
            held->setState(state, key);
    };
    // The handler is already in place, so a state the editor reports while restoring is kept under
    // the same key.
    if (const auto saved = store->state(*key))
        coordinator.restoreViewState(*saved);
}

void reveal(EditorCoordinator& coordinator, const EditorDiffReveal& reveal)
{
    // At least 1, so that the clamp below has a valid line even if the buffer reports none.
    const qint64 lineCount = std::max<qint64>(coordinator.buffer().lineCount(), 1);
    const qint64 line = std::min(lineCount, std::max<qint64>(reveal.line, 1));
    // One position serves as both ends of the range, which leaves a caret and selects nothing.
    const EditorDomain::EditorPosition position(line, 1);
    coordinator.selectRange(EditorDomain::EditorRange(position, position));
}

QLabel* makeMarker(const QString& identifier, QWidget* parent)
{
    auto* marker = new QLabel(parent);
    marker->setObjectName(identifier);
    marker->setFixedSize(1, 1);
    // Nearly transparent: present for accessibility, invisible to the eye.
    marker->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0); background: transparent;"));
    // Clicks go through to whatever lies beneath the marker.
    marker->setAttribute(Qt::WA_TransparentForMouseEvents);
    return marker;
}

void setMarkerText(QLabel* marker, const QString& text)
{
    // Label text, accessible name and description are set together, so a test reads the same value
    // whichever it asks for.
    marker->setText(text);
    marker->setAccessibleName(text);
    marker->setAccessibleDescription(text);
}

QLabel* makeWriteBackNotice(DiffFileWriteBack* writeBack, QWidget* parent)
{
    auto* notice = new QLabel(parent);
    notice->setObjectName(QStringLiteral("editor.diff.writeProblem"));
    notice->setWordWrap(true);
    notice->setContentsMargins(12, 4, 12, 4);
    notice->setStyleSheet(QStringLiteral("color: #b3261e;"));
    // Hidden explicitly, so showing the parent does not show an empty notice.
    notice->hide();
    if (writeBack) {
        // With the notice as context, the connection ends when either object is destroyed, so
        // neither captured pointer is used after its object is gone.
        QObject::connect(writeBack, &DiffFileWriteBack::writeFinished, notice, [notice, writeBack] {
            notice->setText(writeBack->problem());
            // A later write that succeeds empties the problem, which hides the notice again.
            notice->setVisible(!writeBack->problem().isEmpty());
        });
    }
    return notice;
}

QFrame* makeRule(Qt::Orientation orientation, QWidget* parent)
{
    auto* line = new QFrame(parent);
    // Only the thickness is fixed; the layout stretches the other direction.
    if (orientation == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    // The frame has no shape to draw, so the line is nothing but its filled background, taken from
    // the palette.
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::Mid);
    return line;
}

QToolButton* makeSymbolButton(const QString& identifier, const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(identifier);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    button->setToolTip(help);
    button->setAccessibleName(help);
    // The symbol is rendered once, in the palette colour and pixel ratio the button has at this
    // moment.
    if (const auto image = Shell::makeSystemSymbolImage(symbol, help))
        button->setIcon(QIcon(Shell::templatePixmap(*image, QSizeF(12, 12), button->devicePixelRatioF(), button->palette().color(QPalette::ButtonText))));
    else
        button->setText(help);
    return button;
}

ReviewToolbar makeReviewToolbar(QWidget* parent)
{
    // The monospaced variant is for the match count, whose digits then all have the same width.
    const auto sized = [](int pixels, QFont::Weight weight, bool monospaced = false) {
        QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont();
        font.setPixelSize(pixels);
        font.setWeight(weight);
        return font;
    };
    const auto text = [](const QString& content, const QFont& font, QWidget* bar) {
        auto* label = new QLabel(content, bar);
        label->setFont(font);
        label->setForegroundRole(QPalette::PlaceholderText);
        return label;
    };
    ReviewToolbar toolbar;
    // Every control is a child of the bar and goes with it; the pointers in the returned struct
    // own nothing.
    toolbar.bar = new QWidget(parent);
    toolbar.bar->setFixedHeight(34);
    auto* row = new QHBoxLayout(toolbar.bar);
    // The wide right margin is the space under the host's diff-mode toggle: a toggle wider than
    // this would cover the last button.
    row->setContentsMargins(12, 0, 78, 0);
    row->setSpacing(8);
    auto* glass = new QLabel(toolbar.bar);
    if (const auto image = Shell::makeSystemSymbolImage(QStringLiteral("magnifyingglass"), QString()))
        glass->setPixmap(Shell::templatePixmap(*image, QSizeF(11, 11), glass->devicePixelRatioF(), glass->palette().color(QPalette::PlaceholderText)));
    row->addWidget(glass);
    toolbar.search = new QLineEdit(toolbar.bar);
    toolbar.search->setObjectName(QStringLiteral("editor.allChanges.search"));
    toolbar.search->setPlaceholderText(QObject::tr("Search changes"));
    toolbar.search->setFrame(false);
    toolbar.search->setFont(sized(12, QFont::Normal));
    toolbar.search->setFixedWidth(220);
    row->addWidget(toolbar.search);
    toolbar.matchCount = text(QString(), sized(10, QFont::Medium, true), toolbar.bar);
    toolbar.matchCount->setObjectName(QStringLiteral("editor.allChanges.matchCountLabel"));
    toolbar.previousMatch = makeSymbolButton(QStringLiteral("editor.allChanges.prevMatch"), QStringLiteral("chevron.up"), QObject::tr("Previous match"), toolbar.bar);
    toolbar.nextMatch = makeSymbolButton(QStringLiteral("editor.allChanges.nextMatch"), QStringLiteral("chevron.down"), QObject::tr("Next match"), toolbar.bar);
    toolbar.clearSearch = makeSymbolButton(QStringLiteral("editor.allChanges.clearSearch"), QStringLiteral("xmark.circle.fill"), QObject::tr("Clear search"), toolbar.bar);
    // The casts give the braced list one element type, which the loop needs.
    for (QWidget* control : { static_cast<QWidget*>(toolbar.matchCount), static_cast<QWidget*>(toolbar.previousMatch),
             static_cast<QWidget*>(toolbar.nextMatch), static_cast<QWidget*>(toolbar.clearSearch) })
        row->addWidget(control);
    // Clearing a filled field emits its `textChanged`, so a host that listens to the field needs
    // no separate handling for this button.
    QObject::connect(toolbar.clearSearch, &QToolButton::clicked, toolbar.search, &QLineEdit::clear);
    // The stretch takes the spare width, pushing what follows to the trailing end.
    row->addStretch(1);
    row->addWidget(text(QObject::tr("Changes"), sized(10, QFont::Normal), toolbar.bar));
    toolbar.previousChange = makeSymbolButton(QStringLiteral("editor.allChanges.prevChange"), QStringLiteral("arrow.up.to.line"), QObject::tr("Previous change"), toolbar.bar);
    toolbar.nextChange = makeSymbolButton(QStringLiteral("editor.allChanges.nextChange"), QStringLiteral("arrow.down.to.line"), QObject::tr("Next change"), toolbar.bar);
    row->addWidget(toolbar.previousChange);
    row->addWidget(toolbar.nextChange);
    // Created without a parent: `addLayout` hands it to the row, and buttons the host adds later
    // become children of the bar.
    toolbar.end = new QHBoxLayout;
    toolbar.end->setSpacing(4);
    row->addLayout(toolbar.end);
    return toolbar;
}

} // namespace EditorUI::DiffEditorSetup

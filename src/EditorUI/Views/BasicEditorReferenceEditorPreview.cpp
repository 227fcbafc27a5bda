/*
 * Previews a reference in an embedded read-only editor with its own coordinator, or shows a
 * placeholder. setContent stores the choice and prepare finds the document's text, at once or
 * through a background read; adopt then builds a new coordinator and surface around it, and
 * selectLocation asks the surface to select the range. A generation counter ties a read to the
 * choice that started it, so a late result can't replace a newer document.
 */
#include "EditorUI/Views/BasicEditorReferenceEditorPreview.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/BasicEditorEmbeddedCodeSurface.h"
#include "EditorUI/Views/BasicEditorFloatingBar.h"

#include "EditorEngine/GutterContributor.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

namespace EditorUI {

using EditorDomain::EditorReferenceLocation;
using EditorEngine::TextBuffer;

BasicEditorReferenceEditorPreview::BasicEditorReferenceEditorPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("editor.referencesPanel.preview"));
    placeholder_ = new QLabel(tr("Select a reference to preview"), this);
    placeholder_->setObjectName(QStringLiteral("editor.referencesPanel.previewPlaceholder"));
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setFont(BasicEditorFloatingBar::monospacedFont(11));
}

// Members are destroyed before QWidget deletes its children, so a surface left to its parent would
// outlive the coordinator it observes.
BasicEditorReferenceEditorPreview::~BasicEditorReferenceEditorPreview()
{
    // The surface observes the coordinator: it goes first.
    delete surface_;
    surface_ = nullptr;
}

void BasicEditorReferenceEditorPreview::setContent(EditorCoordinator* owner, const std::optional<EditorReferenceLocation>& location,
    const std::optional<EditorEngine::EditorReferencePreview>& preview, const EditorEngine::EditorThemeRef& theme)
{
    // Locations are compared by id, so a call that brings just a new theme or preview doesn't load
    // a document that is already there again.
    const bool locationChanged = (location ? std::optional(location->id()) : std::nullopt) != (location_ ? std::optional(location_->id()) : std::nullopt);
    owner_ = owner;
    location_ = location;
    preview_ = preview;
    if (theme != theme_) {
        theme_ = theme;
        if (theme_) {
            QPalette colors = placeholder_->palette();
            colors.setColor(QPalette::WindowText, theme_->lineNumberColor());
            placeholder_->setPalette(colors);
        }
        if (surface_)
            surface_->setTheme(theme_);
        update();
    }
    // The second condition tries again when a location is set but no document is loaded and no
    // read is running.
    if (locationChanged || (location_ && !external_ && !readingDocumentID_))
        prepare();
    showSurface();
}

void BasicEditorReferenceEditorPreview::prepare()
{
    if (!location_)
        return;
    const EditorReferenceLocation location = *location_;
    if (externalDocumentID_ != location.document.id) {
        // Another document: its text first from the owner's live text, else the file, else the
        // collected lines.
        if (owner_ && owner_->document().id == location.document.id) {
            adopt(owner_->buffer(), location);
        } else {
            // Built before the read starts and captured by value, so the fallback belongs to this
            // choice even if preview_ changes meanwhile.
            const auto previewLines = [preview = preview_] {
                QStringList lines;
                if (preview) {
                    for (const EditorEngine::EditorReferencePreviewLine& line : preview->lines)
                        lines.append(line.text);
                }
                return TextBuffer(lines.join(u'\n'));
            }();
            // Another location in the document being read needs no second read: the handler
            // selects whatever location_ holds when the read ends.
            if (readingDocumentID_ == location.document.id)
                return;
            readingDocumentID_ = location.document.id;
            // If A's read is number 1 and B is chosen before it ends, B's read is number 2 and A's
            // result is dropped on arrival.
            const qint64 generation = ++readGeneration_;
            const QStringList roots = owner_ ? owner_->referencePreviewRoots() : QStringList();
            auto* watcher = new QFutureWatcher<std::optional<TextBuffer>>(this);
            // With this widget as the context object, the handler doesn't run once the widget is
            // gone.
            connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, previewLines, document = location.document.id] {
                // Comes before the early returns so that a stale read's watcher is freed too. The
                // deletion waits for the event loop, so result() can still be read below.
                watcher->deleteLater();
                if (generation != readGeneration_)
                    return;
                // The read is over whatever became of the choice meanwhile: a later choice of
                // this document reads it again rather than waiting for this one.
                readingDocumentID_.reset();
                if (!location_ || location_->document.id != document)
                    return;
                const std::optional<TextBuffer> file = watcher->result();
                adopt(file ? *file : previewLines, *location_);
                selectLocation(*location_);
                showSurface();
            });
            // The task runs on a pool thread, so it takes copies of the uri and roots and touches
            // no member. The handler is connected before the future is set, so a read that ends
            // quickly isn't missed.
            watcher->setFuture(QtConcurrent::run([uri = location.uri, roots] { return EditorCoordinator::referencedFileText(uri, roots); }));
            return;
        }
    }
    // For a document already loaded this is the only step: the surface stays and just its
    // selection moves.
    selectLocation(location);
}

void BasicEditorReferenceEditorPreview::adopt(const TextBuffer& text, const EditorReferenceLocation& location)
{
    // Makes any read still running stale, as when the owner's live text is adopted while a file is
    // being read.
    ++readGeneration_;
    readingDocumentID_.reset();
    // The old surface has to go before external_ is replaced below, which destroys the coordinator
    // it observes.
    delete surface_;
    surface_ = nullptr;
    // Forgotten so that selectLocation doesn't skip a location it had already applied to the old
    // surface.
    lastPreparedLocationID_.reset();
    // Read-only: nothing would save what was typed here.
    external_ = std::make_unique<EditorCoordinator>(text, location.document, owner_ ? owner_->themeMode() : EditorEngine::EditorThemeMode::system, false,
        owner_ ? owner_->hostCommandHandler : EditorCoordinator::HostCommandHandler());
    if (owner_)
        external_->applyThemeSelection(owner_->themeSelectionRaw(), std::nullopt);
    external_->setGutterContributors({ std::make_shared<EditorEngine::BreakpointContributor>(), std::make_shared<EditorEngine::DiagnosticContributor>(),
        std::make_shared<EditorEngine::FoldingContributor>() });
    externalDocumentID_ = location.document.id;
    surface_ = new BasicEditorEmbeddedCodeSurface(external_.get(), theme_, this);
    // A request is dropped once applied, so the surface isn't left holding a selection the user
    // has since moved away from.
    surface_->onSelectionApplied = [this] {
        requestedSelection_.reset();
        if (surface_)
            surface_->setRequestedSelection(std::nullopt);
    };
}

void BasicEditorReferenceEditorPreview::selectLocation(const EditorReferenceLocation& location)
{
    // Choosing the same location again keeps the user's own selection and asks for nothing.
    if (!external_ || lastPreparedLocationID_ == location.id())
        return;
    lastPreparedLocationID_ = location.id();
    const TextBuffer& buffer = external_->buffer();
    const qint64 start = buffer.offset(location.range.start);
    const qint64 end = buffer.offset(location.range.end);
    // Offsets 40 and 52 become start 40, length 12; an end before the start gives an empty
    // selection.
    requestedSelection_ = EditorDomain::EditorSelection(std::max<qint64>(start, 0), std::max<qint64>(end - start, 0));
    if (surface_)
        surface_->setRequestedSelection(requestedSelection_);
}

// Called after content changes and on resizing, since no layout places the two children: both fill
// the widget and one is visible.
void BasicEditorReferenceEditorPreview::showSurface()
{
    const bool shows = location_ && external_ && surface_;
    placeholder_->setVisible(!shows);
    if (surface_) {
        surface_->setVisible(shows);
        surface_->setGeometry(rect());
    }
    placeholder_->setGeometry(rect());
}

void BasicEditorReferenceEditorPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showSurface();
}

void BasicEditorReferenceEditorPreview::paintEvent(QPaintEvent*)
{
    if (!theme_)
        return;
    QColor background = theme_->editorBackground();
    // Scales the theme's own alpha, so an opaque background is painted at 0.42 and one at 0.5 at
    // 0.21.
    background.setAlphaF(background.alphaF() * 0.42f);
    QPainter(this).fillRect(rect(), background);
}

} // namespace EditorUI

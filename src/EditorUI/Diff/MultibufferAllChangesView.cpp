#include "EditorUI/Diff/MultibufferAllChangesView.h"

#include "EditorUI/Diff/DiffEditorSetup.h"
#include "EditorUI/Diff/EditorAllChangesView.h"
#include "EditorUI/Diff/UnifiedDiffEditorModel.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "FileSystemInfrastructure/FileChangeWatcher.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace EditorUI {

namespace {

QString reloadKey(const EditorDomain::EditorComparisonBundle& bundle)
{
    // A new version of a file changes it, even one of the same length.
    return DiffEditorSetup::contentSignature(bundle.documents);
}

} // namespace

MultibufferAllChangesView::MultibufferAllChangesView(const EditorDomain::EditorComparisonBundle& bundle, EditorEngine::EditorThemeMode themeMode,
    const std::optional<QString>& themeSelectionRaw, EditorDomain::EditorDiffViewMode viewMode, std::shared_ptr<DiffViewStateStore> stateStore,
    const std::optional<QString>& stateKey, OpenComparison openComparison, QWidget* parent)
    : QWidget(parent)
    , bundle_(std::make_shared<const EditorDomain::EditorComparisonBundle>(bundle))
    , viewMode_(viewMode)
    , themeMode_(themeMode)
    , themeSelectionRaw_(themeSelectionRaw)
    , stateStore_(stateStore)
    , stateKey_(stateKey)
    , openComparison_(std::move(openComparison))
    , loading_(bundle.isLoading())
{
    setObjectName(QStringLiteral("editor.allChanges"));
    const bool sideBySide = viewMode == EditorDomain::EditorDiffViewMode::sideBySide;
    model_ = new MultibufferEditorModel({}, themeMode, themeSelectionRaw, true, false, !sideBySide, std::move(stateStore), stateKey, this);
    baseModel_ = new MultibufferEditorModel({}, themeMode, themeSelectionRaw, false, true, false, nullptr, std::nullopt, this);

    // The pages, and under both the notice of files changed on disk and of edits not written.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* pagesHost = new QWidget(this);
    column->addWidget(pagesHost, 1);
    pages_ = new QStackedLayout(pagesHost);
    bufferPage_ = new QWidget(this);
    pages_->addWidget(bufferPage_);
    auto* layout = new QVBoxLayout(bufferPage_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The list's toolbar too: each control keeps its place when the review changes form.
    const DiffEditorSetup::ReviewToolbar toolbar = DiffEditorSetup::makeReviewToolbar(bufferPage_);
    search_ = toolbar.search;
    matchCount_ = toolbar.matchCount;
    previousMatch_ = toolbar.previousMatch;
    nextMatch_ = toolbar.nextMatch;
    clearSearch_ = toolbar.clearSearch;
    auto* previousChange = toolbar.previousChange;
    auto* nextChange = toolbar.nextChange;
    auto* showList = DiffEditorSetup::makeSymbolButton(QStringLiteral("editor.allChanges.showList"), QStringLiteral("text.justify.left"),
        tr("Each file's diff in a list"), toolbar.bar);
    toolbar.end->addWidget(showList);
    layout->addWidget(toolbar.bar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);

    auto* contentHost = new QWidget(this);
    content_ = new QStackedLayout(contentHost);
    empty_ = new QLabel(tr("No changes to display"), contentHost);
    empty_->setObjectName(QStringLiteral("editor.allChanges.empty"));
    static_cast<QLabel*>(empty_)->setAlignment(Qt::AlignCenter);
    editors_ = new QWidget(contentHost);
    auto* editorsRow = new QHBoxLayout(editors_);
    editorsRow->setContentsMargins(0, 0, 0, 0);
    editorsRow->setSpacing(0);
    const QPointer<MultibufferAllChangesView> self(this);
    baseEditor_ = new ZirkoTextEditor(&baseModel_->coordinator(), false, [self](QPointF offset) {
        if (self && self->viewMode_ == EditorDomain::EditorDiffViewMode::sideBySide)
            self->syncScroll(self->model_->coordinator(), offset);
    });
    editor_ = new ZirkoTextEditor(&model_->coordinator(), false, [self](QPointF offset) {
        if (self && self->viewMode_ == EditorDomain::EditorDiffViewMode::sideBySide)
            self->syncScroll(self->baseModel_->coordinator(), offset);
    });
    baseColumn_ = new QWidget(editors_);
    auto* baseLayout = new QHBoxLayout(baseColumn_);
    baseLayout->setContentsMargins(0, 0, 0, 0);
    baseLayout->setSpacing(0);
    baseLayout->addWidget(baseEditor_, 1);
    auto* divider = new QFrame(baseColumn_);
    divider->setFrameShape(QFrame::VLine);
    baseLayout->addWidget(divider);
    editorsRow->addWidget(baseColumn_, 1);
    editorsRow->addWidget(editor_, 1);
    content_->addWidget(empty_);
    content_->addWidget(editors_);
    layout->addWidget(contentHost, 1);
    // Filled from the model's write problems, over every edited file, and the files changed on
    // disk since; Reload shows the files as they are now.
    noticeRow_ = new QWidget(this);
    auto* notice = new QHBoxLayout(noticeRow_);
    notice->setContentsMargins(0, 0, 8, 0);
    notice->setSpacing(6);
    problems_ = DiffEditorSetup::makeWriteBackNotice(nullptr, noticeRow_);
    notice->addWidget(problems_, 1);
    reload_ = new QToolButton(noticeRow_);
    reload_->setObjectName(QStringLiteral("editor.allChanges.reload"));
    reload_->setText(tr("Reload"));
    reload_->setToolTip(tr("Show the files as they are on disk now"));
    notice->addWidget(reload_);
    writeMine_ = new QToolButton(noticeRow_);
    writeMine_->setObjectName(QStringLiteral("editor.allChanges.writeMine"));
    writeMine_->setText(tr("Write Mine"));
    writeMine_->setToolTip(tr("Write your edits over the files as they are on disk now"));
    notice->addWidget(writeMine_);
    discardMine_ = new QToolButton(noticeRow_);
    discardMine_->setObjectName(QStringLiteral("editor.allChanges.discardMine"));
    discardMine_->setText(tr("Discard Mine"));
    discardMine_->setToolTip(tr("Let your edits go and keep the files as they are on disk"));
    notice->addWidget(discardMine_);
    column->addWidget(noticeRow_);
    watcher_ = std::make_unique<FileSystemInfrastructure::FileChangeWatcher>(300);
    watcher_->setOnChange([self = QPointer<MultibufferAllChangesView>(this)](const QUrl&) {
        QMetaObject::invokeMethod(
            qApp,
            [self] {
                if (self)
                    self->checkDisk();
            },
            Qt::QueuedConnection);
    });
    connect(reload_, &QToolButton::clicked, this, [this] { reloadFromDisk(true); });
    connect(writeMine_, &QToolButton::clicked, this, [this] {
        model_->writeKeptEdits([self = QPointer<MultibufferAllChangesView>(this)] {
            if (self)
                self->reloadFromDisk();
        });
    });
    connect(discardMine_, &QToolButton::clicked, model_, &MultibufferEditorModel::discardKeptEdits);
    // An edit the disk refused: the review shows the disk, the edit stays kept until the user says.
    connect(model_, &MultibufferEditorModel::editsKeptAside, this, [this] { reloadFromDisk(); });

    for (const char* name : { "fileCount", "changeCount", "matchCount", "collapsedCount", "scrollY", "stickyHeader", "activeFile", "textLength",
             "bundleTitle", "themeFingerprint" }) {
        const QString id = QStringLiteral("editor.allChanges.") + QLatin1String(name);
        markers_.insert(QLatin1String(name), DiffEditorSetup::makeMarker(id, this));
    }

    connect(search_, &QLineEdit::textChanged, model_, &MultibufferEditorModel::setSearchText);
    connect(search_, &QLineEdit::returnPressed, model_, [this] { model_->moveMatch(1); });
    connect(previousMatch_, &QToolButton::clicked, model_, [this] { model_->moveMatch(-1); });
    connect(nextMatch_, &QToolButton::clicked, model_, [this] { model_->moveMatch(1); });
    connect(previousChange, &QToolButton::clicked, model_, [this] { model_->moveChange(-1); });
    connect(nextChange, &QToolButton::clicked, model_, [this] { model_->moveChange(1); });
    connect(showList, &QToolButton::clicked, this, [this] { setShowsList(true); });
    connect(model_, &MultibufferEditorModel::changed, this, &MultibufferAllChangesView::refresh);
    connect(model_, &MultibufferEditorModel::writeProblemsChanged, this, &MultibufferAllChangesView::refresh);
    connect(model_, &MultibufferEditorModel::fileDiffRequested, this, &MultibufferAllChangesView::openFileDiff);
    connect(baseModel_, &MultibufferEditorModel::fileDiffRequested, this, &MultibufferAllChangesView::openFileDiff);
    // The editor's find shortcut searches the whole buffer.
    model_->coordinator().onFindShortcut = [self] {
        if (self)
            self->focusSearch();
    };
    baseModel_->coordinator().onFindShortcut = model_->coordinator().onFindShortcut;
    model_->onExpandedFoldIndex = [base = QPointer<MultibufferEditorModel>(baseModel_)](qint64 index) {
        if (base)
            base->expandFold(index);
    };
    baseModel_->onExpandedFoldIndex = [main = QPointer<MultibufferEditorModel>(model_)](qint64 index) {
        if (main)
            main->expandFold(index);
    };
    // The old side follows the new one whenever it comes into view or changes size, so after the
    // side-by-side toggle both show the same file at the same line.
    if (auto* baseText = baseEditor_->findChild<EditorTextView*>())
        baseText->installEventFilter(this);
    setViewMode(viewMode);
    // The models start built from no documents: a bundle still loading changes nothing.
    reloadKey_ = reloadKey(EditorDomain::EditorComparisonBundle {});
    reload();
    refresh();
    if (stateStore_ && stateKey_ && stateStore_->showsList(*stateKey_))
        setShowsList(true);
}

void MultibufferAllChangesView::setShowsList(bool shows)
{
    if (stateStore_ && stateKey_)
        stateStore_->setShowsList(*stateKey_, shows);
    wantsList_ = shows;
    // The page left may hold edits still on their way to disk, which the other page does not
    // show: they are written first, and the review read again, so both forms show the files as
    // they are. Only the newest request is carried out.
    const int request = ++pageRequest_;
    bool edited = false;
    QList<DiffFileWriteBack*> leaving = pages_->currentWidget() == list_ && list_ ? list_->writeBacks() : model_->writeBacks();
    for (DiffFileWriteBack* each : std::as_const(leaving))
        edited = edited || each->hasPendingText() || each->isWriting() || each->hasWritten();
    // The list takes the keyboard when it comes, if the user has not moved it meanwhile.
    whenWritesLanded([self = QPointer<MultibufferAllChangesView>(this), shows, request, edited, keyboard = Shell::DeferredFocus()] {
        if (!self || request != self->pageRequest_)
            return;
        if (edited)
            self->rebuildFromDisk();
        self->showPage(shows, keyboard);
    });
}

void MultibufferAllChangesView::showPage(bool shows, const Shell::DeferredFocus& keyboard)
{
    if (shows && !list_) {
        list_ = new EditorAllChangesView(*bundle_, themeMode_, themeSelectionRaw_, viewMode_, this);
        auto* showBuffer = DiffEditorSetup::makeSymbolButton(QStringLiteral("editor.allChanges.showBuffer"), QStringLiteral("doc.on.doc"),
            tr("All files in one editor"), list_);
        list_->toolbarEnd()->addWidget(showBuffer);
        connect(showBuffer, &QToolButton::clicked, this, [this] { setShowsList(false); });
        list_->setKeptEdits(model_->keeper());
        // Shown now, it takes the keyboard only as the page's request allows.
        list_->setFirstShowKeyboard(keyboard);
        pages_->addWidget(list_);
    }
    QWidget* incoming = shows ? static_cast<QWidget*>(list_) : bufferPage_;
    QWidget* outgoing = pages_->currentWidget();
    // A page hidden with the keyboard in it hands the keyboard to the window's next widget, a side
    // panel's list, which then claims it for itself: the keyboard leaves the page first and goes
    // to the page shown.
    QWidget* focused = QApplication::focusWidget();
    const bool hadFocus = focused && outgoing && outgoing != incoming && outgoing->isAncestorOf(focused);
    if (hadFocus)
        focused->clearFocus();
    pages_->setCurrentWidget(incoming);
    setFocusProxy(shows ? static_cast<QWidget*>(list_->list()) : nullptr);
    if (shows) {
        keyboard.grab(list_->list());
    } else if (hadFocus) {
        if (auto* text = editor_->findChild<EditorTextView*>())
            text->setFocus(Qt::OtherFocusReason);
    }
}

bool MultibufferAllChangesView::showsList() const
{
    return list_ && pages_->currentWidget() == list_;
}

void MultibufferAllChangesView::setBundle(const EditorDomain::EditorComparisonBundle& bundle)
{
    loading_ = bundle.isLoading();
    // Loading again: the files shown stay until the new ones come, rather than an empty page.
    if (loading_ && !bundle_->documents.empty()) {
        refresh();
        return;
    }
    // The same bundle again (the host shows it on every refresh) leaves the review as it is, also
    // after a reload from disk replaced its documents; a new one from git is shown, and so is the
    // one a Reload asked for, which may hold what a reload from disk replaced.
    const QString key = reloadKey(bundle);
    if (key == reloadKey_ && !std::exchange(awaitingSource_, false)) {
        refresh();
        return;
    }
    reloadKey_.clear();
    bundle_ = std::make_shared<const EditorDomain::EditorComparisonBundle>(bundle);
    if (list_)
        list_->setBundle(bundle);
    reload();
    refresh();
}

void MultibufferAllChangesView::reload()
{
    const QString key = reloadKey(*bundle_);
    if (key == reloadKey_)
        return;
    reloadKey_ = key;
    // Both models build from the view's own documents, without copies; files of the same ids and
    // hunks are built again too, since their text is new.
    const MultibufferEditorModel::Documents documents(bundle_, &bundle_->documents);
    model_->reload(documents);
    baseModel_->reload(documents);
}

void MultibufferAllChangesView::setViewMode(EditorDomain::EditorDiffViewMode mode)
{
    if (list_ && mode != viewMode_) {
        // The list's diffs are made for one mode: a new list for the other.
        delete list_;
        viewMode_ = mode;
        setShowsList(wantsList_);
    }
    viewMode_ = mode;
    const bool sideBySide = mode == EditorDomain::EditorDiffViewMode::sideBySide;
    model_->coordinator().setShowsDeletionBlockText(!sideBySide);
    baseModel_->coordinator().setShowsDeletionBlockText(false);
    baseColumn_->setVisible(sideBySide);
}

void MultibufferAllChangesView::setThemeSelectionRaw(const std::optional<QString>& raw)
{
    if (!raw)
        return;
    themeSelectionRaw_ = raw;
    for (MultibufferEditorModel* model : { model_, baseModel_ }) {
        if (model->coordinator().themeSelectionRaw() != *raw)
            model->coordinator().applyThemeSelection(*raw, std::nullopt);
    }
    if (list_)
        list_->setThemeSelectionRaw(raw);
    refresh();
}

void MultibufferAllChangesView::focusSearch()
{
    if (showsList()) {
        list_->searchField()->setFocus(Qt::ShortcutFocusReason);
        list_->searchField()->selectAll();
        return;
    }
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
}

MultibufferAllChangesView::~MultibufferAllChangesView()
{
    // No call of the watcher's callback runs once it is gone.
    watcher_.reset();
}

void MultibufferAllChangesView::watchFiles()
{
    if (watchedBuild_ == model_->buildCount())
        return;
    watchedBuild_ = model_->buildCount();
    watcher_->unwatchAll();
    for (const auto& file : model_->files()) {
        if (file.path)
            watcher_->watch(QUrl::fromLocalFile(*file.path));
    }
    changedOnDisk_.clear();
    // A change made between git's read and the watches is found by a look now.
    QMetaObject::invokeMethod(this, &MultibufferAllChangesView::checkDisk, Qt::QueuedConnection);
}

void MultibufferAllChangesView::checkDisk()
{
    const QStringList changed = model_->filesChangedOnDisk();
    if (changed == changedOnDisk_)
        return;
    changedOnDisk_ = changed;
    refresh();
}

void MultibufferAllChangesView::whenWritesLanded(std::function<void()> then)
{
    // Every edit waiting for its quiet period goes now; the disk is read once all have landed.
    QList<QPointer<DiffFileWriteBack>> writeBacks;
    for (DiffFileWriteBack* each : model_->writeBacks())
        writeBacks << each;
    if (list_) {
        for (DiffFileWriteBack* each : list_->writeBacks())
            writeBacks << each;
    }
    for (const auto& each : std::as_const(writeBacks))
        each->flush();
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    auto done = std::make_shared<bool>(false);
    const auto check = [this, writeBacks, connections, done, then] {
        if (*done)
            return;
        for (const auto& each : writeBacks) {
            if (each && each->isWriting())
                return;
        }
        *done = true;
        for (const auto& connection : std::as_const(*connections))
            disconnect(connection);
        then();
    };
    for (const auto& each : std::as_const(writeBacks)) {
        if (each && each->isWriting()) {
            *connections << connect(each, &DiffFileWriteBack::writeFinished, this, check, Qt::QueuedConnection);
            *connections << connect(each, &QObject::destroyed, this, check, Qt::QueuedConnection);
        }
    }
    check();
}

void MultibufferAllChangesView::reloadFromDisk(bool asksSource)
{
    if (reloading_)
        return;
    reloading_ = true;
    whenWritesLanded([self = QPointer<MultibufferAllChangesView>(this), asksSource] {
        if (!self)
            return;
        self->reloading_ = false;
        self->awaitingSource_ = asksSource && self->reloader_ && self->reloader_();
        if (!self->awaitingSource_)
            self->rebuildFromDisk();
    });
}

void MultibufferAllChangesView::setKeptEdits(std::shared_ptr<DiffKeptEdits> keeper)
{
    model_->setKeptEdits(keeper);
    if (list_)
        list_->setKeptEdits(model_->keeper());
}

void MultibufferAllChangesView::rebuildFromDisk()
{
    const auto documents = MultibufferEditorModel::rereadFromDisk(bundle_->documents);
    bundle_ = std::make_shared<const EditorDomain::EditorComparisonBundle>(EditorDomain::EditorComparisonBundle { bundle_->id, bundle_->title, documents });
    changedOnDisk_.clear();
    model_->reload(documents);
    baseModel_->reload(documents);
    if (list_)
        list_->setBundle(*bundle_);
    refresh();
}

void MultibufferAllChangesView::openFileDiff(const QString& path)
{
    // Both sides name a file by its new path; its comparison is the main model's.
    const std::optional<qsizetype> index = model_->fileIndex(path);
    if (!index || !openComparison_)
        return;
    if (const EditorDomain::EditorComparisonDocument* document = model_->files()[size_t(*index)].document)
        openComparison_(*document);
}

void MultibufferAllChangesView::revealSection(const EditorDomain::EditorSectionReveal& reveal)
{
    if (list_)
        list_->revealSection(reveal);
    pendingReveal_ = reveal.path;
    followReveal();
}

void MultibufferAllChangesView::followReveal()
{
    // Asked while a bundle was still building: the file is found in the buffer it builds.
    if (!pendingReveal_ || loading_ || model_->isBuilding())
        return;
    const QString path = *std::exchange(pendingReveal_, std::nullopt);
    model_->revealFile(path);
}

bool MultibufferAllChangesView::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) && viewMode_ == EditorDomain::EditorDiffViewMode::sideBySide) {
        auto* baseText = qobject_cast<EditorTextView*>(watched);
        auto* text = editor_->findChild<EditorTextView*>();
        if (baseText && text && baseText->scrollOffset() != text->scrollOffset())
            syncScroll(baseModel_->coordinator(), text->scrollOffset());
    }
    return QWidget::eventFilter(watched, event);
}

void MultibufferAllChangesView::syncScroll(EditorCoordinator& target, QPointF offset)
{
    if (syncing_)
        return;
    syncing_ = true;
    target.requestScroll(offset);
    syncing_ = false;
}

void MultibufferAllChangesView::refresh()
{
    followReveal();
    const MultibufferEditorModel& m = *model_;
    content_->setCurrentWidget(m.isEmpty() ? empty_ : editors_);
    static_cast<QLabel*>(empty_)->setText(loading_ || m.isBuilding() ? tr("Loading changes\u2026") : tr("No changes to display"));
    const bool searching = !m.searchText().isEmpty();
    matchCount_->setText(QString::number(m.matchCount()));
    for (QWidget* widget : { static_cast<QWidget*>(matchCount_), static_cast<QWidget*>(previousMatch_), static_cast<QWidget*>(nextMatch_),
             static_cast<QWidget*>(clearSearch_) })
        widget->setVisible(searching);
    const auto set = [this](const char* name, const QString& text) { DiffEditorSetup::setMarkerText(markers_.value(QLatin1String(name)), text); };
    set("fileCount", QStringLiteral("n=%1").arg(m.fileCount()));
    set("changeCount", QStringLiteral("n=%1").arg(m.changeCount()));
    set("matchCount", QStringLiteral("n=%1").arg(m.matchCount()));
    set("collapsedCount", QStringLiteral("n=%1").arg(m.collapsedCount()));
    set("scrollY", UnifiedDiffEditorModel::scrollYMarker(m.scrollY()));
    set("stickyHeader", m.stickyHeader());
    set("activeFile", m.activeFile());
    set("textLength", QStringLiteral("len=%1").arg(m.textLength()));
    set("bundleTitle", bundle_->title);
    set("themeFingerprint", QStringLiteral("raw=") + m.coordinator().themeSelectionRaw());
    if (!m.isBuilding())
        watchFiles();
    QStringList problems = m.writeProblems();
    if (!changedOnDisk_.isEmpty())
        problems << tr("%1 changed on disk since the review was loaded.").arg(changedOnDisk_.join(QStringLiteral(", ")));
    QStringList kept;
    for (const auto& edit : m.keptEdits())
        kept << edit.display;
    if (!kept.isEmpty())
        problems << tr("Your edits to %1 were not written: the file changed on disk. The review shows it as it is now.").arg(kept.join(QStringLiteral(", ")));
    problems_->setText(problems.join(u'\n'));
    problems_->setVisible(!problems.isEmpty());
    noticeRow_->setVisible(!problems.isEmpty());
    reload_->setVisible(!changedOnDisk_.isEmpty());
    writeMine_->setVisible(!kept.isEmpty());
    discardMine_->setVisible(!kept.isEmpty());
}

} // namespace EditorUI

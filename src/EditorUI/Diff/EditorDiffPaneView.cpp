/*
 * Lays out the optional titles, then either the empty state or the two editors, then the
 * write-back notice, around a model it creates first and owns as a child. Scrolling in one editor
 * goes through the model to the other. Reveal and focus requests arrive as values that a host may
 * repeat on every update, so the view remembers the last one and acts on a difference; both act on
 * the right side.
 */
#include "EditorUI/Diff/EditorDiffPaneView.h"

#include "EditorUI/Diff/DiffEditorSetup.h"
#include "EditorUI/Diff/EditorDiffEmptyState.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "FocusManagement/FocusReason.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QUuid>
#include <QVBoxLayout>

namespace EditorUI {

namespace {

QFrame* divider(QWidget* parent)
{
    // A QFrame has no frame shape by default, so the line is visible through its filled background
    // alone.
    auto* line = new QFrame(parent);
    line->setFixedWidth(1);
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::Mid);
    return line;
}

QLabel* titleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setContentsMargins(12, 0, 12, 0);
    // Shortened to a fixed 600 pixels, whatever the label's width; the tooltip keeps the full
    // title.
    label->setText(QFontMetrics(font).elidedText(text, Qt::ElideMiddle, 600));
    label->setToolTip(text);
    return label;
}

} // namespace

// The token passed here is just the starting value: it moves no focus until setCaretFocusToken
// brings a different one.
EditorDiffPaneView::EditorDiffPaneView(const EditorDomain::EditorComparisonDocument& document, bool showsHeader, EditorEngine::EditorThemeMode themeMode,
    const std::optional<QString>& themeSelectionRaw, const std::optional<EditorDiffReveal>& reveal, int caretFocusToken,
    std::shared_ptr<DiffViewStateStore> stateStore, const std::optional<QString>& stateKey, QWidget* parent)
    : QWidget(parent)
    , caretFocusToken_(caretFocusToken)
{
    setObjectName(QStringLiteral("editor.diffPane"));
    model_ = new EditorDiffPaneModel(document, themeMode, themeSelectionRaw, std::move(stateStore), stateKey, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (showsHeader) {
        auto* header = new QWidget(this);
        header->setFixedHeight(26);
        header->setAutoFillBackground(true);
        header->setBackgroundRole(QPalette::Window);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // Both titles stretch equally around a one-pixel divider, as the editors below do, which
        // keeps them aligned.
        row->addWidget(titleLabel(model_->leftTitle(), header), 1);
        row->addWidget(divider(header));
        row->addWidget(titleLabel(model_->rightTitle(), header), 1);
        layout->addWidget(header);
    }
    auto* empty = new EditorDiffEmptyState(this);
    // This call both decides and fills the labels. When it returns true, leftEditor_ and
    // rightEditor_ stay null, so users of their accessors must check.
    if (empty->show(document)) {
        layout->addWidget(empty, 1);
    } else {
        delete empty;
        auto* editors = new QHBoxLayout;
        editors->setSpacing(0);
        // Model and editors are all children of this view and are destroyed one after another; the
        // guarded pointer keeps a late scroll from reaching a deleted model.
        const QPointer<EditorDiffPaneModel> model(model_);
        leftEditor_ = new ZirkoTextEditor(&model_->leftCoordinator(), false, [model](QPointF offset) {
            if (model)
                model->syncScroll(EditorDiffPaneModel::Side::left, offset);
        });
        rightEditor_ = new ZirkoTextEditor(&model_->rightCoordinator(), false, [model](QPointF offset) {
            if (model)
                model->syncScroll(EditorDiffPaneModel::Side::right, offset);
        });
        editors->addWidget(leftEditor_, 1);
        editors->addWidget(divider(this));
        editors->addWidget(rightEditor_, 1);
        layout->addLayout(editors, 1);
    }
    layout->addWidget(DiffEditorSetup::makeWriteBackNotice(model_->writeBack(), this));
    DiffEditorSetup::setMarkerText(DiffEditorSetup::makeMarker(QStringLiteral("editor.diffPane.renderedFile"), this), model_->markerText());
    // Goes through the setter, so the first request is remembered and its repetition ignored.
    setReveal(reveal);
}

void EditorDiffPaneView::setReveal(const std::optional<EditorDiffReveal>& reveal)
{
    if (!reveal || reveal == reveal_)
        return;
    reveal_ = reveal;
    model_->reveal(*reveal);
}

void EditorDiffPaneView::setCaretFocusToken(int token)
{
    // Stores the new token and compares the old: 3 after 3 returns, 4 after 3 moves the keyboard
    // to the right editor.
    if (std::exchange(caretFocusToken_, token) == token)
        return;
    EditorCoordinator& right = model_->rightCoordinator();
    right.requestFocus(right.localFocusTargetID(), FocusManagement::FocusReason::userInteraction());
}

void EditorDiffPaneView::setThemeSelectionRaw(const std::optional<QString>& raw)
{
    model_->applyThemeSelection(raw, std::nullopt);
}

} // namespace EditorUI

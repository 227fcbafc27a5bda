#pragma once

#include "EditorUI/Model/DiffViewStateStore.h"
#include "EditorUI/Diff/EditorDiffReveal.h"

#include "EditorDomain/EditorComparisonDocument.h"
#include "EditorDomain/EditorUnifiedDiffProjection.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLineEdit;
class QLabel;
class QToolButton;
class QWidget;

namespace EditorUI {

class DiffFileWriteBack;
class EditorCoordinator;

// The steps the diff views share in putting a comparison into an editor coordinator.
namespace DiffEditorSetup {

// The right side's document, else the left side's, else the comparison's title.
QString filePath(const EditorDomain::EditorComparisonDocument& document);

// Changes with the documents' ids, hunks or either side's text: two loads of the same files give
// the same signature, a file changed between them (even to a text of the same length) another.
QString contentSignature(const std::vector<EditorDomain::EditorComparisonDocument>& documents);

// Decorations, deletion blocks and gap and hunk rows of a projection; `asDeletions` gives every
// decoration the deletion kind (the old side of a side-by-side view). The editor shows Markdown
// as text.
void applyProjection(EditorCoordinator& coordinator, const EditorDomain::EditorUnifiedDiffProjection& projection, bool asDeletions);

// Folds each collapsed stretch as an outside folding range, all of them folded.
void foldCollapsed(EditorCoordinator& coordinator, const std::vector<EditorDomain::HalfOpenRange>& collapsed);

// With a store and a key: every view state the editor reports is kept under the key (while the
// store lives), and a state already kept there is restored into the editor.
void keepViewState(EditorCoordinator& coordinator, const std::shared_ptr<DiffViewStateStore>& store, const std::optional<QString>& key);

// Moves the caret to the start of the revealed line, clamped to the text.
void reveal(EditorCoordinator& coordinator, const EditorDiffReveal& reveal);

// An invisible text for interface tests: its object name is the identifier and its accessible
// name and value its text.
QLabel* makeMarker(const QString& identifier, QWidget* parent);
void setMarkerText(QLabel* marker, const QString& text);

// A line that says why an edit did not reach the disk, shown only while that is so; without a
// write-back its owner fills it.
QLabel* makeWriteBackNotice(DiffFileWriteBack* writeBack, QWidget* parent);

// A one-point line between the parts of a diff view, across (horizontal) or down (vertical).
QFrame* makeRule(Qt::Orientation orientation, QWidget* parent);

// A flat 24-point button showing the symbol (or, without one, its help text), named for tests.
QToolButton* makeSymbolButton(const QString& identifier, const QString& symbol, const QString& help, QWidget* parent);

// The toolbar both forms of a review show, so each control keeps its place when the review
// changes form: the search field with its match count, previous, next and clear, then, at the
// trailing end, "Changes" with previous and next change and the host's own buttons; room is left
// at the right for the diff-mode toggle the host lays over it.
struct ReviewToolbar {
    QWidget* bar = nullptr;
    QLineEdit* search = nullptr;
    QLabel* matchCount = nullptr;
    QToolButton* previousMatch = nullptr;
    QToolButton* nextMatch = nullptr;
    QToolButton* clearSearch = nullptr;
    QToolButton* previousChange = nullptr;
    QToolButton* nextChange = nullptr;
    QHBoxLayout* end = nullptr;
};
ReviewToolbar makeReviewToolbar(QWidget* parent);

} // namespace DiffEditorSetup

} // namespace EditorUI

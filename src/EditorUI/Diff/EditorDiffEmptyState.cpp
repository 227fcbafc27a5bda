/*
 * Stacks a symbol, a message and a file name in the middle of the widget and fills them from a
 * comparison that has no lines to lay out. The caller lets show decide: a false result leaves the
 * labels as they were and means the editors are needed.
 */
#include "EditorUI/Diff/EditorDiffEmptyState.h"

#include "Shell/ShellIconImage.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>

namespace EditorUI {

EditorDiffEmptyState::EditorDiffEmptyState(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editor.diffEmptyState"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(8);
    layout->addStretch();
    symbol_ = new QLabel(this);
    message_ = new QLabel(this);
    fileName_ = new QLabel(this);
    QFont messageFont = message_->font();
    messageFont.setPixelSize(12);
    messageFont.setWeight(QFont::Medium);
    message_->setFont(messageFont);
    QFont nameFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    nameFont.setPixelSize(11);
    fileName_->setFont(nameFont);
    message_->setForegroundRole(QPalette::PlaceholderText);
    fileName_->setForegroundRole(QPalette::PlaceholderText);
    for (QLabel* label : { symbol_, message_, fileName_ }) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addStretch();
}

// Hides QWidget::show() for calls through this type, and does not itself make the widget visible.
bool EditorDiffEmptyState::show(const EditorDomain::EditorComparisonDocument& document)
{
    // Binary wins over hunks: a binary file with 3 hunks still gets the empty state, a text file
    // with 1 hunk does not.
    if (!document.isBinary && !document.hunks.empty())
        return false;
    const QString symbol = document.isBinary ? QStringLiteral("doc.viewfinder") : QStringLiteral("doc");
    message_->setText(document.isBinary ? tr("Binary file — preview not available") : tr("No textual changes to display"));
    // Cleared first, so that a symbol that cannot be made leaves no icon from an earlier call.
    symbol_->clear();
    if (const auto image = Shell::makeSystemSymbolImage(symbol, message_->text()))
        symbol_->setPixmap(Shell::templatePixmap(*image, QSizeF(22, 22), devicePixelRatioF(), palette().color(QPalette::PlaceholderText)));
    // The new side names the file, the old side where the new one has no ID; with neither, the
    // name label is hidden.
    const auto id = document.right.documentID ? document.right.documentID : document.left.documentID;
    fileName_->setText(id ? QFileInfo(id->rawValue).fileName() : QString());
    fileName_->setVisible(id.has_value());
    return true;
}

QString EditorDiffEmptyState::message() const
{
    return message_->text();
}

} // namespace EditorUI

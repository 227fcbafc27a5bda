#pragma once

#include "EditorDomain/EditorComparisonDocument.h"

#include <QWidget>

class QLabel;

namespace EditorUI {

// What a diff view shows in place of its editors: a binary file, or a comparison without textual
// changes, with the file's name below.
class EditorDiffEmptyState final : public QWidget {
    Q_OBJECT
public:
    explicit EditorDiffEmptyState(QWidget* parent = nullptr);

    // Whether the comparison shows the empty state; sets its symbol, message and file name.
    bool show(const EditorDomain::EditorComparisonDocument& document);
    QString message() const;

private:
    QLabel* symbol_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* fileName_ = nullptr;
};

} // namespace EditorUI

#pragma once

#include "EditorEngine/EditorContributor.h"

#include <QList>

#include <memory>

namespace EditorEngine {

// The contributors of one editor, asked in order of descending priority (equal priorities in the
// order given), and the mode their answers set.
struct TextEditorSession {
    EditorMode mode = EditorMode::insert;
    QList<std::shared_ptr<EditorContributor>> contributors;

    TextEditorSession(EditorMode mode = EditorMode::insert, QList<std::shared_ptr<EditorContributor>> contributors = {});

    // Comes after every contributor of equal or higher priority.
    void registerContributor(std::shared_ptr<EditorContributor> contributor);
    // The first answer that is not `ignored`: its transaction (the mode follows it), or an empty
    // transaction for `handled` and when nobody takes the key.
    EditorTransaction handle(const EditorKeyEvent& event, const QString& text, const EditorSelection& selection);
    // The last setMode of the transaction wins.
    void apply(const EditorTransaction& transaction);

private:
    void sort();
};

} // namespace EditorEngine

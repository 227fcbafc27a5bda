#pragma once

#include "EditorEngine/EditorReferencesState.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace EditorUI {

// A find-references result as an outline: folder, file, enclosing symbol (a declaration found in
// the preview lines at or above the reference), reference. A pure value with stable string ids:
// the same state always gives the same tree.
struct BasicEditorReferencesTree {
    struct Node {
        enum class Kind { folder, file, symbol, reference };
        enum class SymbolKind { function, type, variable, unknown };

        QString id;
        std::optional<QString> parentID;
        int depth = 0;
        Kind kind = Kind::folder;
        std::optional<SymbolKind> symbolKind;
        QString title;
        std::optional<QString> subtitle;
        qint64 count = 0;
        std::optional<EditorDomain::EditorReferenceLocation> location;
        QStringList children;

        bool operator==(const Node&) const = default;
    };

    // A declaration in a line of text: its name and kind.
    struct Declaration {
        QString name;
        Node::SymbolKind kind = Node::SymbolKind::unknown;
        bool operator==(const Declaration&) const = default;
    };

    QStringList roots;
    QHash<QString, Node> nodesByID;

    explicit BasicEditorReferencesTree(const EditorEngine::EditorReferencesState& state);

    QList<Node> visibleNodes(const QSet<QString>& expandedNodeIDs) const;
    QSet<QString> expandableNodeIDs() const;
    std::optional<QString> firstReferenceID() const;

    static std::optional<Declaration> declaration(const QString& lineText);

private:
    // The pre-order walk of the shown nodes (every node with children expanded when `expanded` is
    // none); stops when the visitor answers false.
    void walk(const QSet<QString>* expanded, const std::function<bool(const Node&)>& visit) const;
};

} // namespace EditorUI

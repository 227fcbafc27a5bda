#pragma once

#include <tree_sitter/api.h>

#include <memory>

namespace EditorSyntaxTreeSitter {

struct TreeSitterTreeDeleter {
    void operator()(TSTree* tree) const { ts_tree_delete(tree); }
};

// A parse tree its holder owns alone. A grammar hands out copies of its cached trees, so a trim
// or a newer parse never frees a tree a query still walks (copies share their nodes, counted).
using TreeSitterTree = std::unique_ptr<TSTree, TreeSitterTreeDeleter>;

} // namespace EditorSyntaxTreeSitter

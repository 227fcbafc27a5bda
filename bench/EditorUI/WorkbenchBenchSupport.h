#pragma once

#include "EditorSyntaxTreeSitter/TreeSitterSyntaxProvider.h"
#include "Shell/ApplicationAppearance.h"

#include <QFontDatabase>
#include <QFontMetricsF>

namespace BenchSupport {

// What the window has before its first editor opens: the tree-sitter grammars, the editor font
// loaded, and the colour scheme it reads from its first frame on.
inline void prepareWorkbench()
{
    EditorSyntaxTreeSitter::registerTreeSitterProvider();
    (void)QFontMetricsF(QFontDatabase::systemFont(QFontDatabase::FixedFont)).horizontalAdvance(u'M');
    (void)Shell::ApplicationAppearance::instance();
}

} // namespace BenchSupport

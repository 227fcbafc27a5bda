#pragma once

#include "EditorSyntaxTreeSitter/TreeSitterSyntaxProvider.h"
#include "Kavrello/Editor/KavrelloEditorAreaView.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"
#include "Shell/ApplicationAppearance.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QSize>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

namespace BenchSupport {

// What the window has before its first editor opens: the tree-sitter grammars, the editor font
// loaded, and the colour scheme it reads from its first frame on.
inline void prepareWorkbench()
{
    EditorSyntaxTreeSitter::registerTreeSitterProvider();
    (void)QFontMetricsF(QFontDatabase::systemFont(QFontDatabase::FixedFont)).horizontalAdvance(u'M');
    (void)Shell::ApplicationAppearance::instance();
}

// Makes `area` the store's active editor area and shows its editor filling `window`, at `size`.
inline void showEditorArea(Kavrello::KavrelloEditorStore& store, const QUuid& area, QWidget& window, QSize size)
{
    store.setActiveAreaID(area);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Kavrello::KavrelloEditorAreaView(store, area));
    window.resize(size);
    window.show();
}

} // namespace BenchSupport

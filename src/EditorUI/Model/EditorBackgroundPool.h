#pragma once

#include "Common/DrainedAtExit.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace EditorUI {

// The editors' long passes over whole texts (syntax tokens, folding, the longest line) run here,
// apart from the shared pool: Qt's painting splits large fills over the shared pool and waits for
// them, so a parse of a large file holding its threads would hold every frame of the window.
inline QThreadPool* editorBackgroundPool()
{
    static QThreadPool* const pool
        = Common::makeDrainedPool(QStringLiteral("tolva.editor.background"), std::max(2, QThread::idealThreadCount() / 2));
    return pool;
}

} // namespace EditorUI

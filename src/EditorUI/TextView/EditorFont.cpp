#include "EditorUI/TextView/EditorFont.h"

#include "EditorEngine/Themes/EditorMetrics.h"

#include "Common/DrainedAtExit.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace EditorUI {

QFont editorFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({ QStringLiteral("JetBrains Mono"), font.family() });
    font.setPixelSize(std::max(1, int(std::lround(EditorEngine::EditorMetrics::fontSize()))));
    font.setKerning(false);
    return font;
}

QFuture<void> prepareEditorFont()
{
    // At the UI's own priority, not the lowered background one: the main thread may wait on the
    // font database's lock while this holds it.
    // Held for the process's life, as every drained pool is.
    static QThreadPool* const pool = Common::makeDrainedPool(QStringLiteral("tolva.editorFont"), 1);
    static const QFuture<void> prepared = QtConcurrent::run(pool, [] {
        const QFont font = editorFont();
        (void)QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'));
        // The diff views' titles and the bars' counts use the plain fixed font.
        (void)QFontMetricsF(QFontDatabase::systemFont(QFontDatabase::FixedFont)).height();
    });
    return prepared;
}

} // namespace EditorUI

// The workbench's records for people reading the log: timed and untimed formats, values written
// verbatim.
#include "EditorWorkbenchTestSupport.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace EditorWorkbench::Testing {
namespace {

// Takes over Qt's logging for one open, edit and save, then matches the kept lines against
// whole-line patterns. The handler is a plain function without a context of its own, so it hands
// lines to the test through this list. Handler and filter rules hold for the whole process, so
// both are reset before the checks run.
QStringList captured;

void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // Lines of other categories are dropped while this handler is installed: nothing forwards them
    // to the previous one.
    if (QLatin1StringView(context.category) == QLatin1StringView("tolva.performance"))
        captured << message;
}

using LogTest = WorkbenchFixture;

TEST_F(LogTest, OpeningLoadingAndSavingAreTimedWithTheirPathsVerbatim)
{
    captured.clear();
    // Info lines are off unless the logging rules ask for them.
    QLoggingCategory::setFilterRules(QStringLiteral("tolva.performance.info=true"));
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    const QString path = write(QStringLiteral("a b=c.txt"), "text");
    EditorUI::EditorCoordinator* editor = open(path);
    type(*editor, QStringLiteral("!"));
    store->saveActiveDocument();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    const auto has = [&](const QString& pattern) {
        const QRegularExpression expression(QStringLiteral("^") + pattern + QStringLiteral("$"));
        return std::any_of(captured.cbegin(), captured.cend(), [&](const QString& line) { return expression.match(line).hasMatch(); });
    };
    // Escaped so that the dot in "c.txt" matches only a dot.
    const QString quoted = QRegularExpression::escape(path);
    EXPECT_TRUE(has(QStringLiteral("event=document\\.open durationMs=\\d+\\.\\d\\d path=") + quoted)) << captured.join(u'\n').toStdString();
    // The four bytes are those of "text", before the edit.
    EXPECT_TRUE(has(QStringLiteral("event=document\\.load durationMs=\\d+\\.\\d\\d path=") + quoted + QStringLiteral(" bytes=4")));
    EXPECT_TRUE(has(QStringLiteral("event=document\\.save\\.dispatch durationMs=\\d+\\.\\d\\d reason=manual path=") + quoted));
}

} // namespace
} // namespace EditorWorkbench::Testing

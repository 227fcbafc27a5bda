// Qt's font shaping warnings go through the application's logging rules, said once per script;
// other messages pass.
#include "Kavrello/App/LogFilter.h"

#include <QFont>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kavrello {
namespace {

// Holds its own copies because the message context and its category pointer belong to the logging
// call and may not outlive it.
struct Received {
    QtMsgType type;
    std::string category;
    QString message;
};
// Global because a Qt message handler is a plain function pointer and can capture nothing. Clear
// it before a stretch whose messages are counted.
std::vector<Received> received;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A context may carry no category, and building a std::string from a null pointer is
    // undefined, so null becomes empty text.
    received.push_back({ type, context.category != nullptr ? context.category : "", message });
}

TEST(LogFilter, AFontShapingWarningIsSaidOncePerScript)
{
    // The order matters: record has to be the handler in place when the filter is installed, so
    // that what the filter passes on ends up in received. The previous handler is kept to be put
    // back at the end.
    const QtMessageHandler original = qInstallMessageHandler(record);
    LogFilter::install();
    received.clear();

    // As Qt words them (indented), for every font it tries, again at every text it shapes.
    for (int round = 0; round < 3; ++round) {
        // Three rounds, three families and two scripts make 18 warnings. Two get through, both
        // naming the first family, so a repeat is judged by its script and not by its font.
        for (const char* family : { "JetBrains Mono", "Noto Sans Mono", "" }) {
            for (int script : { 90, 91 })
                qWarning("  OpenType support missing for \"%s\", script %d", family, script);
        }
    }
    qWarning("a warning of another kind");
    ASSERT_EQ(received.size(), 3u) << "once for each script, then the other warning";
    EXPECT_EQ(received[0].message, QStringLiteral("OpenType support missing for \"JetBrains Mono\", script 90"));
    EXPECT_EQ(received[1].message, QStringLiteral("OpenType support missing for \"JetBrains Mono\", script 91"));
    for (int i : { 0, 1 }) {
        EXPECT_EQ(received[i].category, "tolva.fonts");
        EXPECT_EQ(received[i].type, QtWarningMsg);
    }
    EXPECT_EQ(received[2].message, QStringLiteral("a warning of another kind"));
    EXPECT_EQ(received[2].type, QtWarningMsg);

    // Script 90 was already reported, so this new family counts as a repeat. With the category's
    // debug level on it arrives as a debug message instead of a warning.
    QLoggingCategory::setFilterRules(QStringLiteral("tolva.fonts.debug=true"));
    qWarning("  OpenType support missing for \"Noto Sans\", script 90");
    ASSERT_EQ(received.size(), 4u) << "the repeats are there for whoever asks";
    EXPECT_EQ(received[3].category, "tolva.fonts");
    EXPECT_EQ(received[3].type, QtDebugMsg);
    QLoggingCategory::setFilterRules(QString());

    // Qt's own warnings, from shaping text of scripts no font here may cover, many times over.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so both are
    // static, and argv ends in a null pointer.
    static int argc = 1;
    static char name[] = "KavrelloTests";
    static char* argv[] = { name, nullptr };
    QGuiApplication application(argc, argv);
    qputenv("QT_QPA_PLATFORM", platform);
    received.clear();
    for (int round = 0; round < 20; ++round) {
        for (const QString& text : { QStringLiteral("\u0915\u093F\u0938\u094D"), QStringLiteral("\u0B95\u0BCA\u0B9F\u0BC1") }) {
            QTextLayout layout(text, QFont(QStringLiteral("JetBrains Mono")));
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            layout.glyphRuns();
        }
    }
    std::vector<QString> said;
    for (const Received& each : received) {
        if (!each.message.contains(QLatin1String("OpenType")))
            continue;
        EXPECT_EQ(each.category, "tolva.fonts") << each.message.toStdString();
        said.push_back(each.message);
    }
    // An upper bound, since a machine whose fonts cover both scripts gives no warning at all.
    EXPECT_LE(said.size(), 2u) << "at most once for each of the two scripts";
    qInstallMessageHandler(original);
}

} // namespace
} // namespace Kavrello

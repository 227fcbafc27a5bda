// Qt's font shaping warnings go through the application's logging rules; other messages pass.
#include "Kavrello/LogFilter.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kavrello {
namespace {

struct Received {
    QtMsgType type;
    std::string category;
    QString message;
};
// A Qt message handler is a plain function without a user pointer, so what it records has to live
// outside the test.
std::vector<Received> received;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category can be null, and a std::string must not be built from a null pointer.
    received.push_back({ type, context.category != nullptr ? context.category : "", message });
}

TEST(LogFilter, FontShapingWarningsFollowTheFontsCategory)
{
    // The recorder goes in before the filter, so it receives what the filter passes on.
    const QtMessageHandler original = qInstallMessageHandler(record);
    LogFilter::install();
    received.clear();

    for (int script = 0; script < 87; ++script)
        qWarning("OpenType support missing for \"Noto Sans\", script %d", script);
    qWarning("a warning of another kind");
    ASSERT_EQ(received.size(), 1u) << "the 87 font warnings are off by default";
    EXPECT_EQ(received[0].message, QStringLiteral("a warning of another kind"));
    EXPECT_EQ(received[0].type, QtWarningMsg);

    // With the category's debug level on, the same kind of qWarning arrives as a debug message
    // under tolva.fonts, the second one recorded.
    QLoggingCategory::setFilterRules(QStringLiteral("tolva.fonts.debug=true"));
    qWarning("OpenType support missing for \"Noto Sans\", script 11");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].category, "tolva.fonts");
    EXPECT_EQ(received[1].type, QtDebugMsg);

    // Rules and handler belong to the whole process, so both are put back for later tests.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(original);
}

} // namespace
} // namespace Kavrello

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A test process is a test host: windows it makes restore no saved session.
    qputenv("TOLVA_TEST_HOST", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

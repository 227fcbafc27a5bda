// The main of suites that need an event loop but no widgets.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A test process is a test host: windows it makes restore no saved session.
    qputenv("TOLVA_TEST_HOST", "1");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

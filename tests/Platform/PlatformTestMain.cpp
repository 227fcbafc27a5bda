#include <QCoreApplication>

#include <gtest/gtest.h>

// The platform pieces deliver through an event loop, so every test runs with a core application.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

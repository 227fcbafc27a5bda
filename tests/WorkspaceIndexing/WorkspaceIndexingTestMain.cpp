#include <QCoreApplication>

#include <gtest/gtest.h>

// The coordinators run event loops on threads of their own, which Qt allows once an application
// object exists, as it always does in the application.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

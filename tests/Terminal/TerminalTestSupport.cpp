/*
 * Points the XDG folders of the test process at temporary ones before the first test runs, through
 * an environment object that registers itself during static initialisation.
 */
#include "TerminalTestSupport.h"

#include <gtest/gtest.h>

namespace TerminalTest {

IsolatedFolders::IsolatedFolders()
{
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
}

IsolatedFolders& IsolatedFolders::shared()
{
    static IsolatedFolders folders;
    return folders;
}

namespace {

class IsolatedFoldersEnvironment : public ::testing::Environment {
public:
    void SetUp() override { IsolatedFolders::shared(); }
};

// googletest takes ownership of the object; the variable exists for its initialiser.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new IsolatedFoldersEnvironment);

} // namespace
} // namespace TerminalTest

/*
 * Checks the helpers that build argument arrays for C calls and that resize or query a
 * pseudo-terminal, the latter against a real pair from `openpty`.
 */
#include "Marrowick/Core/PseudoTerminalHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace Marrowick;

TEST(PseudoTerminalHelpers, MakeCStringArrayCopiesAndTerminatesOrRefusesNul)
{
    const auto array = PseudoTerminalHelpers::makeCStringArray({"ls", "-l", ""});
    ASSERT_TRUE(array);
    // The count leaves out the closing null pointer, which sits at index 3.
    ASSERT_EQ(array->count(), 3u);
    EXPECT_STREQ(array->data()[0], "ls");
    EXPECT_STREQ(array->data()[1], "-l");
    EXPECT_STREQ(array->data()[2], "");
    EXPECT_EQ(array->data()[3], nullptr);

    const auto empty = PseudoTerminalHelpers::makeCStringArray({});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->data()[0], nullptr);

    // The explicit length keeps the bytes after the NUL; without it the string would end at "rm"
    // and hold nothing to refuse.
    EXPECT_FALSE(PseudoTerminalHelpers::makeCStringArray({"ok", std::string("rm\0-rf", 6)}));
}

TEST(PseudoTerminalHelpers, WindowSizeAndReadableBytesOnAPseudoTerminal)
{
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios raw = {};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);

    // Four different values, so that swapped fields would show: 33 rows, 101 columns, 808 by 528
    // pixels.
    const winsize size = {33, 101, 808, 528};
    EXPECT_EQ(PseudoTerminalHelpers::setWindowSize(master, size), 0);
    winsize seen = {};
    ASSERT_EQ(ioctl(slave, TIOCGWINSZ, &seen), 0);
    EXPECT_EQ(std::memcmp(&seen, &size, sizeof size), 0);

    // The first number is the status, the second the count of waiting bytes.
    EXPECT_EQ(PseudoTerminalHelpers::availableBytes(master), (std::pair<int, int>{0, 0}));
    ASSERT_EQ(write(slave, "hello", 5), 5);
    tcdrain(slave);
    // The terminal hands written bytes over asynchronously: wait until they are readable.
    pollfd readable = {master, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 60000), 1);
    EXPECT_EQ(PseudoTerminalHelpers::availableBytes(master), (std::pair<int, int>{0, 5}));
    EXPECT_EQ(PseudoTerminalHelpers::availableBytes(-1).first, -1);
    close(slave);
    close(master);
}

#include "Terminal/TerminalLinkClick.h"
#include "Terminal/TerminalPaneKeyBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Terminal::TerminalLinkClick;
using Terminal::TerminalPaneKeyBytes;

namespace {

TEST(TerminalPaneKeyBytes, WritesAltDeletesAndShiftReturnOnly)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        unsigned kittyFlags;
        bool controlH;
        std::optional<QByteArray> bytes;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const std::vector<Case> cases {
        { Qt::Key_Delete, Qt::AltModifier, 0, false, QByteArray("\x1b" "d") },
        { Qt::Key_Backspace, Qt::AltModifier, 0, false, QByteArray("\x1b\x7f") },
        { Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier, 0, true, QByteArray("\x1b\x08") },
        { Qt::Key_Backspace, Qt::AltModifier | Qt::ControlModifier, 0, false, std::nullopt },
        { Qt::Key_Return, Qt::ShiftModifier, 0, false, QByteArray("\x1b[13;2u") },
        { Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, 0, false, QByteArray("\x1b[13;2u") },
        // The program switched the kitty protocol on: the terminal encodes it.
        { Qt::Key_Return, Qt::ShiftModifier, 1, false, std::nullopt },
        { Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier, 0, false, std::nullopt },
        { Qt::Key_Return, none, 0, false, std::nullopt },
        { Qt::Key_A, Qt::AltModifier, 0, false, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(TerminalPaneKeyBytes::bytesFor(c.key, c.modifiers, c.kittyFlags, c.controlH),
            c.bytes);
    }
}

TEST(TerminalLinkClick, OpensFilesRecordsTestLinksAndPassesTheRest)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir().mkpath(folder.filePath("src")));
    for (const char* name : { "src/a.c", "main.c" }) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QUrl cwd = QUrl::fromLocalFile(folder.path());
    using Open = TerminalLinkClick::OpenFile;

    const auto open = TerminalLinkClick::decide("src/a.c:12:3", cwd, false);
    ASSERT_TRUE(std::holds_alternative<Open>(open));
    EXPECT_EQ(std::get<Open>(open).target.line, 12);
    EXPECT_EQ(std::get<Open>(open).target.column, 3);
    EXPECT_EQ(std::get<Open>(open).diagnostics, folder.filePath("src/a.c") + ":12:3");
    // A location without a folder part still names the file, though it reads as a URL scheme.
    EXPECT_TRUE(std::holds_alternative<Open>(TerminalLinkClick::decide("main.c:7", cwd, false)));

    EXPECT_EQ(TerminalLinkClick::decide("https://example.com/x", cwd, true),
        TerminalLinkClick::Outcome(TerminalLinkClick::RecordURL { "url:https://example.com/x" }));
    EXPECT_TRUE(std::holds_alternative<TerminalLinkClick::PassToTerminal>(
        TerminalLinkClick::decide("https://example.com/x", cwd, false)));
    EXPECT_TRUE(std::holds_alternative<TerminalLinkClick::PassToTerminal>(TerminalLinkClick::decide("nothing here", cwd, false)));
}

} // namespace

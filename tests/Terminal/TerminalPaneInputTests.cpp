/*
 * Checks two decisions that need no running terminal: which key presses the integration writes
 * itself, and what a click on a link text does. The key table expects either the exact bytes or
 * nothing, which leaves the key to the view. The link test makes real files, because a text counts
 * as a file location only when the file is there.
 */
#include "Terminal/TerminalLinkClick.h"
#include "Terminal/TerminalPaneKeyBytes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Terminal::TerminalLinkClick;
using Terminal::TerminalPaneKeyBytes;

namespace {

TEST(TerminalPaneKeyBytes, WritesAltBackspaceOnly)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        // True when the terminal's Backspace sends 0x08 in place of 0x7f; the Alt form puts an ESC
        // before whichever applies.
        bool controlH;
        std::optional<QByteArray> bytes;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Alt+Backspace gives ESC 7f, and with controlH set ESC 08. Shift makes no difference to that,
    // but Control hands the key back to the view.
    const std::vector<Case> cases {
        // Alt+Delete is the view's: xterm's ESC [3;3~, not a word deletion of its own.
        { Qt::Key_Delete, Qt::AltModifier, false, std::nullopt },
        { Qt::Key_Backspace, Qt::AltModifier, false, QByteArray("\x1b\x7f") },
        { Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier, true, QByteArray("\x1b\x08") },
        { Qt::Key_Backspace, Qt::AltModifier | Qt::ControlModifier, false, std::nullopt },
        // Shift+Return is the view's: a Return, unless the program asked for the CSI u form.
        { Qt::Key_Return, Qt::ShiftModifier, false, std::nullopt },
        { Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, false, std::nullopt },
        { Qt::Key_Return, none, false, std::nullopt },
        { Qt::Key_A, Qt::AltModifier, false, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(TerminalPaneKeyBytes::bytesFor(c.key, c.modifiers, c.controlH), c.bytes);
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
    // Relative names such as "src/a.c" are looked up from this folder.
    const QUrl cwd = QUrl::fromLocalFile(folder.path());
    using Open = TerminalLinkClick::OpenFile;

    const auto open = TerminalLinkClick::decide("src/a.c:12:3", cwd, false);
    // std::get throws if the variant holds another kind, so the kind is asserted before the fields
    // are read.
    ASSERT_TRUE(std::holds_alternative<Open>(open));
    EXPECT_EQ(std::get<Open>(open).target.line, 12);
    EXPECT_EQ(std::get<Open>(open).target.column, 3);
    // The recorded text has the full path, not the relative one that was clicked.
    EXPECT_EQ(std::get<Open>(open).diagnostics, folder.filePath("src/a.c") + ":12:3");
    // A location without a folder part still names the file, though it reads as a URL scheme.
    EXPECT_TRUE(std::holds_alternative<Open>(TerminalLinkClick::decide("main.c:7", cwd, false)));

    // The last argument chooses the outcome for a web address: true records it as "url:" plus the
    // address, false passes the same text to the terminal.
    EXPECT_EQ(TerminalLinkClick::decide("https://example.com/x", cwd, true),
        TerminalLinkClick::Outcome(TerminalLinkClick::RecordURL { "url:https://example.com/x" }));
    EXPECT_TRUE(std::holds_alternative<TerminalLinkClick::PassToTerminal>(
        TerminalLinkClick::decide("https://example.com/x", cwd, false)));
    EXPECT_TRUE(std::holds_alternative<TerminalLinkClick::PassToTerminal>(TerminalLinkClick::decide("nothing here", cwd, false)));
}

} // namespace

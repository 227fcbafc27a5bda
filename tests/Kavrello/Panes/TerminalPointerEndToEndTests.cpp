// What a terminal user's hands do in a pane, in the real window on an X display with clicks, keys
// and the wheel through the X server: Ctrl over a file name underlines it and a Ctrl-click opens it
// in the editor at its line and column, a Ctrl-clicked URL goes to the desktop whole and a failure
// to open it is shown, the wheel moves three lines a notch and a program gets one report a notch,
// the view stays on the lines the user reads back, Shift with Home, End and the page keys moves
// through the scrollback, every key sends what xterm sends, a paste asks with the lines a user
// counts, and a pane's shell keeps the PATH tolva was started with.
#include "../MainWindowFixture.h"

#include "Marrowick/View/TolvaMinimalScroller.h"
#include "Notifications/KavrelloToastCenter.h"

#include "Kavrello/Editor/KavrelloEditorStore.h"
#include "Terminal/LoginShell.h"
#include "Terminal/PasteTerminalView.h"

#include "EditorUI/TextView/EditorTextView.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>

namespace Kavrello::Testing {
namespace {

using Marrowick::LinkMatch;
using RowRanges = std::vector<LinkMatch::RowRange>;

class TerminalPointer : public MainWindowFixture {
protected:
    Terminal::PasteTerminalView* pane() const { return dynamic_cast<Terminal::PasteTerminalView*>(focusedView()); }
    const Marrowick::Terminal& screen() const { return pane()->getTerminal(); }
    const Marrowick::Buffer& shown() const { return screen().displayBuffer(); }

    // Types a line into the pane's shell, as set-up for what the test then does by hand.
    void run(const QString& line) const
    {
        const auto id = store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
        store().terminalProcesses().sendInput(*id, line + u'\r');
    }
    void writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(folders->home.filePath(name));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The screen row showing a line that starts with `text`.
    std::optional<std::int64_t> rowStarting(const std::string& text) const
    {
        for (std::int64_t row = 0; row < screen().rows(); ++row) {
            if (rowText(screen(), row).starts_with(text))
                return row;
        }
        return std::nullopt;
    }
    // The middle of a cell on the screen, in the X server's coordinates.
    QPoint cell(std::int64_t col, std::int64_t screenRow) const
    {
        const QSizeF size = pane()->cellDimension().value_or(QSizeF(8, 16));
        return pane()->mapToGlobal(QPointF((double(col) + 0.5) * size.width(), (double(screenRow) + 0.5) * size.height()).toPoint());
    }
    bool moveTo(QPoint global) const
    {
        return tool({ QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()) });
    }
    bool key(const char* chord) const { return tool({ QStringLiteral("key"), QString::fromLatin1(chord) }); }
    bool underlined(const RowRanges& ranges) const
    {
        return processEventsUntil([&] { return pane()->linkHighlightRange() == std::optional(ranges); }, 5000);
    }
    // The editor shows the file with its caret at `offset`.
    bool editorShows(const QString& file, qint64 offset) const
    {
        auto& editors = static_cast<KavrelloEditorStore&>(store().editorStore());
        return processEventsUntil([&] {
            const auto area = editors.activeAreaID();
            const auto* workbench = area ? editors.existingWorkbench(*area) : nullptr;
            if (workbench == nullptr || !workbench->activeTab() || workbench->activeTab()->bufferID != QUrl::fromLocalFile(file))
                return false;
            const auto views = window->findChildren<EditorUI::EditorTextView*>();
            return std::any_of(views.cbegin(), views.cend(),
                [&](const EditorUI::EditorTextView* view) { return view->isVisible() && view->selectionModel().head == offset; });
        }, 20000);
    }
    // Ctrl held through the X server for `action`.
    bool withControl(const std::function<bool()>& action) const
    {
        const bool done = tool({ QStringLiteral("keydown"), QStringLiteral("ctrl") }) && action();
        return tool({ QStringLiteral("keyup"), QStringLiteral("ctrl") }) && done;
    }
    bool ready() const
    {
        return processEventsUntil([&] { return focusedPrompt(); }, 20000)
            && tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) });
    }
    // Runs a program that shows each read of its input on a line of its own, "k<n>: " and the
    // bytes with controls as ^X, after printing `request` (a mode the program asks of the
    // terminal); it says "reading <name>" once it reads and ends at a lone "q".
    bool startReader(const QString& name, const QString& request = {}) const
    {
        writeFile("reader.py",
            "import os, sys, termios, tty\n"
            "saved = termios.tcgetattr(0)\n"
            "tty.setraw(0)\n"
            "os.write(1, ('reading ' + sys.argv[1] + '\\r\\n').encode())\n"
            "n = 0\n"
            "try:\n"
            "    while True:\n"
            "        data = os.read(0, 1024)\n"
            "        if data == b'q':\n"
            "            break\n"
            "        n += 1\n"
            "        shown = ''.join('^?' if b == 127 else '^' + chr(b + 64) if b < 32 else chr(b) for b in data)\n"
            "        os.write(1, ('k%d: %s\\r\\n' % (n, shown)).encode())\n"
            "finally:\n"
            "    termios.tcsetattr(0, termios.TCSADRAIN, saved)\n"
            "    os.write(1, ('done ' + sys.argv[1] + '\\r\\n').encode())\n");
        run(QStringLiteral("clear; printf '%1'; python3 reader.py %2").arg(request, name));
        return processEventsUntil([&] { return rowStarting("reading " + name.toStdString()).has_value(); });
    }
    // What the reader showed for its `n`th read, once it showed it.
    std::optional<std::string> readerLine(int n) const
    {
        const std::string prefix = "k" + std::to_string(n) + ": ";
        if (!processEventsUntil([&] { return rowStarting(prefix).has_value(); }, 10000))
            return std::nullopt;
        return rowText(screen(), *rowStarting(prefix)).substr(prefix.size());
    }
    bool stopReader(const QString& name) const
    {
        return key("q") && processEventsUntil([&] { return rowStarting("done " + name.toStdString()).has_value(); });
    }
    // The text of every screen row, one after the other.
    std::string shownText() const
    {
        std::string text;
        for (std::int64_t row = 0; row < screen().rows(); ++row)
            text += rowText(screen(), row) + "\n";
        return text;
    }
    // An xdg-open on PATH for as long as the test runs: it writes the address it is given to
    // "opened", or, once "fail" exists beside it, fails as xdg-open does without a browser.
    void installOpener()
    {
        ASSERT_TRUE(QDir().mkpath(folders->home.filePath("opener")));
        QFile opener(folders->home.filePath("opener/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        const QByteArray dir = folders->home.filePath("opener").toUtf8();
        opener.write("#!/bin/sh\nif [ -e '" + dir + "/fail' ]; then echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3; fi\n"
            "printf '%s\\n' \"$1\" > '" + dir + "/opened'\n");
        opener.close();
        opener.setPermissions(opener.permissions() | QFile::ExeOwner);
        setEnvironment("PATH", dir + ":" + qgetenv("PATH"));
    }
};

TEST_F(TerminalPointer, CtrlOverAFileNameWithoutASlashUnderlinesItAndACtrlClickOpensItAtItsLocation)
{
    ASSERT_TRUE(ready()) << "no focused pane with a shell prompt";
    writeFile("bad.c", "int main(void) { return missing; }\n");
    run("clear; printf 'bad.c:1:24: error: x\\n'");
    ASSERT_TRUE(processEventsUntil([&] { return rowStarting("bad.c:1:24: error").has_value(); }));
    const std::int64_t row = *rowStarting("bad.c:1:24: error");
    const std::int64_t line = shown().yDisp() + row;

    ASSERT_TRUE(moveTo(cell(2, row)));
    EXPECT_TRUE(withControl([&] { return underlined({ { line, { 0, 10 } } }); })) << "the location, without its colon";
    EXPECT_TRUE(processEventsUntil([&] { return !pane()->linkHighlightRange(); }, 5000)) << "letting Ctrl go takes the underline away";
    // Where nothing names a file, Ctrl underlines nothing.
    ASSERT_TRUE(moveTo(cell(14, row)));
    EXPECT_TRUE(withControl([&] {
        processEventsUntil([&] { return pane()->commandActive(); }, 5000);
        return !pane()->linkHighlightRange().has_value();
    }));

    ASSERT_TRUE(moveTo(cell(3, row)));
    ASSERT_TRUE(withControl([&] { return underlined({ { line, { 0, 10 } } }) && tool({ QStringLiteral("click"), QStringLiteral("1") }); }));
    EXPECT_TRUE(editorShows(folders->home.filePath("bad.c"), 23)) << "line 1, column 24";
}

TEST_F(TerminalPointer, TwoPathsOnOneLineAreTwoLinks)
{
    ASSERT_TRUE(ready()) << "no focused pane with a shell prompt";
    writeFile("notes.txt", "notes\n");
    writeFile("src/calc.py", "x = 1\ny = 2\n");
    run("clear; printf './notes.txt ./src/calc.py\\n'");
    ASSERT_TRUE(processEventsUntil([&] { return rowStarting("./notes.txt ./src").has_value(); }));
    const std::int64_t row = *rowStarting("./notes.txt ./src");
    const std::int64_t line = shown().yDisp() + row;

    ASSERT_TRUE(moveTo(cell(16, row)));
    EXPECT_TRUE(withControl([&] { return underlined({ { line, { 12, 25 } } }); }));
    ASSERT_TRUE(moveTo(cell(4, row)));
    EXPECT_TRUE(withControl([&] { return underlined({ { line, { 0, 11 } } }); }));
    ASSERT_TRUE(moveTo(cell(20, row)));
    ASSERT_TRUE(withControl([&] { return underlined({ { line, { 12, 25 } } }) && tool({ QStringLiteral("click"), QStringLiteral("1") }); }));
    EXPECT_TRUE(editorShows(folders->home.filePath("src/calc.py"), 0));
}

// The underline goes with the text under it: Ctrl+L clears the screen while Ctrl still holds the
// link's underline and the pointer rests on it.
TEST_F(TerminalPointer, ALinksUnderlineGoesWhenTheScreenIsClearedUnderThePointer)
{
    ASSERT_TRUE(ready()) << "no focused pane with a shell prompt";
    writeFile("notes.txt", "notes\n");
    run("clear; printf '\\n\\n./notes.txt\\n'");
    ASSERT_TRUE(processEventsUntil([&] { return rowStarting("./notes.txt").has_value(); }));
    const std::int64_t row = *rowStarting("./notes.txt");
    const std::int64_t line = shown().yDisp() + row;
    ASSERT_TRUE(moveTo(cell(4, row)));
    EXPECT_TRUE(withControl([&] {
        return underlined({ { line, { 0, 11 } } }) && key("l")
            && processEventsUntil([&] { return !rowStarting("./notes.txt") && !pane()->linkHighlightRange(); }, 5000);
    })) << "the underline stayed on the cleared row";
}

TEST_F(TerminalPointer, AWheelNotchMovesThreeLinesAndFollowsTheScrollSensitivity)
{
    ASSERT_TRUE(ready()) << "no focused pane with a shell prompt";
    run("seq 1 300");
    ASSERT_TRUE(processEventsUntil([&] { return rowStarting("300").has_value() && shown().yBase() > 50; }));
    const std::int64_t bottom = shown().yBase();
    ASSERT_EQ(shown().yDisp(), bottom);
    ASSERT_TRUE(moveTo(pane()->mapToGlobal(pane()->rect().center())));

    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("4") }));
    ASSERT_TRUE(processEventsUntil([&] { return shown().yDisp() != bottom; }));
    EXPECT_EQ(shown().yDisp(), bottom - 3);

    ASSERT_TRUE(Settings::SettingsStore::standard().setDouble(QStringLiteral("tolva.terminal.scrollSensitivity"), 2.0));
    ASSERT_TRUE(processEventsUntil([&] { return pane()->mouseScrollMultiplier() == 6.0; }));
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("4") }));
    ASSERT_TRUE(processEventsUntil([&] { return shown().yDisp() != bottom - 3; }));
    EXPECT_EQ(shown().yDisp(), bottom - 9);
}

TEST_F(TerminalPointer, ShiftWithHomeEndAndThePageKeysMovesThroughTheScrollbackAndReachesAFullScreenProgram)
{
    ASSERT_TRUE(ready()) << "no focused pane with a shell prompt";
    run("seq 1 300");
    ASSERT_TRUE(processEventsUntil([&] { return rowStarting("300").has_value() && shown().yBase() > 50; }));
    const std::int64_t bottom = shown().yBase();

    ASSERT_TRUE(key("shift+Home"));
    ASSERT_TRUE(processEventsUntil([&] { return shown().yDisp() == 0; })) << "the top of the scrollback";
    EXPECT_TRUE(rowStarting("1").has_value());
    ASSERT_TRUE(key("shift+End"));
    ASSERT_TRUE(processEventsUntil([&] { return shown().yDisp() == bottom; })) << "back at the bottom";
    ASSERT_TRUE(key("shift+Prior") && key("shift+Prior"));
    ASSERT_TRUE(processEventsUntil([&] { return shown().yDisp() == bottom - 2 * screen().rows(); })) << "two pages up";
    ASSERT_TRUE(key("shift+Next"));
    ASSERT_TRUE(processEventsUntil([&] { return shown().yDisp() == bottom - screen().rows(); })) << "one page down";
    ASSERT_TRUE(key("shift+End"));
    ASSERT_TRUE(processEventsUntil([&] { return shown().yDisp() == bottom; }));
    // The shell got neither key: the line typed next runs as typed.
    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("echo k$((40+2))") }) && key("Return"));
    EXPECT_TRUE(processEventsUntil([&] { return rowStarting("k42").has_value(); }));

    // A program on the alternate screen gets the keys; cat's terminal echoes what arrived.
    run("clear; printf '\\033[?1049h'; cat");
    ASSERT_TRUE(processEventsUntil([&] { return screen().isAlternateBufferActive(); }));
    ASSERT_TRUE(key("shift+Home") && key("shift+Prior"));
    EXPECT_TRUE(processEventsUntil([&] { return anyRow(screen(), [](const std::string& row) { return row.find("^[[1;2H^[[5;2~") != std::string::npos; }); }))
        << "the keys' bytes reached the program";
    ASSERT_TRUE(key("ctrl+c"));
}

TEST_F(TerminalPointer, ModifiedKeysSendXtermsBytesUnlessTheProgramAskedForTheCsiUForm)
{
    ASSERT_TRUE(ready()) << "no focused pane with a shell prompt";
    struct Mode {
        const char* name;
        const char* request;
        std::vector<std::pair<const char*, const char*>> keys; // chord, what the program reads
    };
    const Mode modes[] = {
        // A shell's prompt: Shift+Return is a Return, not ";2u" typed into the line.
        { "plain", "",
            { { "shift+Return", "^M" }, { "ctrl+Return", "^M" }, { "ctrl+slash", "^_" }, { "ctrl+BackSpace", "^H" },
                { "alt+BackSpace", "^[^?" }, { "Return", "^M" } } },
        // Vim's request (modifyOtherKeys 2): the keys come in their CSI u form.
        { "modifyOtherKeys", "\\033[>4;2m",
            { { "shift+Return", "^[[13;2u" }, { "ctrl+Return", "^[[13;5u" }, { "ctrl+slash", "^[[47;5u" },
                { "ctrl+BackSpace", "^[[127;5u" }, { "Return", "^M" } } },
        // The kitty keyboard protocol, as agents push it.
        { "kitty", "\\033[>1u", { { "shift+Return", "^[[13;2u" }, { "Return", "^M" } } },
    };
    for (const Mode& mode : modes) {
        ASSERT_TRUE(startReader(QString::fromLatin1(mode.name), QString::fromLatin1(mode.request))) << mode.name;
        int n = 0;
        for (const auto& [chord, bytes] : mode.keys) {
            ASSERT_TRUE(key(chord));
            EXPECT_EQ(readerLine(++n), std::optional<std::string>(bytes)) << mode.name << " " << chord;
        }
        ASSERT_TRUE(stopReader(QString::fromLatin1(mode.name))) << mode.name;
        // The next program starts without the request.
        run(QStringLiteral("printf '\\033[>4m\\033[<u'"));
    }

    // The key bindings write Alt+Backspace to the focused pane's program as the view does.
    ASSERT_TRUE(startReader(QStringLiteral("bindings"), QString()));
    TerminalProcessesInterface* terminals = store().keyBindingStore()->terminalProcesses();
    ASSERT_NE(terminals, nullptr);
    const QKeyEvent altBackspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_TRUE(terminals->handleSpecialKey(altBackspace, *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID));
    EXPECT_EQ(readerLine(1), std::optional<std::string>("^[^?"));
    ASSERT_TRUE(stopReader(QStringLiteral("bindings")));
}

// Every key a program can read sends the bytes xterm sends for it (xterm with metaSendsEscape, as
// current terminals send Alt), read by a raw reader through the real window. xterm's bytes, pressed
// beside it on the same X server, are the table; what the reader shows is one read a key. Left
// out are the keys the window or the view keeps (Ctrl+Tab, Shift+Page Up/Down, Shift+Home/End,
// Shift+Insert) and those xterm binds to actions of its own (Alt+Return, Ctrl+Alt+F-keys).
TEST_F(TerminalPointer, EveryKeySendsWhatXtermSends)
{
    ASSERT_TRUE(ready()) << "no focused pane with a shell prompt";
    struct Mode {
        const char* name;
        const char* request;
        std::vector<std::pair<const char*, const char*>> keys; // chord, what xterm's reader reads
    };
    const Mode modes[] = {
        { "normal", "",
            { { "Insert", "^[[2~" }, { "ctrl+Insert", "^[[2;5~" }, { "alt+Insert", "^[[2;3~" }, { "Prior", "^[[5~" },
                { "Next", "^[[6~" }, { "ctrl+Prior", "^[[5;5~" }, { "alt+Next", "^[[6;3~" }, { "Delete", "^[[3~" },
                { "shift+Delete", "^[[3;2~" }, { "ctrl+Delete", "^[[3;5~" }, { "alt+Delete", "^[[3;3~" },
                { "ctrl+alt+Delete", "^[[3;7~" }, { "alt+BackSpace", "^[^?" }, { "ctrl+alt+BackSpace", "^[^H" },
                { "BackSpace", "^?" }, { "ctrl+BackSpace", "^H" }, { "Up", "^[[A" }, { "alt+Left", "^[[1;3D" },
                { "alt+Right", "^[[1;3C" }, { "alt+Up", "^[[1;3A" }, { "shift+alt+Left", "^[[1;4D" }, { "ctrl+Left", "^[[1;5D" },
                { "ctrl+Right", "^[[1;5C" }, { "shift+Left", "^[[1;2D" }, { "ctrl+shift+Left", "^[[1;6D" },
                { "ctrl+alt+Left", "^[[1;7D" }, { "Home", "^[[H" }, { "End", "^[[F" }, { "ctrl+Home", "^[[1;5H" },
                { "alt+Home", "^[[1;3H" }, { "alt+End", "^[[1;3F" }, { "alt+x", "^[x" }, { "alt+shift+x", "^[X" },
                { "ctrl+alt+a", "^[^A" }, { "ctrl+alt+z", "^[^Z" }, { "ctrl+alt+bracketright", "^[^]" },
                { "ctrl+alt+space", "^[^@" }, { "Tab", "^I" }, { "shift+Tab", "^[[Z" }, { "ctrl+space", "^@" },
                { "ctrl+slash", "^_" }, { "ctrl+bracketright", "^]" }, { "ctrl+bracketleft", "^[" }, { "ctrl+backslash", "^\\" },
                { "ctrl+2", "^@" }, { "ctrl+6", "^^" }, { "ctrl+minus", "-" }, { "Return", "^M" }, { "shift+Return", "^M" },
                { "ctrl+Return", "^M" }, { "Escape", "^[" }, { "alt+Escape", "^[^[" }, { "F1", "^[OP" }, { "F2", "^[OQ" },
                { "F4", "^[OS" }, { "F5", "^[[15~" }, { "F12", "^[[24~" }, { "shift+F1", "^[[1;2P" }, { "shift+F5", "^[[15;2~" },
                { "shift+F12", "^[[24;2~" }, { "ctrl+F1", "^[[1;5P" }, { "ctrl+F5", "^[[15;5~" }, { "ctrl+F12", "^[[24;5~" },
                { "alt+F1", "^[[1;3P" }, { "alt+F5", "^[[15;3~" }, { "ctrl+shift+F3", "^[[1;6R" },
                // The keypad without Num Lock, then the keys that type whatever Num Lock says.
                { "KP_Home", "^[[H" }, { "KP_Up", "^[[A" }, { "KP_Begin", "^[[E" }, { "KP_Insert", "^[[2~" },
                { "KP_Delete", "^[[3~" }, { "KP_Prior", "^[[5~" }, { "KP_Add", "+" }, { "KP_Subtract", "-" },
                { "KP_Multiply", "*" }, { "KP_Divide", "/" }, { "KP_Enter", "^M" }, { "KP_0", "0" }, { "KP_Decimal", "." } } },
        { "cursor keys", "\\033[?1h",
            { { "Up", "^[OA" }, { "Left", "^[OD" }, { "Home", "^[OH" }, { "End", "^[OF" }, { "ctrl+End", "^[[1;5F" },
                { "alt+Left", "^[[1;3D" }, { "Prior", "^[[5~" }, { "Insert", "^[[2~" } } },
        { "keypad", "\\033=",
            { { "KP_Add", "^[Ok" }, { "KP_Subtract", "^[Om" }, { "KP_Multiply", "^[Oj" }, { "KP_Divide", "^[Oo" },
                { "KP_Enter", "^[OM" } } },
    };
    for (const Mode& mode : modes) {
        ASSERT_TRUE(startReader(QString::fromLatin1(mode.name).replace(u' ', u'-'), QString::fromLatin1(mode.request))) << mode.name;
        int n = 0;
        for (const auto& [chord, bytes] : mode.keys) {
            ASSERT_TRUE(key(chord));
            EXPECT_EQ(readerLine(++n), std::optional<std::string>(bytes)) << mode.name << ": " << chord;
        }
        ASSERT_TRUE(stopReader(QString::fromLatin1(mode.name).replace(u' ', u'-'))) << mode.name;
        run(QStringLiteral("printf '\\033[?1l\\033>'"));
    }

    // Shift+Insert pastes the primary selection, as xterm does.
    QGuiApplication::clipboard()->setText(QStringLiteral("picked"), QClipboard::Selection);
    ASSERT_TRUE(startReader(QStringLiteral("paste")));
    ASSERT_TRUE(key("shift+Insert"));
    EXPECT_EQ(readerLine(1), std::optional<std::string>("picked"));
    ASSERT_TRUE(stopReader(QStringLiteral("paste")));
}

TEST_F(TerminalPointer, AWheelNotchIsOneReportToAProgramThatTakesTheMouse)
{
    ASSERT_TRUE(ready()) << "no focused pane with a shell prompt";
    ASSERT_TRUE(startReader(QStringLiteral("mouse"), QStringLiteral("\\033[?1000h\\033[?1006h")));
    ASSERT_TRUE(moveTo(pane()->mapToGlobal(pane()->rect().center())));
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("4") }));
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("5") }));
    // A key after the notches: everything the notches sent was read before it.
    ASSERT_TRUE(key("x"));
    ASSERT_TRUE(processEventsUntil([&] { return shownText().find(": x\n") != std::string::npos; }));
    const std::string shown = shownText();
    const auto count = [&](const std::string& what) {
        std::size_t found = 0;
        for (auto at = shown.find(what); at != std::string::npos; at = shown.find(what, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("^[[<64;"), 1u) << shown;
    EXPECT_EQ(count("^[[<65;"), 1u) << shown;
    ASSERT_TRUE(stopReader(QStringLiteral("mouse")));
    run(QStringLiteral("printf '\\033[?1000l\\033[?1006l'"));
}

TEST_F(TerminalPointer, AViewScrolledBackStaysOnTheLinesReadWhileOutputArrivesUntilTheUserReturnsOrTypes)
{
    ASSERT_TRUE(ready()) << "no focused pane with a shell prompt";
    run("clear; for i in $(seq 1 100000); do echo tick $i; sleep 0.02; done");
    ASSERT_TRUE(processEventsUntil([&] { return shown().yBase() > 40; }));
    ASSERT_TRUE(moveTo(pane()->mapToGlobal(pane()->rect().center())));
    // Whatever took the view back, the lines on view stay while twenty more arrive.
    const auto staysWhileOutputArrives = [&](const char* how) {
        if (!processEventsUntil([&] { return shown().yDisp() < shown().yBase(); }, 10000))
            return ::testing::AssertionFailure() << how << " did not scroll back";
        const std::string reading = rowText(screen(), 0);
        const std::int64_t base = shown().yBase();
        if (!processEventsUntil([&] { return shown().yBase() > base + 20; }))
            return ::testing::AssertionFailure() << "no output";
        if (rowText(screen(), 0) != reading)
            return ::testing::AssertionFailure() << how << ": the view moved from \"" << reading << "\" to \"" << rowText(screen(), 0) << "\"";
        return ::testing::AssertionSuccess();
    };
    const auto followsAgain = [&] {
        const std::int64_t base = shown().yBase();
        return processEventsUntil([&] { return shown().yBase() > base + 5 && shown().yDisp() == shown().yBase(); });
    };

    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("4") }));
    EXPECT_TRUE(staysWhileOutputArrives("the wheel"));
    ASSERT_TRUE(key("shift+End"));
    EXPECT_TRUE(followsAgain()) << "back at the bottom";

    ASSERT_TRUE(key("shift+Page_Up"));
    EXPECT_TRUE(staysWhileOutputArrives("Shift+Page Up"));
    // Typing goes back to the live screen, which the view follows again.
    ASSERT_TRUE(key("x"));
    EXPECT_TRUE(followsAgain()) << "after typing";

    Marrowick::TolvaMinimalScroller* scroller = pane()->scroller();
    ASSERT_TRUE(scroller != nullptr && scroller->isVisible());
    ASSERT_TRUE(moveTo(scroller->mapToGlobal(QPoint(scroller->width() / 2, 4))) && tool({ QStringLiteral("click"), QStringLiteral("1") }));
    EXPECT_TRUE(staysWhileOutputArrives("a click above the scroller's knob"));
    ASSERT_TRUE(key("ctrl+c"));
}

TEST_F(TerminalPointer, ACtrlClickedUrlEndingShortOfTheEdgeOpensWholeAndAFailureToOpenIsShown)
{
    ASSERT_TRUE(ready()) << "no focused pane with a shell prompt";
    installOpener();
    const QString url = QStringLiteral("https://github.com/example-org/example-repo/pull/new/w1-links");
    const auto cols = static_cast<int>(screen().cols());
    ASSERT_GT(cols, url.size() + 12);
    // git's remote line, padded to end three cells short of the edge, then the next line git or
    // the shell prints.
    const QString line = QStringLiteral("remote:") + QString(cols - 3 - 7 - int(url.size()), u' ') + url;
    const QString opened = folders->home.filePath("opener/opened");
    for (const char* next : { "remote:", "me@box:~$ ls" }) {
        QFile::remove(opened);
        run(QStringLiteral("clear; printf '%1\\n%2\\n'").arg(line, QString::fromLatin1(next)));
        // The line with this round's next line under it: the last round's stays on view until the
        // shell clears the screen.
        const auto printed = [&] {
            const auto at = rowStarting(line.toStdString());
            return at && rowText(screen(), *at + 1).starts_with(next);
        };
        ASSERT_TRUE(processEventsUntil(printed));
        const std::int64_t row = *rowStarting(line.toStdString());
        ASSERT_TRUE(moveTo(cell(cols - 8, row)));
        ASSERT_TRUE(withControl([&] { return processEventsUntil([&] { return pane()->linkHighlightRange().has_value(); }, 5000)
                                                && tool({ QStringLiteral("click"), QStringLiteral("1") }); }));
        EXPECT_TRUE(processEventsUntil([&] { return readFile(opened) == url.toUtf8() + "\n"; })) << next << ": " << readFile(opened).toStdString();
    }

    // No browser: the user sees why nothing opened.
    QFile fail(folders->home.filePath("opener/fail"));
    ASSERT_TRUE(fail.open(QIODevice::WriteOnly));
    fail.close();
    ASSERT_TRUE(withControl([&] { return processEventsUntil([&] { return pane()->linkHighlightRange().has_value(); }, 5000)
                                            && tool({ QStringLiteral("click"), QStringLiteral("1") }); }));
    const auto toastLine = [&](const char* name) {
        const QWidget* panel = Notifications::KavrelloToastCenter::shared().notifyPanel();
        const auto* label = panel != nullptr && panel->isVisible() ? panel->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return label != nullptr ? label->text() : QString();
    };
    EXPECT_TRUE(processEventsUntil([&] { return toastLine("kavrello.toast.info.title") == QStringLiteral("Could not open the link"); }));
    EXPECT_TRUE(toastLine("kavrello.toast.info.detail").startsWith(QStringLiteral("No program to open it was found.")))
        << toastLine("kavrello.toast.info.detail").toStdString();
}

TEST_F(TerminalPointer, APasteOfThreeLinesEndingInALineBreakAsksAboutThreeLines)
{
    ASSERT_TRUE(ready()) << "no focused pane with a shell prompt";
    // cat asks for no bracketed paste: every line would run at once.
    run("clear; cat");
    ASSERT_TRUE(processEventsUntil([&] { return !screen().bracketedPasteMode; }));
    QGuiApplication::clipboard()->setText(QStringLiteral("echo one\necho two\necho three\n"));
    ASSERT_TRUE(key("ctrl+shift+v"));
    const auto title = [] {
        const QWidget* panel = Notifications::KavrelloToastCenter::shared().confirmationPanel();
        const auto* label = panel != nullptr && panel->isVisible() ? panel->findChild<QLabel*>("kavrello.toast.confirmation.title") : nullptr;
        return label != nullptr ? label->text() : QString();
    };
    EXPECT_TRUE(processEventsUntil([&] { return !title().isEmpty(); }));
    EXPECT_EQ(title().toStdString(), "Paste 3 lines?");
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(key("ctrl+c"));
}

// tolva started with a PATH of its own: the pane's shell, started the way every pane's is, keeps it.
TEST_F(DisplayFixture, APanesShellKeepsThePathTolvaWasStartedWith)
{
    QTemporaryDir tools;
    ASSERT_TRUE(QDir(tools.path()).mkpath("bin"));
    QFile probe(tools.filePath("bin/tolva-path-probe"));
    ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
    probe.write("#!/bin/sh\necho probe-found-on-path\n");
    probe.close();
    probe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    KavrelloApplication::Options options = folders->applicationOptions();
    const std::string home = folders->home.path().toStdString();
    options.shell = ::Terminal::LoginShell::fromEnvironment(
        { "PATH=" + tools.filePath("bin").toStdString() + ":/usr/bin:/bin", "HOME=" + home, "LANG=C.UTF-8" }, home, "tester");
    options.shell.executable = "/bin/bash";
    application = std::make_unique<KavrelloApplication>(options);
    KavrelloMainWindow* window = application->openWindow();
    window->resize(900, 600);
    auto& store = window->rootView().context().store();
    const auto paneID = [&] { return store.workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID; };
    ASSERT_TRUE(processEventsUntil([&] { return paneID() && store.terminalProcesses().view(*paneID()); }, 20000));
    const Marrowick::Terminal& terminal = store.terminalProcesses().view(*paneID())->getTerminal();
    // The shell's integration reports its folder once its start-up files ran.
    ASSERT_TRUE(processEventsUntil([&] { return terminal.hostCurrentDirectory.has_value(); }, 20000));
    store.terminalProcesses().sendInput(*paneID(), QStringLiteral("tolva-path-probe\r"));
    EXPECT_TRUE(processEventsUntil([&] { return anyRow(terminal, [](const std::string& row) { return row == "probe-found-on-path"; }); }))
        << "a PATH entry tolva was started with reaches the pane's shell";
}

} // namespace
} // namespace Kavrello::Testing

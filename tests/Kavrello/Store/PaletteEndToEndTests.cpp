// The command palette in tolva's main window on an X display, driven by keys through the X server:
// opened from a terminal with the chord of the commands mode, narrowed by typing, a command run
// by Return; Ctrl+Tab changes the mode and opens no workspace switcher; Escape gives the keyboard
// back to the pane; a workspace file found by typing opens in the editor. A click on the panel
// while it still grows in is the panel's; one beside it closes the palette.
#include "CommandPalette/CommandPaletteStore.h"
#include "CommandPalette/Views/CommandPaletteOverlay.h"
#include "CommandPalette/Views/CommandPaletteSearchField.h"
#include "CommandPalette/Views/CommandPaletteView.h"
#include "Kavrello/Keys/KavrelloKeyboardShortcutHandler.h"
#include "../MainWindowFixture.h"
#include "../Editor/EditorWindowTestSupport.h"
#include "Settings/Telemetry.h"
#include "Terminal/TerminalFindController.h"

#include <QDir>
#include <QTemporaryDir>
#include <QVariantAnimation>

namespace Kavrello {
namespace {

using CommandPaletteDomain::CommandPaletteMode;
using Kavrello::Testing::anyRow;
using ::Testing::processEventsUntil;

class PaletteEndToEnd : public Kavrello::Testing::MainWindowFixture {
protected:
    bool key(const char* chord) const { return tool({ QStringLiteral("key"), QString::fromLatin1(chord) }); }
    bool type(const QString& text) const { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text }); }
    CommandPalette::CommandPaletteStore& palette() const { return window->rootView().context().commandPaletteStore(); }
    qsizetype paneCount() const { return store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.size(); }
    // The pane's shell goes to the folder, which becomes the workspace's root.
    void workIn(const QString& root) const
    {
        ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
        ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
        // A plain bash says where it is as a shell's integration would (OSC 7).
        ASSERT_TRUE(type(QStringLiteral("cd '%1'; printf '\\033]7;file://%s%s\\007' \"$HOSTNAME\" \"$PWD\"").arg(root)) && key("Return"));
        ASSERT_TRUE(processEventsUntil([&] {
            const KavrelloWorkspaceArea* area = store().workspaceStore().activeWorkspaceArea();
            return area && KavrelloWorkspaceStore::roots(*area).contains(QUrl::fromLocalFile(root));
        }, 20000));
    }
    bool fieldHasFocus() const
    {
        const CommandPalette::CommandPaletteView* view = window->rootView().commandPalette().view();
        return view && view->searchField().hasFocus();
    }
};

TEST_F(PaletteEndToEnd, ACommandFoundByTypingRunsAndEscapeGivesThePaneTheKeys)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    const qsizetype panes = paneCount();

    // In a terminal the commands mode takes Alt as well as Ctrl+Shift.
    ASSERT_TRUE(key("ctrl+alt+shift+p"));
    ASSERT_TRUE(processEventsUntil([&] { return palette().state().isPresented && fieldHasFocus(); }));
    EXPECT_EQ(palette().state().query.mode, CommandPaletteMode::commands);
    ASSERT_TRUE(type("new terminal"));
    // The window's timers move as the event loop's would: a key typed before the first answer
    // came asks the sources again 80 ms later.
    ASSERT_TRUE(processEventsUntil([&] {
        folders->timers->advance(100);
        const auto selected = palette().state().selectedItem();
        return palette().state().query.text == "new terminal" && selected && selected->title == "New Terminal";
    })) << palette().state().query.text.toStdString() << " / " << (palette().state().selectedItem() ? palette().state().selectedItem()->title.toStdString() : "none");
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(processEventsUntil([&] { return !palette().state().isPresented && paneCount() == panes + 1; }, 20000));

    // Ctrl+Tab cycles the palette's modes; the workspace switcher stays shut.
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    ASSERT_TRUE(key("ctrl+alt+shift+p"));
    ASSERT_TRUE(processEventsUntil([&] { return palette().state().isPresented && fieldHasFocus(); }));
    ASSERT_TRUE(key("ctrl+Tab"));
    ASSERT_TRUE(processEventsUntil([&] { return palette().state().query.mode == CommandPaletteMode::all; }))
        << KavrelloKeyboardShortcutHandler::keyboardShortcutTrace().toStdString();
    ASSERT_TRUE(key("ctrl+shift+Tab"));
    ASSERT_TRUE(processEventsUntil([&] { return palette().state().query.mode == CommandPaletteMode::commands; }));
    EXPECT_FALSE(store().workspaceStore().workspaceSwitcher().has_value());

    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(processEventsUntil([&] { return !palette().state().isPresented && window->rootView().commandPalette().backdrop() == nullptr; }))
        << palette().state().isPresented << " " << KavrelloKeyboardShortcutHandler::keyboardShortcutTrace().toStdString() << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no focus");
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "the pane has the keyboard again";
    ASSERT_TRUE(type("echo back$((40+2))") && key("Return"));
    EXPECT_TRUE(processEventsUntil([&] {
        const auto* view = focusedView();
        return view && anyRow(view->getTerminal(), [](const std::string& row) { return row == "back42"; });
    }, 10000));

    // Files: the workspace's file found by typing opens in the editor.
    QFile notes(folders->home.path() + "/palette-notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("hello\n");
    notes.close();
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    ASSERT_TRUE(key("ctrl+shift+p"));
    ASSERT_TRUE(processEventsUntil([&] { return palette().state().isPresented && fieldHasFocus(); }));
    EXPECT_EQ(palette().state().query.mode, CommandPaletteMode::files);
    ASSERT_TRUE(type("palette-no"));
    ASSERT_TRUE(processEventsUntil([&] {
        folders->timers->advance(100);
        const auto selected = palette().state().selectedItem();
        return selected && selected->title == "palette-notes.txt";
    }));
    ASSERT_TRUE(key("Return"));
    ASSERT_TRUE(processEventsUntil([&] {
        KavrelloEditorWorkbenchInterface* bench = store().editorStore().activeWorkbench();
        return !palette().state().isPresented && bench && bench->hasActiveTab();
    }, 20000));
}

// The product events the window's stores send as the user works, from keys through the X server:
// none before the user opts in; then a workspace opened, a pane split off, the palette opened and
// the terminal's find bar shown, each once.
TEST_F(PaletteEndToEnd, TheProductEventsOfWorkspacesPanesThePaletteAndFind)
{
    QList<std::pair<QString, QVariantMap>> sent;
    const Settings::TelemetrySink previous
        = Settings::setTelemetrySink([&](const QString& event, const QVariantMap& properties) { sent.append({ event, properties }); });
    const auto named = [&](const QString& event) {
        QList<QVariantMap> found;
        for (const auto& [name, properties] : sent) {
            if (name == event)
                found.append(properties);
        }
        return found;
    };
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    const qsizetype workspaces = store().workspaceStore().workspaceAreas().size();

    // Opted out, as a new user is: nothing goes out.
    ASSERT_TRUE(key("ctrl+shift+t"));
    ASSERT_TRUE(processEventsUntil([&] { return store().workspaceStore().workspaceAreas().size() == workspaces + 1 && focusedPrompt(); }, 20000));
    EXPECT_TRUE(named("workspace_opened").isEmpty());

    Settings::setTelemetryOptOut(false, Settings::SettingsStore::standard());
    ASSERT_TRUE(key("ctrl+shift+t"));
    ASSERT_TRUE(processEventsUntil([&] { return store().workspaceStore().workspaceAreas().size() == workspaces + 2 && focusedPrompt(); }, 20000));
    EXPECT_EQ(named("workspace_opened"), (QList<QVariantMap> { { { "has_root", false }, { "app", "tolva" } } }));

    ASSERT_TRUE(key("ctrl+shift+d"));
    ASSERT_TRUE(processEventsUntil([&] { return paneCount() == 2 && focusedPrompt(); }, 20000));
    EXPECT_EQ(named("pane_created"), (QList<QVariantMap> { { { "axis", "vertical" }, { "app", "tolva" } } }));

    ASSERT_TRUE(key("ctrl+shift+p"));
    ASSERT_TRUE(processEventsUntil([&] { return palette().state().isPresented && fieldHasFocus(); }));
    EXPECT_EQ(named("command_palette_opened"), (QList<QVariantMap> { { { "app", "tolva" } } }));
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(processEventsUntil([&] { return !palette().state().isPresented && focusedPrompt(); }, 20000));

    // The find bar opened twice on one pane counts once.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(key("ctrl+shift+f"));
        ASSERT_TRUE(processEventsUntil([&] { return Terminal::TerminalFindController::shared().activePaneID().has_value(); }));
    }
    EXPECT_EQ(named("terminal_find_used"), (QList<QVariantMap> { { { "app", "tolva" } } }));
    Settings::setTelemetrySink(previous);
    Settings::setTelemetryOptOut(true, Settings::SettingsStore::standard());
}

// The symbols mode finds the declarations of the folder the shell works in, with no file opened
// first: a Python class and its method, a C structure and a C function; the chosen one opens at
// its line.
TEST_F(PaletteEndToEnd, SymbolsOfTheWorkspaceAreFoundAndOpenAtTheirLine)
{
    QTemporaryDir project;
    const QString root = QDir::cleanPath(project.path());
    QFile python(root + "/tool.py");
    ASSERT_TRUE(python.open(QIODevice::WriteOnly));
    python.write("import os\n\n\nclass Widget:\n    def spin(self, times):\n        return times * 2\n");
    python.close();
    QFile real(root + "/real.c");
    ASSERT_TRUE(real.open(QIODevice::WriteOnly));
    real.write("#include <stdio.h>\n\nstruct Gadget {\n    int size;\n};\n\nint compute_total(int a)\n{\n    return a + 1;\n}\n");
    real.close();
    ASSERT_NO_FATAL_FAILURE(workIn(root));

    ASSERT_TRUE(key("ctrl+alt+shift+t"));
    ASSERT_TRUE(processEventsUntil([&] { return palette().state().isPresented && fieldHasFocus(); }));
    ASSERT_EQ(palette().state().query.mode, CommandPaletteMode::symbols);
    // Opening the palette started the index; when it finishes, the open palette lists what it
    // found without a keystroke (the window's clock stands still, so no typing delay runs).
    EXPECT_TRUE(processEventsUntil([&] { return palette().state().items.size() == 4; })) << palette().state().items.size() << " entries";
    struct Case {
        const char* name;
        const char* subtitle;
        const char* detail;
    };
    for (const Case& c : { Case { "Widget", "tool.py:4", "class" }, Case { "spin", "tool.py:5", "function" },
             Case { "compute_total", "real.c:7", "function" }, Case { "Gadget", "real.c:3", "class" } }) {
        ASSERT_TRUE(key("ctrl+a") && type(QString::fromLatin1(c.name)));
        ASSERT_TRUE(processEventsUntil([&] {
            folders->timers->advance(100);
            const auto selected = palette().state().selectedItem();
            return palette().state().query.text == c.name && selected && selected->title == c.name;
        })) << c.name << ": " << palette().state().items.size() << " entries";
        const auto selected = palette().state().selectedItem();
        EXPECT_EQ(selected->subtitle, QString::fromLatin1(c.subtitle));
        EXPECT_EQ(selected->detail, QString::fromLatin1(c.detail));
    }
    // The item is kept: the location points into it.
    const auto chosen = palette().state().selectedItem();
    ASSERT_TRUE(chosen);
    const auto* location = chosen->action.asOpenLocation();
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(*location, (CommandPaletteDomain::CommandPaletteAction::OpenLocation { root + "/real.c", 3, 8 }));
    ASSERT_TRUE(key("Return"));
    EXPECT_TRUE(processEventsUntil([&] {
        KavrelloEditorWorkbenchInterface* bench = store().editorStore().activeWorkbench();
        return !palette().state().isPresented && bench && bench->hasActiveTab();
    }, 20000));
}

// Typing a C++ class's name lists its definition first; its nested types defined out of the
// class follow under their own names, and a forward declaration is no symbol. The chosen class
// opens with its line near the top of the editor, two lines under the edge.
TEST_F(PaletteEndToEnd, AClassesNameListsItsDefinitionFirstAndOpensItNearTheTop)
{
    QTemporaryDir project;
    const QString root = QDir::cleanPath(project.path());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(root + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    QByteArray header = "#pragma once\n";
    for (int i = 2; i < 121; ++i)
        header += "// line " + QByteArray::number(i) + "\n";
    header += "class CommandPaletteStore final {\npublic:\n    struct Ranking;\n};\n";
    for (int i = 0; i < 100; ++i)
        header += "// after " + QByteArray::number(i) + "\n";
    write(QStringLiteral("CommandPaletteStore.h"), header);
    write(QStringLiteral("Forward.h"), "class CommandPaletteStore;\n");
    write(QStringLiteral("CommandPaletteStore.cpp"),
        "#include \"CommandPaletteStore.h\"\n\nstruct CommandPaletteStore::Fetch {\n    int n;\n};\n\nstruct CommandPaletteStore::Ranking {\n};\n");
    ASSERT_NO_FATAL_FAILURE(workIn(root));

    ASSERT_TRUE(key("ctrl+alt+shift+t"));
    ASSERT_TRUE(processEventsUntil([&] { return palette().state().isPresented && fieldHasFocus(); }));
    ASSERT_TRUE(processEventsUntil([&] { return palette().state().items.size() >= 3; })) << palette().state().items.size() << " entries";
    ASSERT_TRUE(type(QStringLiteral("CommandPaletteStore")));
    QStringList rows;
    ASSERT_TRUE(processEventsUntil([&] {
        folders->timers->advance(100);
        rows.clear();
        for (const auto& item : palette().state().items)
            rows.append(item.title + u' ' + item.subtitle.value_or(QString()));
        return palette().state().query.text == QStringLiteral("CommandPaletteStore") && rows.size() == 3;
    })) << rows.join(u'\n').toStdString();
    EXPECT_EQ(rows, (QStringList { "CommandPaletteStore CommandPaletteStore.h:121", "CommandPaletteStore::Fetch CommandPaletteStore.cpp:3",
                        "CommandPaletteStore::Ranking CommandPaletteStore.cpp:7" }));

    ASSERT_TRUE(key("Return"));
    EditorUI::EditorTextView* view = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        view = WindowTesting::focusedEditorText(*window);
        return !palette().state().isPresented && view && view->isVisible() && view->selectionModel().head > 0;
    }, 20000));
    const double lineHeight = view->linesLayout().lineHeight;
    EXPECT_TRUE(processEventsUntil([&] { return std::abs(view->scrollOffset().y() - view->linesLayout().rowTop(118)) < 1; }))
        << "line 121 shows " << (view->linesLayout().rowTop(120) - view->scrollOffset().y()) / lineHeight << " lines below the top";
}

TEST_F(PaletteEndToEnd, AClickOnThePanelWhileItOpensIsThePanelsAndOneBesideItCloses)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    const auto clickAt = [&](QPoint global) {
        return tool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()), QString::number(global.y()) })
            && tool({ QStringLiteral("click"), QStringLiteral("1") });
    };
    CommandPalette::CommandPaletteOverlay& overlay = window->rootView().commandPalette();
    palette().present(CommandPaletteMode::all);
    // Held where a quick click finds it: in the middle of growing in.
    QWidget* backdrop = overlay.backdrop();
    ASSERT_NE(backdrop, nullptr);
    auto* opening = backdrop->findChild<QVariantAnimation*>();
    ASSERT_TRUE(opening != nullptr && opening->state() == QAbstractAnimation::Running);
    opening->setCurrentTime(CommandPalette::CommandPaletteOverlay::openMilliseconds / 3);
    opening->pause();

    // Where the Commands tab is drawn, the panel's own place once it has grown in.
    const QPointer<CommandPalette::CommandPaletteView> view = overlay.view();
    ASSERT_NE(view, nullptr);
    CommandPalette::CommandPaletteModeTab* commands = nullptr;
    for (CommandPalette::CommandPaletteModeTab* tab : view->tabs()) {
        if (tab->mode() == CommandPaletteMode::commands)
            commands = tab;
    }
    ASSERT_NE(commands, nullptr);
    const QPoint panel((backdrop->width() - CommandPalette::CommandPaletteView::panelWidth) / 2, CommandPalette::CommandPaletteOverlay::panelTop);
    const QPoint tab = panel + commands->mapTo(view, commands->rect().center());
    ASSERT_TRUE(clickAt(backdrop->mapToGlobal(tab)));
    ASSERT_TRUE(processEventsUntil([&] { return !palette().state().isPresented || palette().state().query.mode == CommandPaletteMode::commands; }));
    EXPECT_TRUE(palette().state().isPresented) << "a click on the panel never closes it";
    EXPECT_EQ(palette().state().query.mode, CommandPaletteMode::commands) << "the tab under the click took it";
    ASSERT_TRUE(view) << "the panel stays";
    EXPECT_EQ(view->pos(), panel) << "the panel is in its place";

    // Beside the panel the backdrop closes it.
    ASSERT_TRUE(clickAt(backdrop->mapToGlobal(QPoint(10, backdrop->height() - 10))));
    EXPECT_TRUE(processEventsUntil([&] { return !palette().state().isPresented; }));
}

} // namespace
} // namespace Kavrello

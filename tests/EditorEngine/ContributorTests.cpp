/*
 * Pins how a key press becomes an EditorTransaction. A TextEditorSession asks its contributors
 * from the highest priority down until one does not ignore the key, returns that answer's commands
 * and takes over the mode they set. Contributors only describe changes; where a test needs the
 * next selection, EditorTransactionReducer works it out. VimContributor remembers a pending
 * operator and a visual anchor between keys, so the tests reuse an instance only where that memory
 * is the subject.
 */
#include "EditorEngine/TextEditorSession.h"
#include "EditorEngine/VimContributor.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorEngine;
using Action = EditorCommand::Action;
using Result = EditorContributorResult;

namespace {

// Answers a fixed result and records that it was asked.
class Scripted final : public EditorContributor {
public:
    // The list is borrowed, not owned, and must outlive the contributor. Several contributors
    // share one list, which is what makes the order between them visible.
    Scripted(QString id, qint64 priority, Result answer, QStringList* asked) : id_(std::move(id)), priority_(priority), answer_(std::move(answer)), asked_(asked) { }
    QString id() const override { return id_; }
    qint64 priority() const override { return priority_; }
    Result handle(const EditorKeyEvent&, const EditorContext&) override
    {
        asked_->append(id_);
        return answer_;
    }

private:
    QString id_;
    qint64 priority_;
    Result answer_;
    QStringList* asked_;
};

EditorKeyEvent key(const QString& k)
{
    return EditorKeyEvent { k, {} };
}

Result moveTo(qint64 location, qint64 length = 0)
{
    return Result::with(EditorTransaction { { EditorCommand::MoveSelection { EditorSelection(location, length) } } });
}

// Order matters in the comparison: a caret move listed before a mode change is a different answer
// from the reverse.
Result commands(std::vector<EditorCommand> list)
{
    return Result::with(EditorTransaction { std::move(list) });
}

const EditorCommand normal = EditorCommand::SetMode { EditorMode::normal };
const EditorCommand insert = EditorCommand::SetMode { EditorMode::insert };
const EditorCommand visual = EditorCommand::SetMode { EditorMode::visual };

} // namespace

TEST(TextEditorSession, AsksContributorsByPriorityAndFollowsTheirModes)
{
    QStringList asked;
    auto a = std::make_shared<Scripted>("A", 10, Result::ignored(), &asked);
    auto b = std::make_shared<Scripted>("B", 50, Result::ignored(), &asked);
    auto c = std::make_shared<Scripted>("C", 50, Result::ignored(), &asked);
    TextEditorSession session(EditorMode::insert, { a, b, c });
    // D arrives after the session was built, yet is asked before A because 50 beats 10. Among the
    // three at 50 the order of registration decides: B, C, D.
    session.registerContributor(std::make_shared<Scripted>("D", 50, Result::ignored(), &asked));
    EXPECT_EQ(session.handle(key("x"), QString(), {}), EditorTransaction::empty());
    EXPECT_EQ(asked, (QStringList { "B", "C", "D", "A" }));

    asked.clear();
    // An answer of handled uses up the key without any command, so the second contributor's move
    // must neither be asked for nor returned.
    TextEditorSession stops(EditorMode::insert,
        { std::make_shared<Scripted>("first", 5, Result::handled(), &asked), std::make_shared<Scripted>("later", 1, moveTo(3), &asked) });
    EXPECT_EQ(stops.handle(key("x"), QString(), {}), EditorTransaction::empty());
    EXPECT_EQ(asked, QStringList { "first" });

    // Two mode changes in one answer are both passed on, and the last one, visual, is the mode the
    // session ends in.
    TextEditorSession modes(EditorMode::insert, { std::make_shared<Scripted>("m", 1, commands({ normal, visual }), &asked) });
    EXPECT_EQ(modes.handle(key("x"), QString(), {}).commands.size(), 2);
    EXPECT_EQ(modes.mode, EditorMode::visual);

    // A session starts in insert mode, and leaving it on escape is the work of a contributor, so
    // without one the key does nothing.
    TextEditorSession empty;
    EXPECT_EQ(empty.handle(key("escape"), QString(), {}), EditorTransaction::empty());
    EXPECT_EQ(empty.mode, EditorMode::insert);
}

TEST(VimContributor, NormalModeKeys)
{
    struct Case {
        QString text;
        qint64 caret;
        QString key;
        Result expected;
    };
    // Lines "abc" and "  xyz" and "" (offsets 0, 4, 10).
    const QString text = QStringLiteral("abc\n  xyz\n");
    // "I" and "0" go to the line's very start at 4, not to the x at 6. "A" and "$" stop at 9,
    // before the break. "j" and "k" keep the column: 2 on the first line is 4 + 2 = 6 on the
    // second. The last three keys have no command but are still handled, so they are not offered
    // to contributors further down.
    const Case cases[] = {
        { text, 1, "i", commands({ insert }) },
        { text, 10, "a", commands({ EditorCommand::MoveSelection { EditorSelection(10, 0) }, insert }) },
        { text, 7, "I", commands({ EditorCommand::MoveSelection { EditorSelection(4, 0) }, insert }) },
        { text, 5, "A", commands({ EditorCommand::MoveSelection { EditorSelection(9, 0) }, insert }) },
        { text, 0, "p", commands({ Action::pasteAfter }) },
        { text, 0, "o", commands({ Action::openLineBelow, insert }) },
        { text, 0, "O", commands({ Action::openLineAbove, insert }) },
        { text, 0, "h", moveTo(0) },
        { text, 10, "l", moveTo(10) },
        { text, 7, "0", moveTo(4) },
        { text, 5, "$", moveTo(9) },
        { text, 2, "j", moveTo(6) },
        { text, 6, "k", moveTo(2) },
        { text, 0, "w", moveTo(6) },
        { text, 8, "b", moveTo(6) },
        { text, 6, "e", moveTo(8) },
        { text, 0, "x", Result::handled() },
        { text, 0, "5", Result::handled() },
        { text, 0, "L", Result::handled() },
    };
    for (const auto& c : cases) {
        // A new instance for each case, so nothing remembered from one key can colour the answer
        // to the next.
        VimContributor vim;
        EXPECT_EQ(vim.handle(key(c.key), { c.text, EditorSelection(c.caret, 0), EditorMode::normal }), c.expected) << c.key.toStdString() << " @" << c.caret;
    }
    VimContributor vim;
    EXPECT_EQ(vim.handle(key("escape"), { text, EditorSelection(5, 0), EditorMode::insert }), commands({ normal }));
    // In insert mode an ordinary key is ignored and not swallowed, or typing would never get past
    // this contributor.
    EXPECT_EQ(vim.handle(key("x"), { text, EditorSelection(5, 0), EditorMode::insert }), Result::ignored());
}

TEST(VimContributor, PendingOperatorsAndVisualSelections)
{
    // The context stays the same for every step, so when one key gets two different answers, the
    // cause is the operator the contributor remembers.
    const EditorContext context { QStringLiteral("abc"), EditorSelection(1, 0), EditorMode::normal };
    struct Step {
        QString key;
        Result expected;
    };
    // A key that does not complete a pending operator only cancels it: in "d w w" the first w is
    // swallowed and the second moves, to the end at 3 as no word follows. In "y d d d" the first d
    // cancels y without becoming pending itself, so it takes two more to delete the line.
    const std::vector<std::vector<Step>> sequences = {
        { { "d", Result::handled() }, { "d", commands({ Action::deleteLine }) } },
        { { "d", Result::handled() }, { "w", Result::handled() }, { "w", moveTo(3) } },
        { { "d", Result::handled() }, { "escape", commands({ normal }) }, { "w", moveTo(3) } },
        { { "y", Result::handled() }, { "y", commands({ Action::yankLine }) } },
        { { "y", Result::handled() }, { "d", Result::handled() }, { "d", Result::handled() }, { "d", commands({ Action::deleteLine }) } },
    };
    for (const auto& sequence : sequences) {
        VimContributor vim;
        for (const auto& step : sequence)
            EXPECT_EQ(vim.handle(key(step.key), context), step.expected) << step.key.toStdString();
    }

    // v, l, l, h, h on "abc" with the caret at 1; the selection follows each answer.
    VimContributor vim;
    EditorContext state = context;
    // The selection includes the unit under the caret, so v at 1 gives length 1. The second l has
    // nowhere to go past the c. The last h takes the caret to 0, left of the anchor at 1, and the
    // selection then covers both units: (0, 2).
    const std::vector<std::pair<QString, EditorSelection>> visualSteps = {
        { "v", EditorSelection(1, 1) }, { "l", EditorSelection(1, 2) }, { "l", EditorSelection(1, 2) }, { "h", EditorSelection(1, 1) }, { "h", EditorSelection(0, 2) }
    };
    for (const auto& [k, selection] : visualSteps) {
        const Result result = vim.handle(key(k), state);
        ASSERT_EQ(result.kind, Result::Kind::transaction) << k.toStdString();
        // Feeding each answer back is needed because the next key starts from the selection this
        // one produced.
        state = EditorTransactionReducer().reduce(state, result.transaction);
        EXPECT_EQ(state.selection, selection) << k.toStdString();
        EXPECT_EQ(state.mode, EditorMode::visual);
    }
    EXPECT_EQ(vim.visualAnchor(), 1);
    EXPECT_EQ(vim.handle(key("v"), state), Result::handled());
    // Escape collapses the selection to its start, 4, and forgets the anchor, so a later visual
    // selection begins afresh.
    EXPECT_EQ(vim.handle(key("escape"), { QStringLiteral("abcdefg"), EditorSelection(4, 3), EditorMode::visual }),
        commands({ EditorCommand::MoveSelection { EditorSelection(4, 0) }, normal }));
    EXPECT_EQ(vim.visualAnchor(), std::nullopt);

    // With no unit to cover, the visual selection has length 0 instead of the usual 1.
    VimContributor empty;
    EXPECT_EQ(empty.handle(key("v"), { QString(), EditorSelection(0, 0), EditorMode::normal }),
        commands({ EditorCommand::MoveSelection { EditorSelection(0, 0) }, visual }));
    // "V" takes the whole line with its break: "a" and the line feed make length 2.
    VimContributor lines;
    EXPECT_EQ(lines.handle(key("V"), { QStringLiteral("a\nb"), EditorSelection(0, 0), EditorMode::normal }),
        commands({ EditorCommand::MoveSelection { EditorSelection(0, 2) }, visual }));
    EXPECT_EQ(lines.visualAnchor(), 0);
    // "$" in visual mode stops on the line's last unit: line "xyz" at 10 ends at 12.
    VimContributor dollar;
    // Visual mode comes from the context here, without a v pressed first, so the contributor has
    // to take its anchor from the selection's start at 10.
    const EditorContext atTen { QStringLiteral("012345678\nxyz"), EditorSelection(10, 1), EditorMode::visual };
    EXPECT_EQ(dollar.handle(key("$"), atTen), moveTo(10, 3));
    EXPECT_EQ(dollar.handle(key("d"), atTen), commands({ Action::deleteSelection, normal }));
}

TEST(PassiveContributors, IgnoreEveryKey)
{
    const std::shared_ptr<EditorContributor> passive[] = { std::make_shared<PlainTextContributor>(), std::make_shared<MarkdownContributor>(),
        std::make_shared<LSPContributor>() };
    EXPECT_EQ(passive[0]->id() + passive[1]->id() + passive[2]->id(), QStringLiteral("plain-textmarkdownlsp"));
    EXPECT_EQ(passive[2]->priority(), 20);
    for (const auto& contributor : passive) {
        // Escape and an empty key name are tried in every mode as well: a passive contributor that
        // claimed either would hide it from those after it.
        for (const EditorMode mode : { EditorMode::insert, EditorMode::normal, EditorMode::visual }) {
            for (const char* k : { "escape", "a", "" })
                EXPECT_EQ(contributor->handle(key(k), { QStringLiteral("x"), {}, mode }), Result::ignored());
        }
    }

    // With Vim among them, the session behaves as with Vim alone, whatever the priorities.
    TextEditorSession withPassive(EditorMode::normal, { passive[0], passive[1], passive[2], std::make_shared<VimContributor>(5) });
    // Vim has priority 5 here and the LSP contributor 20, so a passive one is asked first and must
    // let each key through.
    TextEditorSession vimAlone(EditorMode::normal, { std::make_shared<VimContributor>(5) });
    EditorSelection selection(0, 0);
    const QString text = QStringLiteral("one two\nthree");
    // Runs through motions, visual mode, a doubled operator and insert mode, so both sessions have
    // to keep their mode and pending state in step across keys.
    for (const char* k : { "w", "j", "v", "l", "escape", "d", "d", "i", "x", "escape" }) {
        const auto expected = vimAlone.handle(key(k), text, selection);
        EXPECT_EQ(withPassive.handle(key(k), text, selection), expected) << k;
        EXPECT_EQ(withPassive.mode, vimAlone.mode);
        // Both sessions get the same selection for the next key, taken from the Vim-only answer.
        // The text is never changed, so "d d" counts here only for its commands.
        selection = EditorTransactionReducer().reduce(EditorState { text, selection, vimAlone.mode }, expected).selection;
    }
}

#include "EditorEngine/CompletionEditApplication.h"
#include "EditorEngine/CompletionSession.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorEngine;
using EditorDomain::EditorSelection;

namespace {

CompletionItem proposal(const QString& insertText, InsertTextFormat format = InsertTextFormat::plainText)
{
    CompletionItem i;
    i.id = QStringLiteral("p");
    i.label = insertText;
    i.insertText = insertText;
    i.insertTextFormat = format;
    return i;
}

} // namespace

TEST(CompletionEdit, FindsTheAsciiWordAroundTheCaret)
{
    struct Case {
        QString text;
        qint64 offset;
        QString query;
        EditorRange replacement;
    };
    const Case cases[] = {
        { "let counter = 1", 7, "cou", EditorRange(1, 5, 1, 12) },
        { "a.$value", 2, "", EditorRange(1, 3, 1, 9) },                // after a full stop: the word after the caret
        { "caf\u00e9", 4, "", EditorRange(1, 5, 1, 5) },               // é ends the word
        { "x_1 y", 99, "y", EditorRange(1, 5, 1, 6) },                 // clamped to the end
        { "ab\ncd", 4, "c", EditorRange(2, 1, 2, 3) },
    };
    for (const auto& c : cases) {
        const CompletionReplacementContext context(TextBuffer(c.text), c.offset);
        EXPECT_EQ(context.query, c.query) << c.text.toStdString();
        EXPECT_EQ(context.replacementRange, c.replacement) << c.text.toStdString();
    }
}

TEST(CompletionEdit, FlattensSnippetsPartially)
{
    struct Case {
        QString snippet;
        QString inserted;
    };
    const Case cases[] = {
        { "foo(${1:bar}, ${2:baz})$0", "foo(bar, baz)" },
        { "${1:a${2:b}}", "a${2:b}" }, // the first pattern stops at the first closing brace
        { "${1|one,two|}", "${1|one,two|}" },
        { "$TM_FILENAME ${3}x", "$TM_FILENAME x" },
        { QStringLiteral("\uFEFF${1:x}"), QStringLiteral("\uFEFFx") }, // a leading U+FEFF is text, not a byte order mark
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompletionInsertion::insertText(c.snippet, InsertTextFormat::snippet), c.inserted) << c.snippet.toStdString();
    EXPECT_EQ(CompletionInsertion::insertText(QStringLiteral("f(${1:x})"), InsertTextFormat::plainText), QStringLiteral("f(${1:x})"));

    const TextBuffer buffer(QStringLiteral("call fo"));
    const auto applied = CompletionEditApplication::make(proposal(QStringLiteral("foo(${1:bar})$0"), InsertTextFormat::snippet), buffer,
        EditorPosition(1, 8), std::nullopt);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->result, (TextEditResult { "call foo(bar)", EditorSelection(13, 0) }));
}

TEST(CompletionEdit, AppliesMainAndAdditionalEditsInOnePass)
{
    const TextBuffer buffer(QStringLiteral("line one\nvalue = cou\nend"));
    const EditorPosition caret(2, 12);
    CompletionItem counter = proposal(QStringLiteral("counter"));

    // The whole word is replaced; the caret follows the inserted text.
    auto plain = CompletionEditApplication::make(counter, buffer, caret, std::nullopt);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->result, (TextEditResult { "line one\nvalue = counter\nend", EditorSelection(24, 0) }));

    // An import of 12 units above moves the caret by 12; an edit below does not.
    counter.additionalTextEdits = { TextEdit { EditorRange(1, 1, 1, 1), QStringLiteral("import x;\r\n ") } };
    auto above = CompletionEditApplication::make(counter, buffer, caret, std::nullopt);
    ASSERT_TRUE(above);
    EXPECT_EQ(above->result.selection, EditorSelection(36, 0));
    EXPECT_EQ(above->edits.size(), 2);
    counter.additionalTextEdits = { TextEdit { EditorRange(3, 4, 3, 4), QStringLiteral(";") } };
    EXPECT_EQ(CompletionEditApplication::make(counter, buffer, caret, std::nullopt)->result,
        (TextEditResult { "line one\nvalue = counter\nend;", EditorSelection(24, 0) }));

    // Overlap fails; touching is fine.
    counter.additionalTextEdits = { TextEdit { EditorRange(2, 9, 2, 11), QStringLiteral("X") } };
    EXPECT_EQ(CompletionEditApplication::make(counter, buffer, caret, std::nullopt), std::nullopt);
    counter.additionalTextEdits = { TextEdit { EditorRange(2, 1, 2, 9), QStringLiteral("let v = ") } };
    EXPECT_EQ(CompletionEditApplication::make(counter, buffer, caret, std::nullopt)->result,
        (TextEditResult { "line one\nlet v = counter\nend", EditorSelection(24, 0) }));

    // An insertion at the start of a replacing main edit lands before its text and counts for the caret.
    counter.additionalTextEdits = { TextEdit { EditorRange(2, 9, 2, 9), QStringLiteral("this.") } };
    EXPECT_EQ(CompletionEditApplication::make(counter, buffer, caret, std::nullopt)->result,
        (TextEditResult { "line one\nvalue = this.counter\nend", EditorSelection(29, 0) }));
    // Insertions at one point: the main edit's text first.
    counter.additionalTextEdits = { TextEdit { EditorRange(3, 4, 3, 4), QStringLiteral("!") } };
    EXPECT_EQ(CompletionEditApplication::make(counter, TextBuffer(QStringLiteral("end")), EditorPosition(1, 4), EditorRange(1, 4, 1, 4))->result,
        (TextEditResult { "endcounter!", EditorSelection(10, 0) }));
}

TEST(CompletionEdit, TextEditsOverrideAndPositionsClamp)
{
    const TextBuffer buffer(QStringLiteral("ab\r\ncd"));
    CompletionItem item = proposal(QStringLiteral("ignored"));
    item.textEdit = TextEdit { EditorRange(1, 9, 1, 9), QStringLiteral("X") }; // past the line's end: before its break
    const CompletionAcceptance acceptance { item, QString(), EditorPosition(2, 1), EditorRange(2, 1, 2, 3) };
    const auto applied = acceptance.editApplication(buffer);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->result, (TextEditResult { "abX\r\ncd", EditorSelection(3, 0) }));

    item.textEdit = TextEdit { EditorRange(7, 1, 7, 3), QStringLiteral("Y") }; // a line past the end is the last line
    EXPECT_EQ(CompletionEditApplication::make(item, buffer, EditorPosition(1, 1), std::nullopt)->result.text, QStringLiteral("ab\r\nY"));
}

/*
 * Builds comparison documents for tests, from single lines up through hunks to whole documents.
 * The line helpers derive ids from line numbers, hunkOf and documentOf wrap them, and wholeFile
 * numbers both sides from a short script. randomDocument instead mixes kinds, numbers and ranges
 * that need not agree with one another. The hunk ranges stay as hunkOf leaves them unless the
 * caller or randomDocument sets them.
 */
#pragma once

#include "EditorDomain/EditorComparisonDocument.h"

#include <QStringList>

#include <random>

namespace EditorDomainTest {

using EditorDomain::EditorComparisonDocument;
using EditorDomain::EditorComparisonHunk;
using EditorDomain::EditorComparisonLine;
using EditorDomain::EditorComparisonLineKind;

inline EditorComparisonLine context(qint64 oldLine, qint64 newLine, const QString& text)
{
    return { QStringLiteral("c%1-%2").arg(oldLine).arg(newLine), EditorComparisonLineKind::context, oldLine, newLine, text };
}

inline EditorComparisonLine insertion(qint64 newLine, const QString& text)
{
    return { QStringLiteral("i%1").arg(newLine), EditorComparisonLineKind::insertion, std::nullopt, newLine, text };
}

inline EditorComparisonLine deletion(qint64 oldLine, const QString& text)
{
    return { QStringLiteral("d%1").arg(oldLine), EditorComparisonLineKind::deletion, oldLine, std::nullopt, text };
}

// The id is the same for every metadata line, so ids are not unique in a document with two of
// them.
inline EditorComparisonLine metadata(const QString& text)
{
    return { QStringLiteral("m"), EditorComparisonLineKind::metadata, std::nullopt, std::nullopt, text };
}

// The title doubles as the id, so documents that must be told apart by id need different titles.
inline EditorComparisonDocument documentOf(std::vector<EditorComparisonHunk> hunks, const QString& title = QStringLiteral("doc"))
{
    EditorComparisonDocument document;
    document.id = title;
    document.title = title;
    document.left.title = QStringLiteral("HEAD");
    document.right.title = QStringLiteral("Working Tree");
    document.hunks = std::move(hunks);
    return document;
}

inline EditorComparisonHunk hunkOf(std::vector<EditorComparisonLine> lines, const QString& header = QStringLiteral("@@"))
{
    EditorComparisonHunk hunk;
    hunk.id = header;
    hunk.header = header;
    hunk.lines = std::move(lines);
    return hunk;
}

// A whole-file comparison built from an edit script over numbered lines: 'c' keeps the next old
// line, 'd' deletes it, 'i' inserts a new line.
inline EditorComparisonDocument wholeFile(const std::string& script, const QString& title = QStringLiteral("doc"))
{
    std::vector<EditorComparisonLine> lines;
    qint64 oldLine = 0;
    qint64 newLine = 0;
    for (char op : script) {
        if (op == 'c') {
            ++oldLine;
            ++newLine;
            lines.push_back(context(oldLine, newLine, QStringLiteral("line %1").arg(oldLine)));
        } else if (op == 'd') {
            ++oldLine;
            lines.push_back(deletion(oldLine, QStringLiteral("old %1").arg(oldLine)));
        } else if (op == 'i') {
            ++newLine;
            lines.push_back(insertion(newLine, QStringLiteral("new %1").arg(newLine)));
        }
    }
    return documentOf({ hunkOf(std::move(lines), QStringLiteral("@@ whole @@")) }, title);
}

// Any mix of hunks and line kinds, numbers present or not: for properties that must hold for
// every document, well-formed or not.
inline EditorComparisonDocument randomDocument(std::mt19937& random)
{
    // Both counts start at 0, so documents without hunks and hunks without lines turn up too.
    std::uniform_int_distribution<int> hunkCount(0, 4);
    std::uniform_int_distribution<int> lineCount(0, 12);
    std::uniform_int_distribution<int> kind(0, 9);
    std::bernoulli_distribution coin(0.5);
    std::vector<EditorComparisonHunk> hunks;
    // The number runs on across hunks and is raised before use, so the first line is "l2" and no
    // two lines share an id.
    qint64 number = 1;
    for (int h = hunkCount(random); h > 0; --h) {
        std::vector<EditorComparisonLine> lines;
        for (int l = lineCount(random); l > 0; --l) {
            const int k = kind(random);
            // Out of ten draws, four give context, two an insertion, three a deletion and one
            // metadata.
            const auto lineKind = k < 4 ? EditorComparisonLineKind::context
                : k < 6                 ? EditorComparisonLineKind::insertion
                : k < 9                 ? EditorComparisonLineKind::deletion
                                        : EditorComparisonLineKind::metadata;
            ++number;
            EditorComparisonLine line { QStringLiteral("l%1").arg(number), lineKind, std::nullopt, std::nullopt, QStringLiteral("t%1").arg(number) };
            // The two coins ignore the kind: an insertion may carry an old line number, and a
            // context line may have none.
            if (coin(random))
                line.oldLine = number;
            if (coin(random))
                line.newLine = number + 1;
            lines.push_back(line);
        }
        auto hunk = hunkOf(std::move(lines), QStringLiteral("@@ %1 @@").arg(h));
        // With number 10 and h 2 the ranges become 10 to 12 and 11 to 14. They do not describe the
        // lines, but they differ, so a swap of sides shows.
        hunk.oldRange = { number, number + h };
        hunk.newRange = { number + 1, number + 2 * h };
        hunks.push_back(std::move(hunk));
    }
    auto document = documentOf(std::move(hunks));
    // The second count is twice the first and so never equal to it, which makes a missed swap
    // visible.
    if (coin(random))
        document.collapsedChangeCounts = EditorComparisonDocument::ChangeCounts { number, 2 * number };
    // One side gets a document id and the other a text, so the two sides cannot be mistaken for
    // each other.
    document.left.documentID = EditorDomain::EditorDocumentID(QStringLiteral("file:///left"));
    document.right.text = QStringLiteral("right");
    return document;
}

} // namespace EditorDomainTest

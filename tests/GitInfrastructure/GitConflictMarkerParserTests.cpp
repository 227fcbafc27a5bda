/*
 * Exercises the two entry points of GitConflictMarkerParser: parse, which returns complete blocks
 * with their sides and line range, and containsConflictMarkers, a looser text search. Handwritten
 * texts cover the edge cases, and a real conflicting merge confirms that the parser reads what git
 * writes.
 */
#include <gtest/gtest.h>

#include "GitTestSupport/QtPrinting.h"

#include "GitInfrastructure/GitConflictMarkerParser.h"
#include "GitTestSupport/GitTestRepository.h"

using namespace GitDomain;
using namespace GitInfrastructure;

namespace GitDomain {

// Lives in the namespace of the printed type because GoogleTest finds PrintTo by
// argument-dependent lookup; elsewhere a failure would not use this form.
void PrintTo(const GitConflictMarkerBlock& block, std::ostream* out)
{
    *out << block.id.toStdString() << " [" << block.startLine << "-" << block.endLine << "] current=("
         << block.current.join(u'|').toStdString() << ") incoming=(" << block.incoming.join(u'|').toStdString() << ")";
}

} // namespace GitDomain

TEST(GitConflictMarkerParser, ReadsBlocksAndDropsUnfinishedOnes)
{
    // The expected blocks are filled in the order id, current side, incoming side, start line, end
    // line.
    struct Case {
        const char* name;
        QString text;
        QList<GitConflictMarkerBlock> blocks;
    };
    const QList<Case> cases{
        {"no markers", "a\nb\n", {}},
        {"one block", "<<<<<<< HEAD\nours\n=======\ntheirs\n>>>>>>> topic\n", {{"conflict-0", {"ours"}, {"theirs"}, 1, 5}}},
        {"two blocks with text around",
         "top\n<<<<<<< a\n1\n2\n=======\n>>>>>>> b\nmiddle\n<<<<<<<\n=======\nx\n>>>>>>>",
         {{"conflict-0", {"1", "2"}, {}, 2, 6}, {"conflict-1", {}, {"x"}, 8, 11}}},
        {"eight equals signs separate", "<<<<<<<\na\n========\nb\n>>>>>>>\n", {{"conflict-0", {"a"}, {"b"}, 1, 5}}},
        // A diff3 base section and a nested opening marker are side content; only the marker that
        // closes the current part counts.
        {"diff3 base kept in current",
         "<<<<<<< ours\na\n||||||| base\nb\n<<<<<<< inner\n=======\nc\n>>>>>>> theirs\n",
         {{"conflict-0", {"a", "||||||| base", "b", "<<<<<<< inner"}, {"c"}, 1, 8}}},
        {"unfinished block after a complete one",
         "<<<<<<<\na\n=======\nb\n>>>>>>>\n<<<<<<<\nc\n=======\nd\n",
         {{"conflict-0", {"a"}, {"b"}, 1, 5}}},
        {"opening marker as the last line", "<<<<<<<", {}},
        {"separator as the last line", "<<<<<<<\na\n=======", {}},
        // Lines break where the editor breaks them, so CRLF and lone CR count once each and a
        // form feed inside a line does not shift the numbers.
        {"CRLF and CR line ends", "x\fy\r\n<<<<<<<\r=======\r\nz\n>>>>>>>\r\n", {{"conflict-0", {}, {"z"}, 2, 5}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GitConflictMarkerParser::parse(c.text), c.blocks) << c.name;
}

TEST(GitConflictMarkerParser, ContainsMarkersAnywhereInAnyOrder)
{
    // All three kinds of marker must be present; an opening marker and a separator alone are not
    // enough.
    EXPECT_FALSE(GitConflictMarkerParser::containsConflictMarkers(u"plain text"));
    EXPECT_FALSE(GitConflictMarkerParser::containsConflictMarkers(u"<<<<<<<\n=======\n"));
    // The closing marker comes first and none of the three starts a line, so the search finds them
    // while parse sees no block. A true answer from the search therefore does not promise that
    // parse returns anything.
    const QString scattered = "x >>>>>>> y\nsome ======= thing <<<<<<< here";
    EXPECT_TRUE(GitConflictMarkerParser::containsConflictMarkers(scattered));
    EXPECT_TRUE(GitConflictMarkerParser::parse(scattered).isEmpty());
}

TEST(GitConflictMarkerParser, ReadsWhatGitWritesOnAConflictingMerge)
{
    GitTestSupport::GitTestRepository repository;
    repository.write("file.txt", "one\ntwo\nthree\n");
    repository.commitAll("base");
    repository.git({"checkout", "-q", "-b", "topic"});
    repository.write("file.txt", "one\nTWO (theirs)\nthree\n");
    repository.commitAll("theirs");
    repository.git({"checkout", "-q", "main"});
    repository.write("file.txt", "one\ntwo (ours)\nthree\n");
    repository.commitAll("ours");
    // The merge is expected to fail, hence tryGit with a checked result. Setting the style on the
    // command line makes git write the base section whatever its configuration says.
    ASSERT_FALSE(repository.tryGit({"-c", "merge.conflictStyle=diff3", "merge", "-q", "topic"}).ok());

    const QString text = QString::fromUtf8(repository.read("file.txt"));
    ASSERT_TRUE(GitConflictMarkerParser::containsConflictMarkers(text));
    const QList<GitConflictMarkerBlock> blocks = GitConflictMarkerParser::parse(text);
    ASSERT_EQ(blocks.size(), 1);
    // The file reads: "one" on 1, opening marker on 2, our line on 3, base marker on 4, base line
    // on 5, separator on 6, their line on 7, closing marker on 8.
    EXPECT_EQ(blocks[0].startLine, 2);
    EXPECT_EQ(blocks[0].endLine, 8);
    EXPECT_EQ(blocks[0].current.first(), "two (ours)");
    // Only the start is compared because git puts a label for the base after the marker.
    EXPECT_TRUE(blocks[0].current.at(1).startsWith("||||||| "));
    EXPECT_EQ(blocks[0].incoming, QStringList{"TWO (theirs)"});
}

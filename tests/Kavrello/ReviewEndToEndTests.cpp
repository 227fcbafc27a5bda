// The review of a repository's changes in tolva's window on an X display, clicks and keys through
// the X server: a file too long for the one buffer says so where the user can read it and opens
// its own diff on a click.
#include "MainWindowFixture.h"
#include "ReviewWindowSupport.h"

#include "EditorUI/Diff/UnifiedDiffEditorModel.h"
#include "EditorUI/Diff/UnifiedDiffEditorView.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/ZirkoTextEditor.h"
#include "GitTestSupport/QtPrinting.h"

namespace Kavrello {
namespace {

using Kavrello::Testing::processEventsUntil;
using Layer = EditorUI::EditorDisplayItem::Layer;

class ReviewWindow : public Kavrello::Testing::MainWindowFixture {
protected:
    // The texts drawn in a layer on the text view's first visible row, in drawing order.
    static QStringList firstRowTexts(const EditorUI::EditorTextView& text, Layer layer)
    {
        QStringList labels;
        const double top = text.scrollOffset().y();
        for (const EditorUI::EditorDisplayItem& item : text.displayList().of(layer)) {
            if (item.rect.top() < top + text.linesLayout().lineHeight && item.rect.bottom() > top)
                labels << item.label;
        }
        return labels;
    }
};

// A 50,000-line file changed in three places is longer than the one buffer holds: its header, the
// first row of the review, shows its counts and why it is collapsed (the band pinned over it says
// the same), and a click on it opens the file's own diff with its three changes.
TEST_F(ReviewWindow, AFileTooLongForTheOneBufferSaysSoAndOpensItsOwnDiff)
{
    GitTestSupport::GitTestRepository repository;
    QByteArray big;
    for (int i = 1; i <= 50'000; ++i)
        big += "line " + QByteArray::number(i) + " of the big file\n";
    repository.write("big.txt", big);
    repository.write("small.txt", "alpha\nbeta\n");
    repository.commitAll("base");
    for (const QByteArray line : { "line 100 ", "line 25000 ", "line 49000 " })
        big.replace("\n" + line, "\n" + line.toUpper());
    repository.write("big.txt", big);
    repository.write("small.txt", "alpha\nBETA\n");

    EditorUI::MultibufferAllChangesView* review = Kavrello::Testing::openReview(*window, repository, 2);
    ASSERT_TRUE(review);
    auto* text = review->editor()->findChild<EditorUI::EditorTextView*>();
    ASSERT_TRUE(text);
    ASSERT_TRUE(processEventsUntil([&] { return !firstRowTexts(*text, Layer::stickyHeaderText).isEmpty(); }));
    const QString expected = QStringLiteral("+3 \u22123 \u00B7 Open diff   archivo muy grande (50003 l\u00edneas) \u2014 colapsado");
    const QStringList header = firstRowTexts(*text, Layer::gapText);
    ASSERT_FALSE(header.isEmpty());
    EXPECT_EQ(header.front(), QStringLiteral("big.txt  ") + expected);
    EXPECT_EQ(firstRowTexts(*text, Layer::stickyHeaderText), QStringList { QStringLiteral("big.txt  ") + expected });

    // A click on the header opens big.txt's own diff: its three changes, its lines folded between.
    const EditorUI::EditorDisplayItem row = text->displayList().of(Layer::gapText).front();
    const QPoint at = text->viewport()->mapToGlobal(QPoint(int(row.rect.left()) + 20, int(row.rect.center().y() - text->scrollOffset().y())));
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) }));
    ASSERT_TRUE(tool({ QStringLiteral("click"), QStringLiteral("1") }));
    EditorUI::UnifiedDiffEditorView* diff = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        for (auto* each : window->findChildren<EditorUI::UnifiedDiffEditorView*>())
            diff = each->isVisible() ? each : diff;
        return diff != nullptr;
    }));
    EXPECT_TRUE(diff->model().filePath().endsWith(QStringLiteral("big.txt"))) << diff->model().filePath().toStdString();
    QList<qint64> inserted;
    for (const auto& decoration : diff->model().coordinator().lineDecorations())
        inserted << decoration.line;
    EXPECT_EQ(inserted, (QList<qint64> { 100, 25000, 49000 }));
    EXPECT_GT(diff->model().collapsedCount(), 0);
}

} // namespace
} // namespace Kavrello

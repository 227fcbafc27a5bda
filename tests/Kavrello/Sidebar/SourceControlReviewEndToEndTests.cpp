// The review of all changes as Source Control opens it in tolva's window on an X display, clicks
// and wheel notches through the X server: a click on a changed file's row shows that file's change
// however much of the review had loaded, and after the side-by-side toggle both sides show the
// file and line the user was at.
#include "SourceControlWindowSupport.h"

#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Diff/MultibufferEditorModel.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/ZirkoTextEditor.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include <QAbstractButton>
#include <QToolButton>

namespace Kavrello::Testing {
namespace {

using GitTestSupport::GitTestRepository;

// A repository of 400 files of 30 lines, each changed in one line, entered by the window's shell,
// with Source Control listing the changes.
class SourceControlReview : public SourceControlWindow {
protected:
    static constexpr int fileCount = 400;

    void SetUp() override
    {
        SourceControlWindow::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto text = [](int file, bool changed) {
            QByteArray lines;
            for (int line = 1; line <= 30; ++line)
                lines += (changed && line == 15 ? "CHANGED line " : "line ") + QByteArray::number(line) + " of file " + QByteArray::number(file) + "\n";
            return lines;
        };
        for (int file = 0; file < fileCount; ++file)
            repository.write(name(file), text(file, false));
        repository.commitAll(QStringLiteral("base"));
        for (int file = 0; file < fileCount; ++file)
            repository.write(name(file), text(file, true));
        ASSERT_NO_FATAL_FAILURE(enter(repository));
        ASSERT_NO_FATAL_FAILURE(showSourceControl(fileCount));
    }
    static QString name(int file) { return QStringLiteral("f%1.txt").arg(file, 3, 10, QLatin1Char('0')); }

    // The review, once shown with every file built.
    EditorUI::MultibufferAllChangesView* loadedReview() const
    {
        EditorUI::MultibufferAllChangesView* review = nullptr;
        const bool loaded = untilWithTimers([&] {
            review = nullptr;
            for (auto* each : window->findChildren<EditorUI::MultibufferAllChangesView*>()) {
                if (each->isVisible())
                    review = each;
            }
            return review && review->model().fileCount() == fileCount && !review->model().isBuilding();
        });
        return loaded ? review : nullptr;
    }
    static EditorUI::EditorTextView* textOf(EditorUI::ZirkoTextEditor* editor) { return editor->findChild<EditorUI::EditorTextView*>(); }

    // Where a side of the review is: the file of the first line wholly in view, and that line's
    // number in the file (from 1).
    struct Place {
        QString file;
        qint64 line = 0;
        bool operator==(const Place&) const = default;
    };
    static Place placeOf(const EditorUI::MultibufferEditorModel& model, EditorUI::EditorTextView& text)
    {
        const double top = text.scrollOffset().y();
        qint64 row = text.linesLayout().row(top);
        while (row < text.foldMap().rowCount() && text.linesLayout().rowTop(row) < top - 0.5)
            ++row;
        const qint64 line = text.foldMap().line(row);
        for (const auto& file : model.files()) {
            if (line > file.lineOffset && line <= file.lineOffset + file.lineCount)
                return { file.display, line - file.lineOffset };
        }
        return {};
    }
    static std::string describe(const Place& place) { return place.file.toStdString() + ":" + std::to_string(place.line); }

    bool wheel(EditorUI::EditorTextView* text, int notches) const
    {
        const QPoint centre = text->viewport()->mapToGlobal(text->viewport()->rect().center());
        return tool({ QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()) })
            && tool({ QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(notches), QStringLiteral("--delay"), QStringLiteral("30"),
                QStringLiteral("5") });
    }
    bool clickMode(EditorDomain::EditorDiffViewMode mode) const
    {
        const QString name = mode == EditorDomain::EditorDiffViewMode::unified ? QStringLiteral("editor.diff.viewModeToggle.unified")
                                                                               : QStringLiteral("editor.diff.viewModeToggle.sideBySide");
        for (auto* button : window->findChildren<QToolButton*>(name)) {
            if (button->isVisible())
                return click(button) && untilWithTimers([&] { return activeWorkbench().diffViewMode() == mode; });
        }
        return false;
    }

    GitTestRepository repository;
};

// A click on the tenth row, with no review open, shows that file's change at the top of the review
// with the unchanged stretches folded (not a file a dozen further on, nor the files unfolded),
// also after the review's tab was closed and the row clicked again; with the review open, a click
// on another row goes to that one.
TEST_F(SourceControlReview, AClickOnAChangedFileOpensAllChangesAtThatFile)
{
    const auto landsOn = [&](const QString& clicked) {
        SCOPED_TRACE(clicked.toStdString());
        ASSERT_TRUE(clickChange(clicked));
        EditorUI::MultibufferAllChangesView* review = loadedReview();
        ASSERT_NE(review, nullptr);
        EditorUI::EditorTextView* text = textOf(review->editor());
        // Each file's unchanged stretches folded, as the review shows them, and the file clicked
        // at the top.
        Place place;
        EXPECT_TRUE(untilWithTimers([&] {
            place = placeOf(review->model(), *text);
            return text->foldMap().rowCount() < text->document()->lineCount() && place.file == clicked;
        }, 10000)) << describe(place) << ", " << text->foldMap().rowCount() << " rows for " << text->document()->lineCount() << " lines";
        EXPECT_EQ(place.line, 1) << describe(place);
        // Its header at the top, pinned there, not the end of the file before it.
        EXPECT_EQ(text->activeStickyHeader(), clicked);
    };
    ASSERT_NO_FATAL_FAILURE(landsOn(name(9)));
    ASSERT_NO_FATAL_FAILURE(landsOn(name(230)));
    activeWorkbench().closeActiveTab();
    ASSERT_TRUE(untilWithTimers([&] { return !activeWorkbench().hasOpenTabs(); }));
    ASSERT_NO_FATAL_FAILURE(landsOn(name(9)));
}

// Wherever the user scrolled the review to, the side-by-side toggle shows both sides at that file
// and line, and so does the toggle back; a wheel notch then moves both together.
TEST_F(SourceControlReview, TheSideBySideToggleKeepsBothSidesWhereTheUserWas)
{
    using Mode = EditorDomain::EditorDiffViewMode;
    ASSERT_TRUE(clickChange(name(9)));
    EditorUI::MultibufferAllChangesView* review = loadedReview();
    ASSERT_NE(review, nullptr);
    EditorUI::EditorTextView* right = textOf(review->editor());
    EditorUI::EditorTextView* left = textOf(review->baseEditor());
    ASSERT_TRUE(untilWithTimers([&] { return placeOf(review->model(), *right).file == name(9); }));

    // Scrolled on by the wheel, past the file clicked.
    ASSERT_TRUE(wheel(right, 25));
    Place where;
    ASSERT_TRUE(untilWithTimers([&] {
        where = placeOf(review->model(), *right);
        return !where.file.isEmpty() && where.file > name(12);
    })) << describe(where);
    const auto settle = [&] { QCoreApplication::processEvents(); };

    ASSERT_TRUE(clickMode(Mode::sideBySide));
    ASSERT_TRUE(untilWithTimers([&] { return left->isVisible() && left->viewport()->height() > 0; }));
    Place rightSide, leftSide;
    EXPECT_TRUE(untilWithTimers([&] {
        settle();
        rightSide = placeOf(review->model(), *right);
        leftSide = placeOf(review->baseModel(), *left);
        return rightSide == where && leftSide == where;
    }, 5000)) << "was at " << describe(where) << ", now left " << describe(leftSide) << ", right " << describe(rightSide);

    // Further on, and back to one side.
    ASSERT_TRUE(wheel(right, 10));
    ASSERT_TRUE(untilWithTimers([&] {
        const Place moved = placeOf(review->model(), *right);
        return moved != where && placeOf(review->baseModel(), *left) == moved && (where = moved, true);
    })) << describe(where);
    ASSERT_TRUE(clickMode(Mode::unified));
    EXPECT_TRUE(untilWithTimers([&] { return !left->isVisible() && (rightSide = placeOf(review->model(), *right)) == where; }, 5000))
        << "was at " << describe(where) << ", now " << describe(rightSide);
}

} // namespace
} // namespace Kavrello::Testing

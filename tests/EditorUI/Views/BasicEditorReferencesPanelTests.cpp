// The references panel under a real editor: a result arrives expanded with its first reference
// selected and previewed (the owner's unsaved text for its own document, a referenced file read on
// a worker, else the collected lines), walked by keyboard, opened by Return; the preview is
// read-only.
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorEmbeddedCodeSurface.h"
#include "EditorUI/Views/BasicEditorReferenceEditorPreview.h"
#include "EditorUI/Views/BasicEditorReferencesPanel.h"
#include "EditorUI/Views/BasicEditorTextSurface.h"

#include "EditorEngine/ReferenceProvider.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include "EventLoopTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace EditorUI;
using namespace EditorEngine;
using namespace EditorDomain;
using namespace Testing;

namespace {

class ListedReferences final : public ReferenceProvider {
public:
    QList<EditorReferenceLocation> locations;
    QFuture<QList<EditorReferenceLocation>> references(const EditorReferenceRequest&, const TextBuffer&) override
    {
        return QtFuture::makeReadyFuture(locations);
    }
};

EditorReferenceLocation reference(const QString& path, qint64 line, qint64 column, qint64 length = 3)
{
    EditorReferenceLocation location;
    location.document = EditorDocumentDescriptor::file(path);
    location.range = EditorRange(EditorPosition(line, column), EditorPosition(line, column + length));
    location.uri = QUrl::fromLocalFile(path).toString();
    return location;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void press(QWidget* widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// An editor of main.ts, whose text is given, over a folder with util.ts in it, with its
// references panel under it, shown; its references are what `locations` makes of the two paths.
struct EditorWithReferences {
    QTemporaryDir root;
    QString mainPath = root.filePath(QStringLiteral("main.ts"));
    QString otherPath = root.filePath(QStringLiteral("util.ts"));
    std::unique_ptr<EditorCoordinator> coordinator;
    std::unique_ptr<BasicEditorContent> content;

    EditorWithReferences(const QString& text, const QByteArray& other,
        const std::function<QList<EditorReferenceLocation>(const QString& mainPath, const QString& otherPath)>& locations)
    {
        writeFile(otherPath, other);
        coordinator = std::make_unique<EditorCoordinator>(text, EditorDocumentDescriptor::file(mainPath), EditorThemeMode::dark, true);
        coordinator->setReferencePreviewRoots({ root.path() });
        auto provider = std::make_shared<ListedReferences>();
        provider->locations = locations(mainPath, otherPath);
        coordinator->setReferenceProvider(provider);
        content = std::make_unique<BasicEditorContent>(coordinator.get(), true);
        content->resize(1000, 700);
        content->show();
        drainPostedEvents();
    }
};

} // namespace

TEST(BasicEditorReferencesPanelTests, aResultIsWalkedByKeyboardAndPreviewedReadOnly)
{
    EditorWithReferences shown(QStringLiteral("function total() {\n  return 1;\n}\ntotal();\n"), "// util\nexport function helper() {\n  return total();\n}\n",
        [](const QString& mainPath, const QString& otherPath) {
            return QList { reference(otherPath, 3, 10, 5), reference(mainPath, 4, 1, 5), reference(mainPath, 1, 10, 5) };
        });
    EditorCoordinator& coordinator = *shown.coordinator;
    BasicEditorContent& content = *shown.content;
    BasicEditorReferencesPanel* panel = content.referencesPanel();
    EXPECT_TRUE(panel->isHidden());

    // Unsaved text of the editor's own document is what its references preview.
    coordinator.setText(coordinator.text() + QStringLiteral("// unsaved\n"));
    coordinator.requestReferences(coordinator.buffer().offset(4, 2), true);
    ASSERT_TRUE(processEventsUntil([&] { return coordinator.referencesState().isOpen && !coordinator.referencesState().isLoading; }));
    drainPostedEvents();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->countBadge()->text(), QStringLiteral("3"));
    EXPECT_GT(panel->height(), 0);
    // Everything expanded: folder, files by name, symbols, references (both of main.ts under the
    // declaration above them); main.ts's first reference, on its declaration line, is selected.
    QStringList kinds;
    for (const auto& row : panel->rows())
        kinds.append(QString::number(int(row.kind)));
    EXPECT_EQ(kinds.join(u','), QStringLiteral("0,1,2,3,3,1,2,3"));
    ASSERT_TRUE(panel->selectedLocation());
    EXPECT_EQ(panel->selectedLocation()->range.start.line, 1);
    BasicEditorReferenceEditorPreview* preview = panel->preview();
    ASSERT_TRUE(processEventsUntil([&] { return preview->externalCoordinator() && preview->codeSurface(); }));
    EXPECT_TRUE(preview->externalCoordinator()->text().endsWith(QStringLiteral("// unsaved\n")));
    drainPostedEvents();
    BasicEditorTextSurface* previewText = preview->codeSurface()->textSurface();
    EXPECT_EQ(previewText->textCursor().selectedText(), QStringLiteral("total"));
    // Read-only: typing there changes nothing anywhere.
    EXPECT_FALSE(preview->externalCoordinator()->isEditable());
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    QApplication::sendEvent(previewText, &typed);
    EXPECT_FALSE(previewText->toPlainText().contains(u'q'));

    // Down to the next reference of the same document keeps the preview's coordinator and moves
    // its selection.
    EditorCoordinator* external = preview->externalCoordinator();
    press(panel->list(), Qt::Key_Down);
    drainPostedEvents();
    EXPECT_EQ(panel->selectedLocation()->range.start.line, 4);
    EXPECT_EQ(preview->externalCoordinator(), external);
    EXPECT_EQ(previewText->textCursor().selectionStart(), coordinator.buffer().offset(4, 1));

    // Left twice: the symbol, collapsed; Right expands it again.
    press(panel->list(), Qt::Key_Left);
    EXPECT_EQ(panel->rows().size(), 8);
    press(panel->list(), Qt::Key_Left);
    EXPECT_EQ(panel->rows().size(), 6);
    press(panel->list(), Qt::Key_Right);
    EXPECT_EQ(panel->rows().size(), 8);

    // The other file's reference previews that file, read on a worker.
    panel->selectRow(panel->rows().last().id);
    ASSERT_TRUE(processEventsUntil([&] { return preview->externalCoordinator() && preview->externalCoordinator()->document().id.rawValue.endsWith(u"util.ts"); }));
    EXPECT_TRUE(preview->externalCoordinator()->text().startsWith(QStringLiteral("// util\n")));

    // Return on a reference of the editor's own document selects it there.
    panel->selectRow(panel->rows()[3].id);
    press(panel->list(), Qt::Key_Return);
    drainPostedEvents();
    EXPECT_EQ(coordinator.selectionRange().start, EditorPosition(1, 10));

    // Closing hands the space back to the text.
    QMetaObject::invokeMethod(panel->closeButton(), "click");
    drainPostedEvents();
    EXPECT_FALSE(coordinator.referencesState().isOpen);
    EXPECT_TRUE(panel->isHidden());
}

TEST(BasicEditorReferencesPanelTests, aFileOutsideThePreviewRootsShowsTheCollectedLines)
{
    BasicEditorReferenceEditorPreview preview;
    preview.resize(400, 200);
    preview.show();
    EditorCoordinator owner(QStringLiteral("x"), EditorDocumentDescriptor::file(QStringLiteral("/w/own.ts")), EditorThemeMode::dark, true);
    // No roots: nothing is read from disk, whatever the server names.
    const EditorReferenceLocation location = reference(QStringLiteral("/etc/hostname"), 2, 1);
    EditorReferencePreview lines;
    lines.locationID = location.id();
    lines.document = location.document;
    lines.lines = { { 1, QStringLiteral("first"), false }, { 2, QStringLiteral("second"), true } };
    preview.setContent(&owner, std::nullopt, std::nullopt, owner.theme());
    EXPECT_TRUE(preview.placeholder()->isVisible());
    preview.setContent(&owner, location, lines, owner.theme());
    ASSERT_TRUE(processEventsUntil([&] { return preview.externalCoordinator() != nullptr; }));
    EXPECT_EQ(preview.externalCoordinator()->text(), QStringLiteral("first\nsecond"));
    EXPECT_FALSE(preview.placeholder()->isVisible());
}

// A referenced file with CR LF breaks: the preview selects and colours the reference's own text,
// not text that drifts by a unit for every line above it.
TEST(BasicEditorReferencesPanelTests, aReferenceInACrLfFileIsPreviewedWhereItIs)
{
    EditorWithReferences shown(QStringLiteral("function total() {\n  return 1;\n}\n"),
        "// util\r\n// more\r\n// and more\r\nexport function helper() {\r\n  return total();\r\n}\r\n",
        [](const QString& mainPath, const QString& otherPath) { return QList { reference(mainPath, 1, 10, 5), reference(otherPath, 5, 10, 5) }; });
    EditorCoordinator& coordinator = *shown.coordinator;
    BasicEditorContent& content = *shown.content;
    coordinator.requestReferences(coordinator.buffer().offset(1, 11), true);
    ASSERT_TRUE(processEventsUntil([&] { return coordinator.referencesState().isOpen && !coordinator.referencesState().isLoading; }));
    drainPostedEvents();
    BasicEditorReferencesPanel* panel = content.referencesPanel();
    BasicEditorReferenceEditorPreview* preview = panel->preview();
    // Down the list to util.ts's reference, as the keyboard walks it.
    for (int step = 0; step < 8 && !(panel->selectedLocation() && panel->selectedLocation()->document.id.rawValue.endsWith(u"util.ts")); ++step)
        press(panel->list(), Qt::Key_Down);
    ASSERT_TRUE(panel->selectedLocation() && panel->selectedLocation()->document.id.rawValue.endsWith(u"util.ts"));
    ASSERT_TRUE(processEventsUntil([&] {
        return preview->externalCoordinator() && preview->externalCoordinator()->document().id.rawValue.endsWith(u"util.ts") && preview->codeSurface();
    }));
    BasicEditorTextSurface* previewText = preview->codeSurface()->textSurface();
    ASSERT_TRUE(processEventsUntil([&] { return previewText->textCursor().selectedText() == QStringLiteral("total"); }))
        << previewText->textCursor().selectedText().toStdString();
    // "return" on line 5 is coloured from its first letter.
    ASSERT_TRUE(processEventsUntil([&] { return !previewText->lineColors(5).isEmpty(); }));
    const auto colours = previewText->lineColors(5);
    EXPECT_TRUE(std::any_of(colours.cbegin(), colours.cend(), [](const auto& range) { return std::get<0>(range) == 2 && std::get<1>(range) == 6; }))
        << "no range at \"return\"";
}

// A file read that ends after the choice moved on is not shown for the new choice, and does not
// hold up a later choice of its file: that reads it again.
TEST(BasicEditorReferencesPanelTests, aReadThatEndsAfterTheChoiceMovedOnNeitherShowsNorSticks)
{
    QTemporaryDir root;
    const QString otherPath = root.filePath(QStringLiteral("other.ts"));
    QFile other(otherPath);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("// other\nconst value = 1;\n");
    other.close();
    const QString ownPath = root.filePath(QStringLiteral("own.ts"));
    EditorCoordinator owner(QStringLiteral("own text\n"), EditorDocumentDescriptor::file(ownPath), EditorThemeMode::dark, true);
    owner.setReferencePreviewRoots({ root.path() });
    const EditorReferenceLocation own = reference(ownPath, 1, 1);
    const EditorReferenceLocation elsewhere = reference(otherPath, 2, 7);
    const auto readsDone = [] {
        QThreadPool::globalInstance()->waitForDone();
        drainPostedEvents();
    };

    // Chosen, then no choice while the file is read, then chosen again.
    BasicEditorReferenceEditorPreview preview;
    preview.resize(400, 200);
    preview.show();
    preview.setContent(&owner, elsewhere, std::nullopt, owner.theme());
    preview.setContent(&owner, std::nullopt, std::nullopt, owner.theme());
    readsDone();
    preview.setContent(&owner, elsewhere, std::nullopt, owner.theme());
    ASSERT_TRUE(processEventsUntil([&] { return preview.externalCoordinator() && preview.externalCoordinator()->document().id == elsewhere.document.id; }, 3000))
        << "the preview stuck on the earlier read";
    EXPECT_EQ(preview.externalCoordinator()->text(), QStringLiteral("// other\nconst value = 1;\n"));

    // The owner's document shown, the other file chosen, and back before its read ends.
    BasicEditorReferenceEditorPreview second;
    second.resize(400, 200);
    second.show();
    second.setContent(&owner, own, std::nullopt, owner.theme());
    ASSERT_NE(second.externalCoordinator(), nullptr);
    second.setContent(&owner, elsewhere, std::nullopt, owner.theme());
    second.setContent(&owner, own, std::nullopt, owner.theme());
    readsDone();
    ASSERT_NE(second.externalCoordinator(), nullptr);
    EXPECT_EQ(second.externalCoordinator()->document().id, owner.document().id);
    EXPECT_EQ(second.externalCoordinator()->text(), owner.text());
}

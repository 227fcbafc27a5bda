// The keyboard-shortcut card's painted rows: one per catalogue row, named and described as before,
// each fitting its column with its label and keys both drawn.
#include "Kavrello/Keys/KavrelloShortcutsCheatSheet.h"

#include <QApplication>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

// Dark pixels in the given columns of a row drawn over white.
int inkIn(QWidget* row, int fromX, int toX)
{
    QImage image(row->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPalette dark = row->palette();
    dark.setColor(QPalette::WindowText, Qt::black);
    dark.setColor(QPalette::PlaceholderText, Qt::black);
    row->setPalette(dark);
    row->render(&image);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = std::max(0, fromX); x < std::min(image.width(), toX); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    }
    return ink;
}

TEST(CheatSheetCard, EveryRowIsNamedAndDrawsItsLabelAndKeys)
{
    QWidget window;
    window.resize(1200, 760);
    KavrelloCheatSheetLayer layer([] { }, &window);
    window.show();
    const QList<KavrelloShortcutCatalog::Section> sections = KavrelloShortcutCatalog::sections();
    ASSERT_FALSE(sections.isEmpty());
    int rows = 0;
    for (const KavrelloShortcutCatalog::Section& section : sections) {
        for (const KavrelloShortcutCatalog::Row& row : section.rows) {
            ++rows;
            auto* widget = layer.findChild<QWidget*>(QStringLiteral("kavrello.cheatSheet.row.") + row.id());
            ASSERT_NE(widget, nullptr) << qPrintable(row.id());
            EXPECT_TRUE(widget->accessibleName().startsWith(row.label + QStringLiteral(", ") + row.keys)) << qPrintable(row.id());
            EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << qPrintable(row.id());
            // The label on the left, the keys' chip at the right end.
            EXPECT_GT(inkIn(widget, 0, 40), 0) << qPrintable(row.id());
            EXPECT_GT(inkIn(widget, widget->width() - 12, widget->width()), 0) << qPrintable(row.id());
        }
    }
    EXPECT_EQ(layer.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^kavrello\\.cheatSheet\\.row\\."))).size(), rows);
}

// In a window with the room, the card is as wide as its rows need: no label and no key is cut.
TEST(CheatSheetCard, AWideEnoughWindowShowsEveryLabelAndKeyWhole)
{
    QWidget window;
    window.resize(1400, 900);
    KavrelloCheatSheetLayer layer([] { }, &window);
    window.show();
    QApplication::processEvents();
    KavrelloShortcutsCheatSheet* card = layer.card();
    EXPECT_GE(card->width(), KavrelloShortcutsCheatSheet::cardWidth);
    EXPECT_LE(card->geometry().right(), window.width());
    const auto rows = layer.findChildren<QWidget*>(QRegularExpression(QStringLiteral("^kavrello\\.cheatSheet\\.row\\.")));
    ASSERT_FALSE(rows.isEmpty());
    for (QWidget* row : rows)
        EXPECT_GE(row->width(), row->sizeHint().width()) << qPrintable(row->objectName()) << " is cut";

    // A window narrower than that keeps the card inside it.
    window.resize(700, 600);
    layer.setGeometry(window.rect());
    QApplication::processEvents();
    EXPECT_LE(card->width(), 700);
}

TEST(CheatSheetCard, ALabelTooLongForItsColumnIsCutShortBeforeTheKeys)
{
    const QList<KavrelloShortcutCatalog::Section> sections { { QStringLiteral("General"),
        { { QStringLiteral("Ctrl+S"), QStringLiteral("Save ") + QString(60, u'w'), {} } } } };
    QWidget window;
    window.resize(1200, 760);
    KavrelloShortcutsCheatSheet card([] { }, sections, &window);
    // A window too narrow for the card's natural width.
    card.fitWithin(600);
    window.show();
    ASSERT_LT(card.width(), card.naturalSize().width());
    auto* row = card.findChild<QWidget*>(QStringLiteral("kavrello.cheatSheet.row.") + sections[0].rows[0].id());
    ASSERT_NE(row, nullptr);
    EXPECT_LE(row->geometry().right(), card.width());
    // The keys' chip keeps its place and the spacing before it stays blank: the label is cut short.
    QFont keysFont = row->font();
    keysFont.setPixelSize(11);
    keysFont.setWeight(QFont::DemiBold);
    const int chipLeft = row->width() - QFontMetrics(keysFont).horizontalAdvance(QStringLiteral("Ctrl+S")) - 12;
    EXPECT_GT(inkIn(row, chipLeft, row->width()), 0);
    EXPECT_EQ(inkIn(row, chipLeft - 6, chipLeft - 1), 0);
    EXPECT_GT(inkIn(row, 0, 40), 0);
}

} // namespace
} // namespace Kavrello

/*
 * Checks that the bundled fonts are registered once, that a requested weight picks the nearest
 * bundled instance, and that sizes become whole pixels. Registration is shared by the whole
 * process, so the first test depends on running before anything else asks for a font. Later tests
 * look at the font Qt actually resolved, through raw fonts, drawn pixels and label font info,
 * because a QFont by itself only repeats what was requested.
 */
#include "Kavrello/Fonts/ResourceFonts.h"

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace Kavrello {
namespace {

// First in this file: nothing in the process has asked for a resource font before it.
TEST(ResourceFonts, FirstRequestsFromSeveralThreadsRegisterEveryFileOnce)
{
    ASSERT_EQ(resourceFontFiles().size(), 10);
    // Four threads add to this total, hence the atomic. How the files are divided between them is
    // not fixed, but the sum must be 10: a file registered twice would raise it, and a skipped one
    // would lower it.
    std::atomic<int> registered = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] { registered += registerResourceFonts(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(registered, 10);
    EXPECT_EQ(registerResourceFonts(), 0);
    // Asking for a font after registration must not leave files to register again, so the next
    // call still returns 0.
    resourceFont(QStringLiteral("Geist Mono"), 12, 500);
    EXPECT_EQ(registerResourceFonts(), 0);
}

// The result counts files that loaded, 1 of the 4 here. The usable font comes last, so a failure
// earlier in the list must not end the pass.
TEST(ResourceFonts, MissingOrUnreadableFilesAreSkipped)
{
    // The licence is in the resources too, and is no font.
    EXPECT_EQ(registerFontFiles({ QStringLiteral(":/tolva/fonts/GeistMono-900.ttf"), QStringLiteral("/nonexistent/font.ttf"),
                  QStringLiteral(":/tolva/fonts/GeistMono-OFL.txt"), QStringLiteral(":/tolva/fonts/HankenGrotesk-700.ttf") }),
        1);
    EXPECT_EQ(registerFontFiles({}), 0);
}

// A tie goes to the heavier instance: 449.9 gives 400 but 450 gives 500. Finite values outside the
// range take the nearest end, so 100 gives 400 and 950 gives 800. NaN and infinity both give 400,
// so infinity is not treated as very heavy.
TEST(ResourceFonts, WeightsSnapToTheNearestInstance)
{
    const struct {
        double requested;
        int weight;
    } cases[] = {
        { 400, 400 }, { 440, 400 }, { 449.9, 400 }, { 450, 500 }, { 520, 500 }, { 560, 600 }, { 600, 600 },
        { 760, 800 }, { 800, 800 }, { 100, 400 }, { 950, 800 }, { -5, 400 }, { NAN, 400 }, { INFINITY, 400 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearestResourceWeight(c.requested), c.weight) << c.requested;
}

// The font drawn is the family's own static instance of the nearest weight, not a synthesised
// emboldening of the regular one or the desktop's substitute.
TEST(ResourceFonts, FontsComeFromTheNearestInstanceFile)
{
    const struct {
        const char* family;
        double weight;
        const char* style;
    } cases[] = {
        { "Hanken Grotesk", 440, "Regular" },
        { "Hanken Grotesk", 520, "Medium" },
        { "Hanken Grotesk", 560, "SemiBold" },
        { "Hanken Grotesk", 700, "Bold" },
        { "Hanken Grotesk", 760, "ExtraBold" },
        { "Geist Mono", 400, "Regular" },
        { "Geist Mono", 500, "Medium" },
        { "Geist Mono", 600, "SemiBold" },
        { "Geist Mono", 680, "Bold" },
        { "Geist Mono", 800, "ExtraBold" },
    };
    for (const auto& c : cases) {
        const QString family = QString::fromLatin1(c.family);
        const QFont font = resourceFont(family, 13, c.weight);
        // The raw font describes the physical face Qt matched, so a substituted family or a
        // synthesised weight would show in its names and weight.
        const QRawFont raw = QRawFont::fromFont(font);
        EXPECT_EQ(raw.familyName(), family) << c.family << ' ' << c.weight;
        EXPECT_EQ(raw.styleName(), QString::fromLatin1(c.style)) << c.family << ' ' << c.weight;
        EXPECT_EQ(raw.weight(), nearestResourceWeight(c.weight)) << c.family << ' ' << c.weight;
        EXPECT_EQ(font.pixelSize(), 13);
    }
}

// Adds up darkness instead of counting pixels: a black pixel adds 255 and a grey edge pixel adds
// less, so slightly thicker strokes raise the total. Even a fully black image comes to 400 * 60 *
// 255 = 6,120,000, which fits an int.
int inkedPixels(const QFont& font)
{
    QImage image(400, 60, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(4, 44), QStringLiteral("Workspaces 0123"));
    }
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            inked += 255 - line[x];
    }
    return inked;
}

// The requests resolve to 400, 500 and 800. One step up must add over 5% ink and the heaviest over
// 40%, so the same face drawn for every weight would fail.
TEST(ResourceFonts, HeavierWeightsDrawVisiblyHeavier)
{
    for (const char* family : { "Hanken Grotesk", "Geist Mono" }) {
        const int regular = inkedPixels(resourceFont(QString::fromLatin1(family), 24, 440));
        const int medium = inkedPixels(resourceFont(QString::fromLatin1(family), 24, 520));
        const int heavy = inkedPixels(resourceFont(QString::fromLatin1(family), 24, 800));
        EXPECT_GT(medium, regular * 1.05) << family;
        EXPECT_GT(heavy, regular * 1.4) << family;
    }
}

TEST(ResourceFonts, SizesAreWholePixelsAndBadSizesKeepTheDefault)
{
    // Sizes round to the nearest pixel with halves going up, and 0.2, which would round to 0, is
    // raised to 1.
    EXPECT_EQ(resourceFont(QStringLiteral("Hanken Grotesk"), 14.5, 440).pixelSize(), 15);
    EXPECT_EQ(resourceFont(QStringLiteral("Hanken Grotesk"), 11.4, 440).pixelSize(), 11);
    EXPECT_EQ(resourceFont(QStringLiteral("Hanken Grotesk"), 0.2, 440).pixelSize(), 1);
    // A default font carries its size in either points or pixels, so both are compared to show
    // that a bad size left it untouched.
    const QFont fallback;
    for (double bad : { 0.0, -3.0, double(NAN), double(INFINITY) }) {
        const QFont font = resourceFont(QStringLiteral("Hanken Grotesk"), bad, 440);
        EXPECT_EQ(font.pixelSize(), fallback.pixelSize()) << bad;
        EXPECT_EQ(font.pointSizeF(), fallback.pointSizeF()) << bad;
    }
}

TEST(ResourceFonts, LabelsDrawInTheFamilyAndAnUnknownOneFallsBack)
{
    QLabel tolva(QStringLiteral("Tolva"));
    tolva.setFont(resourceFont(QStringLiteral("Geist Mono"), 13, 600));
    QLabel title(QStringLiteral("Workspaces that remember"));
    title.setFont(resourceFont(QStringLiteral("Hanken Grotesk"), 38, 760));
    QLabel missing(QStringLiteral("?"));
    missing.setFont(resourceFont(QStringLiteral("No Such Family 7f3a"), 12, 500));
    // QFontInfo reports the matched font, not the request: 760 reads back as 800, and the unknown
    // family yields some other, non-empty name that can still draw text.
    for (QLabel* label : { &tolva, &title, &missing })
        label->show();
    EXPECT_EQ(tolva.fontInfo().family(), QStringLiteral("Geist Mono"));
    EXPECT_EQ(tolva.fontInfo().weight(), 600);
    EXPECT_EQ(title.fontInfo().family(), QStringLiteral("Hanken Grotesk"));
    EXPECT_EQ(title.fontInfo().weight(), 800);
    EXPECT_EQ(title.fontInfo().pixelSize(), 38);
    EXPECT_FALSE(missing.fontInfo().family().isEmpty());
    EXPECT_NE(missing.fontInfo().family(), QStringLiteral("No Such Family 7f3a"));
    EXPECT_GT(missing.sizeHint().width(), 0);
}

} // namespace
} // namespace Kavrello

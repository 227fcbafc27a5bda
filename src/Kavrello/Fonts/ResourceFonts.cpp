/*
 * Lists the font files, registers them with Qt's font database once per process, and builds fonts
 * whose weight is snapped to a registered instance.
 */
#include "Kavrello/Fonts/ResourceFonts.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace Kavrello {

QStringList resourceFontFiles()
{
    QStringList files;
    for (const char* name : { "HankenGrotesk", "GeistMono" }) {
        for (int weight : resourceFontWeights)
            files << QStringLiteral(":/tolva/fonts/%1-%2.ttf").arg(QLatin1StringView(name)).arg(weight);
    }
    return files;
}

int registerFontFiles(const QStringList& files)
{
    int registered = 0;
    for (const QString& file : files) {
        if (QFontDatabase::addApplicationFont(file) >= 0)
            ++registered;
    }
    return registered;
}

int registerResourceFonts()
{
    static std::once_flag once;
    int registered = 0;
    // A thread arriving during the first call waits here until it finishes, then returns 0 with
    // the registration done.
    std::call_once(once, [&] { registered = registerFontFiles(resourceFontFiles()); });
    return registered;
}

int nearestResourceWeight(double weight)
{
    // NaN would pass through the clamp, and converting it to int is undefined.
    if (!std::isfinite(weight))
        return 400;
    const double clamped = std::clamp(weight, 400.0, 800.0);
    // 449 gives floor(4.99) = 4, so 400; 450 gives floor(5.0) = 5, so 500.
    return int(std::floor(clamped / 100 + 0.5)) * 100;
}

QFont resourceFont(const QString& family, double size, double weight)
{
    registerResourceFonts();
    // From the application's font, so that a size that is no size keeps the interface's own.
    QFont font;
    font.setFamilies({ family });
    if (std::isfinite(size) && size > 0)
        font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(QFont::Weight(nearestResourceWeight(weight)));
    return font;
}

} // namespace Kavrello

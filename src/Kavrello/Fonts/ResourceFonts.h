#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace Kavrello {

// The weights each family ships in: static instances, since Qt 6.4 sets no variation axis.
inline constexpr int resourceFontWeights[] = { 400, 500, 600, 700, 800 };

// The resource files of the families, in registration order: "HankenGrotesk" then "GeistMono",
// each weight from 400 to 800.
QStringList resourceFontFiles();

// Registers the given font files with this process's font database, skipping any that is missing
// or unreadable; returns how many it registered.
int registerFontFiles(const QStringList& files);

// Registers the resource fonts, once per process (safe from several threads at once). Returns
// how many files this call registered: all of them on the first call, none after.
int registerResourceFonts();

// The instance weight nearest to `weight` (400 to 800; halfway goes heavier); a weight that is no
// number is taken as regular.
int nearestResourceWeight(double weight);

// A font of one of the resource families ("Hanken Grotesk", "Geist Mono") at `size` points (device
// independent pixels, rounded to whole pixels) and the instance nearest to `weight`. Registers
// the resource fonts on first use. An unknown family gives the desktop's substitute; a size that
// is not positive keeps the application font's size.
QFont resourceFont(const QString& family, double size, double weight);

} // namespace Kavrello

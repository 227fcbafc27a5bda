/*
 * Picks an entry's icon, trying its asset picture first, then its system symbol, then a generic
 * glyph.
 */
#include "CommandPalette/Views/CommandPaletteIcons.h"

#include <QFile>
#include <QHash>

namespace CommandPalette::CommandPaletteIcons {

namespace {

// The glyph of a symbol nobody mapped.
const QString fallbackSymbol = QStringLiteral("questionmark.square.dashed");

} // namespace

Icon systemSymbol(const QString& name)
{
    if (auto image = Shell::makeSystemSymbolImage(name, name))
        return { *image, false };
    // The fallback glyph still carries the requested name as its second argument.
    if (auto image = Shell::makeSystemSymbolImage(fallbackSymbol, name))
        return { *image, false };
    // Reached when even the fallback glyph cannot be made: the image then has a name but empty
    // data.
    return { Shell::ShellIconImage { Shell::ShellIconImage::Source::systemSymbol, name, {}, name }, false };
}

Icon forItem(const CommandPaletteDomain::CommandPaletteItem& item)
{
    if (item.assetImageName) {
        // The application's pictures (the agents') are read once each.
        static QHash<QString, QByteArray> assets;
        auto found = assets.find(*item.assetImageName);
        if (found == assets.end()) {
            QFile file(QStringLiteral(":/tolva/agents/") + *item.assetImageName + QStringLiteral(".svg"));
            // A file that cannot be opened is stored as empty bytes, so it is not tried again and
            // its entries use their symbol.
            found = assets.insert(*item.assetImageName, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        if (!found->isEmpty())
            return { Shell::ShellIconImage { Shell::ShellIconImage::Source::iconSet, *item.assetImageName, *found, item.title }, true };
    }
    return systemSymbol(item.systemImage);
}

} // namespace CommandPalette::CommandPaletteIcons

#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace Shell {

// A set of named vector icons: asked for an icon by name, it answers with its SVG document or
// with none. The application's set is lucide's, embedded in the binary; tests may put another
// in its place.
class ShellIconSet {
public:
    virtual ~ShellIconSet() = default;
    virtual std::optional<QByteArray> svg(const QString& name) const = 0;

    static const ShellIconSet& current();
    // None restores the embedded set. Drawn icons are drawn anew from the new set.
    static void setCurrent(std::shared_ptr<const ShellIconSet> set);
    // Grows each time the current set is replaced (drawn-icon caches key on it).
    static quint64 generation();
};

// The system symbols the shell falls back on, drawn from the codicons embedded in the binary
// through one map of symbol names. None for a symbol the map does not hold.
std::optional<QByteArray> systemSymbolSvg(const QString& symbolName);

} // namespace Shell

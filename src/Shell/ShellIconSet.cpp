/*
 * Supplies SVG bytes from the program's embedded resources, by two separate routes.
 * ShellIconSet::current() gives the replaceable set that chrome icons are looked up in first;
 * systemSymbolSvg() maps a symbol name to a codicon file and does not depend on that set.
 * Replacing the set also raises a generation number, which templatePixmap() puts into its cache
 * keys. On both routes a missing picture is an empty optional, never an error.
 */
#include "Shell/ShellIconSet.h"

#include <QFile>
#include <QHash>

namespace Shell {

namespace {

// An empty optional means the file could not be opened. A file that opens but holds nothing still
// gives a value, an empty byte array, which the SVG renderer later rejects.
std::optional<QByteArray> resource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The set used until another is installed, and again after setCurrent() is given null. It has no
// state, so a newly made instance answers just like an earlier one.
class EmbeddedIconSet final : public ShellIconSet {
public:
    std::optional<QByteArray> svg(const QString& name) const override
    {
        // Names are looked up as given; a name with a path in it names nothing.
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            return std::nullopt;
        // For example, "rows-2" reads ":/tolva/icons/lucide/rows-2.svg". A name without a file
        // there gives none, which sends makeChromeIconImage() on to the system symbol.
        return resource(QStringLiteral(":/tolva/icons/lucide/") + name + QStringLiteral(".svg"));
    }
};

// Returns a reference to the pointer itself, so that setCurrent() can assign through it. The
// static is created on first use, so current() has a set to return even when it is called during
// the start of the program. The pointer is never null, which is what lets current() dereference it
// unchecked.
std::shared_ptr<const ShellIconSet>& slot()
{
    static std::shared_ptr<const ShellIconSet> current = std::make_shared<EmbeddedIconSet>();
    return current;
}

// Starts at 0 and goes up by one at each setCurrent(), even when the same set is installed again.
quint64 currentGeneration = 0;

} // namespace

// The reference is good only as long as the set is alive. setCurrent() drops the slot's share of
// the old set, so fetch it anew for each use, as makeChromeIconImage() does, rather than keeping
// it.
const ShellIconSet& ShellIconSet::current()
{
    return *slot();
}

void ShellIconSet::setCurrent(std::shared_ptr<const ShellIconSet> set)
{
    // Null stands for the embedded set, which keeps the slot filled.
    slot() = set ? std::move(set) : std::make_shared<EmbeddedIconSet>();
    // Pixmaps cached under the old number are no longer found and drop out of QPixmapCache in
    // time. A ShellIconImage made earlier keeps the SVG it was made with; a button shows the new
    // set's picture after its next configure().
    ++currentGeneration;
}

quint64 ShellIconSet::generation()
{
    return currentGeneration;
}

// Gives none in two cases: the name is not in the map, or the mapped file cannot be opened. For
// splitDown without a picture in the set, "rectangle.split.1x2" maps to "split-vertical", and
// ":/tolva/icons/codicons/split-vertical.svg" is read.
std::optional<QByteArray> systemSymbolSvg(const QString& symbolName)
{
    // Built once, on the first call. The first eleven rows cover the symbol names in ShellIcon's
    // table, so removing one takes away that icon's fallback. Several symbols may share a file, as
    // "folder" and "folder.fill" do. Rows are grouped by where they are used, so a few symbols are
    // listed twice; a later row replaces an earlier one with the same key, so such rows must name
    // the same file, as "number" does with "symbol-numeric" both times.
    static const QHash<QString, QString> codicons {
        { QStringLiteral("chevron.left"), QStringLiteral("chevron-left") },
        { QStringLiteral("chevron.right"), QStringLiteral("chevron-right") },
        { QStringLiteral("folder"), QStringLiteral("folder") },
        { QStringLiteral("rectangle.3.group"), QStringLiteral("layout") },
        { QStringLiteral("dock.rectangle"), QStringLiteral("layout-panel") },
        { QStringLiteral("sidebar.left"), QStringLiteral("layout-sidebar-left") },
        { QStringLiteral("sidebar.right"), QStringLiteral("layout-sidebar-right") },
        { QStringLiteral("magnifyingglass"), QStringLiteral("search") },
        { QStringLiteral("gearshape"), QStringLiteral("settings-gear") },
        { QStringLiteral("rectangle.split.1x2"), QStringLiteral("split-vertical") },
        { QStringLiteral("rectangle.split.2x1"), QStringLiteral("split-horizontal") },
        { QStringLiteral("square.grid.2x2"), QStringLiteral("extensions") },
        // The workspace switcher's rows.
        { QStringLiteral("square.split.2x1"), QStringLiteral("split-horizontal") },
        // Pane chrome and the pane menu.
        { QStringLiteral("checkmark"), QStringLiteral("check") },
        { QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("warning") },
        { QStringLiteral("minus.circle"), QStringLiteral("circle-slash") },
        { QStringLiteral("ellipsis"), QStringLiteral("ellipsis") },
        { QStringLiteral("xmark"), QStringLiteral("close") },
        { QStringLiteral("terminal"), QStringLiteral("terminal") },
        { QStringLiteral("folder.fill"), QStringLiteral("folder") },
        { QStringLiteral("arrow.triangle.branch"), QStringLiteral("git-branch") },
        { QStringLiteral("arrow.triangle.pull"), QStringLiteral("git-pull-request") },
        { QStringLiteral("plus"), QStringLiteral("add") },
        { QStringLiteral("plus.rectangle.on.rectangle"), QStringLiteral("empty-window") },
        { QStringLiteral("macwindow.badge.plus"), QStringLiteral("multiple-windows") },
        { QStringLiteral("arrow.up"), QStringLiteral("arrow-up") },
        { QStringLiteral("arrow.down"), QStringLiteral("arrow-down") },
        { QStringLiteral("arrow.left"), QStringLiteral("arrow-left") },
        { QStringLiteral("arrow.right"), QStringLiteral("arrow-right") },
        // The workspace panel's tabs.
        { QStringLiteral("doc.badge.plus"), QStringLiteral("new-file") },
        { QStringLiteral("folder.badge.plus"), QStringLiteral("new-folder") },
        { QStringLiteral("doc.text"), QStringLiteral("file") },
        { QStringLiteral("chevron.down"), QStringLiteral("chevron-down") },
        { QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("source-control") },
        { QStringLiteral("arrow.clockwise"), QStringLiteral("refresh") },
        { QStringLiteral("arrow.down.to.line"), QStringLiteral("repo-pull") },
        { QStringLiteral("arrow.up.to.line"), QStringLiteral("repo-push") },
        { QStringLiteral("tray.and.arrow.down"), QStringLiteral("git-stash") },
        { QStringLiteral("tray.and.arrow.up"), QStringLiteral("git-stash-pop") },
        { QStringLiteral("arrow.turn.down.right"), QStringLiteral("arrow-small-right") },
        { QStringLiteral("nosign"), QStringLiteral("circle-slash") },
        { QStringLiteral("text.justify.left"), QStringLiteral("list-flat") },
        { QStringLiteral("curlybraces"), QStringLiteral("json") },
        { QStringLiteral("xmark.octagon.fill"), QStringLiteral("error") },
        { QStringLiteral("exclamationmark.triangle"), QStringLiteral("warning") },
        { QStringLiteral("info.circle.fill"), QStringLiteral("info") },
        { QStringLiteral("lightbulb.fill"), QStringLiteral("lightbulb") },
        { QStringLiteral("sparkles"), QStringLiteral("sparkle") },
        { QStringLiteral("server.rack"), QStringLiteral("server") },
        { QStringLiteral("bolt.slash"), QStringLiteral("debug-disconnect") },
        { QStringLiteral("arrow.right.to.line"), QStringLiteral("indent") },
        { QStringLiteral("chevron.up"), QStringLiteral("chevron-up") },
        { QStringLiteral("function"), QStringLiteral("symbol-method") },
        { QStringLiteral("cube"), QStringLiteral("symbol-class") },
        { QStringLiteral("shippingbox"), QStringLiteral("package") },
        { QStringLiteral("key"), QStringLiteral("symbol-key") },
        { QStringLiteral("text.cursor"), QStringLiteral("symbol-variable") },
        // The editor tabs' file-type icons.
        { QStringLiteral("swift"), QStringLiteral("file-code") },
        { QStringLiteral("text.alignleft"), QStringLiteral("list-flat") },
        { QStringLiteral("number"), QStringLiteral("symbol-numeric") },
        { QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("code") },
        { QStringLiteral("gearshape.fill"), QStringLiteral("settings-gear") },
        { QStringLiteral("photo"), QStringLiteral("file-media") },
        // The left panel's rail, rows and their menus.
        { QStringLiteral("terminal.fill"), QStringLiteral("terminal") },
        { QStringLiteral("bell.badge.fill"), QStringLiteral("bell-dot") },
        { QStringLiteral("xmark.circle.fill"), QStringLiteral("close") },
        { QStringLiteral("pencil"), QStringLiteral("edit") },
        { QStringLiteral("doc.on.doc"), QStringLiteral("copy") },
        { QStringLiteral("arrow.up.forward.app"), QStringLiteral("link-external") },
        { QStringLiteral("plus.square.on.square"), QStringLiteral("empty-window") },
        // The Markdown style toggle.
        { QStringLiteral("doc.plaintext"), QStringLiteral("file-code") },
        { QStringLiteral("eye"), QStringLiteral("eye") },
        // The command palette's modes, rows and empty state.
        { QStringLiteral("clock.arrow.circlepath"), QStringLiteral("history") },
        { QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("go-to-file") },
        { QStringLiteral("number"), QStringLiteral("symbol-numeric") },
        { QStringLiteral("command"), QStringLiteral("terminal-cmd") },
        { QStringLiteral("puzzlepiece.extension"), QStringLiteral("extensions") },
        { QStringLiteral("sparkle.magnifyingglass"), QStringLiteral("search-fuzzy") },
        { QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("code") },
        { QStringLiteral("doc.richtext"), QStringLiteral("markdown") },
        { QStringLiteral("swift"), QStringLiteral("file-code") },
        { QStringLiteral("square.and.arrow.down"), QStringLiteral("save") },
        { QStringLiteral("circle.lefthalf.filled"), QStringLiteral("color-mode") },
        { QStringLiteral("questionmark.square.dashed"), QStringLiteral("symbol-misc") },
        // The language-server readiness banner.
        { QStringLiteral("info.circle"), QStringLiteral("info") },
        { QStringLiteral("bolt.slash.fill"), QStringLiteral("debug-disconnect") },
        { QStringLiteral("gearshape.2.fill"), QStringLiteral("settings-gear") },
        // The first-run tour's feature pills and its Continue button.
        { QStringLiteral("keyboard"), QStringLiteral("record-keys") },
        { QStringLiteral("rectangle.stack"), QStringLiteral("layers") },
        { QStringLiteral("wifi.slash"), QStringLiteral("debug-disconnect") },
        { QStringLiteral("return"), QStringLiteral("newline") },
    };
    // One lookup both tells whether the symbol is known and gives its file name. The match is
    // exact, so a variant such as "gearshape.fill" needs its own row.
    const auto found = codicons.constFind(symbolName);
    if (found == codicons.constEnd())
        return std::nullopt;
    // The file is read again on each call; only the finished pixmaps are cached, in
    // templatePixmap().
    return resource(QStringLiteral(":/tolva/icons/codicons/") + *found + QStringLiteral(".svg"));
}

} // namespace Shell

#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace Unicode {
class IcuRegex;
}

namespace Terminal {

// Decides whether a Ctrl-clicked link or path in a pane names a file to open in the editor, and
// where: compiler-style locations ("path:line[:column]"), file URLs, paths relative to the pane's
// folder and "~" paths. Only an existing regular file inside the pane's folder (symbolic links
// resolved) is a target; everything else is none, and the click goes to the terminal.
struct TerminalFileLinkResolver {
    TerminalFileLinkResolver() = delete;

    struct Target {
        // Standardised (no "." or ".." components); symbolic links in it are kept.
        QUrl url;
        int line = 1;
        int column = 1;
        bool operator==(const Target&) const = default;
    };

    // "^(.+?):(\d+)(?::(\d+))?$", compiled once.
    static const Unicode::IcuRegex& locationPattern();

    static std::optional<Target> resolve(const QString& linkText, const QUrl& root);
    // The candidate lies in the root or below it, both with symbolic links resolved.
    static bool isInside(const QUrl& candidate, const QUrl& root);
    // A leading "~" or "~user" replaced by the home folder; other text unchanged.
    static QString expandTilde(const QString& path);
};

} // namespace Terminal

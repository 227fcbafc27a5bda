#pragma once

#include "Terminal/TerminalFileLinkResolver.h"

#include <QString>
#include <QUrl>

#include <variant>

namespace Terminal {

// What a Ctrl-click on a link in a pane does: a web link is the terminal's to open (or, in an
// interface-test launch, only recorded); a text naming a file inside the pane's folder opens in the
// editor at its line and column; anything else goes to the terminal's own click handling.
struct TerminalLinkClick {
    // Interface tests record "url:" + the link instead of opening it.
    struct RecordURL {
        QString diagnostics;
        bool operator==(const RecordURL&) const = default;
    };
    struct OpenFile {
        TerminalFileLinkResolver::Target target;
        // "<path>:<line>:<column>" for the registry's last-opened-link diagnostics.
        QString diagnostics;
        bool operator==(const OpenFile&) const = default;
    };
    struct PassToTerminal {
        bool operator==(const PassToTerminal&) const = default;
    };
    using Outcome = std::variant<RecordURL, OpenFile, PassToTerminal>;

    static Outcome decide(const QString& linkText, const QUrl& workingDirectory, bool interfaceTestLaunch);
};

} // namespace Terminal

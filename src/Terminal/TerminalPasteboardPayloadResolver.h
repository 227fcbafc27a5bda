#pragma once

#include "Terminal/TerminalClipboardImageStore.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QMimeData;

namespace Terminal {

// Turns a clipboard or a drop that carries files or a picture into what a shell can take: the
// files' quoted paths, or the quoted path of the picture saved as a PNG file.
//
// A path holding a control character (C0, DEL or C1) is never typed: inside a bracketed paste an
// ESC [201~ in a file name would end the paste and the rest would run as a command.
struct TerminalPasteboardPayloadResolver {
    TerminalClipboardImageStore imageStore;

    // Files first (as quoted paths), then a picture; none for text only. An empty text means the
    // clipboard held files but none could be typed safely: nothing is pasted.
    std::optional<QString> payload(const QMimeData& data) const;

    // File URLs of "text/uri-list" and then of the legacy "x-special/gnome-copied-files", each
    // standardised, duplicates (by path) dropped with the first kept; none when there are none.
    static std::optional<QList<QUrl>> fileURLs(const QMimeData& data);
    // The picture as PNG data; none without a picture or when encoding fails.
    static std::optional<QByteArray> pngData(const QMimeData& data);
    // Each path in single quotes ('\'' for a quote inside), joined by spaces; paths holding a
    // control character are left out.
    static QString quotedPaths(const QList<QUrl>& urls);
    static bool hasControlCharacter(const QString& path);
};

} // namespace Terminal

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <expected>
#include <functional>

namespace Terminal {

// Saves pasted pictures as PNG files, so a command-line program can be given their path.
// Files are private to the user (0600, in a 0700 folder) and nothing deletes them: they stay in
// the cache folder.
struct TerminalClipboardImageStore {
    QString directory;
    std::function<QDateTime()> now;
    std::function<QUuid()> makeUUID;

    // $XDG_CACHE_HOME/tolva/ClipboardImages, the current time and random UUIDs. The folder is
    // made on the first store.
    static TerminalClipboardImageStore standard();

    // Creates the folder with its parents, writes the data atomically and answers the file's path;
    // the system's text when either fails.
    std::expected<QString, QString> store(const QByteArray& png) const;
    // "clipboard-image-2026-12-12T134200-1F3A9C0B.png": UTC time, first 8 hex digits of a UUID.
    QString makeFileName() const;
};

} // namespace Terminal

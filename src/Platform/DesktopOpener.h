#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace Platform {

// Hands a URL to the desktop's opener, xdg-open, and tells why when it could not be opened (no
// program for it, no browser, a failing handler): the desktop's own call answers only whether it
// found something to start. xdg-open may wait for the browser it starts, so nothing limits its
// time, and it is left running when the application quits.
class DesktopOpener {
public:
    // Called at most once, on the main thread, with a sentence that says why.
    using Failed = std::function<void(const QString& reason)>;
    // What opens the URL where xdg-open is not installed (the toolkit's own search for a
    // browser); true when it started something.
    using WithoutOpener = std::function<bool(const QUrl&)>;

    // `opener`: the program to run (tests); none looks for xdg-open on PATH.
    static void open(const QUrl& url, Failed failed, const WithoutOpener& withoutOpener = {},
        const std::optional<QString>& opener = std::nullopt);

    // The reason for an opener that ended with `exitCode` after writing `standardError`: what the
    // exit code stands for, then the last line it wrote.
    static QString failureReason(int exitCode, const QByteArray& standardError);
};

} // namespace Platform

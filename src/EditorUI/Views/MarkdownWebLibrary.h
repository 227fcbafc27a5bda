#pragma once

#include "EditorUI/MarkdownWeb/MarkdownWebViewHandle.h"

#include <QProcessEnvironment>
#include <QString>

#include <sys/types.h>

namespace EditorUI {

// Loads the Markdown web view's library once, at the first preview, and makes its views. Main
// thread.
class MarkdownWebLibrary {
public:
    // Before the application object exists: the engine wants shared GL contexts, which Qt takes
    // only then. A placeholder shared context is put in place too, so that Qt makes none of its
    // own (that would load the GL driver on the main thread before the first frame); the page
    // draws in software and never makes it current.
    static void prepareProcess();
    // A web view, or nothing when the library cannot be loaded (`errorString` says why): the one
    // last released, its page already loaded, else a new one.
    static MarkdownWebViewHandle* create(QWidget* parent);
    // Takes back a preview's web view: kept (one at most, until the application quits) for the
    // next preview, which then needs no new page.
    static void release(MarkdownWebViewHandle* view);
    static QString errorString();
    static bool isLoaded();
    // Whether the library is known not to load, without loading it: it failed before, or the
    // engine would refuse this user.
    static bool isKnownUnavailable();
    // Why the engine would refuse to start for this user, or nothing: as root it exits the
    // whole process unless its sandbox is turned off on purpose.
    static QString sandboxRefusal(uid_t effectiveUser, const QProcessEnvironment& environment);
};

} // namespace EditorUI

#include "EditorUI/Views/MarkdownWebLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QPointer>

#include <unistd.h>

// Qt's own setter of its shared context, exported beside QOpenGLContext::globalShareContext().
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace EditorUI {

namespace {
struct Loaded {
    MarkdownWebViewFactory factory = nullptr;
    QString error;
    bool tried = false;
};

Loaded& sharedState()
{
    static Loaded value;
    return value;
}

// A shared context that is never made: the engine only checks that there is one.
void installPlaceholderShareContext()
{
    if (QOpenGLContext::globalShareContext() != nullptr)
        return;
    static QOpenGLContext* placeholder = new QOpenGLContext;
    qt_gl_set_global_share_context(placeholder);
}

// The engine reads Qt's shared context when it loads. A process that did not prepare (a test's)
// says it now, late, as well as it can.
void shareContextForTheEngine()
{
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    installPlaceholderShareContext();
}

Loaded& loaded()
{
    Loaded& state = sharedState();
    if (std::exchange(state.tried, true))
        return state;
    state.error = MarkdownWebLibrary::sandboxRefusal(geteuid(), QProcessEnvironment::systemEnvironment());
    if (!state.error.isEmpty())
        return state;
    // The build's own library first, then one installed beside the executable.
    QStringList candidates { QStringLiteral(TOLVA_MARKDOWN_WEB_LIBRARY) };
    candidates.append(QCoreApplication::applicationDirPath() + u'/' + QFileInfo(QStringLiteral(TOLVA_MARKDOWN_WEB_LIBRARY)).fileName());
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        shareContextForTheEngine();
        // Never unloaded: the engine's threads live as long as the process.
        auto* library = new QLibrary(path);
        if (!library->load()) {
            state.error = library->errorString();
            delete library;
            continue;
        }
        state.factory = reinterpret_cast<MarkdownWebViewFactory>(library->resolve(markdownWebViewFactoryName));
        if (state.factory)
            return state;
        state.error = library->errorString();
    }
    if (state.error.isEmpty())
        state.error = QStringLiteral("The Markdown preview library is not installed.");
    return state;
}
QPointer<MarkdownWebViewHandle>& spare()
{
    static QPointer<MarkdownWebViewHandle> view;
    return view;
}

// The engine goes with the application object, before the windows still open then: every page
// must be gone by that time, so none is kept once the quit began.
bool& quitting()
{
    static bool value = false;
    return value;
}

void followQuit()
{
    static const QMetaObject::Connection connection = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        quitting() = true;
        delete spare().data();
    });
    Q_UNUSED(connection);
}
} // namespace

void MarkdownWebLibrary::prepareProcess()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    installPlaceholderShareContext();
}

MarkdownWebViewHandle* MarkdownWebLibrary::create(QWidget* parent)
{
    // A page asked for after a quit means the event loop runs again: pages may be kept again.
    quitting() = false;
    if (MarkdownWebViewHandle* view = spare().data()) {
        spare().clear();
        view->setParent(parent);
        return view;
    }
    const Loaded& state = loaded();
    if (!state.factory)
        return nullptr;
    followQuit();
    return state.factory(parent);
}

void MarkdownWebLibrary::release(MarkdownWebViewHandle* view)
{
    if (!view)
        return;
    view->reset();
    if (spare() || quitting() || QCoreApplication::closingDown()) {
        delete view;
        return;
    }
    view->hide();
    view->setParent(nullptr);
    spare() = view;
}

QString MarkdownWebLibrary::errorString()
{
    return loaded().error;
}

QString MarkdownWebLibrary::sandboxRefusal(uid_t effectiveUser, const QProcessEnvironment& environment)
{
    if (effectiveUser != 0)
        return {};
    const QString disabled = environment.value(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    if ((!disabled.isEmpty() && disabled != u'0')
        || environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")).split(u' ', Qt::SkipEmptyParts).contains(QStringLiteral("--no-sandbox")))
        return {};
    return QStringLiteral("the web engine does not run as root with its sandbox on (set QTWEBENGINE_DISABLE_SANDBOX=1 to run it without).");
}

bool MarkdownWebLibrary::isLoaded()
{
    return sharedState().factory != nullptr;
}

bool MarkdownWebLibrary::isKnownUnavailable()
{
    const Loaded& state = sharedState();
    if (state.tried)
        return state.factory == nullptr;
    return !sandboxRefusal(geteuid(), QProcessEnvironment::systemEnvironment()).isEmpty();
}

} // namespace EditorUI

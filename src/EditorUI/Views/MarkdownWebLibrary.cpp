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

// The engine wants shared GL contexts and reads Qt's shared context when it loads. Said only
// now, not before the application exists: then Qt would make that context in its constructor,
// loading the GL driver on the main thread before the first frame. The page draws in software,
// so the context is never made current: it only has to be there.
void shareContextForTheEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (QOpenGLContext::globalShareContext() == nullptr)
        qt_gl_set_global_share_context(new QOpenGLContext(QCoreApplication::instance()));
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
} // namespace

MarkdownWebViewHandle* MarkdownWebLibrary::create(QWidget* parent)
{
    if (MarkdownWebViewHandle* view = spare().data()) {
        spare().clear();
        view->setParent(parent);
        return view;
    }
    const Loaded& state = loaded();
    return state.factory ? state.factory(parent) : nullptr;
}

void MarkdownWebLibrary::release(MarkdownWebViewHandle* view)
{
    if (!view)
        return;
    view->reset();
    if (spare() || QCoreApplication::closingDown()) {
        delete view;
        return;
    }
    view->hide();
    view->setParent(nullptr);
    spare() = view;
    // Its page and profile go before the engine does.
    static const QMetaObject::Connection quitting = QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete spare().data(); });
    Q_UNUSED(quitting);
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

} // namespace EditorUI

#include "EditorUI/Views/MarkdownWebLibrary.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>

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

Loaded& loaded()
{
    Loaded& state = sharedState();
    if (std::exchange(state.tried, true))
        return state;
    // The build's own library first, then one installed beside the executable.
    QStringList candidates { QStringLiteral(TOLVA_MARKDOWN_WEB_LIBRARY) };
    candidates.append(QCoreApplication::applicationDirPath() + u'/' + QFileInfo(QStringLiteral(TOLVA_MARKDOWN_WEB_LIBRARY)).fileName());
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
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

bool MarkdownWebLibrary::isLoaded()
{
    return sharedState().factory != nullptr;
}

} // namespace EditorUI

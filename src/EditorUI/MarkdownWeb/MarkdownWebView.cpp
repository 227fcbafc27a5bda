/*
 * Hosts the viewer page and feeds it documents. Construction wires up the profile, scheme handler,
 * page, channel and widget, then starts the load; inputs that arrive before it has finished are
 * only stored, and loadFinished renders the newest of them. Later inputs are compared by signature
 * and rendered by script, and that script's completion restores the scroll offset and reports the
 * revision. Messages travel the other way, through the channel object into receive, which hands
 * them to the owner's callbacks.
 */
#include "EditorUI/MarkdownWeb/MarkdownWebView.h"

#include "EditorUI/MarkdownWeb/MarkdownPageScripts.h"
#include "EditorUI/MarkdownWeb/MarkdownSchemeHandler.h"
#include "EditorUI/MarkdownWeb/MarkdownScriptMessage.h"
#include "EditorUI/MarkdownWeb/MarkdownWebPage.h"

#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <dlfcn.h>

namespace EditorUI {

namespace {
// The object the page's "zirko" message handler posts to.
class MarkdownMessageReceiver final : public QObject {
    Q_OBJECT
public:
    std::function<void(const QVariant&)> onMessage;
    Q_INVOKABLE void postMessage(const QVariant& body)
    {
        if (onMessage)
            onMessage(body);
    }
};

// An unreadable resource gives an empty string, and the injected script then holds the shim
// without the channel library.
QString webChannelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Scripts run in the main world because the channel is set for that world too; frames inside the
// page get neither script.
QWebEngineScript script(const QString& name, const QString& source, QWebEngineScript::InjectionPoint point)
{
    QWebEngineScript s;
    s.setName(name);
    s.setSourceCode(source);
    s.setInjectionPoint(point);
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setRunsOnSubFrames(false);
    return s;
}
} // namespace

// Asks the loader which binary holds this very function, so the folder is found beside the library
// and not beside the program. For /opt/x/libview.so it is /opt/x/markdown-viewer. The result is
// empty when the lookup fails or index.html is absent, and the constructor then loads nothing.
QString MarkdownWebView::assetsRoot()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<const void*>(&MarkdownWebView::assetsRoot), &info) == 0 || info.dli_fname == nullptr)
        return {};
    const QString folder = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/markdown-viewer");
    return QFileInfo(folder + QStringLiteral("/index.html")).isFile() ? folder : QString();
}

MarkdownWebView::MarkdownWebView(QWidget* parent) : MarkdownWebViewHandle(parent)
{
    setObjectName(QStringLiteral("editor.markdownWebView"));
    // In memory only: nothing of a preview outlives it.
    profile_ = new QWebEngineProfile(this);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    schemeHandler_ = new MarkdownSchemeHandler(this);
    // Must be set before the load at the end, whose request is answered through this resolver.
    schemeHandler_->resolver.assetsRoot = assetsRoot();
    profile_->installUrlSchemeHandler(MarkdownSchemeHandler::scheme, schemeHandler_);

    page_ = new MarkdownWebPage(profile_, this);
    page_->setBackgroundColor(Qt::transparent);
    // Reads the owner's callback when a link comes, not now, so one set later or cleared by reset
    // takes effect.
    page_->onOpenLink = [this](const QUrl& url) {
        if (onOpenLink)
            onOpenLink(url);
    };
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    auto* receiver = new MarkdownMessageReceiver;
    receiver->setParent(this);
    receiver->onMessage = [this](const QVariant& body) { receive(body); };
    channel_ = new QWebChannel(this);
    channel_->registerObject(QStringLiteral("zirko"), receiver);
    page_->setWebChannel(channel_, QWebEngineScript::MainWorld);
    // The channel library stands before the shim in one source, so the shim can use what it
    // defines. Injection at document creation puts both ahead of the page's own scripts.
    page_->scripts().insert(script(QStringLiteral("zirko-message-handler"), webChannelScript() + u'\n' + MarkdownPageScripts::messageHandlerShim(),
        QWebEngineScript::DocumentCreation));
    page_->scripts().insert(script(QStringLiteral("zirko-scroll"), MarkdownPageScripts::scrollReporting(), QWebEngineScript::DocumentReady));

    view_ = new QWebEngineView(this);
    view_->setPage(page_);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(page_, &QWebEnginePage::loadFinished, this, &MarkdownWebView::loadFinished);
    // Without the viewer page the preview stays empty.
    if (!schemeHandler_->resolver.assetsRoot.isEmpty())
        page_->load(QUrl(QStringLiteral("zirko-md://app/index.html")));
}

MarkdownWebView::~MarkdownWebView()
{
    // Nothing reaches an owner that is going away; the page goes before its profile.
    onScrollChange = nullptr;
    onOpenLink = nullptr;
    onRendered = nullptr;
    page_->onOpenLink = nullptr;
    channel_->deregisterObject(channel_->registeredObjects().value(QStringLiteral("zirko")));
    // The view lets go of the page, then both are deleted by hand. Left to the parent's cleanup,
    // the children would go in the order they were made, the profile before the page that uses it.
    view_->setPage(nullptr);
    delete view_;
    delete page_;
}

void MarkdownWebView::setInputs(const MarkdownWebViewInputs& inputs)
{
    // The offset and the folder are no part of the signature, so they are taken over even by a
    // call that renders nothing.
    pendingInitialScrollY_ = inputs.initialScrollY;
    schemeHandler_->resolver.documentDirectory = inputs.documentDirectory;
    // Another document may restore its scroll offset again; a new revision of the same one keeps
    // the reader where they are.
    if (!lastDocumentToken_ || *lastDocumentToken_ != inputs.documentToken) {
        lastDocumentToken_ = inputs.documentToken;
        hasRestoredScroll_ = false;
    }
    pendingMarkdown_ = inputs.markdown;
    pendingTheme_ = inputs.theme;
    pendingRevision_ = inputs.revision;
    // Going from light to dark at the same revision renders again, while Markdown changed under an
    // unchanged token, revision and theme does not.
    const QString signature = MarkdownPageScripts::signature(inputs.documentToken, inputs.revision, inputs.theme);
    if (lastSignature_ == signature)
        return;
    lastSignature_ = signature;
    if (!isLoaded_)
        return;
    renderPending();
}

void MarkdownWebView::reset()
{
    onScrollChange = nullptr;
    onOpenLink = nullptr;
    onRendered = nullptr;
    schemeHandler_->resolver.documentDirectory.clear();
    lastDocumentToken_.reset();
    // Without a signature the next setInputs renders even for the same document, which brings the
    // hidden content back.
    lastSignature_.reset();
    hasRestoredScroll_ = false;
    pendingInitialScrollY_ = 0;
    pendingMarkdown_.clear();
    pendingRevision_ = 0;
    if (isLoaded_)
        page_->runJavaScript(MarkdownPageScripts::hide());
}

// A failed load leaves isLoaded_ false, so inputs keep waiting; a second successful one renders
// nothing again.
void MarkdownWebView::loadFinished(bool ok)
{
    if (!ok || isLoaded_)
        return;
    isLoaded_ = true;
    renderPending();
}

void MarkdownWebView::renderPending()
{
    // Copied now because setInputs may store a newer one before the script ends: a render begun at
    // revision 7 reports 7 even if 8 is pending by then. The guarded pointer covers a view
    // destroyed in the meantime.
    const qint64 revision = pendingRevision_;
    QPointer<MarkdownWebView> self(this);
    // The offset to restore after this render must be laid out by then.
    const QString reveal = hasRestoredScroll_ ? QString() : MarkdownPageScripts::reveal(pendingInitialScrollY_);
    page_->runJavaScript(reveal + MarkdownPageScripts::render(pendingMarkdown_, pendingTheme_), [self, revision](const QVariant&) {
        if (!self)
            return;
        self->restoreScroll();
        if (self->onRendered)
            self->onRendered(revision);
    });
}

void MarkdownWebView::restoreScroll()
{
    if (hasRestoredScroll_)
        return;
    // Set even when there is no script to run, so later renders of this document leave the
    // scrolling to the reader.
    hasRestoredScroll_ = true;
    const QString script = MarkdownPageScripts::scrollRestore(pendingInitialScrollY_);
    if (!script.isEmpty())
        page_->runJavaScript(script);
}

// Malformed messages are dropped here, as are valid ones while the owner has no callback set, for
// example after reset.
void MarkdownWebView::receive(const QVariant& body)
{
    const std::optional<MarkdownScriptMessage> message = MarkdownScriptMessage::parse(body);
    if (!message)
        return;
    if (const auto* link = std::get_if<MarkdownScriptMessage::OpenLink>(&message->content)) {
        if (onOpenLink)
            onOpenLink(link->url);
    } else if (const auto* scroll = std::get_if<MarkdownScriptMessage::Scroll>(&message->content)) {
        if (onScrollChange)
            onScrollChange(scroll->y);
    }
}

// Does not wait for the viewer page to load, unlike a render. An empty callback is allowed.
void MarkdownWebView::runScript(const QString& script, std::function<void(const QVariant&)> done)
{
    page_->runJavaScript(script, [done = std::move(done)](const QVariant& result) {
        if (done)
            done(result);
    });
}

} // namespace EditorUI

#include "MarkdownWebView.moc"

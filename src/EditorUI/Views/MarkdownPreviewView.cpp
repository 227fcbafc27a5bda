/*
 * Shows a coordinator's Markdown text in a web view that is made late and borrowed from
 * MarkdownWebLibrary. Showing the widget schedules the making, which waits for the window to be
 * exposed and then for a turn of the event loop. From then on push() carries state to the page
 * when the coordinator or the application's colour scheme changes, while callbacks bring scroll
 * offsets and followed links back. When the library gives no view, a label takes its place and
 * this widget does not try again.
 */
#include "EditorUI/Views/MarkdownPreviewView.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/MarkdownWebLibrary.h"

#include "EditorEngine/Themes/ColorScheme.h"
#include "Shell/ApplicationAppearance.h"

#include <QDesktopServices>
#include <QLabel>
#include <QWindow>
#include <QVBoxLayout>

namespace EditorUI {

using EditorEngine::EditorThemeMode;

MarkdownPreviewView::MarkdownPreviewView(EditorCoordinator* coordinator, QWidget* parent) : QWidget(parent), coordinator_(coordinator)
{
    setObjectName(QStringLiteral("editor.markdownPreview"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (MarkdownWebLibrary::isKnownUnavailable())
        showUnavailable();
    if (coordinator_)
        connect(coordinator_, &EditorCoordinator::changed, this, &MarkdownPreviewView::push);
    connect(&Shell::ApplicationAppearance::instance(), &Shell::ApplicationAppearance::colorSchemeChanged, this, &MarkdownPreviewView::push);
    push();
}

void MarkdownPreviewView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleWebView();
}

// Once the window is exposed, and a turn later, so that it has painted before the engine loads.
void MarkdownPreviewView::scheduleWebView()
{
    if (webView_ || unavailable_ || webViewScheduled_)
        return;
    webViewScheduled_ = true;
    QWindow* shown = window()->windowHandle();
    if (shown && !shown->isExposed()) {
        // webViewScheduled_ stays true while the filter waits, so showing the widget again neither
        // installs a second filter nor queues a second call.
        shown->installEventFilter(this);
        return;
    }
    QMetaObject::invokeMethod(this, &MarkdownPreviewView::makeWebView, Qt::QueuedConnection);
}

bool MarkdownPreviewView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose) {
        auto* shown = qobject_cast<QWindow*>(watched);
        if (shown && shown->isExposed()) {
            shown->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &MarkdownPreviewView::makeWebView, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MarkdownPreviewView::makeWebView()
{
    // Cleared before the checks below, so that a call that ends early because the widget is hidden
    // lets the next showEvent() schedule again.
    webViewScheduled_ = false;
    if (webView_ || unavailable_)
        return;
    // Hidden meanwhile (another tab, another style): made when shown again.
    if (!isVisible())
        return;
    webView_ = MarkdownWebLibrary::create(this);
    if (!webView_) {
        showUnavailable();
        Q_EMIT availabilityChanged();
        return;
    }
    webView_->onScrollChange = [this](double y) {
        if (coordinator_)
            coordinator_->setMarkdownPreviewScrollY(y);
    };
    webView_->onOpenLink = [](const QUrl& url) {
        if (opensOutside(url))
            QDesktopServices::openUrl(url);
    };
    layout()->addWidget(webView_);
    webView_->show();
    // An empty signature matches no real one, since the separators are always in it, so the push()
    // below hands the new view everything.
    pushedSignature_.clear();
    push();
}

void MarkdownPreviewView::showUnavailable()
{
    // errorString() makes the load attempt if there was none. Coming from the constructor, that
    // happens only when the sandbox check refuses, which ends the attempt before a library is
    // opened.
    unavailable_ = new QLabel(QStringLiteral("Preview unavailable: ") + MarkdownWebLibrary::errorString(), this);
    unavailable_->setObjectName(QStringLiteral("editor.markdownPreview.unavailable"));
    unavailable_->setAccessibleName(unavailable_->text());
    unavailable_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    unavailable_->setWordWrap(true);
    unavailable_->setContentsMargins(12, 6, 12, 6);
    layout()->addWidget(unavailable_);
    unavailable_->show();
}

MarkdownPreviewView::~MarkdownPreviewView()
{
    // Must run here, before the QWidget destructor deletes the children: a view that is kept loses
    // its parent and so outlives this widget. A null view is ignored.
    MarkdownWebLibrary::release(webView_);
}

QString MarkdownPreviewView::themeName(const EditorCoordinator& coordinator)
{
    switch (coordinator.themeMode()) {
    case EditorThemeMode::dark:
    case EditorThemeMode::tokyoNight:
    case EditorThemeMode::catppuccinMocha:
        return QStringLiteral("dark");
    case EditorThemeMode::light:
    case EditorThemeMode::githubLight:
    case EditorThemeMode::solarizedLight:
        return QStringLiteral("light");
    case EditorThemeMode::system:
        break;
    }
    return EditorEngine::ApplicationColorScheme::current() == EditorEngine::ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

bool MarkdownPreviewView::opensOutside(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

void MarkdownPreviewView::push()
{
    if (!coordinator_)
        return;
    EditorCoordinator& c = *coordinator_;
    // Comes before the web view check, so the background follows the theme even while there is no
    // page or only the message.
    if (c.theme()) {
        QPalette colors = palette();
        colors.setColor(QPalette::Window, c.theme()->editorBackground());
        setPalette(colors);
    }
    if (!webView_)
        return;
    MarkdownWebViewInputs inputs;
    inputs.theme = themeName(c);
    inputs.documentDirectory = c.markdownDocumentDirectory();
    inputs.documentToken = c.document().id.rawValue;
    inputs.revision = c.markdownRenderRevision();
    inputs.initialScrollY = c.markdownPreviewScrollY();
    // The web view renders only for a new token, revision or theme: the text is read only then.
    const QString signature = inputs.documentToken + QChar(1) + QString::number(inputs.revision) + QChar(1) + inputs.theme + QChar(1)
        + inputs.documentDirectory;
    // With token a, revision 7, theme dark and folder /notes, a second change with the same four
    // values stops here. The scroll offset is not part of the signature, so a new offset alone
    // hands nothing over.
    if (signature == pushedSignature_)
        return;
    pushedSignature_ = signature;
    inputs.markdown = c.text();
    webView_->setInputs(inputs);
}

} // namespace EditorUI

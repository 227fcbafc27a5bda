#include "EditorUI/Views/MarkdownPreviewView.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/MarkdownWebLibrary.h"

#include "EditorEngine/Themes/ColorScheme.h"
#include "Shell/ApplicationAppearance.h"

#include <QDesktopServices>
#include <QLabel>
#include <QVBoxLayout>

namespace EditorUI {

using EditorEngine::EditorThemeMode;

MarkdownPreviewView::MarkdownPreviewView(EditorCoordinator* coordinator, QWidget* parent) : QWidget(parent), coordinator_(coordinator)
{
    setObjectName(QStringLiteral("editor.markdownPreview"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    webView_ = MarkdownWebLibrary::create(this);
    if (webView_) {
        webView_->onScrollChange = [this](double y) {
            if (coordinator_)
                coordinator_->setMarkdownPreviewScrollY(y);
        };
        webView_->onOpenLink = [](const QUrl& url) {
            if (opensOutside(url))
                QDesktopServices::openUrl(url);
        };
        layout->addWidget(webView_);
        webView_->show();
    } else {
        unavailable_ = new QLabel(QStringLiteral("Preview unavailable: ") + MarkdownWebLibrary::errorString(), this);
        unavailable_->setObjectName(QStringLiteral("editor.markdownPreview.unavailable"));
        unavailable_->setAlignment(Qt::AlignCenter);
        unavailable_->setWordWrap(true);
        layout->addWidget(unavailable_);
    }
    if (coordinator_)
        connect(coordinator_, &EditorCoordinator::changed, this, &MarkdownPreviewView::push);
    connect(&Shell::ApplicationAppearance::instance(), &Shell::ApplicationAppearance::colorSchemeChanged, this, &MarkdownPreviewView::push);
    push();
}

MarkdownPreviewView::~MarkdownPreviewView()
{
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
    if (signature == pushedSignature_)
        return;
    pushedSignature_ = signature;
    inputs.markdown = c.text();
    webView_->setInputs(inputs);
}

} // namespace EditorUI

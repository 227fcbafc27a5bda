/*
 * Takes a theme as pasted text, passes it to the installer and lists the store's themes in rows
 * that can be chosen or removed. An install finishes through a callback: until then the view is
 * busy, and afterwards the result either becomes the selection or fills the error label. Rows are
 * not updated in place; rebuildList discards them and makes new ones when the selection, the
 * store's list or the appearance changes. Choosing a row, removing the chosen theme and a
 * successful install all go through setRawSelection, where rawSelectionChanged is emitted.
 */
#include "EditorUI/Themes/VSCodeThemeInstallView.h"

#include "Common/WhenFinished.h"
#include "EditorEngine/Themes/EditorThemeSelection.h"
#include "EditorEngine/Themes/SystemColor.h"
#include "EditorUI/Themes/EditorThemeAppearance.h"
#include "EditorUI/Themes/EditorThemeResolver.h"
#include "EditorUI/Themes/EditorThemeSwatch.h"
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"
#include "EditorUI/Themes/VSCodeThemeInstaller.h"
#include "Shell/ShellIconImage.h"
#include "Shell/ShellIconSet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace EditorUI {

using namespace EditorEngine;

namespace {

// Builds the string form in which a selection names an imported theme. Rows, the check mark and
// removal all compare or set this form, never the bare slug.
QString installedSelection(const QString& slug)
{
    return QString(EditorThemeSelection::installedPrefix) + slug;
}

QFont captionFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QColor secondaryColor(const QWidget* widget)
{
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

QPixmap iconPixmap(const QString& name, int size, const QColor& tint, qreal ratio)
{
    const auto svg = Shell::ShellIconSet::current().svg(name);
    // An icon the current set does not have gives a null pixmap, so the label or button using it
    // stays without a picture.
    if (!svg)
        return {};
    const Shell::ShellIconImage image { Shell::ShellIconImage::Source::iconSet, name, *svg, {} };
    return Shell::templatePixmap(image, QSizeF(size, size), ratio, tint);
}

// A small spinning arc shown in place of a button's title while work runs.
class BusyIndicator final : public QWidget {
public:
    explicit BusyIndicator(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(14, 14);
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            // Each tick turns the arc by 30 degrees, so twelve ticks of 80 ms make a full turn in
            // just under a second.
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }

protected:
    // The timer runs only while the indicator is shown, so a hidden one causes no wakeups or
    // repaints.
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise, so the negated start
        // makes the arc turn clockwise. The span of 270 degrees leaves a quarter open, which is
        // what makes the turning visible, and the inset of 2 keeps the thick pen inside the
        // widget.
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
};

// One imported theme: swatch, name, a check when chosen, and a remove button. A click anywhere
// else on the row chooses it.
class InstalledThemeRow final : public QWidget {
public:
    InstalledThemeRow(QWidget* parent, std::function<void()> onSelect) : QWidget(parent), onSelect_(std::move(onSelect))
    {
        // A QWidget subclass does not paint a style sheet background unless this attribute is set.
        setAttribute(Qt::WA_StyledBackground);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The swatch and the labels do not take mouse events, so a click on them reaches the row. The
    // remove button takes its own, so removing a theme does not also choose it. Letting go outside
    // the row cancels the click.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onSelect_();
    }

private:
    std::function<void()> onSelect_;
};

} // namespace

VSCodeThemeInstallView::VSCodeThemeInstallView(const QString& rawSelection, InstalledVSCodeThemeStore& store,
    QNetworkAccessManager* network, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , network_(network ? network : new QNetworkAccessManager(this))
    , rawSelection_(rawSelection)
{
    EditorThemeAppearance::followApplication();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* caption = new QLabel(QStringLiteral("Paste a GitHub URL to a VSCode theme JSON, or the raw JSON itself."), this);
    caption->setFont(captionFont(font()));
    caption->setWordWrap(true);
    QPalette captionPalette = caption->palette();
    captionPalette.setColor(QPalette::WindowText, secondaryColor(this));
    caption->setPalette(captionPalette);
    layout->addWidget(caption);

    input_ = new QPlainTextEdit(this);
    input_->setObjectName(QStringLiteral("editorTheme.install.input"));
    input_->setAccessibleName(QStringLiteral("VSCode theme URL or JSON"));
    QFont mono(QStringLiteral("JetBrains Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    input_->setFont(mono);
    input_->setMinimumHeight(70);
    input_->setMaximumHeight(120);
    const QColor outline = palette().color(QPalette::WindowText);
    input_->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(%1, %2, %3, 0.15); border-radius: 6px; }")
                              .arg(outline.red())
                              .arg(outline.green())
                              .arg(outline.blue()));
    layout->addWidget(input_);

    auto* row = new QHBoxLayout();
    installButton_ = new QPushButton(QStringLiteral("Install"), this);
    installButton_->setObjectName(QStringLiteral("editorTheme.install.button"));
    // The layout sits on the button itself, so the indicator stays centred over the place of the
    // title; setInstalling shows one or the other.
    auto* buttonLayout = new QHBoxLayout(installButton_);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    busyIndicator_ = new BusyIndicator(installButton_);
    busyIndicator_->setObjectName(QStringLiteral("editorTheme.install.busy"));
    busyIndicator_->hide();
    buttonLayout->addWidget(busyIndicator_, 0, Qt::AlignCenter);
    row->addWidget(installButton_, 0, Qt::AlignVCenter);

    errorLabel_ = new QLabel(this);
    errorLabel_->setObjectName(QStringLiteral("editorTheme.install.error"));
    errorLabel_->setFont(captionFont(font()));
    errorLabel_->setWordWrap(true);
    // The height stops at two lines of the label's font, so a long message cannot push the list
    // far down.
    errorLabel_->setMaximumHeight(2 * QFontMetrics(errorLabel_->font()).lineSpacing());
    QPalette errorPalette = errorLabel_->palette();
    errorPalette.setColor(QPalette::WindowText, systemColorValue(SystemColor::red, ApplicationColorScheme::current()));
    errorLabel_->setPalette(errorPalette);
    errorLabel_->hide();
    row->addWidget(errorLabel_, 1, Qt::AlignVCenter);
    layout->addLayout(row);

    installedSection_ = new QWidget(this);
    installedSection_->setObjectName(QStringLiteral("editorTheme.install.installed"));
    auto* sectionLayout = new QVBoxLayout(installedSection_);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(10);
    auto* divider = new QFrame(installedSection_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    sectionLayout->addWidget(divider);
    auto* heading = new QLabel(QStringLiteral("Installed themes"), installedSection_);
    QFont headingFont = captionFont(font());
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    heading->setPalette(captionPalette);
    sectionLayout->addWidget(heading);
    rowsLayout_ = new QVBoxLayout();
    rowsLayout_->setSpacing(4);
    sectionLayout->addLayout(rowsLayout_);
    layout->addWidget(installedSection_);

    connect(installButton_, &QPushButton::clicked, this, &VSCodeThemeInstallView::install);
    connect(input_, &QPlainTextEdit::textChanged, this, &VSCodeThemeInstallView::updateInstallButton);
    // The list follows the store and not this view's own actions, so a theme added or removed
    // elsewhere through the same store shows up here too.
    connect(&store_, &InstalledVSCodeThemeStore::themesChanged, this, &VSCodeThemeInstallView::rebuildList);
    EditorThemeAppearance::observe(this, [](QObject* view) { static_cast<VSCodeThemeInstallView*>(view)->rebuildList(); });
    // The first state is set by hand, since no signal has fired yet. Both calls use widgets made
    // above, so they have to stay at the end.
    updateInstallButton();
    rebuildList();
}

void VSCodeThemeInstallView::setRawSelection(const QString& rawSelection)
{
    if (rawSelection == rawSelection_)
        return;
    rawSelection_ = rawSelection;
    // The check mark is built into the chosen row, so a new selection needs new rows. They are
    // made before the signal goes out, so a host reacting to it sees the list already up to date.
    rebuildList();
    Q_EMIT rawSelectionChanged(rawSelection_);
}

void VSCodeThemeInstallView::setInstalling(bool installing)
{
    isInstalling_ = installing;
    // The title is emptied because the indicator is drawn over the same spot.
    installButton_->setText(installing ? QString() : QStringLiteral("Install"));
    busyIndicator_->setVisible(installing);
    updateInstallButton();
}

void VSCodeThemeInstallView::setErrorMessage(std::optional<QString> message)
{
    errorMessage_ = std::move(message);
    errorLabel_->setText(errorMessage_.value_or(QString()));
    errorLabel_->setVisible(errorMessage_.has_value());
}

void VSCodeThemeInstallView::updateInstallButton()
{
    installButton_->setEnabled(!isInstalling_ && !input_->toPlainText().trimmed().isEmpty());
}

void VSCodeThemeInstallView::install()
{
    // This repeats the test that enables the button, so a call that does not come from the button
    // cannot start a second install or one without text.
    if (isInstalling_ || input_->toPlainText().trimmed().isEmpty())
        return;
    setErrorMessage(std::nullopt);
    // The busy flag is set before the work starts. updateInstallButton reads it, so typing while
    // the install runs cannot enable the button again.
    setInstalling(true);
    // The text is taken at this moment; edits made while the install runs do not affect it.
    Common::whenFinished(this, VSCodeThemeInstaller::install(input_->toPlainText(), store_, *network_),
        [this](const VSCodeThemeInstaller::Result& result) {
            if (result) {
                setRawSelection(installedSelection(result->slug));
                // Clearing happens only on success; after an error the text stays so it can be
                // corrected and tried again. The clear triggers updateInstallButton while the view
                // is still busy, and setInstalling(false) below settles the button's final state.
                input_->clear();
            } else {
                setErrorMessage(VSCodeThemeInstaller::message(result.error()));
            }
            setInstalling(false);
        });
}

void VSCodeThemeInstallView::remove(const QString& slug)
{
    // The selection moves to "system" before the theme is deleted, so the host is not left with a
    // selection whose theme is gone. Removing a theme that is not chosen leaves the selection
    // alone.
    if (rawSelection_ == installedSelection(slug))
        setRawSelection(QStringLiteral("system"));
    store_.remove(slug);
}

void VSCodeThemeInstallView::rebuildList()
{
    // Rows go later: this may run inside one of their own clicks.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            // A discarded row lives until the event loop deletes it. Without its name, a lookup by
            // object name finds the new row and not the old one.
            row->setObjectName(QString());
            // Hiding takes effect at once, so old and new rows are not visible together while the
            // deletion is pending.
            row->hide();
            row->deleteLater();
        }
        // takeAt hands the layout item to the caller. Deleting it does not delete the row, which
        // belongs to installedSection_.
        delete item;
    }
    // Without themes the divider and the heading disappear along with the rows.
    installedSection_->setVisible(!store_.themes().isEmpty());
    const qreal ratio = devicePixelRatioF();
    for (const InstalledVSCodeTheme& theme : store_.themes()) {
        const QString selection = installedSelection(theme.slug);
        // The lambda holds its own copy of the selection string, since the click comes long after
        // this loop has ended.
        auto* row = new InstalledThemeRow(installedSection_, [this, selection] { setRawSelection(selection); });
        row->setObjectName(QStringLiteral("editorTheme.installed.") + theme.slug);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(new EditorThemeSwatch(EditorThemeResolver::resolve(selection, std::nullopt, store_), row));
        auto* name = new QLabel(theme.name, row);
        name->setObjectName(QStringLiteral("name"));
        rowLayout->addWidget(name);
        if (rawSelection_ == selection) {
            auto* check = new QLabel(row);
            check->setObjectName(QStringLiteral("check"));
            const QColor tint = systemColorValue(SystemColor::controlAccent, ApplicationColorScheme::current());
            check->setPixmap(iconPixmap(QStringLiteral("check"), 12, tint, ratio));
            rowLayout->addWidget(check);
        }
        // The stretch takes the spare width, which keeps the name and check at the left and the
        // remove button at the right edge.
        rowLayout->addStretch(1);
        auto* trash = new QToolButton(row);
        trash->setObjectName(QStringLiteral("remove"));
        trash->setAutoRaise(true);
        trash->setToolTip(QStringLiteral("Remove theme"));
        trash->setAccessibleName(QStringLiteral("Remove theme"));
        trash->setIcon(QIcon(iconPixmap(QStringLiteral("trash-2"), 14,
            systemColorValue(SystemColor::red, ApplicationColorScheme::current()), ratio)));
        // The slug is copied because theme refers to an element of the store's list, and remove()
        // takes that very element out while the string is still in use.
        const QString slug = theme.slug;
        connect(trash, &QToolButton::clicked, this, [this, slug] { remove(slug); });
        rowLayout->addWidget(trash);
        rowsLayout_->addWidget(row);
    }
}

} // namespace EditorUI

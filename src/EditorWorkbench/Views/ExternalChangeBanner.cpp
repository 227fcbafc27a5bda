#include "EditorWorkbench/Views/ExternalChangeBanner.h"

#include "Shell/ShellIconImage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace EditorWorkbench {

namespace {
const QColor systemOrange(255, 149, 0);
}

ExternalChangeBanner::ExternalChangeBanner(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("editor.externalChangeBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12 + 16 + 10, 7, 12, 7);
    row->setSpacing(10);
    label_ = new QLabel(this);
    QFont font = label_->font();
    font.setPixelSize(12);
    label_->setFont(font);
    label_->setMinimumWidth(40);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(label_, 1);
    row->addSpacing(8);
    keepMine_ = new QPushButton(tr("Keep Mine"), this);
    keepMine_->setFlat(true);
    reload_ = new QPushButton(tr("Reload"), this);
    reload_->setDefault(true);
    row->addWidget(keepMine_);
    row->addWidget(reload_);
    connect(keepMine_, &QPushButton::clicked, this, [this] {
        if (onKeepMine)
            onKeepMine();
    });
    connect(reload_, &QPushButton::clicked, this, [this] {
        if (onReload)
            onReload();
    });
}

void ExternalChangeBanner::setFileName(const QString& fileName, bool deleted)
{
    message_ = QStringLiteral("\u201C%1\u201D ").arg(fileName)
        + (deleted ? tr("was deleted on disk. Your text is kept.") : tr("changed on disk. Your unsaved edits are kept."));
    // Nothing to keep a deleted file's text against until it is saved.
    keepMine_->setVisible(!deleted);
    setAccessibleName(message_);
    elide();
}

void ExternalChangeBanner::elide()
{
    label_->setText(label_->fontMetrics().elidedText(message_, Qt::ElideMiddle, std::max(0, label_->width())));
}

void ExternalChangeBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elide();
}

void ExternalChangeBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = systemOrange;
    fill.setAlphaF(0.12f);
    painter.fillRect(rect(), fill);
    QColor line = systemOrange;
    line.setAlphaF(0.35f);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), line);
    painter.setRenderHint(QPainter::Antialiasing);
    if (const auto image = Shell::makeSystemSymbolImage(QStringLiteral("exclamationmark.triangle.fill"), QString()))
        Shell::drawTemplateImage(painter, QRectF(12, (height() - 14) / 2.0, 14, 14), *image, systemOrange);
}

} // namespace EditorWorkbench

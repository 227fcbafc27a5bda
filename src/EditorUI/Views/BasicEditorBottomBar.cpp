/*
 * Fills four chips from one content value and shows as many of them as the width holds. Texts are
 * set before the chips are fitted, because a chip's wanted width follows its text; a resize fits
 * them again with the texts they have. Colours are derived from the theme, and without a theme the
 * previous ones stay.
 */
#include "EditorUI/Views/BasicEditorBottomBar.h"

#include "EditorUI/Views/BasicEditorPanelLayout.h"

#include "EditorDomain/EditorLanguageRegistry.h"

#include <QHBoxLayout>
#include <QPainter>

namespace EditorUI {

namespace {
constexpr int sidePadding = 10;
constexpr int chipSpacing = 8;
} // namespace

BasicEditorBottomBar::BasicEditorBottomBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("editor.bottomBar"));
    setFixedHeight(int(BasicEditorPanelLayout::bottomBarHeight));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sidePadding, 0, sidePadding, 0);
    row->setSpacing(chipSpacing);
    lineCount_ = new BasicEditorChip(this);
    language_ = new BasicEditorChip(this);
    problems_ = new BasicEditorChip(this);
    problems_->setCursor(Qt::PointingHandCursor);
    completion_ = new BasicEditorChip(this);
    lineCount_->setObjectName(QStringLiteral("editor.bottomBar.lines"));
    language_->setObjectName(QStringLiteral("editor.bottomBar.language"));
    problems_->setObjectName(QStringLiteral("editor.bottomBar.problems"));
    completion_->setObjectName(QStringLiteral("editor.bottomBar.completion"));
    row->addWidget(lineCount_);
    row->addWidget(language_);
    row->addWidget(problems_);
    row->addStretch(1);
    // The stretch above can shrink to nothing, and this fixed spacer still keeps the completion
    // chip apart from the left group.
    row->addSpacing(chipSpacing);
    row->addWidget(completion_);
    // The callback is looked up at the click, so the owner may set it after construction; while it
    // is unset a click does nothing.
    connect(problems_, &QAbstractButton::clicked, this, [this] {
        if (onShowDiagnostics)
            onShowDiagnostics();
    });
}

QString BasicEditorBottomBar::languageName(EditorDomain::EditorLanguageIdentifier language)
{
    if (const auto definition = EditorDomain::EditorLanguageRegistry::shared().definition(language))
        return definition->displayName;
    // A language the registry does not define is shown by its raw value.
    return DomainCoding::rawValue(language);
}

void BasicEditorBottomBar::setContent(const Content& content)
{
    lineCount_->setContent(QStringLiteral("text.justify.left"), QString::number(content.lineCount) + QStringLiteral(" lines"), QString());
    language_->setContent(QStringLiteral("curlybraces"), languageName(content.language), QString());
    // One error is enough for the octagon; otherwise the triangle is shown, even with no warnings.
    // Two errors and five warnings read "2 · 5".
    problems_->setContent(content.errorCount >= 1 ? QStringLiteral("xmark.octagon.fill") : QStringLiteral("exclamationmark.triangle.fill"),
        QStringLiteral("%1 \u00b7 %2").arg(content.errorCount).arg(content.warningCount),
        tr("%1 error(s), %2 warning(s) \u2014 click to open Problems").arg(content.errorCount).arg(content.warningCount));
    completion_->setContent(content.completionStatus.systemImageName(), content.completionStatus.label(), content.completionStatus.detail());
    fitChips();
    if (!content.theme)
        return;
    // The chip fill is the theme's text colour at 6 percent opacity, so it contrasts with the bar
    // in the same direction as the text does.
    QColor fill = content.theme->textForeground();
    fill.setAlphaF(0.06f);
    for (BasicEditorChip* chip : { lineCount_, language_, problems_, completion_ })
        chip->setColors(content.theme->lineNumberColor(), fill);
    QColor hairline = content.theme->lineNumberColor();
    hairline.setAlphaF(0.22f);
    // The bar repaints only for a changed background or hairline; the chips compare their own
    // colours.
    if (background_ != content.theme->gutterBackground() || hairline_ != hairline) {
        background_ = content.theme->gutterBackground();
        hairline_ = hairline;
        update();
    }
}

void BasicEditorBottomBar::fitChips()
{
    // The layout's room: the padding at both ends, and the spacing and spacer between the left
    // chips and the completion chip.
    const int room = width() - 2 * sidePadding;
    // Each chip is charged its hinted width plus one spacing. With hints of 60, 50, 40 and 90, all
    // four need 240 + 32 + 8 = 280, and the left three need 150 + 24 = 174. A room of 200
    // therefore hides only the completion chip, and a room of 170 the language chip too.
    const auto needed = [&](std::initializer_list<BasicEditorChip*> chips) {
        int total = 0;
        // The hint is computed from the text and not from visibility, so a hidden chip is still
        // measured and can come back when the bar widens.
        for (BasicEditorChip* chip : chips)
            total += chip->sizeHint().width() + chipSpacing;
        return total;
    };
    const bool all = needed({ lineCount_, language_, problems_, completion_ }) + chipSpacing <= room;
    const bool withLanguage = all || needed({ lineCount_, language_, problems_ }) <= room;
    completion_->setVisible(all);
    language_->setVisible(withLanguage);
}

void BasicEditorBottomBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitChips();
}

void BasicEditorBottomBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    // Drawn after the background, which would otherwise cover it.
    painter.fillRect(QRectF(0, 0, width(), 0.5), hairline_);
}

} // namespace EditorUI

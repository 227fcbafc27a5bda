/*
 * Offers the built-in modes and the imported themes in a combo box, where each theme row carries
 * its selection string as item data. A user's pick goes from that data into setRawSelection, which
 * stores it, moves the combo box and emits the change; a host that writes the property takes the
 * same path. When the store's list or the appearance changes, rebuild makes the rows again and
 * looks the stored string up anew, without changing it or emitting rawSelectionChanged.
 */
#include "EditorUI/Themes/EditorThemeSettingsPicker.h"

#include "EditorEngine/Themes/EditorThemeMode.h"
#include "EditorEngine/Themes/EditorThemeSelection.h"
#include "EditorUI/Themes/EditorThemeAppearance.h"
#include "EditorUI/Themes/EditorThemeResolver.h"
#include "EditorUI/Themes/EditorThemeSwatch.h"
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>

namespace EditorUI {

using namespace EditorEngine;

EditorThemeSettingsPicker::EditorThemeSettingsPicker(const QString& rawSelection,
    InstalledVSCodeThemeStore& installedStore, QWidget* parent)
    : QWidget(parent)
    , store_(installedStore)
    , rawSelection_(rawSelection)
    , comboBox_(new QComboBox(this))
    , model_(new QStandardItemModel(this))
{
    EditorThemeAppearance::followApplication();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Editor color scheme"), this);
    title->setBuddy(comboBox_);
    layout->addWidget(title);
    layout->addWidget(comboBox_, 1);
    comboBox_->setObjectName(QStringLiteral("editorTheme.picker"));
    comboBox_->setAccessibleName(QStringLiteral("Editor color scheme"));
    comboBox_->setIconSize(QSize(EditorThemeSwatch::width, EditorThemeSwatch::height));
    comboBox_->setModel(model_);
    rebuild();

    // The activated signal fires for user choices and not for setCurrentIndex, so showSelection
    // can move the combo box without coming back here. A row without item data, such as the
    // heading, gives an invalid value and is passed over.
    connect(comboBox_, &QComboBox::activated, this, [this](int row) {
        const QVariant value = comboBox_->itemData(row);
        if (value.isValid())
            setRawSelection(value.toString());
    });
    connect(&store_, &InstalledVSCodeThemeStore::themesChanged, this, &EditorThemeSettingsPicker::rebuild);
    EditorThemeAppearance::observe(this, [](QObject* picker) { static_cast<EditorThemeSettingsPicker*>(picker)->rebuild(); });
}

EditorThemeRef EditorThemeSettingsPicker::theme(const QString& rawSelection, InstalledVSCodeThemeStore& store)
{
    return EditorThemeResolver::resolve(rawSelection, std::nullopt, store);
}

void EditorThemeSettingsPicker::setRawSelection(const QString& rawSelection)
{
    if (rawSelection == rawSelection_)
        return;
    // The new value is stored before the signal goes out, so a host that writes the same string
    // back in its slot stops at the comparison above instead of looping.
    rawSelection_ = rawSelection;
    showSelection();
    Q_EMIT rawSelectionChanged(rawSelection_);
}

void EditorThemeSettingsPicker::rebuild()
{
    const QColor primary = palette().color(QPalette::WindowText);
    const qreal ratio = devicePixelRatioF();
    const auto row = [&](const QString& raw, const QString& text) {
        auto* item = new QStandardItem(QIcon(EditorThemeSwatch::pixmap(*theme(raw, store_), primary, ratio)), text);
        item->setData(raw, Qt::UserRole);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        return item;
    };

    model_->clear();
    for (EditorThemeMode mode : allEditorThemeModes)
        model_->appendRow(row(DomainCoding::rawValue(mode), title(mode)));
    if (!store_.themes().isEmpty()) {
        auto* heading = new QStandardItem(QStringLiteral("Imported from VSCode"));
        // Without flags the heading can be neither selected nor enabled, so it acts as a label
        // between the two groups.
        heading->setFlags(Qt::NoItemFlags);
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
        model_->appendRow(heading);
        for (const InstalledVSCodeTheme& installed : store_.themes())
            model_->appendRow(row(QString(EditorThemeSelection::installedPrefix) + installed.slug, installed.name));
    }
    // Clearing the model loses the current row, and Qt may pick the first one as rows arrive, so
    // the stored selection has to be shown again after the last append.
    showSelection();
}

void EditorThemeSettingsPicker::showSelection()
{
    // A selection no row carries shows no row; it is left as it is.
    comboBox_->setCurrentIndex(comboBox_->findData(rawSelection_, Qt::UserRole, Qt::MatchExactly));
}

} // namespace EditorUI

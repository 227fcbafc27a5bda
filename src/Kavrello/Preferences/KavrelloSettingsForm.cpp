/*
 * Lays out the settings panes and binds controls to stored keys. A pane is built from the outside
 * in: makePane returns the body's layout, addSection adds a titled group to it, and the other
 * helpers fill that group or one of its rows. The bound controls rest on follow(), which draws the
 * stored value once and then observes the key; each control is the context of its own observer, so
 * the binding ends with the control.
 */
#include "Kavrello/Preferences/KavrelloSettingsForm.h"

#include "Kavrello/Keys/KavrelloKeyBinding.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Kavrello::KavrelloSettingsForm {

QVBoxLayout* makePane(QWidget* pane)
{
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(pane);
    // Lets the body take the viewport's width, so wrapped help texts reflow instead of forcing a
    // horizontal scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    // The body already has its layout at this point, as QScrollArea requires for the widget to
    // show. The scroll area now owns the body, and KavrelloSettingsView finds this area by its
    // type to measure the content.
    scroll->setWidget(body);
    outer->addWidget(scroll);
    return layout;
}

QVBoxLayout* addSection(QVBoxLayout* pane, const QString& title)
{
    auto* group = new QGroupBox(title);
    group->setObjectName(title);
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(6);
    pane->addWidget(group);
    return layout;
}

QLabel* addHelp(QVBoxLayout* section, const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    // A 10 pt interface font gives 8.5 pt captions.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    label->setPalette(palette);
    section->addWidget(label);
    return label;
}

void follow(Settings::SettingsStore& store, const QString& key, QObject* context, std::function<void()> refresh)
{
    // Runs before the move below, which leaves `refresh` unfit to call. Everything the callback
    // touches must therefore exist before follow() is called.
    refresh();
    store.observe(key, context, std::move(refresh));
}

QCheckBox* addToggle(QVBoxLayout* section, const QString& text, Settings::SettingsStore& store, const Settings::BoolKey& key)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(key.key());
    section->addWidget(box);
    // The key is captured by value, since the reference parameter need not outlive this call; the
    // store is captured by reference and must outlive the box.
    follow(store, key.key(), box, [box, &store, key] {
        const QSignalBlocker quiet(box);
        box->setChecked(store.read(key));
    });
    QObject::connect(box, &QCheckBox::toggled, box, [&store, key](bool on) { (void)store.setBool(key.key(), on); });
    return box;
}

QComboBox* addPicker(QVBoxLayout* section, const QString& title, const QList<Option>& options, Settings::SettingsStore& store,
    const QString& key, std::function<QJsonValue()> current)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(title);
    auto* picker = new QComboBox;
    picker->setObjectName(key);
    label->setBuddy(picker);
    for (const Option& option : options) {
        // The test is for a null text, not an empty one: an option with an empty but non-null text
        // still becomes an item.
        if (option.first.isNull())
            picker->insertSeparator(picker->count());
        else
            picker->addItem(option.first, option.second.toVariant());
    }
    row->addWidget(label);
    row->addStretch();
    row->addWidget(picker);
    section->addLayout(row);
    follow(store, key, picker, [picker, current] {
        const QSignalBlocker quiet(picker);
        const QJsonValue value = current();
        int index = -1;
        for (int i = 0; i < picker->count() && index < 0; ++i) {
            const QVariant data = picker->itemData(i);
            // Separators carry no data and are passed over. JSON numbers compare by value, so an
            // option of 5 matches a reading of 5.0.
            if (data.isValid() && QJsonValue::fromVariant(data) == value)
                index = i;
        }
        // With no match the index is still -1, which clears the selection. With options of 5000
        // and 10000, a stored 7000 shows nothing and stays stored until the user picks an item.
        picker->setCurrentIndex(index);
    });
    // QComboBox raises activated for a user's choice only, so the refresh above cannot cause a
    // write.
    QObject::connect(picker, &QComboBox::activated, picker, [picker, &store, key](int index) {
        const QVariant data = picker->itemData(index);
        if (data.isValid())
            (void)store.setValue(key, QJsonValue::fromVariant(data));
    });
    return picker;
}

QString fontKeysHelp(KavrelloKeyContext context, const QString& what)
{
    using C = KavrelloCommand;
    // Any context other than the terminal gets the editor's commands.
    const bool terminal = context == KavrelloKeyContext::terminal;
    const auto keys = [context](const KavrelloCommand& command) {
        // A command without a shortcut in this context leaves its place in the sentence empty.
        return KavrelloKeyBinding::shortcutDisplay(command, context).value_or(QString());
    };
    const QString larger = terminal ? keys(C::AdjustTerminalFontSize { 1 }) : keys(C::AdjustEditorFontSize { 1 });
    const QString smaller = terminal ? keys(C::AdjustTerminalFontSize { -1 }) : keys(C::AdjustEditorFontSize { -1 });
    const QString reset = terminal ? keys(C::ResetTerminalFontSize {}) : keys(C::ResetEditorFontSize {});
    // One call with all four texts replaces the markers in a single pass, so a percent sign in a
    // shortcut's text is not taken for a marker. The argument order fixes which text lands in
    // which marker.
    return QStringLiteral("%1 / %2 adjust the size while %3 is focused; %4 resets it.").arg(larger, smaller, what, reset);
}

QLabel* addValueText(QHBoxLayout* row)
{
    auto* text = new QLabel;
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    text->setPalette(palette);
    row->addWidget(text);
    return text;
}

QString pointSizeText(double size)
{
    // The cast drops the fraction, so 12.9 reads "12 pt", in step with the size boxes, which
    // truncate too.
    return QString::number(qint64(size)) + QStringLiteral(" pt");
}

} // namespace Kavrello::KavrelloSettingsForm

#include "Marrowick/View/TerminalKeyboard.h"

#include "Marrowick/View/TerminalView.h"

#include "Marrowick/Core/Log.h"

#include <QKeyEvent>

#include <string>

namespace Marrowick {

namespace {

bool isPrintableText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f))
            return false;
    }
    return true;
}

// What the key types with Shift applied and every other modifier ignored. Qt's text carries
// Control's control character, so Control chords fall back to the key code.
std::string charactersIgnoringModifiers(const QKeyEvent& event)
{
    const QString text = event.text();
    if (isPrintableText(text))
        return text.toStdString();
    const int key = event.key();
    const bool shift = event.modifiers().testFlag(Qt::ShiftModifier);
    if (key >= Qt::Key_Space && key < Qt::Key_Escape) {
        const auto code = static_cast<char32_t>(key);
        QString typed = QString::fromUcs4(&code, 1);
        // Qt names letter keys by their capital.
        if (!shift)
            typed = typed.toLower();
        return typed.toStdString();
    }
    return {};
}

} // namespace

bool TerminalKeyboard::isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

std::optional<LegacyKeyEncoder::KeyPress> TerminalKeyboard::keyPressFor(const QKeyEvent& event)
{
    using Key = LegacyKeyEncoder::Key;
    LegacyKeyEncoder::KeyPress press;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    press.modifiers.shift = modifiers.testFlag(Qt::ShiftModifier);
    press.modifiers.control = modifiers.testFlag(Qt::ControlModifier);
    press.modifiers.option = modifiers.testFlag(Qt::AltModifier);
    press.modifiers.command = press.modifiers.control && press.modifiers.shift;

    const int key = event.key();
    if (isModifierKey(key))
        return std::nullopt;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press.key = Key::enter;
        return press;
    case Qt::Key_Escape:
        press.key = Key::escape;
        return press;
    case Qt::Key_Backspace:
        press.key = Key::backspace;
        return press;
    case Qt::Key_Tab:
        press.key = Key::tab;
        return press;
    case Qt::Key_Backtab:
        press.key = Key::backtab;
        return press;
    case Qt::Key_Up:
        press.key = Key::up;
        return press;
    case Qt::Key_Down:
        press.key = Key::down;
        return press;
    case Qt::Key_Left:
        press.key = Key::left;
        return press;
    case Qt::Key_Right:
        press.key = Key::right;
        return press;
    case Qt::Key_Home:
        press.key = Key::home;
        return press;
    case Qt::Key_End:
        press.key = Key::end;
        return press;
    case Qt::Key_PageUp:
        press.key = Key::pageUp;
        return press;
    case Qt::Key_PageDown:
        press.key = Key::pageDown;
        return press;
    case Qt::Key_Insert:
        press.key = Key::insert;
        return press;
    case Qt::Key_Delete:
        press.key = Key::forwardDelete;
        return press;
    default:
        break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        press.key = Key::function;
        press.functionNumber = key - Qt::Key_F1 + 1;
        return press;
    }
    press.key = Key::character;
    press.characters = charactersIgnoringModifiers(event);
    // Other special keys (media, launch, power) mean nothing to a terminal program.
    if (key >= Qt::Key_Escape && key != Qt::Key_unknown)
        return std::nullopt;
    if (press.characters.empty() && event.text().isEmpty())
        return std::nullopt;
    return press;
}

bool TerminalKeyboard::kittyMode() const
{
    const Terminal* terminal = view_.terminal();
    return terminal != nullptr && !terminal->keyboardFlags().isEmpty();
}

bool TerminalKeyboard::kittyKeyboardHandles(const KittyKeyboardInput&)
{
    return false;
}

LegacyKeyEncoder::Modes TerminalKeyboard::legacyKeyModes() const
{
    return LegacyKeyEncoder::Modes {
        .applicationCursor = view_.terminal()->applicationCursor,
        .optionAsMetaKey = optionAsMetaKey,
        .backspaceSendsControlH = backspaceSendsControlH,
    };
}

bool TerminalKeyboard::takesShortcut(const QKeyEvent& event) const
{
    const auto modifiers = event.modifiers();
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    return !(control && shift) && (control || (alt && optionAsMetaKey));
}

bool TerminalKeyboard::keyPress(const QKeyEvent& event)
{
    if (view_.terminal() == nullptr)
        return false;
    const auto press = keyPressFor(event);
    if (!press) {
        if (isModifierKey(event.key()))
            modifierKeyChanged(event);
        return false;
    }
    view_.clearSelection();
    if (kittyMode() && kittyKeyboardHandles({ KittyKeyboardInput::Kind::keyPress, &event, std::nullopt, {} }))
        return true;

    const auto outcome = LegacyKeyEncoder::keyDown(*press, legacyKeyModes());
    if (outcome.toggleOptionAsMeta)
        optionAsMetaKey = !optionAsMetaKey;
    for (const auto& bytes : outcome.sends)
        view_.send(std::string_view(bytes));
    if (outcome.page == LegacyKeyEncoder::Outcome::Page::up)
        view_.pageUp();
    else if (outcome.page == LegacyKeyEncoder::Outcome::Page::down)
        view_.pageDown();
    if (outcome.toInputSystem)
        interpretKeyEvent(event, *press);
    return true;
}

void TerminalKeyboard::keyRelease(const QKeyEvent& event)
{
    if (view_.terminal() == nullptr)
        return;
    if (isModifierKey(event.key()))
        modifierKeyChanged(event);
    else if (kittyMode())
        kittyKeyboardHandles({ KittyKeyboardInput::Kind::keyRelease, &event, std::nullopt, {} });
}

bool TerminalKeyboard::kittyTextHandled(const QString& text)
{
    return kittyMode() && kittyKeyboardHandles({ KittyKeyboardInput::Kind::text, nullptr, std::nullopt, text });
}

void TerminalKeyboard::modifierKeyChanged(const QKeyEvent& event)
{
    // The link modifier (Ctrl) is followed by the mouse code's own watch of these events.
    if (kittyMode())
        kittyKeyboardHandles({ KittyKeyboardInput::Kind::modifierChange, &event, std::nullopt, {} });
}

void TerminalKeyboard::interpretKeyEvent(const QKeyEvent& event, const LegacyKeyEncoder::KeyPress& press)
{
    if (const auto selector = LegacyKeyEncoder::selectorFor(press)) {
        doCommandBySelector(*selector);
        return;
    }
    const QString text = event.text();
    view_.insertText(isPrintableText(text) ? text : QString::fromStdString(press.characters));
}

void TerminalKeyboard::doCommandBySelector(LegacyKeyEncoder::Selector selector)
{
    if (view_.terminal() == nullptr)
        return;
    if (kittyMode() && kittyKeyboardHandles({ KittyKeyboardInput::Kind::command, nullptr, selector, {} }))
        return;
    const auto outcome = LegacyKeyEncoder::command(selector, legacyKeyModes());
    using Action = LegacyKeyEncoder::CommandOutcome::Action;
    switch (outcome.action) {
    case Action::send:
        view_.send(std::string_view(outcome.bytes));
        break;
    case Action::pageUp:
        view_.pageUp();
        break;
    case Action::pageDown:
        view_.pageDown();
        break;
    case Action::unhandled:
        logLine("Unhandle selector " + std::string(LegacyKeyEncoder::selectorName(selector)));
        break;
    }
}

} // namespace Marrowick

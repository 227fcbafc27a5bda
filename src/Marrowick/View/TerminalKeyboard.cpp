/*
 * Turns Qt key events into the bytes a terminal program reads. A press first passes the keys the
 * view keeps for itself (scrolling, pasting), then takes one of two ways: the kitty protocol when
 * the terminal has any keyboard flag set, else the legacy encoder. What neither sends at once goes
 * through interpretKeyEvent, which makes it an editing command or inserted text. On the kitty way
 * pendingKittyKeyEvent_ carries the key's details across that step, for kittyCommand or
 * kittyTextHandled to use. Both ways share optionAsMetaKey, which a key chord can toggle while
 * they run.
 */
#include "Marrowick/View/TerminalKeyboard.h"

#include "Marrowick/View/KittyKeyTranslator.h"
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/Core/Log.h"

#include <QKeyEvent>

#include <algorithm>
#include <string>
#include <utility>

namespace Marrowick {

namespace {

bool isPrintableText(const QString& text)
{
    // Empty text counts as not printable, so a caller that gets true may take the first character.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // The C0 controls, DEL and the C1 controls. A single one rejects the whole text: Ctrl+C
        // arrives as 0x03 and is refused.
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
    // Below Key_Escape, Qt's key codes are Unicode code points. Ctrl+C has the text 0x03 but the
    // key code 0x43, which gives "c", or "C" with Shift held.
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

// Keys that type nothing themselves, locks included. keyPressFor rejects them, and keyPress and
// keyRelease hand them to modifierKeyChanged instead.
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

// Reduces a Qt event to the encoder's terms. An empty result means the legacy encoder has nothing
// to make of the key; the kitty path may still send it.
std::optional<LegacyKeyEncoder::KeyPress> TerminalKeyboard::keyPressFor(const QKeyEvent& event)
{
    using Key = LegacyKeyEncoder::Key;
    LegacyKeyEncoder::KeyPress press;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    press.modifiers.shift = modifiers.testFlag(Qt::ShiftModifier);
    press.modifiers.control = modifiers.testFlag(Qt::ControlModifier);
    press.modifiers.option = modifiers.testFlag(Qt::AltModifier);
    // Control and Shift together also count as command, with their own flags left set. The
    // Option-as-Meta chord tested in kittyKeyPress is therefore Ctrl+Shift+Alt+O.
    press.modifiers.command = press.modifiers.control && press.modifiers.shift;
    press.keypad = modifiers.testFlag(Qt::KeypadModifier);

    const int key = event.key();
    if (isModifierKey(key))
        return std::nullopt;
    switch (key) {
    case Qt::Key_Return:
    // Return and the keypad's Enter give the same key; the keypad flag set above is what still
    // tells them apart.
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
    case Qt::Key_Clear:
        // Clear stands for the keypad's middle key here, so the same code without the keypad flag
        // is dropped.
        if (!press.keypad)
            return std::nullopt;
        press.key = Key::begin;
        return press;
    default:
        break;
    }
    // The function key codes are consecutive, so F5 gives 5.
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
    // Key_unknown passes the test above because a layout may deliver text under it. With neither
    // characters nor text there is nothing to send.
    if (press.characters.empty() && event.text().isEmpty())
        return std::nullopt;
    return press;
}

// Any one flag is enough to switch from the legacy encoder to the kitty protocol. Without a
// terminal the answer is false.
bool TerminalKeyboard::kittyMode() const
{
    const Terminal* terminal = view_.terminal();
    return terminal != nullptr && !terminal->keyboardFlags().isEmpty();
}

// Without a terminal the flags are empty, so tests for a single flag fail and callers need no null
// check.
KittyKeyboardFlags TerminalKeyboard::kittyFlags() const
{
    const Terminal* terminal = view_.terminal();
    return terminal != nullptr ? terminal->keyboardFlags() : KittyKeyboardFlags {};
}

// Describes a key by the character it types, for the keys not sent as functional ones. The result
// is empty when the key types no character, as an arrow key does.
std::optional<KittyKeyEvent> TerminalKeyboard::makeKittyKeyEvent(const QKeyEvent& event, KittyKeyboardEventType type,
    std::optional<std::u32string> text) const
{
    // The keys that type control characters name them, as their characters would.
    char32_t first = 0;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        first = U'\r';
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        first = U'\t';
        break;
    case Qt::Key_Backspace:
        first = 0x7f;
        break;
    case Qt::Key_Escape:
        first = 0x1b;
        break;
    default: {
        const QList<uint> scalars = QString::fromStdString(charactersIgnoringModifiers(event)).toUcs4();
        if (scalars.isEmpty())
            return std::nullopt;
        first = static_cast<char32_t>(scalars.front());
        break;
    }
    }
    KittyKeyEvent key;
    const auto lower = static_cast<char32_t>(QChar::toLower(static_cast<char32_t>(first)));
    // The key is named by its lower-case character, and the shifted one is given beside it:
    // Shift+A has the key "a" and the shifted key "A".
    key.key = KittyKey::unicode(lower != 0 ? lower : first);
    // The printable test also guards front() against empty text. Ctrl+Shift+A carries the text
    // 0x01, so it gets no shifted key.
    if (event.modifiers().testFlag(Qt::ShiftModifier) && isPrintableText(event.text()))
        key.shiftedKey = static_cast<char32_t>(event.text().toUcs4().front());
    // The base layout's key is added just where it differs from the key itself, as when a Cyrillic
    // letter sits in the place of a Latin one.
    if (const auto base = KittyKeyTranslator::baseLayoutKey(event.nativeScanCode()); base && *base != lower)
        key.baseLayoutKey = base;
    key.modifiers = KittyKeyTranslator::modifiers(event, optionAsMetaKey);
    key.eventType = type;
    key.text = std::move(text);
    key.composing = view_.kittyIsComposing();
    return key;
}

// Returns true only when bytes went to the view. False means no terminal, or an encoding that is
// empty under the current flags, and lets the caller try another way to send the key.
bool TerminalKeyboard::sendKey(const KittyKeyEvent& event)
{
    const Terminal* terminal = view_.terminal();
    if (terminal == nullptr)
        return false;
    const auto bytes = event.encode(terminal->keyboardFlags(), terminal->applicationCursor, backspaceSendsControlH);
    if (!bytes || bytes->empty())
        return false;
    view_.send(std::span<const std::uint8_t>(*bytes));
    return true;
}

// Returns true when the key is finished with. False leaves it to the input system, with
// pendingKittyKeyEvent_ filled in for that step.
bool TerminalKeyboard::kittyKeyPress(const QKeyEvent& event, const std::optional<LegacyKeyEncoder::KeyPress>& press)
{
    // A key left over from an earlier press must not be attached to this one's text.
    pendingKittyKeyEvent_.reset();
    // The Option-as-Meta chord only toggles while a program takes the kitty protocol.
    if (press && press->modifiers.command && press->modifiers.option && press->key == LegacyKeyEncoder::Key::character
        && (press->characters == "o" || press->characters == "O")) {
        optionAsMetaKey = !optionAsMetaKey;
        return true;
    }
    const KittyKeyboardFlags flags = kittyFlags();
    // A program that has not asked for event types sees a held key as a series of presses.
    const KittyKeyboardEventType type = event.isAutoRepeat() && flags.contains(KittyKeyboardFlags::reportEventTypes)
        ? KittyKeyboardEventType::repeatPress
        : KittyKeyboardEventType::press;
    // Keys with a functional code are tried first. If the flags give them no encoding, they go on
    // through the steps below like any other key.
    if (const auto functional = KittyKeyTranslator::functionalKey(event)) {
        KittyKeyEvent key;
        key.key = KittyKey::functional(*functional);
        key.modifiers = KittyKeyTranslator::modifiers(event, optionAsMetaKey);
        key.eventType = type;
        if (const auto text = KittyKeyTranslator::keypadText(*functional, event))
            key.text = text->toStdU32String();
        key.composing = view_.kittyIsComposing();
        if (sendKey(key))
            return true;
    }
    const Qt::KeyboardModifiers held = event.modifiers();
    // Control chords are sent here, without text. Alt chords join them only while Alt acts as
    // Meta; otherwise Alt may be composing a character, which must arrive as text.
    if (held.testFlag(Qt::ControlModifier) || (held.testFlag(Qt::AltModifier) && optionAsMetaKey)) {
        if (const auto key = makeKittyKeyEvent(event, type, std::nullopt); key && sendKey(*key))
            return true;
    }
    const bool repeatAll = event.isAutoRepeat() && flags.contains(KittyKeyboardFlags::reportEventTypes)
        && flags.contains(KittyKeyboardFlags::reportAllKeysAsEscapeCodes);
    // The key event inside may be empty, when the key types no character. The modifiers are stored
    // separately because kittyCommand needs them even then, for example for an arrow key.
    pendingKittyKeyEvent_ = PendingKittyKeyEvent {
        makeKittyKeyEvent(event, repeatAll ? KittyKeyboardEventType::repeatPress : KittyKeyboardEventType::press,
            std::nullopt),
        KittyKeyTranslator::modifiers(event, optionAsMetaKey),
    };
    return false;
}

void TerminalKeyboard::kittyKeyRelease(const QKeyEvent& event)
{
    const KittyKeyboardFlags flags = kittyFlags();
    // X11 repeats a held key as release and press pairs: only the real release is one.
    if (!flags.contains(KittyKeyboardFlags::reportEventTypes) || event.isAutoRepeat())
        return;
    const Qt::KeyboardModifiers held = event.modifiers();
    const bool allKeys = flags.contains(KittyKeyboardFlags::reportAllKeysAsEscapeCodes);
    const auto functional = KittyKeyTranslator::functionalKey(event);
    // Without the all-keys flag, a release is reported for functional keys and for chords with
    // Control or with Alt as Meta. Letting go of a plain "a" sends nothing.
    if (!held.testFlag(Qt::ControlModifier) && !allKeys && !(held.testFlag(Qt::AltModifier) && optionAsMetaKey)
        && !functional)
        return;
    if (functional) {
        KittyKeyEvent key;
        key.key = KittyKey::functional(*functional);
        key.modifiers = KittyKeyTranslator::modifiers(event, optionAsMetaKey);
        key.eventType = KittyKeyboardEventType::release;
        key.composing = view_.kittyIsComposing();
        sendKey(key);
        return;
    }
    const auto key = makeKittyKeyEvent(event, KittyKeyboardEventType::release, std::nullopt);
    if (!key)
        return;
    const auto* scalar = std::get_if<char32_t>(&key->key.value);
    // Tab, Return and Backspace, by the characters that name them. Without the all-keys flag their
    // releases are withheld even in a chord, so letting go of Tab while Control is held sends
    // nothing from here.
    if (!allKeys && scalar != nullptr && (*scalar == 9 || *scalar == 13 || *scalar == 127))
        return;
    sendKey(*key);
}

// Reports a modifier key as a key of its own, which takes the all-keys flag and no composition in
// progress.
void TerminalKeyboard::kittyModifierKey(const QKeyEvent& event)
{
    const KittyKeyboardFlags flags = kittyFlags();
    if (!flags.contains(KittyKeyboardFlags::reportAllKeysAsEscapeCodes) || view_.kittyIsComposing())
        return;
    // The native key code is used because it tells the left key from the right one, where Qt's key
    // code does not.
    const auto modifier = KittyKeyTranslator::modifierKey(event.nativeVirtualKey());
    if (!modifier)
        return;
    // The key's own press or release, whatever the other side's key of the same modifier does.
    const bool release = event.type() == QEvent::KeyRelease;
    if (release && (!flags.contains(KittyKeyboardFlags::reportEventTypes) || event.isAutoRepeat()))
        return;
    KittyKeyEvent key;
    key.key = KittyKey::functional(*modifier);
    // The modifiers once the change is made: held after its press, let go after its release.
    const KittyKeyboardModifiers own = KittyKeyTranslator::modifierOf(*modifier);
    const KittyKeyboardModifiers held = KittyKeyTranslator::modifiers(event, true);
    // The event's modifiers may still show the state before the change, so the key's own modifier
    // is set or cleared by hand. With Control held, pressing Shift reports Control and Shift;
    // letting it go reports Control alone.
    key.modifiers = release ? KittyKeyboardModifiers(held.rawValue & ~own.rawValue) : held | own;
    key.eventType = release ? KittyKeyboardEventType::release
        : event.isAutoRepeat() && flags.contains(KittyKeyboardFlags::reportEventTypes) ? KittyKeyboardEventType::repeatPress
                                                                                          : KittyKeyboardEventType::press;
    sendKey(key);
}

// Turns an editing command back into the key it came from. False, for a selector with no such key
// or an encoding that is empty, sends doCommandBySelector on to the legacy bytes.
bool TerminalKeyboard::kittyCommand(LegacyKeyEncoder::Selector selector)
{
    using S = LegacyKeyEncoder::Selector;
    using K = KittyFunctionalKey;
    // The modifiers are those of the press that led to this command. They are read and left in
    // place; the next kitty press clears them.
    KittyKeyboardModifiers modifiers = pendingKittyKeyEvent_ ? pendingKittyKeyEvent_->modifiers : KittyKeyboardModifiers {};
    std::optional<K> key;
    switch (selector) {
    case S::insertNewline: key = K::enter; break;
    case S::cancelOperation: key = K::escape; break;
    case S::deleteBackward: key = K::backspace; break;
    case S::moveUp: key = K::up; break;
    case S::moveDown: key = K::down; break;
    case S::moveLeft: key = K::left; break;
    case S::moveRight: key = K::right; break;
    case S::insertTab: key = K::tab; break;
    case S::insertBacktab:
        // The protocol has no key for Backtab: it is Tab with Shift, added here in case the stored
        // modifiers lack it.
        key = K::tab;
        modifiers = modifiers | KittyKeyboardModifiers::shift;
        break;
    case S::moveToBeginningOfLine:
    case S::scrollToBeginningOfDocument: key = K::home; break;
    case S::moveToEndOfLine:
    case S::scrollToEndOfDocument: key = K::end; break;
    case S::scrollPageUp:
    case S::pageUp: key = K::pageUp; break;
    case S::scrollPageDown:
    case S::pageDown: key = K::pageDown; break;
    default:
        break;
    }
    if (!key)
        return false;
    KittyKeyEvent event;
    event.key = KittyKey::functional(*key);
    event.modifiers = modifiers;
    event.composing = view_.kittyIsComposing();
    return sendKey(event);
}

// The terminal must exist, since it is read here without a test; keyPress and doCommandBySelector
// check for it first.
LegacyKeyEncoder::Modes TerminalKeyboard::legacyKeyModes() const
{
    // The modes are read afresh for each key, as the program can change them between two keys.
    // Level 1 of modifyOtherKeys counts as off and level 2 as on.
    return LegacyKeyEncoder::Modes {
        .applicationCursor = view_.terminal()->applicationCursor,
        .optionAsMetaKey = optionAsMetaKey,
        .backspaceSendsControlH = backspaceSendsControlH,
        .modifyOtherKeys = view_.terminal()->modifyOtherKeys >= 2,
        .applicationKeypad = view_.terminal()->applicationKeypad,
    };
}

// Tells whether a key belongs to the terminal before the application's shortcuts get it.
bool TerminalKeyboard::takesShortcut(const QKeyEvent& event) const
{
    const auto modifiers = event.modifiers();
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    if (!control && !alt && !modifiers.testFlag(Qt::MetaModifier) && typesPrintableText(event))
        return true;
    // Ctrl+C goes to the terminal, while Ctrl+Shift+C is left to the application's shortcuts.
    // Alt+F is the terminal's only while Alt acts as Meta.
    return !(control && shift) && (control || (alt && optionAsMetaKey));
}

// A key that types a printable character belongs to the terminal: taking it here also spares each
// keystroke Qt's walk of the override up every parent and through its shortcut map.
bool TerminalKeyboard::typesPrintableText(const QKeyEvent& event)
{
    const QString text = event.text();
    // A character beyond the first 65,536, such as an emoji, comes as two surrogates, neither
    // printable alone, so they are let through. The test for empty text is needed because all_of
    // is true of an empty range.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint() || c.isSurrogate(); });
}

// Returns whether the key was taken. With false the caller can let the event go on to others.
bool TerminalKeyboard::keyPress(const QKeyEvent& event)
{
    if (view_.terminal() == nullptr)
        return false;
    const auto press = keyPressFor(event);
    // A modifier key is reported as not taken even when the kitty protocol has just sent it, and
    // it leaves the selection alone.
    if (isModifierKey(event.key())) {
        modifierKeyChanged(event);
        return false;
    }
    // Tried before either protocol, so Shift+PageUp scrolls whatever keyboard flags the program
    // has set.
    if (takesViewKey(event))
        return true;
    if (kittyMode()) {
        view_.clearSelection();
        // Called even when press is empty, since the protocol may have a code for a key the legacy
        // encoder lacks. The test for an empty press must therefore come after it.
        if (kittyKeyPress(event, press))
            return true;
        if (!press)
            return false;
        // Left to the input system: an editing command or typed text.
        interpretKeyEvent(event, *press);
        return true;
    }
    if (!press)
        return false;
    // Placed after the test above, so a key that means nothing to the legacy encoder keeps the
    // selection.
    view_.clearSelection();

    const auto outcome = LegacyKeyEncoder::keyDown(*press, legacyKeyModes());
    // The key itself was encoded with the earlier setting. The send and the hand-over below are
    // separate results, each acted on if present.
    if (outcome.toggleOptionAsMeta)
        optionAsMetaKey = !optionAsMetaKey;
    if (outcome.send)
        view_.send(std::string_view(*outcome.send));
    if (outcome.toInputSystem)
        interpretKeyEvent(event, *press);
    return true;
}

// Takes the keys that work on the view instead of reaching the program. Shift must be the one
// modifier held, the keypad flag aside: Ctrl+Shift+Home is not taken.
bool TerminalKeyboard::takesViewKey(const QKeyEvent& event)
{
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
        return false;
    const int key = event.key();
    // Shift+Insert pastes the primary selection, as the middle button does, on either screen.
    if (key == Qt::Key_Insert) {
        view_.pastePrimarySelection();
        scrollKeyHeld_ = key;
        return true;
    }
    if (key != Qt::Key_Home && key != Qt::Key_End && key != Qt::Key_PageUp && key != Qt::Key_PageDown)
        return false;
    // A full-screen program has no scrollback of its own here: the keys are its.
    if (view_.showsAlternateScreen())
        return false;
    if (key == Qt::Key_Home)
        view_.scrollTo(0);
    else if (key == Qt::Key_End)
        view_.scrollTo(view_.terminal()->displayBuffer().yBase());
    else if (key == Qt::Key_PageUp)
        view_.pageUp();
    else
        view_.pageDown();
    // Remembered so that keyRelease drops the matching release: the program did not see the press.
    scrollKeyHeld_ = key;
    return true;
}

void TerminalKeyboard::keyRelease(const QKeyEvent& event)
{
    if (view_.terminal() == nullptr)
        return;
    // Compared by key code alone, so the release is dropped even if Shift was let go first.
    // Releases made by auto-repeat keep the key remembered until the real one.
    if (scrollKeyHeld_ == event.key()) {
        if (!event.isAutoRepeat())
            scrollKeyHeld_.reset();
        return;
    }
    if (isModifierKey(event.key()))
        modifierKeyChanged(event);
    else if (kittyMode())
        kittyKeyRelease(event);
}

// Sends typed or composed text as a kitty key event. False means nothing was sent, either because
// the protocol is off or because the event had no encoding.
bool TerminalKeyboard::kittyTextHandled(const QString& text)
{
    if (!kittyMode())
        return false;
    // Taken out as it is read, so one key press is matched to one piece of text at most.
    const auto pending = std::exchange(pendingKittyKeyEvent_, std::nullopt);
    const std::u32string scalars = text.toStdU32String();
    KittyKeyEvent key;
    // One code point after a known key is that key's own text: typing "a" sends the key "a" with
    // the text "a". Longer text, or text with no key behind it, as an input method can commit,
    // goes out as text with no key.
    if (scalars.size() == 1 && pending && pending->keyEvent) {
        key = *pending->keyEvent;
        key.text = scalars;
        key.composing = false;
    } else {
        key.key = KittyKey::none();
        key.text = scalars;
    }
    return sendKey(key);
}

void TerminalKeyboard::modifierKeyChanged(const QKeyEvent& event)
{
    // The link modifier (Ctrl) is followed by the mouse code's own watch of these events.
    if (kittyMode())
        kittyModifierKey(event);
}

// Stands in for an input system: a press with a selector becomes an editing command, any other
// becomes text.
void TerminalKeyboard::interpretKeyEvent(const QKeyEvent& event, const LegacyKeyEncoder::KeyPress& press)
{
    if (const auto selector = LegacyKeyEncoder::selectorFor(press)) {
        doCommandBySelector(*selector);
        return;
    }
    const QString text = event.text();
    // The event's text is preferred because it is what the layout really typed. When it is empty
    // or a control character, the characters worked out from the key code are inserted.
    view_.insertText(isPrintableText(text) ? text : QString::fromStdString(press.characters));
}

// Tries the kitty protocol first and falls back to the legacy bytes when that sends nothing. The
// test for a terminal must come before legacyKeyModes, which reads it.
void TerminalKeyboard::doCommandBySelector(LegacyKeyEncoder::Selector selector)
{
    if (view_.terminal() == nullptr)
        return;
    if (kittyMode() && kittyCommand(selector))
        return;
    const auto outcome = LegacyKeyEncoder::command(selector, legacyKeyModes());
    using Action = LegacyKeyEncoder::CommandOutcome::Action;
    switch (outcome.action) {
    case Action::send:
        view_.send(std::string_view(outcome.bytes));
        break;
    // A selector without legacy bytes is logged and sends nothing to the program.
    case Action::unhandled:
        logLine("Unhandle selector " + std::string(LegacyKeyEncoder::selectorName(selector)));
        break;
    }
}

} // namespace Marrowick

#pragma once

#include "Marrowick/Core/KittyFunctionalKey.h"
#include "Marrowick/Core/KittyKeyboardFlags.h"
#include "Marrowick/Core/KittyKeyboardModifiers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace Marrowick {

enum class KittyKeyboardEventType : std::uint8_t { press = 1, repeatPress = 2, release = 3 };

// The event type of a raw value 1, 2 or 3; none for any other.
std::optional<KittyKeyboardEventType> kittyKeyboardEventType(int rawValue) noexcept;

// Which key: a character key by its Unicode scalar, a functional key, or none known.
struct KittyKey {
    struct None {
        friend bool operator==(None, None) = default;
    };
    std::variant<char32_t, KittyFunctionalKey, None> value { None {} };

    static KittyKey unicode(char32_t scalar) { return KittyKey { scalar }; }
    static KittyKey functional(KittyFunctionalKey key) { return KittyKey { key }; }
    static KittyKey none() { return KittyKey {}; }

    friend bool operator==(const KittyKey&, const KittyKey&) = default;
};

// One key press, repeat or release, and the bytes the kitty keyboard protocol sends for it.
struct KittyKeyEvent {
    KittyKey key;
    KittyKeyboardModifiers modifiers;
    KittyKeyboardEventType eventType = KittyKeyboardEventType::press;
    std::optional<std::u32string> text; // what the key types
    std::optional<char32_t> shiftedKey; // the key's character with Shift
    std::optional<char32_t> baseLayoutKey; // the key's character in the standard layout
    bool composing = false; // an input method is composing

    // The bytes for the program under `flags`; none when the key sends nothing under them.
    // A pure function: the caller writes what it returns.
    std::optional<std::vector<std::uint8_t>> encode(KittyKeyboardFlags flags, bool applicationCursor,
        bool backspaceSendsControlH) const;

    friend bool operator==(const KittyKeyEvent&, const KittyKeyEvent&) = default;

private:
    std::optional<std::vector<std::uint8_t>> encodeKey(KittyKeyboardFlags flags, bool applicationCursor,
        bool backspaceSendsControlH) const;
    std::vector<std::uint8_t> allKeysForm(KittyKeyboardFlags flags, bool withText) const;
    std::optional<std::vector<std::uint8_t>> legacyTextBytes() const;
    std::optional<std::vector<std::uint8_t>> legacyControlKeyBytes(KittyFunctionalKey key, bool backspaceSendsControlH) const;
    std::vector<std::uint8_t> csiUSequence(std::uint32_t number, bool withText, bool alternateKeys, bool writeEventType) const;
    std::vector<std::uint8_t> csiLetterSequence(char letter, bool writeEventType) const;
    std::vector<std::uint8_t> csiTildeSequence(int number, bool writeEventType) const;
};

} // namespace Marrowick

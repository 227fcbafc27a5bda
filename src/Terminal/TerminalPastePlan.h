#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace Terminal {

// What a pane does with a paste, decided from the clipboard's files or picture (as quoted paths),
// its plain text and the terminal's state, before anything is sent.
struct TerminalPastePlan {
    enum class Action {
        // Type `text` (the quoted paths), bracketed when the program asked for it.
        typePayload,
        // Ask the user first: `text` holds a line break, and its `lines` lines would run one by one.
        confirm,
        // Leave it to the terminal's own text paste.
        enginePaste,
        // Files were there but none could be typed safely.
        nothing,
    };

    Action action = Action::enginePaste;
    QString text;
    int lines = 1;

    // `payload` as `TerminalPasteboardPayloadResolver::payload` answers; `confirmSwitchedOff` when
    // "tolva.terminal.confirmMultilinePaste" holds false; `canConfirm` when someone can ask.
    static TerminalPastePlan make(const std::optional<QString>& payload, bool confirmSwitchedOff, bool bracketedPasteMode,
        bool canConfirm, const std::optional<QString>& plainText);

    // The lines as a user counts them: CR LF, a lone LF and a lone CR each end one (a terminal runs
    // a line at either), and text after the last break is one more.
    static int lineCount(QStringView text);
    // The text's UTF-8, between ESC [200~ and ESC [201~ when bracketed paste mode is on.
    static QByteArray bytesToSend(const QString& text, bool bracketedPasteMode);

    bool operator==(const TerminalPastePlan&) const = default;
};

} // namespace Terminal

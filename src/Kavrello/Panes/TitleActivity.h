#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Kavrello {

// What a terminal title says about the program in the pane: busy or idle, with the word that
// decided it. Callers ignore a result that is not `recognised`.
struct TitleActivity {
    bool isIdle = true;
    std::optional<QString> detail;
    // The title without spinner characters and trimmed of decoration.
    QString title;
    bool recognised = false;

    bool operator==(const TitleActivity&) const = default;
};

// The activity words, searched in this order.
const QStringList& titleActivityWords();

// Reads a raw title: Braille spinner characters mean busy; idle phrases win over activity words.
TitleActivity parseTerminalTitleActivity(const QString& rawTitle);

// The first case-insensitive occurrence of the word in the title, spelled as in the title; the
// word capitalised when it does not occur.
QString matchedTitleWord(const QString& word, const QString& title);

} // namespace Kavrello

#pragma once

#include "Kavrello/Keys/KavrelloBoundAction.h"

#include <QList>
#include <QString>

#include <optional>

namespace Kavrello {

// The keyboard shortcuts the cheat sheet lists, derived from the key-binding table and the menus'
// chords each time it is asked: a label per binding, a section by the contexts the binding applies
// in, repeated labels dropped, and a few menu shortcuts added. Keys are the Linux forms the
// keyboard takes: a terminal's rows show their terminal form; a row that applies everywhere shows
// its usual form and, when a terminal takes it differently, that form too, which an editor may
// take as well.
namespace KavrelloShortcutCatalog {

struct Row {
    QString keys;
    QString label;
    // The form a terminal takes when it differs from `keys`; empty otherwise.
    QString terminalKeys;
    // An editor takes `terminalKeys` too: its own chords hold `keys` there.
    bool editorTakesTerminalKeys = false;

    // "<label>|<keys>".
    QString id() const { return label + u'|' + keys; }
    bool operator==(const Row&) const = default;
};

struct Section {
    QString title;
    QList<Row> rows;
    bool operator==(const Section&) const = default;
};

QList<Section> sections();

// The label of a command; none for a command the cheat sheet does not list.
std::optional<QString> label(const KavrelloCommand& command);
// The label of a panel action; none for one it does not list.
std::optional<QString> label(KavrelloPanelAction action);

} // namespace KavrelloShortcutCatalog

} // namespace Kavrello

#pragma once

#include <QString>

namespace EditorUI {

// Where an editor's completions come from, as its bottom bar shows it.
struct EditorCompletionSourceStatus {
    enum class Kind { staticProvider, languageServer, disabled };
    Kind kind = Kind::disabled;
    QString name; // the static provider's or the language server's
    bool isConnected = false; // language servers only

    static EditorCompletionSourceStatus staticProvider(QString name) { return { Kind::staticProvider, std::move(name), false }; }
    static EditorCompletionSourceStatus languageServer(QString name, bool isConnected) { return { Kind::languageServer, std::move(name), isConnected }; }
    static EditorCompletionSourceStatus disabled() { return {}; }

    QString label() const;
    QString systemImageName() const;
    QString detail() const;

    bool operator==(const EditorCompletionSourceStatus&) const = default;
};

} // namespace EditorUI

#pragma once

#include "EditorEngine/Themes/EditorTheme.h"
#include "EditorEngine/Themes/ParsedVSCodeTheme.h"
#include "EditorUI/Themes/InstalledVSCodeTheme.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <expected>
#include <optional>

namespace EditorUI {

// The imported VS Code themes: a folder with "index.json" and one "<slug>.json" per theme holding
// the bytes exactly as imported. The list is read once, when the store is made, and kept sorted by
// name; themes are loaded from their files on demand and cached. Main thread.
class InstalledVSCodeThemeStore : public QObject {
    Q_OBJECT
public:
    // The process's store over the default folder, made on first use.
    static InstalledVSCodeThemeStore& shared();
    // $XDG_DATA_HOME/tolva/VSCodeThemes.
    static QString defaultDirectory();

    // Reads the index at once; creates no folder.
    explicit InstalledVSCodeThemeStore(std::optional<QString> directory = std::nullopt, QObject* parent = nullptr);

    const QList<InstalledVSCodeTheme>& themes() const { return themes_; }
    const QString& directory() const { return directory_; }
    QString indexPath() const;

    // The theme of an installed slug, from the cache or its file; none when the slug is not one a
    // name could give, or the file is missing or no longer a theme (nothing is cached then).
    EditorEngine::EditorThemeRef theme(const QString& slug);
    // The stored bytes of a theme file.
    std::optional<QByteArray> data(const QString& slug) const;

    // Writes the bytes under the slug of the theme's name, replacing any theme of that slug, and
    // rewrites the index. The error is the file system's message; when only the index could not be
    // written, the theme file, the list and the cache keep the new state.
    std::expected<InstalledVSCodeTheme, QString> install(const EditorEngine::ParsedVSCodeTheme& theme,
        const QByteArray& data, const QDateTime& installedAt);
    // Forgets the theme and deletes its file; failures are ignored.
    void remove(const QString& slug);

    // Lower-cased; every character that is neither a letter nor a number becomes a hyphen, runs of
    // hyphens collapse and the ends lose theirs; "theme" when nothing is left.
    static QString makeSlug(const QString& name);
    // True for a slug `makeSlug` could have made: letters, digits and single inner hyphens.
    static bool isValidSlug(const QString& slug);

Q_SIGNALS:
    void themesChanged();

private:
    QString themePath(const QString& slug) const;
    std::expected<void, QString> ensureDirectory() const;
    std::expected<void, QString> saveIndex();
    void sortThemes();

    QString directory_;
    QList<InstalledVSCodeTheme> themes_;
    QHash<QString, EditorEngine::EditorThemeRef> themeCache_;
    // The index existed but could not be read: it is moved aside before the next write.
    bool indexUnreadable_ = false;
};

} // namespace EditorUI

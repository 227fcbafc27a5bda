#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {

// An editor application on this machine that can open a folder: found by its desktop entry in
// the XDG application folders, else by its program on PATH.
struct ExternalEditor {
    QString id;
    QString name;
    // The entry's Exec without its field codes, split into arguments; the folder is appended.
    QStringList command;
    // The entry's icon name (a theme icon); empty when it has none.
    QString iconName;

    bool operator==(const ExternalEditor&) const = default;

    // VS Code, Cursor and Zed, in that order, those that are installed. `dataDirs` replaces the
    // XDG data folders (tests); `path` replaces PATH.
    static QList<ExternalEditor> installedEditors(const QStringList& dataDirs = {}, const std::optional<QString>& path = std::nullopt);

    // Starts the editor with the folder's absolute path as one argument, no shell in between;
    // false when it could not be started.
    bool open(const QString& folder) const;

    // The Exec value of a desktop entry as arguments: quotes and escapes resolved, field codes
    // (%f, %U, …) dropped, "%%" kept as "%". Empty for an unbalanced quote.
    static QStringList execArguments(const QString& exec);
};

} // namespace Platform

#pragma once

#include "CommandPaletteDomain/CommandPaletteCommandInvocation.h"
#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QString>

#include <variant>

namespace CommandPaletteDomain {

// What choosing a palette entry does.
struct CommandPaletteAction {
    struct OpenFile {
        QString path;
        bool operator==(const OpenFile&) const = default;
    };
    // Line and column count from 1, as the editor does.
    struct OpenLocation {
        QString path;
        qint64 line = 1;
        qint64 column = 1;
        bool operator==(const OpenLocation&) const = default;
    };
    struct RunCommand {
        CommandPaletteCommandInvocation invocation;
        bool operator==(const RunCommand&) const = default;
    };

    std::variant<OpenFile, OpenLocation, RunCommand> value;

    static CommandPaletteAction openFile(QString path) { return { OpenFile { std::move(path) } }; }
    static CommandPaletteAction openLocation(QString path, qint64 line, qint64 column)
    {
        return { OpenLocation { std::move(path), line, column } };
    }
    static CommandPaletteAction runCommand(CommandPaletteCommandInvocation invocation)
    {
        return { RunCommand { std::move(invocation) } };
    }

    const OpenFile* asOpenFile() const { return std::get_if<OpenFile>(&value); }
    const OpenLocation* asOpenLocation() const { return std::get_if<OpenLocation>(&value); }
    const RunCommand* asRunCommand() const { return std::get_if<RunCommand>(&value); }

    bool operator==(const CommandPaletteAction&) const = default;

    // One key naming the case: {"openFile":{"path"}}, {"openLocation":{"path","line","column"}},
    // {"runCommand":{"_0":invocation}}. Reading ignores keys that name no case and fails unless
    // exactly one case key is present.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<CommandPaletteAction> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace CommandPaletteDomain

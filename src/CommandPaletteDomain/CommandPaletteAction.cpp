#include "CommandPaletteDomain/CommandPaletteAction.h"

#include "DomainCoding/KeyedDecoder.h"

using namespace Qt::Literals::StringLiterals;

namespace CommandPaletteDomain {

namespace {

using DomainCoding::CodingPath;
using DomainCoding::Decoded;
using DomainCoding::KeyedDecoder;

Decoded<CommandPaletteAction> decodeOpenFile(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    QString path = in.string(u"path");
    return in.finish(CommandPaletteAction::openFile(std::move(path)));
}

Decoded<CommandPaletteAction> decodeOpenLocation(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    QString path = in.string(u"path");
    const qint64 line = in.integer(u"line");
    const qint64 column = in.integer(u"column");
    return in.finish(CommandPaletteAction::openLocation(std::move(path), line, column));
}

Decoded<CommandPaletteAction> decodeRunCommand(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    auto invocation = in.decode<CommandPaletteCommandInvocation>(u"_0", CommandPaletteCommandInvocation::fromJson);
    return in.finish(CommandPaletteAction::runCommand(std::move(invocation)));
}

} // namespace

QJsonObject CommandPaletteAction::toJson() const
{
    return std::visit(
        [](const auto& action) -> QJsonObject {
            using T = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<T, OpenFile>)
                return { { u"openFile"_s, QJsonObject { { u"path"_s, action.path } } } };
            else if constexpr (std::is_same_v<T, OpenLocation>)
                return { { u"openLocation"_s,
                    QJsonObject { { u"path"_s, action.path }, { u"line"_s, action.line }, { u"column"_s, action.column } } } };
            else
                return { { u"runCommand"_s, QJsonObject { { u"_0"_s, action.invocation.toJson() } } } };
        },
        value);
}

Decoded<CommandPaletteAction> CommandPaletteAction::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    if (in.failed())
        return std::unexpected(in.error());
    // Keys naming no case are ignored.
    const auto index = DomainCoding::decodeCaseIndex(in.object(), { u"openFile", u"openLocation", u"runCommand" }, codingPath);
    if (!index)
        return std::unexpected(index.error());
    switch (*index) {
    case 0:
        return decodeOpenFile(in.object().value(u"openFile"), CodingPath(codingPath, u"openFile"));
    case 1:
        return decodeOpenLocation(in.object().value(u"openLocation"), CodingPath(codingPath, u"openLocation"));
    default:
        return decodeRunCommand(in.object().value(u"runCommand"), CodingPath(codingPath, u"runCommand"));
    }
}

} // namespace CommandPaletteDomain

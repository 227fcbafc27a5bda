/*
 * Writes a palette action as a JSON object with one key that names its case, and reads it back.
 * Reading first finds the single case key, then hands the value under it to that case's decode
 * function, which builds the action from its fields. Writing and reading spell the keys
 * separately, so a renamed key or a new case must be changed in both.
 */
#include "CommandPaletteDomain/CommandPaletteAction.h"

#include "DomainCoding/KeyedDecoder.h"

#include <array>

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
    // The invocation lies under "_0", the key toJson writes it with, and is read by its own
    // fromJson.
    auto invocation = in.decode<CommandPaletteCommandInvocation>(u"_0", CommandPaletteCommandInvocation::fromJson);
    return in.finish(CommandPaletteAction::runCommand(std::move(invocation)));
}

} // namespace

QJsonObject CommandPaletteAction::toJson() const
{
    // The last branch takes whatever is not a file or a location. A new alternative in the variant
    // needs its own branch above it, or it is treated as a command.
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
    // A value the decoder already rejects returns the decoder's own error, before any key is
    // looked for.
    if (in.failed())
        return std::unexpected(in.error());
    struct Case {
        QStringView key;
        Decoded<CommandPaletteAction> (*decode)(const QJsonValue&, const CodingPath&);
    };
    static constexpr std::array cases { Case { u"openFile", decodeOpenFile }, Case { u"openLocation", decodeOpenLocation },
        Case { u"runCommand", decodeRunCommand } };
    const Case* found = nullptr;
    int count = 0;
    for (const Case& each : cases) {
        // The loop goes on after a match so that a second case key is noticed. {"openFile":…,
        // "note":1} counts 1 and is read; {"openFile":…, "runCommand":…} counts 2 and {} counts 0,
        // and both fail below.
        if (in.hasKey(each.key)) {
            found = &each;
            ++count;
        }
    }
    // Keys naming no case are ignored; anything but one case key is no action.
    if (count != 1) {
        return std::unexpected(DomainCoding::DecodingError { DomainCoding::DecodingError::Kind::typeMismatch, codingPath.toList(),
            QStringLiteral("Invalid number of keys found, expected one.") });
    }
    // A count of 1 means found is set. The case key is added to the path, so an error inside the
    // value can say which case it lies in.
    return found->decode(in.object().value(found->key), CodingPath(codingPath, found->key));
}

} // namespace CommandPaletteDomain

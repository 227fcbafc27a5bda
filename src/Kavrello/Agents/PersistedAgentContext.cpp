/*
 * Turns an agent's saved context into a JSON object and back. Texts that are not set are left out
 * when writing and may be absent or null when reading, while the three diff counts and updatedAt
 * are always written and required. Reading is all or nothing: one member of the wrong type makes
 * fromJson() return no context. The key names are spelt out separately in toJson() and fromJson(),
 * so a new or renamed member has to be changed in both.
 */
#include "Kavrello/Agents/PersistedAgentContext.h"

#include <QJsonArray>

#include <cmath>

namespace Kavrello {

namespace {

// A member that must be a string when present; false when it has another type.
bool readOptional(const QJsonObject& object, QLatin1StringView key, std::optional<QString>& out)
{
    const QJsonValue value = object.value(key);
    // An absent member and a null one both leave `out` as it was, so it stays unset. An empty
    // string is a value and is kept as one.
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// JSON has a single number type, so a whole number has to be checked for: 3 and 3.0 pass, while
// 3.5, "3" and a missing member fail. Unlike a text, a count has no absent form.
bool readInteger(const QJsonObject& object, QLatin1StringView key, qint64& out)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // The limit lies just under 2^53 (about 9.007e15), up to which a double holds every whole
    // number exactly, so the comparison with floor() can be relied on.
    if (number != std::floor(number) || std::abs(number) > 9.0e15)
        return false;
    out = value.toInteger();
    return true;
}

// An unset text leaves no key behind, not even a null, while a set but empty one is written as "".
void writeOptional(QJsonObject& object, QLatin1StringView key, const std::optional<QString>& value)
{
    if (value)
        object.insert(key, *value);
}

// Returns nothing both for an absent command and for a malformed one; `ok` tells them apart. It is
// only ever set to false here, so the caller has to pass it in as true.
std::optional<PersistedLaunchCommand> readLaunchCommand(const QJsonValue& value, bool& ok)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // toObject() gives an empty object when the value is something else, so the lookups before the
    // type check below do no harm.
    const QJsonObject object = value.toObject();
    const QJsonValue executable = object.value(QLatin1StringView("executable"));
    const QJsonValue arguments = object.value(QLatin1StringView("arguments"));
    PersistedLaunchCommand command;
    if (!value.isObject() || !executable.isString() || !arguments.isArray()
        || !readOptional(object, QLatin1StringView("workingDirectory"), command.workingDirectory)) {
        ok = false;
        return std::nullopt;
    }
    command.executable = executable.toString();
    for (const QJsonValue& argument : arguments.toArray()) {
        // One argument that is not a string rejects the whole command. Skipping it would leave a
        // different command line: ["--resume", 5] would shrink to a lone --resume.
        if (!argument.isString()) {
            ok = false;
            return std::nullopt;
        }
        command.arguments.append(argument.toString());
    }
    return command;
}

} // namespace

QJsonObject PersistedAgentContext::toJson() const
{
    QJsonObject object;
    writeOptional(object, QLatin1StringView("sessionId"), sessionId);
    writeOptional(object, QLatin1StringView("worktreePath"), worktreePath);
    writeOptional(object, QLatin1StringView("cwd"), cwd);
    writeOptional(object, QLatin1StringView("workRepo"), workRepo);
    writeOptional(object, QLatin1StringView("kind"), kind);
    writeOptional(object, QLatin1StringView("goal"), goal);
    writeOptional(object, QLatin1StringView("activeTask"), activeTask);
    writeOptional(object, QLatin1StringView("branch"), branch);
    writeOptional(object, QLatin1StringView("closingSummary"), closingSummary);
    writeOptional(object, QLatin1StringView("lastToolKind"), lastToolKind);
    writeOptional(object, QLatin1StringView("lastToolTarget"), lastToolTarget);
    // Written even when zero, because fromJson() refuses an object without them.
    object.insert(QLatin1StringView("diffAdditions"), diffAdditions);
    object.insert(QLatin1StringView("diffDeletions"), diffDeletions);
    object.insert(QLatin1StringView("diffFilesChanged"), diffFilesChanged);
    if (launchCommand) {
        QJsonObject command { { QLatin1StringView("executable"), launchCommand->executable },
            { QLatin1StringView("arguments"), QJsonArray::fromStringList(launchCommand->arguments) } };
        // Has to come before the insert below, which stores a copy: a member added to `command`
        // later would not reach the result.
        writeOptional(command, QLatin1StringView("workingDirectory"), launchCommand->workingDirectory);
        object.insert(QLatin1StringView("launchCommand"), command);
    }
    writeOptional(object, QLatin1StringView("endKind"), endKind);
    writeOptional(object, QLatin1StringView("question"), question);
    writeOptional(object, QLatin1StringView("agentHome"), agentHome);
    object.insert(QLatin1StringView("updatedAt"), updatedAt);
    return object;
}

std::optional<PersistedAgentContext> PersistedAgentContext::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    PersistedAgentContext context;
    // The chain stops at the first member that fails. What has been filled in by then does not
    // matter, since the context is dropped when `ok` is false.
    bool ok = readOptional(object, QLatin1StringView("sessionId"), context.sessionId)
        && readOptional(object, QLatin1StringView("worktreePath"), context.worktreePath)
        && readOptional(object, QLatin1StringView("cwd"), context.cwd)
        && readOptional(object, QLatin1StringView("workRepo"), context.workRepo)
        && readOptional(object, QLatin1StringView("kind"), context.kind)
        && readOptional(object, QLatin1StringView("goal"), context.goal)
        && readOptional(object, QLatin1StringView("activeTask"), context.activeTask)
        && readOptional(object, QLatin1StringView("branch"), context.branch)
        && readOptional(object, QLatin1StringView("closingSummary"), context.closingSummary)
        && readOptional(object, QLatin1StringView("lastToolKind"), context.lastToolKind)
        && readOptional(object, QLatin1StringView("lastToolTarget"), context.lastToolTarget)
        && readOptional(object, QLatin1StringView("endKind"), context.endKind)
        && readOptional(object, QLatin1StringView("question"), context.question)
        && readOptional(object, QLatin1StringView("agentHome"), context.agentHome)
        && readInteger(object, QLatin1StringView("diffAdditions"), context.diffAdditions)
        && readInteger(object, QLatin1StringView("diffDeletions"), context.diffDeletions)
        && readInteger(object, QLatin1StringView("diffFilesChanged"), context.diffFilesChanged);
    const QJsonValue updatedAt = object.value(QLatin1StringView("updatedAt"));
    ok = ok && updatedAt.isDouble();
    // Gives 0 when the member is no number, but in that case `ok` is already false and the value
    // goes unused.
    context.updatedAt = updatedAt.toDouble();
    // Read only while all the rest is good, which also means `ok` goes in as true. The call can
    // still turn it false, so the final test has to come after it.
    if (ok)
        context.launchCommand = readLaunchCommand(object.value(QLatin1StringView("launchCommand")), ok);
    if (!ok)
        return std::nullopt;
    return context;
}

} // namespace Kavrello

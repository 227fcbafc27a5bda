/*
 * Takes the body of an agent notification apart and formats its parts for display and logs. parse
 * tells a kind report from a state report and splits the latter into a word and its fields;
 * waitingDetail then joins the reason and summary into one string, which readAwaiting takes apart
 * again. Those two share the "reason=" format and must change together.
 */
#include "Terminal/AgentSignal.h"

namespace Terminal {

namespace {

constexpr QChar unitSeparator = QChar(0x1F);

bool isSeparator(QChar c)
{
    return c == unitSeparator || c == QLatin1Char('|');
}

// Spaces and tabs, not line breaks.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// The body's UTF-8 size where it matters: exact only near the limit.
qsizetype utf8Length(QStringView text)
{
    // Every UTF-16 unit takes one to three bytes.
    if (text.size() > AgentSignal::maximumBodyBytes || text.size() * 3 <= AgentSignal::maximumBodyBytes)
        return text.size();
    // Reached only for 21846 to 65536 units; shorter text cannot exceed the limit and longer text
    // surely does, so neither is converted.
    return text.toUtf8().size();
}

QMap<QString, QString> parseFields(QStringView text)
{
    QMap<QString, QString> fields;
    qsizetype start = 0;
    // At start == size one last empty piece is read and skipped; end + 1 then passes the size and
    // ends the loop.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        QStringView piece = text.sliced(start, end - start);
        start = end + 1;
        // Leading equals signs are dropped and the next one splits, so "==a=b=c" gives the key "a"
        // with the value "b=c".
        while (!piece.isEmpty() && piece.front() == QLatin1Char('='))
            piece = piece.sliced(1);
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        // "key=" is left out here, while "key= " is stored with an empty value after trimming;
        // nonEmpty treats both as missing.
        if (equals < 0 || equals + 1 == piece.size())
            continue;
        const QString key = trimmedBlanks(piece.first(equals));
        if (key.isEmpty())
            continue;
        fields.insert(key, trimmedBlanks(piece.sliced(equals + 1)));
    }
    return fields;
}

} // namespace

std::optional<QString> AgentSignal::StateReport::nonEmpty(const QString& key) const
{
    const auto found = fields.constFind(key);
    if (found == fields.constEnd() || found->isEmpty())
        return std::nullopt;
    return *found;
}

QString AgentSignal::StateReport::waitingDetail() const
{
    // Free text without fields, as in "waiting|Allow this?", comes back as "Allow this?".
    if (fields.isEmpty())
        return fieldsText;
    const auto reason = fields.constFind(QStringLiteral("reason"));
    if (reason == fields.constEnd())
        return {};
    // "waiting|reason=reply|summary=All done" gives "reason=reply All done", which readAwaiting
    // reads as reason "reply", message "All done" and waitsForReply true.
    QString detail = QStringLiteral("reason=") + *reason;
    if (const auto summary = nonEmpty(QStringLiteral("summary")))
        detail += QLatin1Char(' ') + *summary;
    return detail;
}

std::optional<AgentSignal> AgentSignal::parse(QStringView body)
{
    if (utf8Length(body) > maximumBodyBytes)
        return std::nullopt;
    // Tested before any separator is looked for, so a "|" after "kind=" stays part of the name.
    if (body.startsWith(u"kind="))
        return AgentSignal { KindReport { trimmedBlanks(body.sliced(5)) } };

    StateReport state;
    qsizetype separator = 0;
    while (separator < body.size() && !isSeparator(body[separator]))
        ++separator;
    state.word = body.first(separator).toString();
    if (separator < body.size()) {
        state.fieldsText = body.sliced(separator + 1).toString();
        // Without an equals sign the map stays empty, which waitingDetail takes as the cue to
        // return the raw text.
        if (state.fieldsText.contains(QLatin1Char('=')))
            state.fields = parseFields(state.fieldsText);
    }
    return AgentSignal { std::move(state) };
}

AgentSignal::Awaiting AgentSignal::readAwaiting(const QString& detail)
{
    static const QString prefix = QStringLiteral("reason=");
    Awaiting awaiting;
    if (!detail.startsWith(prefix)) {
        awaiting.message = detail;
        return awaiting;
    }
    // The first space ends the reason; later ones belong to the message.
    const qsizetype space = detail.indexOf(QLatin1Char(' '));
    if (space < 0) {
        awaiting.reason = detail.sliced(prefix.size());
    } else {
        awaiting.reason = detail.sliced(prefix.size(), space - prefix.size());
        awaiting.message = detail.sliced(space + 1);
    }
    awaiting.waitsForReply = awaiting.reason == QStringLiteral("reply");
    return awaiting;
}

QString AgentSignal::printable(QStringView body)
{
    QString out;
    out.reserve(body.size());
    for (const QChar c : body) {
        if (c == unitSeparator)
            out += QStringLiteral("‹US›");
        else if (c.unicode() < 0x20)
            out += QStringLiteral("‹%1›").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString AgentSignal::printable(const QMap<QString, QString>& fields)
{
    QString out = QStringLiteral("[");
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        if (it != fields.constBegin())
            out += QStringLiteral(", ");
        out += QLatin1Char('"') + it.key() + QStringLiteral("\": \"") + it.value() + QLatin1Char('"');
    }
    // An empty map is shown as "[:]".
    if (fields.isEmpty())
        out += QLatin1Char(':');
    return out + QLatin1Char(']');
}

} // namespace Terminal

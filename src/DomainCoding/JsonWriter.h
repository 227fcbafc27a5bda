#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QStringView>
#include <QUrl>
#include <QUuid>

#include <vector>

namespace DomainCoding {

// Writes JSON text straight from values, without building QJsonObjects first: a stored form that
// is written often costs less than its tree of objects this way. The text is byte for byte what
// QJsonDocument writes for the same values in the same style, so files keep their form whichever
// of the two wrote them. Callers give each object's keys in ascending order (as QJsonObject
// sorts them); numbers take QJsonValue's forms (a whole double below 2^53 is written as an
// integer; NaN and infinities as null).
class JsonWriter {
public:
    enum class Style { compact, indented };
    explicit JsonWriter(Style style = Style::indented);

    void reserve(qsizetype bytes) { out_.reserve(bytes); }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // The next value's key: ASCII without characters that need escaping, ascending within an object.
    void key(QLatin1StringView name);

    void string(QStringView text);
    void string(QLatin1StringView text);
    void integer(qint64 number);
    void number(double number);
    void boolean(bool flag);
    void null();
    // As encodeUuid and encodeUrl write them.
    void uuid(const QUuid& uuid);
    void url(const QUrl& url);

    // A line feed after a whole value, for JSON lines: one value after another in one text.
    void lineFeed() { out_ += '\n'; }

    // The document written so far; the indented style ends it with a line break, as QJsonDocument does.
    QByteArray take();

private:
    void open(char bracket);
    void close(char bracket);
    void beforeValue();
    void indent(std::size_t depth);

    const Style style_;
    QByteArray out_;
    std::vector<bool> levelHasEntries_;
    std::vector<QLatin1StringView> lastKeys_; // checked in debug builds: keys come in order
    bool afterKey_ = false;
};

// The JSON value of a type whose text `writeJson(JsonWriter&, const T&)` writes, so the shape has
// one definition for both forms.
QJsonValue parsedJsonValue(const QByteArray& compactText);
template <typename T>
QJsonValue writtenJsonValue(const T& value)
{
    JsonWriter writer(JsonWriter::Style::compact);
    writeJson(writer, value);
    return parsedJsonValue(writer.take());
}

} // namespace DomainCoding

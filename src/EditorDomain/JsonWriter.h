#pragma once

#include "EditorDomain/JsonCoding.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <vector>

namespace EditorDomain {

// Writes JSON text straight from values, without building a document first: the window state is
// written on every session save, and a tree of QJsonObjects costs more than the text itself.
// Callers give each object's keys in ascending order, so the text has sorted keys.
class JsonWriter {
public:
    enum class Style { compact, indented };
    explicit JsonWriter(Style style = Style::indented) : style_(style) { out_.reserve(4096); }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // The next value's key; keys of one object come in ascending order.
    void key(QLatin1String name);

    void value(const QString& text);
    void value(QLatin1String text);
    void value(qint64 number);
    void value(double number); // finite numbers only; integral ones are written without a fraction
    void value(bool flag);
    void value(const QUuid& uuid); // canonical, upper case
    void value(const QUrl& url);   // the absolute string, fully encoded

    void reserve(qsizetype bytes) { out_.reserve(bytes); }
    QByteArray take() { return std::move(out_); }

private:
    void open(char bracket);
    void close(char bracket);
    void beforeValue();
    void newline();

    struct Level {
        bool empty = true;
        QLatin1String lastKey;
    };

    Style style_;
    QByteArray out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

// The JSON value of a type whose text the writer makes (one definition of its shape for both).
template <typename T>
QJsonValue jsonThroughWriter(const T& value)
{
    JsonWriter writer(JsonWriter::Style::compact);
    writeJson(writer, value);
    return detail::parseJson(writer.take()).value_or(QJsonValue());
}

} // namespace EditorDomain

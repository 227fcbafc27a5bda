#pragma once

#include <QByteArray>
#include <QStringView>
#include <QUuid>

namespace Kavrello {

// Compact JSON appended straight to a buffer, in the forms Qt's JSON writer gives (integral
// doubles up to 2^53 without exponent, non-finite numbers as null, the same escapes), except DEL,
// escaped as jq writes it. An export writes thousands of small objects: building a QJsonObject
// for each cost most of its time. The caller writes keys in sorted order.
class KavrelloDiagJsonWriter {
public:
    explicit KavrelloDiagJsonWriter(QByteArray& out)
        : out_(out)
    {
    }

    void beginObject() { out_ += '{'; }
    void endObject() { out_ += '}'; }
    // The comma before every key but an object's first, then the key (plain ASCII) and a colon.
    void key(const char* name);
    // A key of any text, escaped as a string is.
    void key(QStringView name);

    void string(QStringView text);
    // Plain ASCII that needs no escape, such as a kind's name.
    void string(const char* ascii)
    {
        out_ += '"';
        out_ += ascii;
        out_ += '"';
    }
    // Upper case, without braces.
    void uuid(const QUuid& id);
    void number(double value);
    void integer(qint64 value);
    void boolean(bool value) { out_ += value ? "true" : "false"; }
    void null() { out_ += "null"; }
    // Text that is already JSON.
    void raw(const QByteArray& json) { out_ += json; }

private:
    QByteArray& out_;
};

} // namespace Kavrello

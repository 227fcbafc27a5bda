#pragma once

#include <QByteArrayView>
#include <QString>
#include <QUuid>

#include <initializer_list>
#include <vector>

namespace DomainCoding {

// Reads JSON text token by token for a reader that knows the shape it expects, without building
// a QJsonDocument first. It is strict on purpose: it takes only text that QJsonDocument reads to
// the same values, and fails at anything else (a string with a raw control character, an escape
// it does not know, a noncharacter or malformed UTF-8; a number it cannot read exactly; nesting
// deeper than `MaximumDepth`). A failed reader stays failed and every later call returns false,
// so a fast reader gives up and leaves the text to the full decoder, which reports the error.
class JsonReader {
public:
    static constexpr int MaximumDepth = 64;

    explicit JsonReader(QByteArrayView text) : at_(text.data()), end_(text.data() + text.size()) { }

    bool failed() const { return failed_; }
    // Always false, so a caller can write `return reader.fail();`.
    bool fail();

    // '{', then `nextKey` until it returns false: at the closing '}' (not failed) or on failure.
    bool beginObject();
    // The next member's key, read as raw bytes: plain ASCII only (no escapes, no control
    // characters), else the reader fails.
    bool nextKey(QByteArrayView& key);
    // '[', then `nextElement` until it returns false: at the closing ']' (not failed) or on failure.
    bool beginArray();
    bool nextElement();

    bool string(QString& value);
    // A number written as a whole number (no fraction or exponent) that fits 64 bits.
    bool integer(qint64& value);
    // Any number, as QJsonValue::toDouble gives it after QJsonDocument read it.
    bool number(double& value);
    bool boolean(bool& value);
    // A UUID in its 36-character form, either case, as decodeUuid reads it.
    bool uuid(QUuid& value);

    // An object whose members all have keys from `keys` (at most 32), each at most once; the
    // value of the key at index i is read by `member(i)`, which returns false on failure. Sets
    // bit i of `seen` for each key read; false when the object was not read.
    template <typename Member>
    bool object(std::initializer_list<QByteArrayView> keys, unsigned& seen, Member&& member);

    // True when only white space is left after the top-level value.
    bool atEnd();

private:
    void skipSpace();
    bool open(char bracket);
    // Before a member or element: false at the closing bracket or on failure.
    bool next(char closing);

    const char* at_;
    const char* end_;
    std::vector<bool> first_; // per open container: no member read yet
    bool failed_ = false;
};

template <typename Member>
bool JsonReader::object(std::initializer_list<QByteArrayView> keys, unsigned& seen, Member&& member)
{
    seen = 0;
    if (!beginObject())
        return false;
    QByteArrayView key;
    while (nextKey(key)) {
        unsigned index = 0;
        for (const QByteArrayView known : keys) {
            if (known == key)
                break;
            ++index;
        }
        // An unknown key, or one given twice (whose earlier value a document drops), is left
        // to the full decoder.
        if (index == keys.size() || (seen & (1u << index)))
            return fail();
        seen |= 1u << index;
        if (!member(index))
            return fail();
    }
    return !failed_;
}

} // namespace DomainCoding

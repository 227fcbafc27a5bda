#include "FileSystemDomain/NaturalOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

namespace FileSystemDomain::NaturalOrder {

namespace {

QCollator makeCollator()
{
    // Qt's collator compares code points in the C locale and ignores numeric mode there; a
    // process started without a language still gets a file browser's order.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setIgnorePunctuation(false);
    return collator;
}

// A collator must not be shared between threads; each thread keeps its own.
const QCollator& collator()
{
    thread_local const QCollator collator = makeCollator();
    return collator;
}

// The collator's first-level order of printable ASCII, read from it once: a weight per character
// (both cases alike), the weight of a digit run, and the Latin-1 letters that weigh as an ASCII one. Not usable where the locale may tailor ASCII.
struct AsciiOrder {
    // Printable ASCII, and the Latin-1 letters that are an ASCII letter with accents: the
    // letter's weight, the accents left to the collator.
    std::array<unsigned char, 256> weight {};
    unsigned char number = 0;
    // The character of the highest weight.
    QString top;
    bool usable = false;
};

constexpr unsigned char pastAscii = 0xff;

AsciiOrder readAsciiOrder()
{
    AsciiOrder order;
    static constexpr QLocale::Language plain[] = { QLocale::English, QLocale::German, QLocale::French, QLocale::Italian,
        QLocale::Portuguese, QLocale::Dutch };
    if (std::find(std::begin(plain), std::end(plain), collator().locale().language()) == std::end(plain))
        return order;
    const auto cmp = [](const QString& a, const QString& b) { return collator().compare(a, b); };
    if (cmp(QStringLiteral("a"), QStringLiteral("A")) != 0 || cmp(QStringLiteral("file2"), QStringLiteral("file10")) >= 0)
        return order;
    // Every character but the digits 1-9; 0 stands for a digit run.
    std::vector<QString> probes;
    for (char16_t c = 0x20; c < 0x7f; ++c) {
        if (c < u'1' || c > u'9')
            probes.push_back(QString(QChar(c)));
    }
    std::stable_sort(probes.begin(), probes.end(), [&](const QString& a, const QString& b) { return cmp(a, b) < 0; });
    int weight = 1;
    for (size_t i = 0; i < probes.size(); ++i) {
        if (cmp(QString(), probes[i]) >= 0)
            return order;
        if (i > 0 && cmp(probes[i - 1], probes[i]) != 0) {
            // Apart at the first level, so that no later character can turn the order.
            if (cmp(probes[i - 1] + u'z', probes[i] + u'a') >= 0)
                return order;
            ++weight;
        }
        const char16_t c = probes[i].front().unicode();
        if (c == u'0')
            order.number = (unsigned char)weight;
        else
            order.weight[c] = (unsigned char)weight;
    }
    for (char16_t c = u'0'; c <= u'9'; ++c)
        order.weight[c] = order.number;
    order.top = probes.back() == u"0" ? QStringLiteral("9") : probes.back();
    for (char16_t c = 0xc0; c <= 0xff; ++c) {
        const QString decomposed = QString(QChar(c)).normalized(QString::NormalizationForm_D);
        const QChar base = decomposed.front();
        if (decomposed.size() < 2 || !(base.isLetter() && base.unicode() < 0x80)
            || !std::all_of(decomposed.begin() + 1, decomposed.end(), [](QChar mark) { return mark.unicode() >= 0x300 && mark.unicode() < 0x370; }))
            continue;
        // The accents weigh only past the first level, as the letter's own order shows.
        const QString letter(c);
        if (cmp(letter + u'a', QString(base) + u'b') < 0 && cmp(letter + u'b', QString(base) + u'a') > 0)
            order.weight[c] = order.weight[base.unicode()];
    }
    // The highest byte is kept for characters past them all.
    order.usable = weight < int(pastAscii);
    return order;
}

// Whether a letter weighs more at the first level than every character the ASCII keys weigh, as
// the letters of most scripts but Latin do, asked of the collator once per character.
bool sortsPastAscii(const AsciiOrder& order, char16_t c)
{
    static std::array<std::atomic<unsigned char>, 0x10000> known {};
    enum : unsigned char { unknown, past, notPast };
    unsigned char answer = known[c].load(std::memory_order_relaxed);
    if (answer == unknown) {
        const QChar letter(c);
        answer = !letter.isSurrogate() && letter.isLetter() && collator().compare(QString(letter) + u'a', order.top + u'b') > 0 ? past : notPast;
        known[c].store(answer, std::memory_order_relaxed);
    }
    return answer == past;
}

} // namespace

bool appendAsciiKey(QStringView text, std::string& key)
{
    static const AsciiOrder order = readAsciiOrder();
    if (!order.usable)
        return false;
    const char16_t* const units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype length = text.size();
    const auto printable = [](char16_t c) { return c < 0x100 && order.weight[c] != 0; };
    // Written in place: a key takes at most a byte per character and two more per digit run.
    const size_t start = key.size();
    key.resize(start + size_t(length) * 2 + 1);
    char* const first = key.data() + start;
    char* out = first;
    const auto finish = [&](bool whole) {
        key.resize(start + size_t(out - first));
        return whole;
    };
    qsizetype i = 0;
    while (i < length) {
        const char16_t c = units[i];
        if (!printable(c)) {
            // A letter past ASCII decides against any key that goes on here; a mark after it
            // could make it weigh otherwise.
            if (sortsPastAscii(order, c) && (i + 1 == length || !QChar(units[i + 1]).isMark()))
                *out++ = char(pastAscii);
            return finish(false);
        }
        if (c < u'0' || c > u'9') {
            *out++ = char(order.weight[c]);
            ++i;
            continue;
        }
        // A digit run by its value: its length without leading zeros, then its digits. A digit
        // of another script could go on with it, and the collator cuts very long runs.
        qsizetype end = i;
        while (end < length && units[end] >= u'0' && units[end] <= u'9')
            ++end;
        qsizetype lead = i;
        while (lead + 1 < end && units[lead] == u'0')
            ++lead;
        if ((end < length && !printable(units[end])) || end - lead > 200)
            return finish(false);
        *out++ = char(order.number);
        *out++ = char(end - lead);
        for (qsizetype d = lead; d < end; ++d)
            *out++ = char(units[d]);
        i = end;
    }
    return finish(true);
}

int compare(QStringView a, QStringView b) { return collator().compare(a, b); }

QCollatorSortKey sortKey(const QString& text) { return collator().sortKey(text); }

} // namespace FileSystemDomain::NaturalOrder

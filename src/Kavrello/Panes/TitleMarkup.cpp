/*
 * Turns a title into styled runs in one left-to-right pass. Parser::parse walks a range of the
 * text and calls itself for the inside of each emphasis pair, handing the outer styles down.
 * Characters reach the result through append, which gathers neighbours of equal style in one
 * pending run. The last run is still pending when the walk ends, so run() has to flush before it
 * returns the list.
 */
#include "Kavrello/Panes/TitleMarkup.h"

namespace Kavrello {

namespace {

class Parser {
public:
    explicit Parser(const QString& text)
        : text_(text)
    {
    }

    QList<TitleRun> run()
    {
        parse(0, text_.size(), false, false);
        flush();
        return runs_;
    }

private:
    // The closing delimiter at or after `from`, before `end`, that is not escaped.
    qsizetype findClosing(const QString& delimiter, qsizetype from, qsizetype end) const
    {
        for (qsizetype i = from; i + delimiter.size() <= end; ++i) {
            if (text_.at(i) == u'\\') {
                ++i;
                continue;
            }
            if (QStringView(text_).mid(i, delimiter.size()) == delimiter)
                return i;
        }
        return -1;
    }

    // A style change closes the pending run before the new character is added, so neighbouring
    // runs always differ in style and no empty run is stored.
    void append(QChar c, bool bold, bool italic, bool code)
    {
        if (!pending_.text.isEmpty() && (pending_.bold != bold || pending_.italic != italic || pending_.code != code))
            flush();
        pending_.bold = bold;
        pending_.italic = italic;
        pending_.code = code;
        pending_.text += c;
    }

    void flush()
    {
        if (!pending_.text.isEmpty())
            runs_.append(pending_);
        pending_ = {};
    }

    void parse(qsizetype begin, qsizetype end, bool bold, bool italic)
    {
        qsizetype i = begin;
        while (i < end) {
            const QChar c = text_.at(i);
            // The backslash is dropped and both characters are skipped, so an escaped star cannot
            // open emphasis. A backslash at the end of the range stays as text.
            if (c == u'\\' && i + 1 < end && text_.at(i + 1).isPunct()) {
                append(text_.at(i + 1), bold, italic, false);
                i += 2;
                continue;
            }
            if (c == u'`') {
                const qsizetype close = text_.indexOf(u'`', i + 1);
                // An empty pair of backticks stays literal, and a span must close inside the
                // current range. Its content is copied raw, so stars and backslashes in it are
                // plain text.
                if (close > i + 1 && close < end) {
                    for (qsizetype k = i + 1; k < close; ++k)
                        append(text_.at(k), bold, italic, true);
                    i = close + 1;
                    continue;
                }
            }
            if (c == u'*' || c == u'_') {
                qsizetype count = 1;
                while (count < 3 && i + count < end && text_.at(i + count) == c)
                    ++count;
                const QString delimiter(count, c);
                const qsizetype inner = i + count;
                // Emphasis opens only before a non-space and closes after one. Underscores inside
                // a word are the word's own (snake_case names, LP_NUM_THREADS), as in Markdown.
                const bool underscore = c == u'_';
                const auto letterOrDigitAt = [&](qsizetype at) { return at >= 0 && at < text_.size() && text_.at(at).isLetterOrNumber(); };
                if (inner < end && !text_.at(inner).isSpace() && !(underscore && letterOrDigitAt(i - 1))) {
                    // The search starts one past the first inner character, so emphasis always has
                    // content. In "_a_b_" the underscore before b is passed over because a letter
                    // follows it, and "a_b" becomes the italic text.
                    qsizetype close = findClosing(delimiter, inner + 1, end);
                    while (underscore && close > inner && letterOrDigitAt(close + delimiter.size()))
                        close = findClosing(delimiter, close + 1, end);
                    if (close > inner && !text_.at(close - 1).isSpace()) {
                        // One delimiter character means italic, two bold, three both; styles of
                        // the enclosing range are kept.
                        parse(inner, close, bold || count >= 2, italic || count != 2);
                        i = close + delimiter.size();
                        continue;
                    }
                }
            }
            // Only one character is consumed when nothing opened, so the rest of a delimiter gets
            // another try: "**a*" gives a literal star and then an italic a.
            append(c, bold, italic, false);
            ++i;
        }
    }

    // A reference, so the title must outlive the parser; parseTitleMarkup uses a temporary one
    // within a single call.
    const QString& text_;
    QList<TitleRun> runs_;
    TitleRun pending_;
};

} // namespace

QList<TitleRun> parseTitleMarkup(const QString& title)
{
    return Parser(title).run();
}

} // namespace Kavrello

/*
 * Decides from a terminal title alone whether the program in the pane is busy or idle.
 * parseTerminalTitleActivity drops the spinner characters, trims separators from both ends and
 * searches the lowered result, first for idle phrases and then for activity words. The first hit
 * ends the search, so the order of both lists is part of the behaviour. matchedTitleWord then
 * takes the hit back out of the title with its original spelling.
 */
#include "Kavrello/Panes/TitleActivity.h"


namespace Kavrello {

namespace {

bool isDecoration(QChar c)
{
    switch (c.unicode()) {
    case u' ':
    case u'-':
    case u'\u00B7':
    case u'\u2022':
    case u'|':
    case u'/':
    case u'\\':
    case u'\t':
        return true;
    default:
        return false;
    }
}

// Trims both ends and leaves separators inside the text alone: " - Running a/b |" becomes "Running
// a/b". Text made only of decoration gives an empty string.
QString trimmedOfDecoration(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isDecoration(text.at(start)))
        ++start;
    while (end > start && isDecoration(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

const QStringList& titleActivityWords()
{
    // Words are matched as substrings, so a word that contains another must come first:
    // "downloading" would be reported as "loading" if the two changed places.
    static const QStringList words { QStringLiteral("responding"), QStringLiteral("thinking"), QStringLiteral("generating"),
        QStringLiteral("running"), QStringLiteral("working"), QStringLiteral("searching"), QStringLiteral("reading"),
        QStringLiteral("editing"), QStringLiteral("planning"), QStringLiteral("compiling"), QStringLiteral("building"),
        QStringLiteral("analyzing"), QStringLiteral("executing"), QStringLiteral("processing"), QStringLiteral("writing"),
        QStringLiteral("computing"), QStringLiteral("exploring"), QStringLiteral("reviewing"), QStringLiteral("fetching"),
        QStringLiteral("downloading"), QStringLiteral("installing"), QStringLiteral("testing"), QStringLiteral("indexing"),
        QStringLiteral("loading") };
    return words;
}

QString matchedTitleWord(const QString& word, const QString& title)
{
    const qsizetype at = title.indexOf(word, 0, Qt::CaseInsensitive);
    if (at >= 0)
        return title.mid(at, word.size());
    if (word.isEmpty())
        return word;
    return word.left(1).toUpper() + word.mid(1);
}

TitleActivity parseTerminalTitleActivity(const QString& rawTitle)
{
    QString kept;
    kept.reserve(rawTitle.size());
    bool sawSpinner = false;
    // The Braille block lies in the BMP, so a surrogate pair is never one of its scalars.
    for (const QChar c : rawTitle) {
        if (c.unicode() >= 0x2800 && c.unicode() <= 0x28FF) {
            sawSpinner = true;
            continue;
        }
        kept += c;
    }

    TitleActivity activity;
    activity.title = trimmedOfDecoration(kept);
    const QString lowered = activity.title.toLower();

    // "ready for input" precedes "for input" for the same reason: the longer phrase is the one
    // reported.
    static const QStringList idlePhrases { QStringLiteral("waiting"), QStringLiteral("idle"), QStringLiteral("ready for input"),
        QStringLiteral("for input") };
    for (const QString& phrase : idlePhrases) {
        if (lowered.contains(phrase)) {
            activity.isIdle = true;
            activity.detail = matchedTitleWord(phrase, activity.title);
            activity.recognised = true;
            return activity;
        }
    }
    for (const QString& word : titleActivityWords()) {
        if (lowered.contains(word)) {
            activity.isIdle = false;
            activity.detail = matchedTitleWord(word, activity.title);
            activity.recognised = true;
            return activity;
        }
    }
    // A spinner without a known word still counts as busy, but leaves `detail` empty. With
    // neither, `recognised` stays false.
    if (sawSpinner) {
        activity.isIdle = false;
        activity.recognised = true;
    }
    return activity;
}

} // namespace Kavrello

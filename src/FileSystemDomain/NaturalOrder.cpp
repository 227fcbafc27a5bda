#include "FileSystemDomain/NaturalOrder.h"

#include <QCollator>
#include <QLocale>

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

} // namespace

int compare(QStringView a, QStringView b) { return collator().compare(a, b); }

QCollatorSortKey sortKey(const QString& text) { return collator().sortKey(text); }

} // namespace FileSystemDomain::NaturalOrder

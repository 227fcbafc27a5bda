/*
 * Names a chord by converting it to its Linux base form first.
 */
#include "Kavrello/Keys/KavrelloKeyChord.h"

#include "Kavrello/Keys/KavrelloLinuxChord.h"

namespace Kavrello {

QString KavrelloKeyChord::displayString() const
{
    return KavrelloLinuxChord::baseForm(*this).displayString();
}

} // namespace Kavrello

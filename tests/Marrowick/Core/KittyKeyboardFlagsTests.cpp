/*
 * Checks the keyboard flags as a set of bits: their values, how sets combine and shrink, and what
 * counts as containing another set.
 */
#include "Marrowick/Core/KittyKeyboardFlags.h"

#include <gtest/gtest.h>

using namespace Marrowick;

TEST(KittyKeyboardFlags, FiveBitsThatCombineAsASet)
{
    using F = KittyKeyboardFlags;
    EXPECT_TRUE(F {}.isEmpty());
    EXPECT_EQ((F::disambiguateEscapeCodes | F::reportEventTypes | F::reportAlternateKeys | F::reportAllKeysAsEscapeCodes
               | F::reportAssociatedText),
              F::all);
    EXPECT_EQ(F::all.rawValue, 31);
    EXPECT_EQ(F::reportAllKeysAsEscapeCodes.rawValue, 8);

    // The set, add and remove forms of the flag command: 5, then add 2 gives 7, then remove 1 gives 6.
    F flags(5);
    flags = flags.unionWith(F(2));
    EXPECT_EQ(flags.rawValue, 7);
    flags = flags.subtracting(F(1));
    EXPECT_EQ(flags.rawValue, 6);
    EXPECT_TRUE(flags.contains(F::reportEventTypes));
    EXPECT_FALSE(flags.contains(F::disambiguateEscapeCodes));
    // Each bit asked for must be present: 6 | 8 is 14, and the set 6 holds 2 and 4 but lacks 8.
    EXPECT_FALSE(flags.contains(F(6 | 8)));
    // 6 & 12 keeps the one shared bit, 4.
    EXPECT_EQ(flags.intersection(F(12)).rawValue, 4);

    flags.remove(F::all);
    EXPECT_TRUE(flags.isEmpty());
    flags.insert(F::reportAssociatedText);
    EXPECT_EQ(flags, F::reportAssociatedText);
}

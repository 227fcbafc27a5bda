/*
 * Covers the JSON value type and the text codec around it, with one concern throughout: an integer
 * and a floating number are different kinds and must stay so. Values are built by hand, converted
 * from Qt's JSON tree or parsed from text, then compared by kind and content. The distinction
 * matters because values a server sends may have to be returned to it unchanged.
 */
#include "LSPInfrastructure/LSPJSONCodec.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace LSPInfrastructure;
using LSPDomain::LSPJSONObject;
using LSPDomain::LSPJSONValue;

// Equal amounts of different kinds compare unequal, and the order of an object's members does not
// count. Asking for a whole number accepts 2.0 but neither rounds 2.5 nor converts the string "2".
TEST(LSPJSONValue, IntegersAndNumbersStayApart)
{
    EXPECT_NE(LSPJSONValue::integer(1), LSPJSONValue::number(1.0));
    EXPECT_EQ(LSPJSONValue::object({ { "a", LSPJSONValue::integer(1) }, { "b", LSPJSONValue::null() } }),
        LSPJSONValue::object({ { "b", LSPJSONValue::null() }, { "a", LSPJSONValue::integer(1) } }));
    EXPECT_EQ(LSPJSONValue::number(2.0).wholeNumber(), 2);
    EXPECT_EQ(LSPJSONValue::number(2.5).wholeNumber(), std::nullopt);
    EXPECT_EQ(LSPJSONValue::string("2").wholeNumber(), std::nullopt);
}

TEST(LSPJSONValue, ConvertsFromQtTreeByKind)
{
    QJsonArray array { 1, "text", 1.5, true };
    const auto converted = LSPJSONValue::fromQJsonValue(array);
    ASSERT_TRUE(converted && converted->asArray());
    // The undefined element is left out, the array kept.
    EXPECT_EQ(*converted, LSPJSONValue::array({ LSPJSONValue::integer(1), LSPJSONValue::string("text"),
                              LSPJSONValue::number(1.5), LSPJSONValue::boolean(true) }));
    // Undefined has no JSON counterpart, so it converts to nothing and not to null.
    EXPECT_FALSE(LSPJSONValue::fromQJsonValue(QJsonValue(QJsonValue::Undefined)));
    EXPECT_EQ(LSPJSONValue::fromQJsonValue(converted->toQJsonValue()), converted);
}

// A fraction or an exponent makes a number, so 1e3 is 1000.0 and not an integer. The value
// 18446744073709551615 does not fit a signed 64-bit integer and becomes a number instead of
// wrapping around.
TEST(LSPJSONCodec, RoundTripKeepsNumberKinds)
{
    const auto parsed = parseJSON(R"({"i":1,"d":1.0,"e":1e3,"big":18446744073709551615,"s":"\u00e9\ud83d\ude00","n":null,"a":[true,false]})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed->member(u"i"), LSPJSONValue::integer(1));
    EXPECT_EQ(*parsed->member(u"d"), LSPJSONValue::number(1.0));
    EXPECT_EQ(*parsed->member(u"e"), LSPJSONValue::number(1000.0));
    EXPECT_EQ(parsed->member(u"big")->kind(), LSPJSONValue::Kind::number);
    EXPECT_EQ(*parsed->member(u"s")->asString(), QString::fromUtf8("é😀"));
    // Written again and read back, every value keeps its kind.
    EXPECT_EQ(parseJSON(serializeJSON(*parsed)), parsed);
    // The writer has to keep the ".0"; written as 1, the value would be read back as an integer.
    EXPECT_EQ(serializeJSON(LSPJSONValue::number(1.0)), QByteArray("1.0"));
}

TEST(LSPJSONCodec, MalformedInputGivesNothing)
{
    // Besides broken syntax, this includes a byte that is not valid UTF-8 and a second document
    // after a complete first one.
    for (const char* text : { "", "{", "[1,]", "{\"a\":}", "nul", "\"\xff\"", "{} {}" })
        EXPECT_FALSE(parseJSON(text)) << text;
    // Nesting too deep for the tree is refused, not a stack overflow.
    EXPECT_FALSE(parseJSON(QByteArray(100000, '[') + QByteArray(100000, ']')));
}

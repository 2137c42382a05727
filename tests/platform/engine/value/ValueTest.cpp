/*
 * Pins down how Value converts between types, copies, moves and compares, and how points, sizes
 * and rectangles are parsed from text in braces. Most checks are tables of input and expected
 * result, including malformed input, which gives a neutral value rather than an error. Callers
 * can't tell such a fallback from a real zero by the result alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/value/GeometryFromString.h"
#include "engine/value/Value.h"

using namespace engine;

// Fractions are cut towards zero, so -3.75 becomes -3. Text is read as a number from its start, so
// "12abc" gives 12 and "abc" gives 0. As a bool, text is false only for exactly "0" and "false":
// "FALSE" and the empty string are true. A null C string acts as empty text, while a null Value is
// false. Containers convert to zero, false and empty text.
TEST(Value, ScalarConversionsTable) {
    struct Case {
        Value value;
        int i;
        float f;
        bool b;
        const char* s;
    } cases[] = {
        {Value(), 0, 0.f, false, ""},
        {Value(42), 42, 42.f, true, "42"},
        {Value(0), 0, 0.f, false, "0"},
        {Value(-3.75f), -3, -3.75f, true, "-3.75"},
        {Value(0.1f), 0, 0.1f, true, "0.1"},
        {Value(2.5), 2, 2.5f, true, "2.5"},
        {Value(true), 1, 1.f, true, "true"},
        {Value(false), 0, 0.f, false, "false"},
        {Value("12abc"), 12, 12.f, true, "12abc"},
        {Value(" -7.5"), -7, -7.5f, true, " -7.5"},
        {Value("abc"), 0, 0.f, true, "abc"},
        {Value("0"), 0, 0.f, false, "0"},
        {Value("false"), 0, 0.f, false, "false"},
        {Value("FALSE"), 0, 0.f, true, "FALSE"},
        {Value(""), 0, 0.f, true, ""},
        {Value(static_cast<const char*>(nullptr)), 0, 0.f, true, ""},
        {Value(ValueVector{Value(1)}), 0, 0.f, false, ""},
        {Value(ValueMap{{"a", Value(1)}}), 0, 0.f, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(c.value.asInt(), c.i);
        EXPECT_FLOAT_EQ(c.value.asFloat(), c.f);
        EXPECT_EQ(c.value.asBool(), c.b);
        EXPECT_EQ(c.value.asString(), c.s);
    }
    EXPECT_DOUBLE_EQ(Value("0.1").asDouble(), 0.1);
    // Out-of-range numbers saturate instead of wrapping.
    EXPECT_EQ(Value(1e300).asInt(), INT_MAX);
    EXPECT_EQ(Value(-1e300).asInt(), INT_MIN);
    EXPECT_EQ(Value(1e300).asString(), "1e+300");
    EXPECT_DOUBLE_EQ(Value(0.1).asDouble(), 0.1);
}

TEST(Value, ContainersCopyDeeplyAndMapsIterateInKeyOrder) {
    // The keys are given as z, a, m, so the order "amz" found below can't come from insertion.
    ValueMap inner{{"z", Value(1)}, {"a", Value("x")}, {"m", Value(ValueVector{Value(true), Value(2.5)})}};
    Value original(ValueMap{{"inner", Value(inner)}});
    Value copy = original;
    copy.asValueMap()["inner"].asValueMap()["a"] = Value("changed");
    EXPECT_EQ(original.asValueMap().at("inner").asValueMap().at("a").asString(), "x");
    EXPECT_NE(copy, original);

    std::string order;
    for (const auto& kv : original.asValueMap().at("inner").asValueMap()) order += kv.first;
    EXPECT_EQ(order, "amz");

    // The move must leave the source null, which is more than C++ promises for moved-from objects
    // in general.
    Value moved = std::move(copy);
    EXPECT_EQ(moved.getType(), Value::Type::MAP);
    EXPECT_TRUE(copy.isNull());

    // A value assigned from inside its own container keeps the right contents.
    Value nested(ValueVector{Value(ValueVector{Value(7)})});
    // The source lives inside the value being overwritten, so freeing the old contents first would
    // destroy it before it is read. Here [[7]] becomes [7].
    nested = nested.asValueVector()[0];
    ASSERT_EQ(nested.asValueVector().size(), 1u);
    EXPECT_EQ(nested.asValueVector()[0].asInt(), 7);

    // The wrong container kind reads as empty without changing the value.
    const Value number(3);
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_EQ(number.asInt(), 3);
}

TEST(GeometryFromString, PointsSizesAndRects) {
    struct PointCase {
        const char* text;
        float x, y;
    } points[] = {
        {"{12.5,-3}", 12.5f, -3},
        {"{ 1 , 2 }", 1, 2},
        {"  {0,0}  ", 0, 0},
        {"{4}", 0, 0},
        {"{1,2,3}", 0, 0},
        {"1,2", 0, 0},
        {"{1,2", 0, 0},
        {"{1,2}x", 0, 0},
        {"", 0, 0},
    };
    // Each text goes through both parsers, which must agree. Parsing is all or nothing: "{4}"
    // gives (0, 0), not (4, 0), and trailing text spoils an otherwise good pair.
    for (const PointCase& c : points) {
        Vec2 p = PointFromString(c.text);
        EXPECT_FLOAT_EQ(p.x, c.x) << c.text;
        EXPECT_FLOAT_EQ(p.y, c.y) << c.text;
        Size s = SizeFromString(c.text);
        EXPECT_FLOAT_EQ(s.width, c.x) << c.text;
        EXPECT_FLOAT_EQ(s.height, c.y) << c.text;
    }
    struct RectCase {
        const char* text;
        Rect r;
    } rects[] = {
        {"{{2,4},{30,40}}", Rect(2, 4, 30, 40)},
        {"{ {2, 4} , {30, 40} }", Rect(2, 4, 30, 40)},
        {"{{-1.5,0},{0.25,8}}", Rect(-1.5f, 0, 0.25f, 8)},
        {"{{2,4},{30,40}", Rect::ZERO},
        {"{{2,4}{30,40}}", Rect::ZERO},
        {"{2,4,30,40}", Rect::ZERO},
        {"{{2,4},{30,40},{1,1}}", Rect::ZERO},
        {"", Rect::ZERO},
    };
    // Rectangles follow the same rule: a missing comma or brace, or a third pair, gives Rect::ZERO
    // rather than the parts that could be read.
    for (const RectCase& c : rects) EXPECT_TRUE(RectFromString(c.text).equals(c.r)) << c.text;
}

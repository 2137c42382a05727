/*
 * Pins down the behaviour of the C-style Json API: tree shape, lookup, typed getters, string and
 * number decoding, errors and threading. Most tests parse a literal through JsonDoc, which owns
 * the tree, then walk it or query it by key. Failing parses are wrapped in LogSink capture, both
 * to examine the logged line and to keep it out of the test output. The error text is expected to
 * belong to the calling thread and to describe its latest parse.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/json/Json.h"

using engine::LogSink;

namespace {

// Owns one parsed tree and disposes it at scope end, also when an ASSERT leaves the test early.
// The root is null after a failed parse, so tests check it before use. Pointers taken from the
// tree must not outlive this object.
struct JsonDoc {
    explicit JsonDoc(const char* text) : root(Json_create(text)) {}
    ~JsonDoc() { Json_dispose(root); }
    Json* root;
};

// Members form a singly walked list: the parent's child is the first and next leads on until null.
// An empty container gives an empty vector.
std::vector<Json*> children(Json* item) {
    std::vector<Json*> out;
    for (Json* c = item->child; c; c = c->next) out.push_back(c);
    return out;
}

}  // namespace

TEST(Json, TreeKeepsDocumentOrderTypesAndSizes) {
    JsonDoc doc(R"({"b": 1, "a": [true, false, null, "x", 2.5, {}], "c": {"k": "v"}})");
    ASSERT_NE(doc.root, nullptr);
    EXPECT_EQ(doc.root->type, Json_Object);
    EXPECT_EQ(doc.root->size, 3);
    EXPECT_EQ(doc.root->name, nullptr);
    std::vector<Json*> top = children(doc.root);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_STREQ(top[0]->name, "b");
    EXPECT_STREQ(top[1]->name, "a");
    EXPECT_STREQ(top[2]->name, "c");

    std::vector<Json*> a = children(top[1]);
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(top[1]->size, 6);
    // Listed in the order of the array "a" in the text, so index i pairs each type with its
    // element.
    const int types[] = {Json_True, Json_False, Json_NULL, Json_String, Json_Number, Json_Object};
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->type, types[i]) << i;
        EXPECT_EQ(a[i]->name, nullptr) << "array members have no name";
    }
    EXPECT_EQ(a[0]->valueInt, 1);
    EXPECT_STREQ(a[3]->valueString, "x");
    EXPECT_FLOAT_EQ(a[4]->valueFloat, 2.5f);
    // The integer view of 2.5 drops the fraction.
    EXPECT_EQ(a[4]->valueInt, 2);
    EXPECT_EQ(a[5]->size, 0);
    EXPECT_EQ(a[5]->child, nullptr);
    EXPECT_STREQ(Json_getString(top[2], "k", nullptr), "v");
}

TEST(Json, ItemLookupIgnoresLetterCaseAndTakesFirstMatch) {
    JsonDoc doc(R"({"Children": [1], "children": [2, 3], "ÄB": 4})");
    ASSERT_NE(doc.root, nullptr);
    Json* c = Json_getItem(doc.root, "children");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "Children");
    EXPECT_EQ(c->size, 1);
    EXPECT_EQ(Json_getItem(doc.root, "CHILDREN"), c);
    // A prefix is not a match; the whole name has to agree.
    EXPECT_EQ(Json_getItem(doc.root, "child"), nullptr);
    EXPECT_EQ(Json_getItem(doc.root, "äb"), nullptr) << "only ASCII letters fold";
    // Matches "ÄB": the bytes of Ä are identical and only the B needs folding.
    EXPECT_NE(Json_getItem(doc.root, "Äb"), nullptr);
    EXPECT_EQ(Json_getItem(nullptr, "x"), nullptr);
}

TEST(Json, TypedGettersFollowTheDefaultRules) {
    JsonDoc doc(R"({"n": -7.9, "t": true, "f": false, "z": null, "s": "12", "o": {}, "a": [5]})");
    ASSERT_NE(doc.root, nullptr);
    // The default is for a missing key. A key that exists with an unsuitable type gives 0 from the
    // numeric getters, as "s", "o" and "a" show, and not 42 or 4.5. The string getter differs: it
    // returns its default for anything that is not a string, so "n" gives "dflt".
    struct Case {
        const char* key;
        int i;
        float f;
        const char* s;  // null: the default comes back
    } cases[] = {
        {"n", -7, -7.9f, nullptr}, {"t", 1, 1.f, nullptr},
        {"f", 0, 0.f, nullptr},    {"z", 0, 0.f, nullptr},
        {"s", 0, 0.f, "12"},       {"o", 0, 0.f, nullptr},
        {"a", 0, 0.f, nullptr},    {"missing", 42, 4.5f, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Json_getInt(doc.root, c.key, 42), c.i) << c.key;
        EXPECT_FLOAT_EQ(Json_getFloat(doc.root, c.key, 4.5f), c.f) << c.key;
        EXPECT_STREQ(Json_getString(doc.root, c.key, "dflt"), c.s ? c.s : "dflt") << c.key;
    }
    EXPECT_EQ(Json_getInt(doc.root, "N", 0), -7) << "getters ignore case too";
}

TEST(Json, StringsDecodeUtf8AndEscapes) {
    JsonDoc doc(R"({"cn": "中文", "u": "\u4e2d\u6587", "pair": "\ud83d\ude00", "esc": "a\"b\\c\/d\n\t"})");
    ASSERT_NE(doc.root, nullptr);
    EXPECT_STREQ(Json_getString(doc.root, "cn", ""), "中文");
    EXPECT_STREQ(Json_getString(doc.root, "u", ""), "中文");
    // The two surrogates join into one code point: 0x10000 + (0x3D << 10) + 0x200 = U+1F600, which
    // is four bytes in UTF-8.
    EXPECT_STREQ(Json_getString(doc.root, "pair", ""), "\xF0\x9F\x98\x80");
    EXPECT_STREQ(Json_getString(doc.root, "esc", ""), "a\"b\\c/d\n\t");
    // Embedded documents in a string value parse on their own.
    JsonDoc outer(R"({"customProperty": "{\"Key\": 3}"})");
    JsonDoc inner(Json_getString(outer.root, "customProperty", ""));
    ASSERT_NE(inner.root, nullptr);
    // The inner name is "Key"; the lookup folds case here as well.
    EXPECT_EQ(Json_getInt(inner.root, "key", 0), 3);
}

TEST(Json, NumbersNarrowWithoutOverflow) {
    // Values beyond the range of int or float stop at the nearest limit: 3000000000 becomes
    // INT_MAX as an int but stays 3e9 as a float, and 1e300 becomes FLT_MAX rather than infinity.
    // 1e-300 is too small for a float and becomes 0.
    JsonDoc doc(
        R"([3000000000, -3000000000, 123456789012345678901234567890, 1e300, -1e300, 1e-300, -0.5, 2147483647])");
    ASSERT_NE(doc.root, nullptr);
    std::vector<Json*> n = children(doc.root);
    ASSERT_EQ(n.size(), 8u);
    EXPECT_EQ(n[0]->valueInt, INT_MAX);
    EXPECT_FLOAT_EQ(n[0]->valueFloat, 3e9f);
    EXPECT_EQ(n[1]->valueInt, INT_MIN);
    EXPECT_EQ(n[2]->valueInt, INT_MAX);
    EXPECT_FLOAT_EQ(n[2]->valueFloat, 1.2345679e29f);
    EXPECT_EQ(n[3]->valueFloat, FLT_MAX);
    EXPECT_EQ(n[4]->valueFloat, -FLT_MAX);
    EXPECT_EQ(n[4]->valueInt, INT_MIN);
    EXPECT_EQ(n[5]->valueFloat, 0.f);
    EXPECT_EQ(n[6]->valueInt, 0) << "truncated toward zero";
    EXPECT_EQ(n[7]->valueInt, INT_MAX);
}

TEST(Json, MalformedTextGivesNullErrorAndOneLogLine) {
    std::string deep(100000, '[');
    // Balanced brackets, so nothing but the depth can make this one fail. With 500 levels accepted
    // below, the limit lies somewhere from 500 to 599.
    std::string tooDeep = std::string(600, '[') + std::string(600, ']');
    const char* cases[] = {
        "",
        "   ",
        "{",
        "[1, 2",
        "{\"a\": }",
        "{\"a\" 1}",
        "{a: 1}",
        "[1,]",
        "{\"a\": 1,}",
        "'single'",
        "\"unterminated",
        "[1] [2]",
        "{\"a\": 1} trailing",
        "[01]",
        "[1e400]",
        "[\"\\x\"]",
        "[\"\\u12\"]",
        "[\"\\ud800\"]",
        "[tru]",
        "[NaN]",
        deep.c_str(),
        tooDeep.c_str(),
    };
    for (const char* text : cases) {
        // Capture starts afresh for each text, so the records taken belong to this parse alone.
        LogSink::setCapture(true);
        Json* root = Json_create(text);
        std::vector<engine::LogRecord> lines = LogSink::takeRecords();
        LogSink::setCapture(false);
        std::string shown = std::string(text).substr(0, 24);
        EXPECT_EQ(root, nullptr) << shown;
        // Root is null here, so this also checks that disposing null is accepted.
        Json_dispose(root);
        EXPECT_STRNE(Json_getError(), "") << shown;
        // Stops the test on a wrong count, because the next checks index the first record.
        ASSERT_EQ(lines.size(), 1u) << shown;
        EXPECT_EQ(lines[0].tag, "engine");
        EXPECT_NE(lines[0].message.find(Json_getError()), std::string::npos) << lines[0].message;
    }
    EXPECT_EQ(Json_create(nullptr), nullptr);
    // A negative length is refused even though the text itself is valid.
    EXPECT_EQ(Json_createWithLength("[1]", -1), nullptr);

    // A later good parse clears the error; nesting within the limit is fine.
    std::string nested = std::string(500, '[') + std::string(500, ']');
    JsonDoc ok(nested.c_str());
    ASSERT_NE(ok.root, nullptr);
    EXPECT_STREQ(Json_getError(), "");
}

TEST(Json, LengthBoundedTextStopsAtTheLength) {
    const char text[] = "{\"a\": 1}garbage";
    // {"a": 1} is exactly 8 characters, so the parser must not look at the garbage that follows.
    Json* root = Json_createWithLength(text, 8);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Json_getInt(root, "a", 0), 1);
    Json_dispose(root);
    LogSink::setCapture(true);
    // Five characters end right after the colon, leaving the value out.
    EXPECT_EQ(Json_createWithLength(text, 5), nullptr);
    LogSink::takeRecords();
    LogSink::setCapture(false);
}

TEST(JsonThreads, ParsesAndErrorsStayPerThread) {
    std::vector<std::thread> threads;
    // One slot per thread, so the workers write to separate ints without locking; the main thread
    // reads them after the join.
    std::vector<int> failures(4, 0);
    LogSink::setCapture(true);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            std::string good = "{\"id\": " + std::to_string(t) + ", \"list\": [1, 2, 3], \"name\": \"n\"}";
            for (int i = 0; i < 300; ++i) {
                // Even threads parse good text and expect an empty error, while odd ones parse
                // broken text and expect an offset in theirs. A shared error buffer would let the
                // two groups disturb each other.
                if (t % 2 == 0) {
                    Json* root = Json_create(good.c_str());
                    if (!root || Json_getInt(root, "ID", -1) != t || Json_getItem(root, "list")->size != 3 ||
                        *Json_getError() != '\0') {
                        ++failures[t];
                    }
                    Json_dispose(root);
                } else {
                    if (Json_create("{broken") || std::strstr(Json_getError(), "offset") == nullptr)
                        ++failures[t];
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    LogSink::takeRecords();
    LogSink::setCapture(false);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

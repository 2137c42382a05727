/*
 * Checks the unrolling of repeated list entries as a mapping from text to text. A table gives each
 * list and the compact JSON or error message expected for it, and one helper parses, expands and
 * writes the list back, so a new case needs only a new row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rapidjson/stringbuffer.h"
#include "rapidjson/writer.h"
#include "tools/PackJson.h"
#include "tools/SourceRepeat.h"

namespace {

// The list expanded and written back compactly, or "error: ..." with the reason.
std::string expand(const std::string& list) {
    // The expanded values are allocated from this document's allocator, so the document has to
    // outlive them; being declared first, it is destroyed last.
    rapidjson::Document doc;
    std::string error;
    // The prefix differs from the one for a refused expansion, so a slip in a test's own JSON
    // cannot pass as an expected error.
    if (!PackJson::parse(list, &doc, &error)) return "parse: " + error;
    rapidjson::Value out(rapidjson::kArrayType);
    if (!SourceRepeat::expand(doc, &out, doc.GetAllocator(), &error)) return "error: " + error;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    out.Accept(writer);
    return buffer.GetString();
}

// Rows are compared as exact text, so number forms count too: a stepped position comes out as
// decimals, even for the first copy, while a position from "each" stays [99,9] as written. In the
// row with "wrap" 2, the third copy is column 0 of row 1, hence [0.0,-10.0]. A text that is
// nothing but "{i}" becomes the number itself, and the keys that steer the repeat do not appear in
// the output.
TEST(SourceRepeat, UnrollsCopiesAsWritten) {
    const struct {
        const char* what;
        const char* list;
        const char* expected;
    } cases[] = {
        {"a plain entry stays", R"([{"name": "a", "pos": [1, 2]}])", R"([{"name":"a","pos":[1,2]}])"},
        {"numbered names, stepped positions, numbered tags",
         R"([{"name": "s{i}", "count": 3, "pos": [10, 5], "step": [20, 1], "tag": "{i}"}])",
         R"([{"name":"s1","pos":[10.0,5.0],"tag":1},{"name":"s2","pos":[30.0,6.0],"tag":2},)"
         R"({"name":"s3","pos":[50.0,7.0],"tag":3}])"},
        {"rows of two from zero",
         R"([{"name": "c{i}", "count": 3, "from": 0, "pos": [0, 0], "step": [10, 0], "wrap": 2, "rowStep": [0, -10]}])",
         R"([{"name":"c0","pos":[0.0,0.0]},{"name":"c1","pos":[10.0,0.0]},{"name":"c2","pos":[0.0,-10.0]}])"},
        {"overrides per copy, a copy's own position kept",
         R"([{"name": "t{i}", "pos": [0, 0], "step": [5, 0], "each": [{"text": "saw"}, {"pos": [99, 9]}]}])",
         R"([{"name":"t1","pos":[0.0,0.0],"text":"saw"},{"name":"t2","pos":[99,9]}])"},
        {"a repeat inside a repeat keeps its own counter",
         R"([{"name": "r{i}", "count": 2, "children": [{"name": "r{i}c{j}", "count": 2, "index": "j"}]}])",
         R"([{"name":"r1","children":[{"name":"r1c1"},{"name":"r1c2"}]},)"
         R"({"name":"r2","children":[{"name":"r2c1"},{"name":"r2c2"}]}])"},
        {"variables, whole and inside texts, reach the children",
         R"([{"name": "{$tool}", "each": [{"$tool": "saw", "$rgb": [200, 80, 40], "$n": 2.5}],
              "children": [{"name": "{$tool}_icon", "picture": {"color": "{$rgb}", "label": "{$tool} x{$n}"}}]}])",
         R"([{"name":"saw","children":[{"name":"saw_icon","picture":{"color":[200,80,40],"label":"saw x2.5"}}]}])"},
        {"a variable nobody gives", R"([{"name": "{$tool}", "count": 2}])", "error: no repeat gives {$tool}"},
        {"a list inside a text", R"([{"name": "a{$rgb}", "each": [{"$rgb": [1, 2, 3]}]}])",
         "error: variable {$rgb} is a list or object inside a text"},
        {"no copies", R"([{"name": "a", "count": 0}])",
         "error: \"count\" must be a whole number from 1 to 1000"},
        {"count and each disagree", R"([{"name": "a", "count": 3, "each": [{}, {}]}])",
         "error: \"count\" and the length of \"each\" differ"},
        {"a step with nothing to repeat", R"([{"name": "a", "step": [1, 0]}])",
         "error: \"step\" belongs to a repeat (\"count\" or \"each\")"},
        {"an entry that is not an object", R"([3])", "error: an entry of a list is not an object"},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it.
    for (const auto& c : cases) EXPECT_EQ(expand(c.list), c.expected) << c.what;
}

}  // namespace

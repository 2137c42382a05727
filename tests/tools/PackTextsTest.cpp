#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/Golden.h"
#include "tools/PackJson.h"
#include "tools/PackPicture.h"

#ifdef MIREL_PACK_DIR

// What the built pack writes on its pictures and screens. A child who cannot read must still tell
// one thing from another, so a picture that is only a shape with a word on it is a fault, no
// internal code may show anywhere, and every text must stand out from what lies under it.

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const rapidjson::Document& index() {
    static rapidjson::Document doc;
    static bool read = false;
    if (!read) {
        std::string error;
        read = PackJson::parse(readText(std::string(MIREL_PACK_DIR) + "/pack.json"), &doc, &error);
        EXPECT_TRUE(read) << error;
    }
    return doc;
}

std::string sourceOf(const std::string& file) {
    const rapidjson::Value& made = index()["made"];
    auto it = made.FindMember(file.c_str());
    return it == made.MemberEnd() ? std::string() : it->value.GetString();
}

// Sources that stand for the studio's files rather than for anything a child sees: the demo and
// the reader fixtures keep their flat stand-ins.
bool pending(const std::string& source) {
    static const char* const kFixtures[] = {"screens/demo/", "skeletons/vimsy.json"};
    return std::any_of(std::begin(kFixtures), std::end(kFixtures),
                       [&](const char* f) { return source.rfind(f, 0) == 0; });
}

// Texts a child is meant to read on a picture: the book's page numbers, the number keys of the age
// survey and the loft clock's numbers (each goes to its own place on the face) are numbers the
// player reads, types or places by what they say.
bool textMayShow(const std::string& file) {
    static const std::regex allowed(
        "^(game/skeleton/book/sz/\\d+\\.png|survey/images/(girls|kids)_digit_\\d\\.png|"
        "game/images/p012/num_\\d+\\.png)$");
    return std::regex_match(file, allowed);
}

bool isInternalCode(const std::string& text) {
    // Game numbers, customer, clothes and hat codes, the language skins, box-and-page numbers.
    static const std::regex code(
        "(\\bP\\d{1,3}\\b|\\bP0?\\d{1,2} mended|\\bfix P|\\b[Cchmt]\\d{1,2}\\b|\\bZH\\b|\\bEN\\b|^\\d-\\d$)");
    return std::regex_search(text, code);
}

struct Texts {
    std::string file, text, source;
    bool flat = false;
    int box[4] = {0, 0, 0, 0};
    PackPicture::Color ink;
};

std::vector<Texts> pictureTexts() {
    std::vector<Texts> out;
    for (const rapidjson::Value& t : index()["texts"].GetArray()) {
        Texts x;
        x.file = t["file"].GetString();
        x.text = t["text"].GetString();
        x.flat = t["flat"].GetBool();
        for (int i = 0; i < 4; ++i) x.box[i] = t["box"][i].GetInt();
        x.ink = {t["ink"][0].GetInt(), t["ink"][1].GetInt(), t["ink"][2].GetInt()};
        x.source = sourceOf(x.file);
        out.push_back(x);
    }
    return out;
}

// The middle contrast of `ink` over the drawn pixels of a box: text covers the lesser part of its
// box, so the median pixel is one of what lies under it.
double medianContrast(const testsupport::Pixels& p, const int box[4], const PackPicture::Color& ink) {
    std::vector<double> ratios;
    for (int y = std::max(0, box[1]); y < std::min(p.height, box[1] + box[3]); ++y) {
        for (int x = std::max(0, box[0]); x < std::min(p.width, box[0] + box[2]); ++x) {
            const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
            if (px[3] < 128) continue;
            ratios.push_back(PackPicture::contrast(ink, {px[0], px[1], px[2]}));
        }
    }
    if (ratios.empty()) return 21;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    return ratios[ratios.size() / 2];
}

// Every text a layout shows (labels and button titles), with the picture of the node it sits on
// when there is one.
struct LayoutText {
    std::string layout, text, under;
    PackPicture::Color color;
    bool colored = false;
};

void collect(const rapidjson::Value& v, const std::string& layout, const std::string& parentPicture,
             std::vector<LayoutText>* out) {
    if (v.IsArray()) {
        for (const rapidjson::Value& item : v.GetArray()) collect(item, layout, parentPicture, out);
        return;
    }
    if (!v.IsObject()) return;
    std::string picture = parentPicture;
    for (const char* key : {"FileData", "NormalFileData"}) {
        auto it = v.FindMember(key);
        if (it != v.MemberEnd() && it->value.IsObject() && it->value.HasMember("Path") &&
            it->value["Path"].IsString() && it->value["Path"].GetStringLength() > 0)
            picture = it->value["Path"].GetString();
    }
    for (const char* key : {"LabelText", "ButtonText", "text"}) {
        auto it = v.FindMember(key);
        if (it == v.MemberEnd() || !it->value.IsString() || it->value.GetStringLength() == 0) continue;
        LayoutText t;
        t.layout = layout;
        t.text = it->value.GetString();
        t.under = std::string(key) == "ButtonText" ? picture : parentPicture;
        const char* colourKey = std::string(key) == "ButtonText" ? "TextColor" : "CColor";
        auto c = v.FindMember(colourKey);
        if (c != v.MemberEnd() && c->value.IsObject() && c->value.HasMember("R")) {
            t.color = {c->value["R"].GetInt(), c->value["G"].GetInt(), c->value["B"].GetInt()};
            t.colored = true;
        }
        out->push_back(t);
    }
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) collect(it->value, layout, picture, out);
}

std::vector<LayoutText> layoutTexts() {
    std::vector<LayoutText> out;
    for (const rapidjson::Value& layout : index()["layouts"].GetArray()) {
        const std::string file = layout["file"].GetString();
        rapidjson::Document doc;
        std::string error;
        // Enciphered layouts (the demo's) are not text; the reader tests open them.
        if (!PackJson::parse(readText(std::string(MIREL_PACK_DIR) + "/" + file), &doc, &error)) continue;
        if (pending(layout["source"].GetString())) continue;
        collect(doc, file, "", &out);
    }
    return out;
}

}  // namespace

TEST(PackTexts, NoPictureIsOnlyAShapeAndAWord) {
    std::set<std::string> faulty;
    for (const Texts& t : pictureTexts()) {
        if (!t.flat || pending(t.source) || textMayShow(t.file)) continue;
        faulty.insert(t.file + " (\"" + t.text + "\", from " + t.source + ")");
    }
    for (const std::string& f : faulty) ADD_FAILURE() << f;
}

TEST(PackTexts, NoInternalCodeIsDrawnAnywhere) {
    for (const Texts& t : pictureTexts())
        EXPECT_FALSE(isInternalCode(t.text)) << t.file << ": \"" << t.text << "\"";
    for (const LayoutText& t : layoutTexts())
        EXPECT_FALSE(isInternalCode(t.text)) << t.layout << ": \"" << t.text << "\"";
    // The pattern itself, on the codes that were once drawn and on texts that must pass.
    for (const char* code :
         {"Thank you! (P007)", "P007 mended", "fix P001", "C3", "c1", "h3", "m5", "t8", "ZH", "1-3"})
        EXPECT_TRUE(isInternalCode(code)) << code;
    for (const char* fine : {"Today's jobs", "Pull the rope!", "10", "Go to bed", "Thank you, Vimsy!"})
        EXPECT_FALSE(isInternalCode(fine)) << fine;
}

TEST(PackTexts, EveryTextStandsOutFromWhatLiesUnderIt) {
    std::map<std::string, testsupport::Pixels> pictures;
    auto pixels = [&](const std::string& file) -> const testsupport::Pixels& {
        auto it = pictures.find(file);
        if (it == pictures.end())
            it = pictures.emplace(file, testsupport::loadPng(std::string(MIREL_PACK_DIR) + "/" + file)).first;
        return it->second;
    };
    for (const Texts& t : pictureTexts()) {
        if (pending(t.source)) continue;
        const testsupport::Pixels& p = pixels(t.file);
        ASSERT_GT(p.width, 0) << t.file;
        EXPECT_GE(medianContrast(p, t.box, t.ink), 4.5) << t.file << ": \"" << t.text << "\"";
    }
    for (const LayoutText& t : layoutTexts()) {
        if (!t.colored || t.under.empty() || t.under.size() < 4 ||
            t.under.substr(t.under.size() - 4) != ".png")
            continue;
        const testsupport::Pixels& p = pixels(t.under);
        if (p.width == 0) continue;  // a sheet frame, not a file of its own
        const int whole[4] = {0, 0, p.width, p.height};
        EXPECT_GE(medianContrast(p, whole, t.color), 4.5)
            << t.layout << ": \"" << t.text << "\" on " << t.under;
    }
}

TEST(PackTexts, ThePackCreditsThePictureSet) {
    const rapidjson::Value& credits = index()["credits"];
    ASSERT_TRUE(credits.IsArray());
    bool found = false;
    for (const rapidjson::Value& c : credits.GetArray())
        found = found || std::string(c.GetString()).find("SIL Open Font License") != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_FALSE(sourceOf("fonts/NotoColorEmoji-copyright.txt").empty());
}

#endif

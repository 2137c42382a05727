#pragma once

#include <string>

#include "rapidjson/document.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

// The JSON side of the pack builder: compact sources are read with RapidJSON (keeping member order
// and giving the error's place), and generated files are written through one pretty writer so the
// same sources always give the same bytes.
class PackJson {
public:
    using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

    // Parses `text` (comments and trailing commas allowed, since people edit these files); false
    // with "line L, column C: why" in `error`.
    static bool parse(const std::string& text, rapidjson::Document* document, std::string* error);

    // A writer over `buffer` indenting by one space, the way the studio's files are laid out.
    static void setUp(Writer* writer);

    // Whole numbers as integers, anything else as the shortest decimal that reads back the same.
    static void number(Writer& writer, double value);

    // Typed reads with defaults; a present member of the wrong type is reported through `error`
    // (set once, the first fault wins) and the default is returned.
    static double getNumber(const rapidjson::Value& object, const char* key, double fallback,
                            std::string* error);
    static int getInt(const rapidjson::Value& object, const char* key, int fallback, std::string* error);
    static bool getBool(const rapidjson::Value& object, const char* key, bool fallback, std::string* error);
    static std::string getString(const rapidjson::Value& object, const char* key, const std::string& fallback,
                                 std::string* error);
    // [a, b] into the two outputs (left alone when absent); a single number sets both when
    // `allowSingle`.
    static bool getPair(const rapidjson::Value& object, const char* key, double* a, double* b,
                        bool allowSingle, std::string* error);
    // [r, g, b] with each channel 0..255 (left alone when absent).
    static bool getColor(const rapidjson::Value& object, const char* key, int rgb[3], std::string* error);
};

#pragma once

#include <string>

struct Json;
class PreloadJsonResourceInfo;

// Lists what a layout file needs (images, skeletons, nested layouts) without building anything, so
// the preloader's worker threads can read files of both layout generations. Touches only the file
// layer and the JSON reader, both safe on any thread.
class RZLayerJsonPreloadWalk {
public:
    // The file's bytes through the engine's data read (deciphered when enciphered); empty when it
    // cannot be read.
    static std::string readJsonFileData(const std::string& path);
    // The parsed file, or null when it cannot be read or parsed; free it with Json_dispose.
    static Json* readJsonFromFile(const std::string& path);

    // Adds the page images of an atlas file (the atlas folder plus each page name). A page name is
    // a non-empty line right after an empty one, so the first line never is one.
    static bool parseAtlasFile(const std::string& atlasPath, PreloadJsonResourceInfo* info);

    // First generation (top-level "widgetTree"): sprite-sheet images, then the node tree.
    static void parseJsonPreloadRoot1x(PreloadJsonResourceInfo* info, Json* root);
    // In sheet mode images are frame names, not files, so only skeletons are listed.
    static void parseJsonPreloadNode1x(PreloadJsonResourceInfo* info, Json* item, bool sheetMode);

    // Second generation: the node tree, then the texture frames of the timelines.
    static void parseJsonPreloadRoot2x(PreloadJsonResourceInfo* info, Json* root);
    static void parseJsonPreloadNode2x(PreloadJsonResourceInfo* info, Json* item);
    static void parseJsonPreloadNodeAnimations2x(PreloadJsonResourceInfo* info, Json* timelines);

    static int nodeKind1x(const char* className);
    static int nodeKind2x(const char* ctype);
};

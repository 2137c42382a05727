#pragma once

#include <string>
#include <vector>

// Turns the hand-written resource sources into a ready resource pack: expands the compact sources
// (screens/ into layouts, skeletons/ into skeleton JSON with atlases, emitters/ into particle
// lists, pictures/ into pictures; see the README's resources part), copies the other sources, copies
// the system files the manifest names (the TrueType font), generates the pictures, the atlas and
// sheet pages and the bitmap-font pages at the sizes their text files give, writes the sounds, and
// enciphers the files the manifest marks. The source folder holds "manifest.json" beside the files.
//
// The pack is made in a staging folder beside the output and moved into place when complete, so a
// failed build never leaves a half-made pack behind.
//
// The manifest (a JSON object; every path relative to the pack):
//   "systemFiles": [{"file", "from"}]   files copied from the system (the TrueType font, its licence)
//   "labelFont": path                    the pack's font that draws labels on generated pictures
//   "pictures": [{"file", "width", "height", "shape", "color": [r, g, b], "label"}]
//                                        flat shapes ("rect", "ellipse", "roundrect", "diamond");
//                                        the label defaults to the file's own name
//   "sheets": [plist], "atlases": [atlas], "bitmapFonts": [fnt]
//                                        texts whose page pictures are drawn at the sizes they give
//   "sounds": [{"file", "frequency", "milliseconds"}]   tones, written as WAV, Ogg Vorbis or MP3 as
//                                        the file's ending says
// Every sound file the game's sound table names and the manifest does not is made too: a short
// tone of a pitch of its own (two seconds for the rows played looping).
//   "encipher": [path]                   pack files stored enciphered for the game's file layer
class PackBuilder {
public:
    static constexpr const char* kManifestName = "manifest.json";
    // Written into every pack made; an existing output folder without it is never replaced.
    static constexpr const char* kPackMarker = ".mirel_pack";
    // Written into every pack: "layouts", each layout made from a screen source with the pictures it
    // shows, and "made", every file of the pack (but the marker and this index) with the source it
    // came from (itself for a copied file).
    static constexpr const char* kIndexName = "pack.json";
    // Written into every pack: the pictures packed into sheets, {"pictures": {file: sheet plist}};
    // the engine's frame cache reads it to find a packed picture by its file name.
    static constexpr const char* kSheetIndexName = "picture_sheets.plist";

    // False, with one log line naming the file and the fault, when the manifest is unreadable or
    // names something wrong (a path leaving the pack, a colour with a zero channel, a size out of
    // range, a missing source) or a file cannot be written.
    static bool build(const std::string& sourceDir, const std::string& outputDir, const std::string& key);

    // The command line of mirel_pack (arguments after the program name): SOURCE OUTPUT. The key is
    // the game's resource key setting. Returns 0 done, 1 failed, 2 usage.
    static int run(const std::vector<std::string>& args);

    // A manifest path that stays inside the pack: relative, not empty, no "." or ".." parts.
    static bool isPackPath(const std::string& path);
};

#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/PackPicture.h"

// Packs the drawn pictures of a screen (or the pictures several screens share) into sheets: each
// picture trimmed to its non-empty pixels, placed by the atlas packer one page per sheet, and written
// as the sheet property list (format 2) the engine's frame cache reads. A page is cut to the area
// its frames use. A frame keeps the picture's
// file name, its source size and the offset of the trimmed rectangle, so a sprite made from it has
// the size, anchor and place the whole picture gave it.
//
// Filtering must read on a page what it read in the loose picture: a frame keeps one empty texel of
// margin around the trimmed pixels (where the picture has room), and one texel of padding around
// the frame holds the picture's texels beyond it, or its edge repeated where the frame reaches the
// picture's edge (clamped sampling in the loose picture). Each frame's slot (frame and padding) is
// rounded up to whole coverage cells of the engine's textures and slots touch, so the cells a frame
// and its padding cover hold nothing else: an opaque picture's frame is judged opaque on its page.
class SheetPacker {
public:
    struct Picture {
        std::string file;
        const PackPicture* pixels = nullptr;
    };
    struct Frame {
        std::string file;
        int x = 0, y = 0, width = 0, height = 0;  // the trimmed pixels on the page
        int left = 0, top = 0;                    // where they were in the picture
        int sourceWidth = 0, sourceHeight = 0;
    };
    struct Sheet {
        std::string plist;  // pack path; the page is the same name in .png
        int width = 0, height = 0;
        std::vector<Frame> frames;
    };

    // The box (x, y, w, h, rows from the top) outside which every pixel has alpha 0; false when the
    // picture has no such pixel at all.
    static bool trimBox(const PackPicture& picture, int* x, int* y, int* w, int* h);

    // Sheets "<stem>.plist", "<stem>2.plist", ... with their pages. Pictures with nothing drawn are
    // left out (they stay loose). False when a picture is larger than a page can be.
    static bool pack(const std::vector<Picture>& pictures, const std::string& stem,
                     std::vector<Sheet>* sheets, std::vector<PackPicture>* pages, std::string* error);

    static std::string plistText(const Sheet& sheet);
    // The pack's index of packed pictures: {"pictures": {file: sheet plist}}.
    static std::string indexText(const std::map<std::string, std::string>& sheetOfPicture);
};

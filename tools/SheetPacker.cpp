/*
 * Turns loose pictures into sheet pages with their property lists, and writes the index that says
 * which sheet holds which picture. pack trims the pictures, hands slot sizes to the atlas packer,
 * reads back the places it chose, cuts the pages to what is used and copies the texels in.
 * plistText then describes one finished sheet from the frames and page size that pack filled in.
 */
#include "tools/SheetPacker.h"

#include <algorithm>
#include <cstring>

#include "engine/textures/Texture2D.h"
#include "tools/AtlasPacker.h"

namespace {

// Texels around each frame on its page: filled with the frame's edge or left empty (see the header).
constexpr int kPad = 1;
// Slots are whole coverage cells: see the header.
constexpr int kCell = engine::Texture2D::kCoverageCell;

// Rounds up to a multiple of kCell, and a multiple stays as it is. If a cell were 4 texels, 9
// would give (9 + 3) / 4 * 4 = 12 and 8 would give 8.
int wholeCells(int texels) {
    return (texels + kCell - 1) / kCell * kCell;
}

std::string rect(int x, int y, int w, int h) {
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}

std::string pair(int a, int b) {
    return "{" + std::to_string(a) + "," + std::to_string(b) + "}";
}

// Quotes may stay as they are because the results stand only between tags, not inside attributes.
// Going character by character keeps the ampersand of a new entity from being escaped again.
std::string xmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

const char* const kPlistHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n<dict>\n";

// Cuts the folder first, so a dot in a folder name is not taken for the start of an extension.
std::string stemOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool SheetPacker::trimBox(const PackPicture& picture, int* x, int* y, int* w, int* h) {
    const int pw = picture.width(), ph = picture.height();
    const std::vector<uint8_t>& px = picture.rgba();
    // These starting values lie outside the picture, so the first drawn pixel sets all four, and a
    // maxX still at -1 means that nothing was drawn.
    int minX = pw, minY = ph, maxX = -1, maxY = -1;
    for (int row = 0; row < ph; ++row) {
        const uint8_t* line = &px[static_cast<size_t>(row) * pw * 4];
        for (int col = 0; col < pw; ++col) {
            if (line[col * 4 + 3] == 0) continue;
            minX = std::min(minX, col);
            maxX = std::max(maxX, col);
            minY = std::min(minY, row);
            maxY = row;
        }
    }
    if (maxX < 0) return false;
    *x = minX;
    *y = minY;
    *w = maxX - minX + 1;
    *h = maxY - minY + 1;
    return true;
}

bool SheetPacker::pack(const std::vector<Picture>& pictures, const std::string& stem,
                       std::vector<Sheet>* sheets, std::vector<PackPicture>* pages, std::string* error) {
    sheets->clear();
    pages->clear();
    // These three lists get one entry each per picture kept, at the same index. The copy loop
    // joins them by that index, so a change that skips or reorders entries must do it in all
    // three.
    std::vector<AtlasPacker::Region> regions;
    std::vector<Frame> frames;
    std::vector<const PackPicture*> sources;
    for (const Picture& p : pictures) {
        Frame f;
        f.file = p.file;
        f.sourceWidth = p.pixels->width();
        f.sourceHeight = p.pixels->height();
        int x = 0, y = 0, w = 0, h = 0;
        if (!trimBox(*p.pixels, &x, &y, &w, &h)) continue;
        // One empty texel of margin where the picture has room: filtering at the frame's edge
        // then blends towards empty texels as it did in the loose picture.
        f.left = std::max(0, x - 1);
        f.top = std::max(0, y - 1);
        // The exclusive right edge less the left one. Pixels in columns 3 to 6 of a picture 10
        // wide have x = 3 and w = 4, so left is 2 and width is min(10, 8) - 2 = 6. A picture drawn
        // from side to side keeps left 0 and width 10.
        f.width = std::min(f.sourceWidth, x + w + 1) - f.left;
        f.height = std::min(f.sourceHeight, y + h + 1) - f.top;
        regions.push_back({p.file, wholeCells(f.width + 2 * kPad), wholeCells(f.height + 2 * kPad)});
        frames.push_back(f);
        sources.push_back(p.pixels);
    }
    if (regions.empty()) return true;
    std::vector<AtlasPacker::Page> placed;
    const std::string folder = folderOf(stem);
    if (!AtlasPacker::pack(&regions, stemOf(stem), &placed, error, 0)) return false;
    // A page ends where its last frame does: the pictures are not powers of two either (the
    // textures clamp and do not mipmap), and the empty rest of a power-of-two page would only
    // cost memory.
    std::vector<int> usedW(placed.size(), 1), usedH(placed.size(), 1);
    // r.width is the slot with its padding, so the cut keeps the padding of the outermost frames.
    for (const AtlasPacker::Region& r : regions) {
        usedW[r.page] = std::max(usedW[r.page], r.x + r.width);
        usedH[r.page] = std::max(usedH[r.page], r.y + r.height);
    }
    for (size_t p = 0; p < placed.size(); ++p) {
        Sheet sheet;
        // Takes the last four characters, the extension, off the page's file name. plistText later
        // builds the texture name from this same stem.
        sheet.plist = folder + placed[p].file.substr(0, placed[p].file.size() - 4) + ".plist";
        sheet.width = usedW[p];
        sheet.height = usedH[p];
        sheets->push_back(sheet);
        pages->emplace_back(sheet.width, sheet.height);
    }
    for (size_t i = 0; i < regions.size(); ++i) {
        Frame& f = frames[i];
        // The frame starts inside its slot, past the padding, so the loops below begin at -kPad to
        // reach the slot's first row and column.
        f.x = regions[i].x + kPad;
        f.y = regions[i].y + kPad;
        PackPicture& page = (*pages)[regions[i].page];
        const PackPicture& from = *sources[i];
        std::vector<uint8_t>& to = page.rgba();
        const std::vector<uint8_t>& src = from.rgba();
        // The padding (and the rest of the slot) holds the picture's own texels just outside the
        // frame, or, where the frame reaches the picture's edge, the edge repeated as clamped
        // sampling repeats it.
        for (int row = -kPad; row < regions[i].height - kPad; ++row) {
            // A frame with top 2 reads source row 1 for its padding row -1, while one with top 0
            // is clamped to row 0 and repeats it.
            const int sy = std::clamp(f.top + row, 0, f.sourceHeight - 1);
            for (int col = -kPad; col < regions[i].width - kPad; ++col) {
                const int sx = std::clamp(f.left + col, 0, f.sourceWidth - 1);
                const uint8_t* s = &src[(static_cast<size_t>(sy) * from.width() + sx) * 4];
                uint8_t* d = &to[(static_cast<size_t>(f.y + row) * page.width() + f.x + col) * 4];
                std::memcpy(d, s, 4);
            }
        }
        (*sheets)[regions[i].page].frames.push_back(f);
    }
    // Sorted by file name, so the order in the list does not depend on where the packer put the
    // frames.
    for (Sheet& sheet : *sheets)
        std::sort(sheet.frames.begin(), sheet.frames.end(),
                  [](const Frame& a, const Frame& b) { return a.file < b.file; });
    return true;
}

std::string SheetPacker::plistText(const Sheet& sheet) {
    std::string out = kPlistHead;
    out += "    <key>frames</key>\n    <dict>\n";
    for (const Frame& f : sheet.frames) {
        // The offset runs from the source's centre to the trimmed rectangle's, y up.
        const int ox2 = 2 * f.left + f.width - f.sourceWidth;
        // Both offsets are kept doubled so that half texels stay whole numbers. Source height 10,
        // top 1 and height 4 give 10 - 2 - 4 = 4, an offset of 2 upwards.
        const int oy2 = f.sourceHeight - 2 * f.top - f.height;
        const auto half = [](int twice) {
            std::string s = std::to_string(twice / 2);
            // Integer division loses the sign of -1 / 2, so -1 would print as 0.5 without the
            // added minus. -3 gives -1 and so -1.5 by itself.
            if (twice % 2) s = (twice < 0 && twice / 2 == 0 ? "-" : "") + s + ".5";
            return s;
        };
        out += "        <key>" + xmlText(f.file) + "</key>\n        <dict>\n";
        out += "            <key>frame</key>\n            <string>" + rect(f.x, f.y, f.width, f.height) +
               "</string>\n";
        out += "            <key>offset</key>\n            <string>{" + half(ox2) + "," + half(oy2) +
               "}</string>\n";
        out += "            <key>rotated</key>\n            <false/>\n";
        out += "            <key>sourceColorRect</key>\n            <string>" +
               rect(f.left, f.top, f.width, f.height) + "</string>\n";
        out += "            <key>sourceSize</key>\n            <string>" +
               pair(f.sourceWidth, f.sourceHeight) + "</string>\n";
        out += "        </dict>\n";
    }
    out += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
    out += "        <key>format</key>\n        <integer>2</integer>\n";
    out += "        <key>size</key>\n        <string>" + pair(sheet.width, sheet.height) + "</string>\n";
    out += "        <key>textureFileName</key>\n        <string>" + xmlText(stemOf(sheet.plist) + ".png") +
           "</string>\n";
    out += "    </dict>\n</dict>\n</plist>\n";
    return out;
}

std::string SheetPacker::indexText(const std::map<std::string, std::string>& sheetOfPicture) {
    std::string out = kPlistHead;
    out += "    <key>pictures</key>\n    <dict>\n";
    for (const auto& entry : sheetOfPicture)
        out += "        <key>" + xmlText(entry.first) + "</key>\n        <string>" + xmlText(entry.second) +
               "</string>\n";
    out += "    </dict>\n</dict>\n</plist>\n";
    return out;
}

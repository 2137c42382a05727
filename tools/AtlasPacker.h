#pragma once

#include <string>
#include <vector>

// Places the regions of one skeleton on atlas pages: tallest first on shelves, each page the
// smallest power of two (up to 2048) that holds what is left, one pixel apart so filtering never
// bleeds one region into the next. The same regions always give the same places.
class AtlasPacker {
public:
    struct Region {
        std::string name;
        int width = 0, height = 0;
        int x = 0, y = 0, page = 0;  // set by pack
    };
    struct Page {
        std::string file;  // the page picture, named "<stem>.png", "<stem>2.png", ...
        int width = 0, height = 0;
    };

    // False when a region is larger than a page can be. `gap` texels are left between regions (and
    // shelves): 1 for regions that filtering must not bleed into each other, 0 for regions that
    // carry their own padding.
    static bool pack(std::vector<Region>* regions, const std::string& stem, std::vector<Page>* pages,
                     std::string* error, int gap = 1);

    // The atlas text the skeleton runtime reads.
    static std::string atlasText(const std::vector<Region>& regions, const std::vector<Page>& pages);
};

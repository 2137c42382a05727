/*
 * Packs rectangles onto atlas pages and writes the text that describes them. pack sorts indices
 * instead of the regions, tries growing page sizes with place on a copy, then places for real and
 * repeats for what is left. atlasText relies on the page numbers and positions pack has stored, so
 * it has to come second, with the same regions and pages.
 */
#include "tools/AtlasPacker.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int kMaxPage = 2048;

// Shelf-places regions[order[from..]] on a w x h page; returns how many fit (in order).
size_t place(std::vector<AtlasPacker::Region>& regions, const std::vector<size_t>& order, size_t from, int w,
             int h, int page, int gap) {
    // x and y are the next free corner, shelf the tallest region on the current shelf. With w 16
    // and gap 1, a 10x8 region lands at 0,0 and moves x to 11; an 8x5 region would then end at 19,
    // so it opens a new shelf at y = 0 + 8 + 1 = 9.
    int x = 0, y = 0, shelf = 0;
    size_t i = from;
    for (; i < order.size(); ++i) {
        AtlasPacker::Region& r = regions[order[i]];
        if (x + r.width > w) {
            x = 0;
            y += shelf + gap;
            shelf = 0;
        }
        // Stops at the first region that does not fit instead of trying smaller ones, so the
        // placed regions are one unbroken run and the caller can go on from done + fit.
        if (r.width > w || y + r.height > h) break;
        r.x = x;
        r.y = y;
        r.page = page;
        x += r.width + gap;
        shelf = std::max(shelf, r.height);
    }
    return i - from;
}

}  // namespace

bool AtlasPacker::pack(std::vector<Region>* regions, const std::string& stem, std::vector<Page>* pages,
                       std::string* error, int gap) {
    pages->clear();
    std::vector<size_t> order(regions->size());
    std::iota(order.begin(), order.end(), 0);
    for (const Region& r : *regions) {
        // Also keeps the page loop below finite: a region within these limits fits on an empty
        // full page, so each page takes at least one.
        if (r.width < 1 || r.height < 1 || r.width > kMaxPage || r.height > kMaxPage) {
            *error = "region " + r.name + " needs a size of 1.." + std::to_string(kMaxPage) + " per side";
            return false;
        }
    }
    // Falling heights mean the first region on a shelf sets its height. Names settle equal
    // heights, and the stable sort keeps input order when the names match too.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Region &ra = (*regions)[a], &rb = (*regions)[b];
        if (ra.height != rb.height) return ra.height > rb.height;
        return ra.name < rb.name;
    });
    size_t done = 0;
    while (done < order.size()) {
        // The smallest square-ish page that takes every region left, else a full page.
        int w = 16, h = 16;
        size_t fit = 0;
        for (;;) {
            // Sizes that turn out too small write their positions into this copy, not into the
            // caller's regions.
            std::vector<Region> trial = *regions;
            fit = place(trial, order, done, w, h, static_cast<int>(pages->size()), gap);
            if (done + fit == order.size() || (w == kMaxPage && h == kMaxPage)) break;
            // Width grows first: 16x16, 32x16, 32x32, 64x32 and so on, up to 2048x2048, where the
            // loop ends even if regions are left over.
            if (w <= h) {
                w *= 2;
            } else {
                h *= 2;
            }
        }
        fit = place(*regions, order, done, w, h, static_cast<int>(pages->size()), gap);
        // The first page gets no number and the second gets 2, so stem "a" gives a.png, a2.png,
        // a3.png.
        const std::string number = pages->empty() ? "" : std::to_string(pages->size() + 1);
        pages->push_back({stem + number + ".png", w, h});
        done += fit;
    }
    return true;
}

std::string AtlasPacker::atlasText(const std::vector<Region>& regions, const std::vector<Page>& pages) {
    std::string out;
    for (size_t p = 0; p < pages.size(); ++p) {
        out += "\n" + pages[p].file + "\n";
        out += "size: " + std::to_string(pages[p].width) + "," + std::to_string(pages[p].height) + "\n";
        out += "format: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
        std::vector<const Region*> on;
        for (const Region& r : regions)
            if (r.page == static_cast<int>(p)) on.push_back(&r);
        // Entries follow the names, not the order of placement.
        std::stable_sort(on.begin(), on.end(),
                         [](const Region* a, const Region* b) { return a->name < b->name; });
        for (const Region* r : on) {
            const std::string size = std::to_string(r->width) + ", " + std::to_string(r->height);
            out += r->name + "\n  rotate: false\n  xy: " + std::to_string(r->x) + ", " +
                   std::to_string(r->y) + "\n  size: " + size + "\n  orig: " + size +
                   "\n  offset: 0, 0\n  index: -1\n";
        }
    }
    return out;
}

/*
 * Parses atlas text into pages and regions owned by one spAtlas. Reader cuts the text into lines,
 * and Parser decides from blank lines, indents and known keys whether a line names a page, names a
 * region or carries a value. A page is finished only after its last region has been read, because
 * the page hook can still change the pixel size by which texture coordinates are divided. A
 * failure leaves its reason in a per-thread string, and the half-built atlas is freed by the same
 * dispose call as a complete one.
 */
#include "skeleton/Atlas.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "skeleton/PageTexture.h"

namespace {

// One string per thread, so parsers on different threads do not overwrite each other's reason.
// spAtlas_getError returns a pointer into it, which the next create call on the same thread can
// invalidate.
thread_local std::string t_atlasError;

// A slice [begin, end) of the atlas text, usable only while that text lives; str() makes the copy
// that may be kept.
struct Line {
    const char* begin;
    const char* end;
    bool empty() const { return begin == end; }
    bool indented() const { return begin != end && (*begin == ' ' || *begin == '\t'); }
    std::string str() const { return std::string(begin, end); }
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Narrows the slice from both ends. A line of blanks shrinks to begin == end, which is how the
// parser recognises a page boundary.
Line trim(Line l) {
    while (l.begin < l.end && isSpace(*l.begin)) ++l.begin;
    while (l.end > l.begin && isSpace(l.end[-1])) --l.end;
    return l;
}

class Reader {
public:
    Reader(const char* text, int length) : _p(text), _end(text + length) {}
    bool next(Line& out) {
        if (_p >= _end) return false;
        const char* start = _p;
        // The search is bounded by _end, so the text needs no terminating zero. A last line
        // without a newline is still delivered, and a final newline adds no extra empty line.
        const char* nl = static_cast<const char*>(std::memchr(_p, '\n', static_cast<size_t>(_end - _p)));
        const char* stop = nl ? nl : _end;
        _p = nl ? nl + 1 : _end;
        ++_lineNumber;
        if (stop > start && stop[-1] == '\r') --stop;
        out = {start, stop};
        return true;
    }
    int lineNumber() const { return _lineNumber; }

private:
    const char* _p;
    const char* _end;
    int _lineNumber = 0;
};

// "key: a, b, c" -> key and up to four trimmed values. False when the line has no colon.
bool splitKeyValues(Line line, std::string& key, std::vector<std::string>& values) {
    line = trim(line);
    const char* colon =
        static_cast<const char*>(std::memchr(line.begin, ':', static_cast<size_t>(line.end - line.begin)));
    // The split is at the first colon, so later colons stay inside the values. On false, key and
    // values keep their old contents.
    if (!colon) return false;
    key = trim({line.begin, colon}).str();
    values.clear();
    const char* p = colon + 1;
    while (true) {
        const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(line.end - p)));
        const char* stop = comma ? comma : line.end;
        // Empty values are kept: "pad: 1,,2" gives "1", "" and "2", and "size:" gives one empty
        // value, which parseNumber then refuses.
        values.push_back(trim({p, stop}).str());
        if (!comma) break;
        p = comma + 1;
    }
    return true;
}

// Integer fields may be written with decimals ("64.000000"); the value is truncated.
bool parseNumber(const std::string& text, int& out) {
    if (text.empty()) return false;
    char* stop = nullptr;
    double v = std::strtod(text.c_str(), &stop);
    // Trailing text such as "12px" is refused. The range test is negated as a whole so that NaN,
    // which fails every comparison, is refused too; it also keeps the cast to int defined. "-3.7"
    // passes and becomes -3.
    if (stop == text.c_str() || *stop != '\0' || !(v > -1e9 && v < 1e9)) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseNumbers(const std::vector<std::string>& values, size_t count, int* out) {
    // The count must match exactly, so extra values fail just like missing ones. When a later
    // number is bad the earlier ones are already in out, which is why callers copy from it only
    // after success.
    if (values.size() != count) return false;
    for (size_t i = 0; i < count; ++i)
        if (!parseNumber(values[i], out[i])) return false;
    return true;
}

// Folds ASCII letters only, so the result does not depend on the locale.
bool equalsIgnoreCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool parseFormat(const std::string& s, spAtlasFormat& out) {
    // The order must follow spAtlasFormat from SP_ATLAS_ALPHA on, because the index is added to
    // that value: "RGB565" has index 3 and gives 1 + 3 = 4, which is SP_ATLAS_RGB565.
    static const char* const names[] = {"Alpha",    "Intensity", "LuminanceAlpha", "RGB565",
                                        "RGBA4444", "RGB888",    "RGBA8888"};
    for (int i = 0; i < 7; ++i)
        if (equalsIgnoreCase(s, names[i])) {
            out = static_cast<spAtlasFormat>(SP_ATLAS_ALPHA + i);
            return true;
        }
    return false;
}

bool parseFilter(const std::string& s, spAtlasFilter& out) {
    // Tied by index to spAtlasFilter from SP_ATLAS_NEAREST on; a name added to one must be added
    // to the other at the same place, and the loop bound raised.
    static const char* const names[] = {"Nearest",
                                        "Linear",
                                        "MipMap",
                                        "MipMapNearestNearest",
                                        "MipMapLinearNearest",
                                        "MipMapNearestLinear",
                                        "MipMapLinearLinear"};
    for (int i = 0; i < 7; ++i)
        if (equalsIgnoreCase(s, names[i])) {
            out = static_cast<spAtlasFilter>(SP_ATLAS_NEAREST + i);
            return true;
        }
    return false;
}

bool parseRepeat(const std::string& s, spAtlasWrap& u, spAtlasWrap& v) {
    // The axes named in the word repeat and the others clamp. An unknown word leaves u and v
    // unchanged.
    if (s == "none")
        u = v = SP_ATLAS_CLAMPTOEDGE;
    else if (s == "x")
        u = SP_ATLAS_REPEAT, v = SP_ATLAS_CLAMPTOEDGE;
    else if (s == "y")
        u = SP_ATLAS_CLAMPTOEDGE, v = SP_ATLAS_REPEAT;
    else if (s == "xy")
        u = v = SP_ATLAS_REPEAT;
    else
        return false;
    return true;
}

void computeUVs(spAtlasRegion& r) {
    const spAtlasPage& page = *r.page;
    // A page size that is not positive is replaced by 1, which avoids dividing by zero.
    float w = page.width > 0 ? static_cast<float>(page.width) : 1.f;
    float h = page.height > 0 ? static_cast<float>(page.height) : 1.f;
    r.u = r.x / w;
    r.v = r.y / h;
    // A turned region occupies height x width pixels of the page.
    int packedW = r.rotate ? r.height : r.width;
    int packedH = r.rotate ? r.width : r.height;
    // Example: a turned 30 x 60 region at (10, 20) on a 100 x 200 page covers 60 x 30 pixels, so
    // u2 = 70 / 100 = 0.7 and v2 = 50 / 200 = 0.25.
    r.u2 = (r.x + packedW) / w;
    r.v2 = (r.y + packedH) / h;
}

// State of one parse: _page is the page still being read, and the two seen flags describe the
// newest region. Pages and regions enter the atlas as soon as they are named, so disposing of it
// after a failure reaches them all.
class Parser {
public:
    Parser(spAtlas& atlas, const char* dir) : _atlas(atlas), _dir(dir ? dir : "") {}

    bool parse(const char* text, int length) {
        Reader reader(text, length);
        Line line;
        // The start of the text counts as a page boundary, so a file without the customary leading
        // empty line still has its first page.
        bool pageBoundary = true;
        spAtlasRegion* region = nullptr;
        bool inPageHeader = false;
        std::string key;
        std::vector<std::string> values;
        while (reader.next(line)) {
            if (trim(line).empty()) {
                pageBoundary = true;
                continue;
            }
            if (pageBoundary) {
                pageBoundary = false;
                // The last region is checked and the old page finished before _page is replaced,
                // since finishPage works on whatever _page points to.
                if (!checkRegion(region))
                    return fail(reader, "region without \"bounds\" (or \"xy\" and \"size\")");
                if (!finishPage()) return false;
                auto page = std::make_unique<spAtlasPage>();
                page->atlas = &_atlas;
                page->name = trim(line).str();
                page->path = _dir + page->name;
                // This raw pointer survives growth of the vector, which moves the unique_ptrs but
                // not the pages they own.
                _page = page.get();
                _atlas.pages.push_back(std::move(page));
                inPageHeader = true;
                // Keeps a value that follows the new page's name from landing in the last region
                // of the previous page.
                region = nullptr;
                continue;
            }
            // "size" is a key of both pages and regions; it means the page until the first region
            // name clears inPageHeader.
            if (inPageHeader && splitKeyValues(line, key, values) && isPageKey(key)) {
                if (!readPageValue(key, values)) return fail(reader, "bad page value", line);
                continue;
            }
            // Values are indented in older files; later exporters may leave the indent out, so a
            // known key counts as a value either way.
            if (splitKeyValues(line, key, values) && (line.indented() || isRegionKey(key))) {
                if (!region) return fail(reader, "a region value comes before any region name");
                if (!readRegionValue(*region, key, values)) return fail(reader, "bad region value", line);
                continue;
            }
            if (!checkRegion(region))
                return fail(reader, "region without \"bounds\" (or \"xy\" and \"size\")");
            inPageHeader = false;
            auto r = std::make_unique<spAtlasRegion>();
            r->name = trim(line).str();
            r->page = _page;
            region = r.get();
            // The flags are shared by all regions in turn, so the previous region must be checked
            // before they are reset here.
            _seenXY = _seenSize = false;
            _atlas.regions.push_back(std::move(r));
        }
        // The end of the text closes the last region and page, as no blank line need follow them.
        if (!checkRegion(region)) return fail(reader, "region without \"bounds\" (or \"xy\" and \"size\")");
        if (!finishPage()) return false;
        if (_atlas.pages.empty()) {
            t_atlasError = "atlas has no page";
            return false;
        }
        return true;
    }

private:
    static bool isPageKey(const std::string& key) {
        return key == "size" || key == "format" || key == "filter" || key == "repeat" || key == "pma" ||
               key == "scale";
    }

    static bool isRegionKey(const std::string& key) {
        static const char* const keys[] = {"rotate", "xy",      "size",  "orig", "offset",
                                           "bounds", "offsets", "split", "pad",  "index"};
        for (const char* k : keys)
            if (key == k) return true;
        return false;
    }

    // "bounds" sets both flags at once, while "xy" and "size" set one each, so either dialect
    // satisfies this. No region at all passes too.
    bool checkRegion(const spAtlasRegion* region) const { return !region || (_seenXY && _seenSize); }

    bool readPageValue(const std::string& key, const std::vector<std::string>& values) {
        if (key == "size") {
            int wh[2];
            if (!parseNumbers(values, 2, wh)) return false;
            _page->width = wh[0];
            _page->height = wh[1];
            return true;
        }
        if (key == "format") return values.size() == 1 && parseFormat(values[0], _page->format);
        if (key == "filter")
            return values.size() == 2 && parseFilter(values[0], _page->minFilter) &&
                   parseFilter(values[1], _page->magFilter);
        if (key == "repeat") return values.size() == 1 && parseRepeat(values[0], _page->uWrap, _page->vWrap);
        // Keys written by newer exporters ("pma", ...) do not change how this runtime draws.
        return true;
    }

    bool readRegionValue(spAtlasRegion& r, const std::string& key, const std::vector<std::string>& values) {
        int v[4];
        if (key == "rotate") {
            // "true" / "false", or (later exporters) degrees, of which a packer only writes 0 and 90.
            if (values.size() != 1) return false;
            if (values[0] == "true" || values[0] == "90")
                r.rotate = true;
            else if (values[0] == "false" || values[0] == "0")
                r.rotate = false;
            else
                return false;
        } else if (key == "bounds") {
            if (!parseNumbers(values, 4, v)) return false;
            r.x = v[0], r.y = v[1], r.width = v[2], r.height = v[3];
            _seenXY = _seenSize = true;
        } else if (key == "offsets") {
            if (!parseNumbers(values, 4, v)) return false;
            r.offsetX = v[0], r.offsetY = v[1], r.originalWidth = v[2], r.originalHeight = v[3];
        } else if (key == "xy") {
            if (!parseNumbers(values, 2, v)) return false;
            r.x = v[0], r.y = v[1];
            _seenXY = true;
        } else if (key == "size") {
            if (!parseNumbers(values, 2, v)) return false;
            r.width = v[0], r.height = v[1];
            _seenSize = true;
        } else if (key == "orig") {
            if (!parseNumbers(values, 2, v)) return false;
            r.originalWidth = v[0], r.originalHeight = v[1];
        } else if (key == "offset") {
            if (!parseNumbers(values, 2, v)) return false;
            r.offsetX = v[0], r.offsetY = v[1];
        } else if (key == "split" || key == "pad") {
            if (!parseNumbers(values, 4, v)) return false;
            (key == "split" ? r.splits : r.pads).assign(v, v + 4);
        } else if (key == "index") {
            if (!parseNumbers(values, 1, v)) return false;
            r.index = v[0];
        }
        // Other keys (written by newer exporters) carry nothing this runtime draws with.
        return true;
    }

    // Runs the page hook (which knows the real pixel size) and gives the page's regions their UVs.
    bool finishPage() {
        if (!_page) return true;
        spAtlasPage* page = _page;
        // Cleared first so that a page is finished once only; the atlas still owns it.
        _page = nullptr;
        // Has to come before computeUVs, which divides by the width and height the hook may have
        // updated.
        if (!_spAtlasPage_createTexture(page, page->path.c_str())) {
            t_atlasError = "atlas page image not found: " + page->path;
            return false;
        }
        for (auto& r : _atlas.regions) {
            if (r->page != page) continue;
            // With no original size given, the packed size stands in: a 32 x 16 region gets an
            // original size of 32 x 16.
            if (r->originalWidth == 0 && r->originalHeight == 0) {
                r->originalWidth = r->width;
                r->originalHeight = r->height;
            }
            computeUVs(*r);
        }
        return true;
    }

    bool fail(const Reader& reader, const char* what, Line line = {nullptr, nullptr}) {
        t_atlasError = std::string(what);
        if (line.begin) t_atlasError += " \"" + trim(line).str() + "\"";
        t_atlasError += " at line " + std::to_string(reader.lineNumber());
        return false;
    }

    spAtlas& _atlas;
    std::string _dir;
    spAtlasPage* _page = nullptr;
    bool _seenXY = false, _seenSize = false;
};

}  // namespace

spAtlas* spAtlas_create(const char* text, int length, const char* dir, void* rendererObject) {
    t_atlasError.clear();
    if (!text || length < 0) {
        t_atlasError = "no atlas text";
        engine::log("atlas: %s", t_atlasError.c_str());
        return nullptr;
    }
    auto* atlas = new spAtlas();
    atlas->rendererObject = rendererObject;
    Parser parser(*atlas, dir);
    if (!parser.parse(text, length)) {
        engine::log("atlas: %s", t_atlasError.c_str());
        spAtlas_dispose(atlas);
        return nullptr;
    }
    return atlas;
}

spAtlas* spAtlas_createFromFile(const char* path, void* rendererObject) {
    // Cleared here as well, because this function can fail before it reaches spAtlas_create.
    t_atlasError.clear();
    if (!path) {
        t_atlasError = "no atlas path";
        engine::log("atlas: %s", t_atlasError.c_str());
        return nullptr;
    }
    int length = 0;
    char* data = _spUtil_readFile(path, &length);
    if (!data) {
        t_atlasError = std::string("cannot read atlas file: ") + path;
        engine::log("atlas: %s", t_atlasError.c_str());
        return nullptr;
    }
    const char* slash = std::strrchr(path, '/');
    // The slash is kept because page names are appended directly: "ui/hero.atlas" gives "ui/", and
    // a bare "hero.atlas" gives "".
    std::string dir = slash ? std::string(path, static_cast<size_t>(slash - path + 1)) : std::string();
    spAtlas* atlas = spAtlas_create(data, length, dir.c_str(), rendererObject);
    // The parser has copied what it keeps into strings, so the buffer can go while the atlas lives
    // on.
    delete[] data;
    return atlas;
}

// Linear, case-sensitive search; of regions with equal names the first in the text wins. The
// result belongs to the atlas and dies with it.
spAtlasRegion* spAtlas_findRegion(const spAtlas* atlas, const char* name) {
    if (!atlas || !name) return nullptr;
    for (const auto& r : atlas->regions)
        if (r->name == name) return r.get();
    return nullptr;
}

void spAtlas_dispose(spAtlas* atlas) {
    if (!atlas) return;
    // The hook needs the page object, so it runs before the delete. After a failed parse it also
    // gets pages for which no texture was created, and it must cope with those.
    for (auto& page : atlas->pages) _spAtlasPage_disposeTexture(page.get());
    delete atlas;
}

const char* spAtlas_getError() {
    return t_atlasError.c_str();
}

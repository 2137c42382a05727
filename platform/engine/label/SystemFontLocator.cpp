/*
 * Turns a family name into a font file path and face index by asking fontconfig once per name and
 * remembering the answer. One mutex covers the whole lookup, so the shared map and the lazily
 * loaded configuration are touched by one thread at a time. Only successful matches are
 * remembered; a failed name is searched again on the next call.
 */
#include "engine/label/SystemFontLocator.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

#include "engine/base/Log.h"

namespace engine {

const char* const SystemFontLocator::DEFAULT_FAMILY = "DejaVu Sans";
const char* const SystemFontLocator::CJK_FAMILY = "WenQuanYi Micro Hei";

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}

// Matching walks the whole font list; labels ask for the same few families over and over.
std::map<std::string, SystemFontLocator::Match>& cache() {
    static std::map<std::string, SystemFontLocator::Match> c;
    return c;
}

}  // namespace

bool SystemFontLocator::find(const std::string& family, Match* match) {
    const std::string name = family.empty() ? DEFAULT_FAMILY : family;
    std::lock_guard<std::mutex> guard(lock());
    auto found = cache().find(name);
    if (found != cache().end()) {
        *match = found->second;
        return true;
    }
    // Loaded on the first lookup that reaches this line and kept for the process. A null result is
    // kept too, so later calls fail without another attempt.
    static FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        log("SystemFontLocator: fontconfig did not load its configuration");
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Both substitutions must run before the match: they apply the configured aliases and fill in
    // defaults for the properties the pattern leaves out.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* best = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    Match m;
    FcChar8* file = nullptr;
    bool ok = best && FcPatternGetString(best, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        // The string belongs to the matched pattern, so it is copied before that pattern is
        // destroyed below.
        m.file = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(best, FC_INDEX, 0, &index) == FcResultMatch) m.faceIndex = index;
    }
    if (best) FcPatternDestroy(best);
    if (!ok) {
        log("SystemFontLocator: no font found for \"%s\"", name.c_str());
        return false;
    }
    cache()[name] = m;
    *match = m;
    return true;
}

}  // namespace engine

/*
 * Builds a resource pack from a source folder and its manifest: plain files are copied, while
 * pictures, sheets, layouts, skeletons, particle lists, font pages and sounds are generated.
 * Everything is made in a staging folder beside the output and takes the output's place only once
 * the whole run has succeeded. One object carries the run's state: the map of made files, the
 * picture set and the current origin are shared by its steps, and each step stops the run on
 * failure. Their order matters: sources are read before pictures are drawn, sheets reuse the drawn
 * pixels, references are checked near the end, and enciphering comes last.
 */
#include "tools/PackBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "core/ResourceKeySetting.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/json/Json.h"
#include "engine/label/BMFontConfiguration.h"
#include "engine/math/Geometry.h"
#include "engine/value/GeometryFromString.h"
#include "engine/value/Value.h"
#include "tables/SoundTemplate.h"
#include "tools/AtlasPacker.h"
#include "tools/FileEncipher.h"
#include "tools/LayoutWriter1x.h"
#include "tools/LayoutWriter2x.h"
#include "tools/PackJson.h"
#include "tools/PackPicture.h"
#include "tools/PackSound.h"
#include "tools/ParticleSource.h"
#include "tools/PictureLook.h"
#include "tools/PictureSet.h"
#include "tools/ScreenSource.h"
#include "tools/SheetPacker.h"
#include "tools/SkeletonSource.h"
#include "tools/SourceRepeat.h"

namespace fs = std::filesystem;

namespace {

// Largest page side taken from a sheet, atlas or font description, inclusive: 4096 passes and 4097
// fails. It is tested before the page picture is created, so a wrong size line ends in a message
// instead of a huge allocation.
constexpr int kMaxSide = 4096;

// Top folders of the source tree that hold compact sources: they are expanded, never copied.
const char* const kScreenFolder = "screens";
const char* const kPictureFolder = "pictures";
const char* const kSkeletonFolder = "skeletons";
const char* const kEmitterFolder = "emitters";
// copySources compares the first component of each path with this list. A new kind of compact
// source needs its folder here too, or its files are copied into the pack as they stand.
const char* const kSourceFolders[] = {kScreenFolder, kPictureFolder, kSkeletonFolder, kEmitterFolder};

// Logs the reason and returns false, so a caller can report and leave in one statement. Some
// callers call it again after a failed helper to add which source was at work, so one failure may
// log two lines.
bool fail(const std::string& what) {
    engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "PackBuilder", what.c_str());
    return false;
}

// Binary mode keeps the bytes as they are, with no line-end translation. An empty file is a
// success with empty text; only a file that cannot be opened or a read error gives false.
bool readText(const fs::path& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Keeps the closing slash so a file name can be appended directly: "ui/a.plist" gives "ui/", and
// "a.plist" gives an empty string, which also joins correctly.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Strips spaces and tabs only. Text made of nothing else gives an empty string; that case is
// tested first because the substring below needs a valid start.
std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Drops the folders and the last extension: "ui/hero.idle.png" gives "hero.idle". A dot in first
// place does not start an extension, so ".keep" stays whole.
std::string stemOf(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// One run of the builder: the staging folder and the files made so far (each exactly once).
class Build {
public:
    Build(const fs::path& source, const fs::path& staging) : _source(source), _staging(staging) {}

    bool run(Json* manifest, const std::string& manifestText, const std::string& key);

private:
    bool claim(const std::string& packPath, const char* what);
    bool copySources();
    bool copySystemFiles(Json* list);
    bool readSources(const char* folder, std::vector<std::pair<std::string, std::string>>* sources);
    bool collectPictures(const std::string& manifestText);
    bool readScreens();
    bool makePictures();
    bool writeLayouts();
    bool makeSkeletons();
    bool readEmitters();
    bool writeEmitters();
    bool checkReferences();
    bool writeIndex();
    bool writeText(const std::string& packPath, const std::string& text, const char* what);
    bool makeSheets(Json* list);
    void planScreenSheets(Json* encipherList);
    bool makeScreenSheets();
    bool makeAtlasPages(Json* list);
    bool makeFontPages(Json* list);
    bool makeSounds(Json* list);
    bool makeTableSounds();
    bool writeSound(const std::string& file, double frequency, int ms);
    bool encipher(Json* list, const std::string& key);
    bool savePicture(const PackPicture& picture, const std::string& packPath);
    PackPicture region(int w, int h, const std::string& label) const;

    fs::path _source;
    fs::path _staging;
    std::string _labelFont;             // full path inside the staging folder
    std::vector<std::string> _credits;  // the makers of what the pictures draw from
    // Every text drawn on a picture: the file, whether the picture is only a shape and that word,
    // and where and in which ink it went. Reviewers and the pack's tests read it from pack.json.
    struct DrawnText {
        std::string file;
        // Set from the look having no layers, both for whole pictures and for skeleton regions.
        bool flat = false;
        // The box is in pixels of the saved file, not of the part the text was drawn on; noteTexts
        // makes that shift for parts placed on an atlas page.
        PackPicture::LabelMark mark;
    };
    std::vector<DrawnText> _texts;
    void noteTexts(const std::string& file, bool flat, const std::vector<PackPicture::LabelMark>& marks,
                   int dx, int dy);
    // Filled by claim alone. Besides feeding the index, its keys answer whether a file is in the
    // pack for checkReferences, makeTableSounds and encipher, so a file written without a claim
    // would be unknown to all three.
    std::map<std::string, std::string> _made;  // every file made, and the source it came from
    // What claim records as the source of the next file. A step sets it before claiming; otherwise
    // the file would be put down to whatever the step before was working on.
    std::string _origin = PackBuilder::kManifestName;
    PictureSet _pictures;
    std::vector<ScreenSource> _screens;
    std::vector<ParticleSource> _emitters;
    // Filled by makeSheets and keyed by the sheet's pack path, the same form in which a screen
    // lists its sheets. Sheets packed at build time are not entered here.
    std::map<std::string, std::set<std::string>> _sheetFrames;  // frame names per sheet
    // Pictures packed into sheets at build time: the sheet (stem) of each, and their drawn pixels.
    std::map<std::string, std::string> _sheetGroupOf;
    std::map<std::string, std::string> _sheetOrigin;  // sheet stem -> the screen source it is told of
    // Filled by makePictures with just the pictures that planScreenSheets chose. makeScreenSheets
    // hands out pointers into this map while packing and empties it afterwards to release the
    // pixels.
    std::map<std::string, PackPicture> _drawnForSheets;
    // Animation and skin names of each skeleton made from a source, by its JSON's pack path.
    std::map<std::string, std::set<std::string>> _skeletonAnimations, _skeletonSkins;
};

// Gate that pack files pass before they are written: the path must stay inside the pack and be
// new. It also makes the parent folder, so a caller can open or save the file straight away. The
// path is recorded before the write itself, which is acceptable because a failed write ends the
// run and the staging folder is then removed.
bool Build::claim(const std::string& packPath, const char* what) {
    if (!PackBuilder::isPackPath(packPath))
        return fail(std::string(what) + " path leaves the pack: " + packPath);
    // The emplace both tests and records. The look at the disk catches what the map does not hold:
    // the marker file, and two names differing only in letter case on a file system that ignores
    // case.
    if (!_made.emplace(packPath, _origin).second || fs::exists(_staging / packPath))
        return fail(std::string(what) + " would overwrite a file already in the pack: " + packPath);
    std::error_code ec;
    fs::create_directories((_staging / packPath).parent_path(), ec);
    if (ec) return fail("cannot make the folder of " + packPath);
    return true;
}

// Copies the tree file by file, keeping relative paths. It runs first, so a generated file that
// has the name of a copied one is refused by claim, not written over it.
bool Build::copySources() {
    std::error_code ec;
    // The error code overloads are used so that a listing error ends the loop instead of throwing.
    // The code outlives the loop, and the last line turns it into a failure; without that a
    // half-listed tree would pass as complete.
    for (fs::recursive_directory_iterator it(_source, ec), end; it != end && !ec; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const fs::path relative = fs::relative(it->path(), _source);
        // Dot files are the source tree's own (folder keepers, editor state), not resources.
        if (relative.filename().string()[0] == '.') continue;
        // The whole relative path is compared, so only the manifest at the root is left out. A
        // file of the same name in a deeper folder is copied like the others.
        if (relative == PackBuilder::kManifestName) continue;
        // First component of the path: "pictures/ui/a.json" gives "pictures". For a file at the
        // root it is the file's own name.
        const std::string top = relative.begin()->string();
        if (std::any_of(std::begin(kSourceFolders), std::end(kSourceFolders),
                        [&](const char* folder) { return top == folder; }))
            continue;
        // Forward slashes on every platform, which is the form isPackPath demands: it refuses a
        // path holding a backslash.
        const std::string name = relative.generic_string();
        _origin = name;
        if (!claim(name, "source")) return false;
        fs::copy_file(it->path(), _staging / relative, ec);
        if (ec) return fail("cannot copy " + name);
    }
    return ec ? fail("cannot list " + _source.string()) : true;
}

// Brings in files from the building machine. "from" is used as written, so a relative one counts
// from the working directory, while "file" has to pass claim as a pack path. An entry without
// "file" gives an empty path, which claim refuses. No list means nothing to copy.
bool Build::copySystemFiles(Json* list) {
    for (Json* item = list ? list->child : nullptr; item; item = item->next) {
        const std::string file = Json_getString(item, "file", "");
        const std::string from = Json_getString(item, "from", "");
        _origin = PackBuilder::kManifestName;
        if (!claim(file, "system file")) return false;
        std::error_code ec;
        fs::copy_file(from, _staging / file, ec);
        if (ec) return fail("cannot copy " + from + " to " + file + " (" + ec.message() + ")");
    }
    return true;
}

// Expects that the caller has claimed the path already, since claim makes the folder the file goes
// into.
bool Build::savePicture(const PackPicture& picture, const std::string& packPath) {
    if (!picture.savePng((_staging / packPath).string())) return fail("cannot write " + packPath);
    return true;
}

// Moves each mark from the picture it was drawn on to the saved file. A mark at (5, 3) in a region
// placed at (100, 40) is noted at (105, 43). The marks are taken by copy, so the caller's list is
// unchanged.
void Build::noteTexts(const std::string& file, bool flat, const std::vector<PackPicture::LabelMark>& marks,
                      int dx, int dy) {
    for (PackPicture::LabelMark mark : marks) {
        mark.x += dx;
        mark.y += dy;
        _texts.push_back({file, flat, mark});
    }
}

// A plain rectangle in a colour derived from the label, with the label written across it. Used for
// sheet frames and atlas regions, of which the source describes only name and place. It asks for
// no label marks, so these words do not appear among the index's texts.
PackPicture Build::region(int w, int h, const std::string& label) const {
    PackPicture picture(w, h);
    const PackPicture::Color color = PackPicture::colorForName(label);
    picture.fillShape(0, 0, w, h, PackPicture::Shape::Rect, color);
    picture.drawLabel(0, 0, w, h, label, _labelFont);
    return picture;
}

// Every source file of one folder of the tree (recursively), by pack-style name, in name order so
// the pack comes out the same on every machine.
bool Build::readSources(const char* folder, std::vector<std::pair<std::string, std::string>>* sources) {
    const fs::path root = _source / folder;
    // A source tree need not have every folder; a missing one just means no sources of that kind.
    if (!fs::is_directory(root)) return true;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; it != end && !ec; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        if (it->path().filename().string()[0] == '.') continue;
        // The name is relative to the source root, not to the folder read, so it keeps the folder:
        // "screens/menu.json". It is used in messages and as the origin of what the source makes.
        names.push_back(fs::relative(it->path(), _source).generic_string());
    }
    if (ec) return fail("cannot list " + root.string());
    // Directory iteration has no specified order, so names are gathered first and the files are
    // read only after sorting.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string text;
        if (!readText(_source / name, &text)) return fail("cannot read " + name);
        sources->emplace_back(name, std::move(text));
    }
    return true;
}

// Gathers picture descriptions from the manifest, the picture files, the screens and the emitters,
// so screens and emitters must be loaded before. The manifest text is parsed a second time here
// because repeats are expanded on rapidjson values, while the rest of the run reads the other JSON
// tree.
bool Build::collectPictures(const std::string& manifestText) {
    std::string error;
    rapidjson::Document manifest;
    if (!PackJson::parse(manifestText, &manifest, &error)) return fail("manifest: " + error);
    const auto addList = [&](const rapidjson::Value& list, const std::string& origin) {
        // Owns the memory that the expanded list is built in. It is declared before that list so
        // that it is destroyed after it.
        rapidjson::Document scratch;
        rapidjson::Value expanded(rapidjson::kArrayType);
        if (!SourceRepeat::expand(list, &expanded, scratch.GetAllocator(), &error))
            return fail(origin + ": " + error);
        // Made anew for each list, so it catches repeats within one list only. The same file
        // described in two lists gets past it, and the picture set's add decides whether that is
        // accepted.
        std::set<std::string> listed;
        for (const rapidjson::Value& entry : expanded.GetArray()) {
            PictureSet::Entry desc;
            if (!PictureSet::parse(entry, 0, 0, origin, &desc, &error) || !_pictures.add(desc, &error))
                return fail(origin + ": " + error);
            // One list naming a file twice is a slip (a copied entry not renamed), whatever the look.
            if (!listed.insert(desc.file).second)
                return fail(origin + ": picture " + desc.file + " is listed twice");
        }
        return true;
    };
    // The manifest may do without pictures, whereas a picture file must hold that one member and
    // nothing else, so a misspelt or extra member there is reported.
    if (manifest.IsObject() && manifest.HasMember("pictures") &&
        !addList(manifest["pictures"], PackBuilder::kManifestName))
        return false;
    std::vector<std::pair<std::string, std::string>> files;
    if (!readSources(kPictureFolder, &files)) return false;
    for (const auto& file : files) {
        rapidjson::Document doc;
        if (!PackJson::parse(file.second, &doc, &error)) return fail(file.first + ": " + error);
        if (!doc.IsObject() || !doc.HasMember("pictures") || doc.MemberCount() != 1)
            return fail(file.first + ": a picture file is {\"pictures\": [...]}");
        if (!addList(doc["pictures"], file.first)) return false;
    }
    // Screens and emitters are added after the lists, so when their description is refused the
    // message names the screen or emitter that brought it.
    for (const ScreenSource& screen : _screens) {
        for (const PictureSet::Entry& desc : screen.pictures())
            if (!_pictures.add(desc, &error)) return fail(screen.sourceName() + ": " + error);
    }
    for (const ParticleSource& emitter : _emitters) {
        for (const PictureSet::Entry& desc : emitter.pictures())
            if (!_pictures.add(desc, &error)) return fail(emitter.sourceName() + ": " + error);
    }
    return true;
}

// Loads every screen in place, in name order. planScreenSheets uses the position in this vector as
// the screen's identity and relies on the lowest position being the first name.
bool Build::readScreens() {
    std::vector<std::pair<std::string, std::string>> files;
    if (!readSources(kScreenFolder, &files)) return false;
    _screens.resize(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::string error;
        if (!_screens[i].load(files[i].second, files[i].first, &error)) return fail(error);
    }
    return true;
}

// Draws each collected picture once and saves it as a loose file. planScreenSheets must have run,
// since its choice decides which pixels are kept for packing.
bool Build::makePictures() {
    for (const auto& entry : _pictures.all()) {
        const PictureSet::Entry& desc = entry.second;
        _origin = desc.origin;
        if (!claim(desc.file, "picture")) return false;
        PackPicture picture(desc.width, desc.height);
        std::string error;
        std::vector<PackPicture::LabelMark> marks;
        if (!desc.look.draw(&picture, _labelFont, &error, &marks))
            return fail(desc.origin + ": " + desc.file + ": " + error);
        // The picture is the whole file here, so its marks need no shift.
        noteTexts(desc.file, !desc.look.layered(), marks, 0, 0);
        if (!savePicture(picture, desc.file)) return false;
        // The picture is moved away, so this has to follow the save. Sheets are later packed from
        // these same pixels, with no second drawing.
        if (_sheetGroupOf.count(desc.file)) _drawnForSheets.emplace(desc.file, std::move(picture));
    }
    return true;
}

// Claims and writes in one step; sounds pass through here too, so the size is given explicitly and
// zero bytes are kept. The stream is closed before it is tested, because a full disk may show only
// when the last buffered bytes go out.
bool Build::writeText(const std::string& packPath, const std::string& text, const char* what) {
    if (!claim(packPath, what)) return false;
    std::ofstream out(_staging / packPath, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return out ? true : fail("cannot write " + packPath);
}

// Generation 1 goes to the first writer and any other number to the second. Both look up pictures
// in the collected set, so this must come after collectPictures.
bool Build::writeLayouts() {
    for (const ScreenSource& screen : _screens) {
        std::string text, error;
        const bool ok = screen.generation() == 1 ? LayoutWriter1x::write(screen, _pictures, &text, &error)
                                                 : LayoutWriter2x::write(screen, _pictures, &text, &error);
        if (!ok) return fail(error);
        _origin = screen.sourceName();
        if (!writeText(screen.file(), text, "layout")) return fail("written by " + screen.sourceName());
    }
    return true;
}

// Kept apart from writing because the emitters' pictures and textures are needed early:
// collectPictures adds the first, and planScreenSheets keeps the second out of sheets.
bool Build::readEmitters() {
    std::vector<std::pair<std::string, std::string>> files;
    if (!readSources(kEmitterFolder, &files)) return false;
    _emitters.resize(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::string error;
        if (!_emitters[i].load(files[i].second, files[i].first, &error)) return fail(error);
    }
    return true;
}

// Writes only the particle lists. The texture an emitter names has to come from a picture or a
// copied file, which checkReferences verifies later.
bool Build::writeEmitters() {
    for (const ParticleSource& emitter : _emitters) {
        _origin = emitter.sourceName();
        if (!writeText(emitter.file(), emitter.plist(), "particle list"))
            return fail("written by " + emitter.sourceName());
    }
    return true;
}

// Makes the skeleton JSON, the atlas text and the atlas pages from each source. Text and pages
// come from the same placed regions, so the coordinates the runtime reads match where the pixels
// were put.
bool Build::makeSkeletons() {
    std::vector<std::pair<std::string, std::string>> files;
    if (!readSources(kSkeletonFolder, &files)) return false;
    for (const auto& file : files) {
        SkeletonSource skeleton;
        std::string error;
        if (!skeleton.load(file.second, file.first, &error)) return fail(error);
        for (const auto& a : skeleton.animations()) _skeletonAnimations[skeleton.file()].insert(a.first);
        // The entry is made even when there are no skins, so the skeleton counts as known and a
        // screen asking it for a skin is refused in checkReferences.
        _skeletonSkins[skeleton.file()].insert(skeleton.skins().begin(), skeleton.skins().end());
        // The two vectors of each pair run in parallel: the same index means the same region, once
        // as a placement and once as its source with the look to draw. Any reordering of one
        // without the other would draw pictures into wrong places.
        std::vector<AtlasPacker::Region> regions, ownPage;
        std::vector<const SkeletonSource::Region*> sources, ownSources;
        for (const SkeletonSource::Region& r : skeleton.regions()) {
            (r.page.empty() ? regions : ownPage).push_back({r.name, r.width, r.height});
            (r.page.empty() ? sources : ownSources).push_back(&r);
        }
        std::vector<AtlasPacker::Page> pages;
        const std::string stem = stemOf(skeleton.file());
        // Packing is skipped when every region has its own page; the page list then starts empty
        // and own pages count from 0.
        if (!regions.empty() && !AtlasPacker::pack(&regions, stem, &pages, &error))
            return fail(file.first + ": " + error);
        // Regions with a page of their own fill it exactly, after the packed pages.
        for (size_t i = 0; i < ownPage.size(); ++i) {
            // claim would refuse such a page as well, but testing here lets the message name the
            // region at fault and comes before anything of this skeleton is written.
            if (!PackBuilder::isPackPath(folderOf(skeleton.file()) + ownSources[i]->page))
                return fail(file.first + ": region " + ownSources[i]->name + " has a page outside the pack");
            // The number is taken before the page is added, so it is the new page's index. With
            // two packed pages, 0 and 1, the first region of its own gets page 2.
            ownPage[i].page = static_cast<int>(pages.size());
            pages.push_back({ownSources[i]->page, ownPage[i].width, ownPage[i].height});
            regions.push_back(ownPage[i]);
            sources.push_back(ownSources[i]);
        }
        _origin = file.first;
        if (!writeText(skeleton.file(), skeleton.json(), "skeleton") ||
            !writeText(skeleton.atlasFile(), AtlasPacker::atlasText(regions, pages), "atlas"))
            return fail("written by " + file.first);
        // Goes through all regions once per page and draws those placed on it. Each part is drawn
        // on a picture of its own size and then copied in, so a look works in its own coordinates
        // wherever the region lies.
        for (size_t p = 0; p < pages.size(); ++p) {
            PackPicture page(pages[p].width, pages[p].height);
            for (size_t i = 0; i < regions.size(); ++i) {
                if (regions[i].page != static_cast<int>(p)) continue;
                const SkeletonSource::Region& r = *sources[i];
                PackPicture part(r.width, r.height);
                std::vector<PackPicture::LabelMark> marks;
                if (!r.look.draw(&part, _labelFont, &error, &marks))
                    return fail(file.first + ": region " + r.name + ": " + error);
                noteTexts(folderOf(skeleton.file()) + pages[p].file, !r.look.layered(), marks, regions[i].x,
                          regions[i].y);
                page.blit(part, regions[i].x, regions[i].y, PackPicture::Turn::None);
            }
            const std::string pagePath = folderOf(skeleton.file()) + pages[p].file;
            if (!claim(pagePath, "atlas page") || !savePicture(page, pagePath)) return false;
        }
    }
    return true;
}

// Run once everything is made: a screen that names a file the pack lacks would only show up as a
// missing node when the game runs.
bool Build::checkReferences() {
    // Three kinds of reference name something inside a file and are looked up in what the earlier
    // steps noted, a sprite frame is sought in the screen's sheets, and any other kind must be a
    // made file. The first miss ends the run with the screen and node in the message.
    for (const ScreenSource& screen : _screens) {
        for (const ScreenSource::Reference& ref : screen.references()) {
            if (ref.what == "skeleton animation" || ref.what == "skeleton skin") {
                const auto& names = ref.what == "skeleton skin" ? _skeletonSkins : _skeletonAnimations;
                auto found = names.find(ref.file);
                // A skeleton copied as it is keeps its own counsel.
                if (found == names.end() || found->second.count(ref.name)) continue;
                return fail(screen.sourceName() + ": node \"" + ref.node + "\": " + ref.file + " has no " +
                            (ref.what == "skeleton skin" ? "skin" : "animation") + " \"" + ref.name + "\"");
            }
            if (ref.what == "layout animation") {
                auto nested = std::find_if(_screens.begin(), _screens.end(),
                                           [&](const ScreenSource& s) { return s.file() == ref.file; });
                // A layout that no screen source wrote has no animation names known here, so the
                // reference is passed over.
                if (nested == _screens.end()) continue;
                const auto& animations = nested->animations();
                if (std::any_of(animations.begin(), animations.end(),
                                [&](const ScreenSource::Animation& a) { return a.name == ref.name; }))
                    continue;
                return fail(screen.sourceName() + ": node \"" + ref.node + "\": " + ref.file +
                            " has no animation \"" + ref.name + "\"");
            }
            // For this kind the reference's file is a frame name, not a path. One sheet of the
            // screen having it is enough. The lookup adds an empty set for a sheet that makeSheets
            // did not read, which simply counts as holding no frame.
            if (ref.what == "sprite frame") {
                const auto& sheets = screen.sheets();
                if (std::any_of(sheets.begin(), sheets.end(),
                                [&](const std::string& s) { return _sheetFrames[s].count(ref.file) > 0; }))
                    continue;
                return fail(screen.sourceName() + ": node \"" + ref.node +
                            "\": no sheet of the screen has the frame " + ref.file);
            }
            // Copied files count as well as generated ones, since both were claimed. For a picture
            // packed into a sheet the loose file satisfies this.
            if (_made.count(ref.file)) continue;
            return fail(screen.sourceName() + ": node \"" + ref.node + "\": " + ref.what + " " + ref.file +
                        " is not in the pack (declare it, or add the file)");
        }
    }
    for (const ParticleSource& emitter : _emitters) {
        if (!_made.count(emitter.texture()))
            return fail(emitter.sourceName() + ": texture " + emitter.texture() + " is not in the pack");
    }
    return true;
}

// The pack's own index: which layout each screen source wrote and the pictures it shows, so a
// preloader or a reviewer can see what a screen needs without reading the layout.
bool Build::writeIndex() {
    rapidjson::StringBuffer buffer;
    PackJson::Writer w(buffer);
    PackJson::setUp(&w);
    w.StartObject();
    w.Key("credits");
    w.StartArray();
    for (const std::string& credit : _credits) w.String(credit.c_str());
    w.EndArray();
    w.Key("texts");
    w.StartArray();
    for (const DrawnText& t : _texts) {
        w.StartObject();
        w.Key("file");
        w.String(t.file.c_str());
        w.Key("text");
        w.String(t.mark.text.c_str());
        w.Key("flat");
        w.Bool(t.flat);
        w.Key("box");
        w.StartArray();
        // Order within the array is x, y, width, height; the ink below is red, green, blue.
        // Readers of the index depend on this order because the values carry no names.
        for (int v : {t.mark.x, t.mark.y, t.mark.w, t.mark.h}) w.Int(v);
        w.EndArray();
        w.Key("ink");
        w.StartArray();
        for (int v : {t.mark.ink.r, t.mark.ink.g, t.mark.ink.b}) w.Int(v);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("layouts");
    w.StartArray();
    for (const ScreenSource& screen : _screens) {
        w.StartObject();
        w.Key("file");
        w.String(screen.file().c_str());
        w.Key("source");
        w.String(screen.sourceName().c_str());
        w.Key("generation");
        w.Int(screen.generation());
        // A set, so a picture used by several nodes of the screen is listed once, and in name
        // order.
        std::set<std::string> pictures;
        for (const ScreenSource::Reference& ref : screen.references())
            if (ref.what == "picture") pictures.insert(ref.file);
        w.Key("pictures");
        w.StartArray();
        for (const std::string& p : pictures) w.String(p.c_str());
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("made");
    w.StartObject();
    // The index does not list itself: its own claim comes in writeText, after this map has been
    // written out. It therefore has to run after every step that makes a file.
    for (const auto& made : _made) {
        w.Key(made.first.c_str());
        w.String(made.second.c_str());
    }
    w.EndObject();
    w.EndObject();
    _origin = "mirel_pack";
    return writeText(PackBuilder::kIndexName, std::string(buffer.GetString(), buffer.GetSize()) + "\n",
                     "index");
}

// Draws a page for each sheet description listed in the manifest. The description is read from the
// source tree and itself reaches the pack through copySources; only its page picture is made here.
// An entry that is not a string becomes an empty path and is refused.
bool Build::makeSheets(Json* list) {
    for (Json* item = list ? list->child : nullptr; item; item = item->next) {
        const std::string plist = item->valueString ? item->valueString : "";
        if (!PackBuilder::isPackPath(plist)) return fail("sheet path leaves the pack: " + plist);
        const engine::ValueMap sheet =
            engine::FileUtils::getInstance()->getValueMapFromFile((_source / plist).string());
        auto frames = sheet.find("frames");
        auto metadata = sheet.find("metadata");
        if (frames == sheet.end() || metadata == sheet.end() ||
            frames->second.getType() != engine::Value::Type::MAP ||
            metadata->second.getType() != engine::Value::Type::MAP)
            return fail("sheet " + plist + " has no frames or metadata");
        const engine::ValueMap& meta = metadata->second.asValueMap();
        auto textureName = meta.find("textureFileName");
        auto sizeText = meta.find("size");
        if (textureName == meta.end() || sizeText == meta.end())
            return fail("sheet " + plist + " has no texture or size");
        const engine::Size size = engine::SizeFromString(sizeText->second.asString());
        // The size text is read as floating numbers and cut to whole pixels; a size that cannot be
        // used falls to the range test below.
        const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
        if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
            return fail("sheet " + plist + " size is out of range");
        PackPicture page(w, h);
        for (const auto& frame : frames->second.asValueMap()) {
            if (frame.second.getType() != engine::Value::Type::MAP) continue;
            const engine::ValueMap& f = frame.second.asValueMap();
            // Format 2 and format 3 names for the same two facts.
            auto rect = f.count("frame") ? f.find("frame") : f.find("textureRect");
            auto rotated = f.count("rotated") ? f.find("rotated") : f.find("textureRotated");
            if (rect == f.end())
                return fail("sheet " + plist + " frame " + frame.first + " has no rectangle");
            const engine::Rect r = engine::RectFromString(rect->second.asString());
            // A frame without the rotation member is taken as upright.
            const bool turned = rotated != f.end() && rotated->second.asBool();
            const int fx = static_cast<int>(r.origin.x), fy = static_cast<int>(r.origin.y);
            const int fw = static_cast<int>(r.size.width), fh = static_cast<int>(r.size.height);
            // The size is given for the upright frame, so a turned one swaps its sides on the
            // page: 30 by 50 covers 50 by 30. The bounds test uses the covered area, while the
            // picture is drawn upright and turned as it is placed.
            const int onPageW = turned ? fh : fw, onPageH = turned ? fw : fh;
            if (fw < 1 || fh < 1 || fx < 0 || fy < 0 || fx + onPageW > w || fy + onPageH > h)
                return fail("sheet " + plist + " frame " + frame.first + " lies outside its page");
            page.blit(region(fw, fh, stemOf(frame.first)), fx, fy,
                      turned ? PackPicture::Turn::Clockwise : PackPicture::Turn::None);
            // Recorded for checkReferences, with the frame name exactly as the sheet spells it.
            _sheetFrames[plist].insert(frame.first);
        }
        // The texture name counts from the sheet's own folder: "ui/a.plist" naming "a.png" gives
        // "ui/a.png".
        const std::string pagePath = folderOf(plist) + textureName->second.asString();
        _origin = plist;
        if (!claim(pagePath, "sheet page") || !savePicture(page, pagePath)) return false;
    }
    return true;
}

// Which pictures go into sheets: those shown only by screens that pack their pictures, a sheet per
// screen and one for the pictures several screens share. Left loose: full-screen backgrounds (one
// texture each either way), pictures too large for a page, particle textures and enciphered files
// (read whole by their own loaders), and a sheet's lone picture (nothing to share a texture with).
// The loose files stay in the pack beside the sheets, for the loaders that take a file whole and as
// the fallback when a sheet cannot be read.
void Build::planScreenSheets(Json* encipherList) {
    // Decides only; nothing is drawn or written. The result is the sheet stem per picture, which
    // makePictures reads to know what to keep and makeScreenSheets reads to pack.
    constexpr int kDesignW = 1363, kDesignH = 768, kLargest = 2046;
    std::set<std::string> never;
    for (const ParticleSource& emitter : _emitters) never.insert(emitter.texture());
    for (Json* item = encipherList ? encipherList->child : nullptr; item; item = item->next)
        if (item->valueString) never.insert(item->valueString);
    std::vector<std::string> neverUnder;  // "folder/*" exceptions
    // Screens are held in a set, so a picture shown by many nodes of one screen still counts as
    // shown by one screen and goes into that screen's sheet.
    std::map<std::string, std::set<size_t>> shownBy;
    for (size_t i = 0; i < _screens.size(); ++i) {
        for (const ScreenSource::Reference& ref : _screens[i].references())
            if (ref.what == "picture") shownBy[ref.file].insert(i);
        for (const std::string& loose : _screens[i].keptLoose()) {
            if (!loose.empty() && loose.back() == '*')
                neverUnder.push_back(loose.substr(0, loose.size() - 1));
            else
                never.insert(loose);
        }
    }
    std::map<std::string, std::vector<std::string>> groups;
    for (const auto& shown : shownBy) {
        // A picture that was copied into the pack has no description and no drawn pixels, so it
        // stays loose.
        const PictureSet::Entry* desc = _pictures.find(shown.first);
        if (!desc || never.count(shown.first)) continue;
        if (std::any_of(neverUnder.begin(), neverUnder.end(), [&](const std::string& start) {
                return shown.first.compare(0, start.size(), start) == 0;
            }))
            continue;
        if (desc->width > kLargest || desc->height > kLargest) continue;
        // Counts as a background when both sides reach three quarters of the design size,
        // multiplied out to stay in whole numbers: from 1023 wide and 576 high. A 1200 by 500
        // banner is still packed, as its height falls short.
        if (desc->width * 4 >= kDesignW * 3 && desc->height * 4 >= kDesignH * 3) continue;
        // One screen that does not pack its pictures is enough to keep a picture loose, even if
        // all the others showing it do pack.
        if (std::any_of(shown.second.begin(), shown.second.end(),
                        [&](size_t i) { return !_screens[i].packsPictures(); }))
            continue;
        std::string stem = "sheets/shared";
        if (shown.second.size() == 1) {
            std::string layout = _screens[*shown.second.begin()].file();
            layout = layout.substr(0, layout.rfind('.'));
            // Slashes become underscores so that sheets of all screens lie in one folder and
            // layouts in different folders still differ: "ui/menu.json" gives "sheets/ui_menu".
            std::replace(layout.begin(), layout.end(), '/', '_');
            stem = "sheets/" + layout;
        }
        groups[stem].push_back(shown.first);
        // A shared sheet is told of the first screen (in name order) that shows one of its pictures.
        const std::string& origin = _screens[*shown.second.begin()].sourceName();
        auto told = _sheetOrigin.emplace(stem, origin);
        // Pictures come in order of their own names, so a later picture can bring in an earlier
        // screen; the smaller name replaces the one noted before.
        if (!told.second && origin < told.first->second) told.first->second = origin;
    }
    for (const auto& group : groups) {
        // Pictures of a dropped group get no sheet entry, so makePictures does not keep their
        // pixels.
        if (group.second.size() < 2) continue;
        for (const std::string& file : group.second) _sheetGroupOf[file] = group.first;
    }
}

// Turns the plan into sheet files and pages, then writes the index that tells which sheet holds
// each picture. A group may be split over several sheets.
bool Build::makeScreenSheets() {
    std::map<std::string, std::vector<SheetPacker::Picture>> groups;
    for (const auto& entry : _sheetGroupOf) {
        auto drawn = _drawnForSheets.find(entry.first);
        // The packer gets pointers into the map of drawn pictures, so that map must stay unchanged
        // until packing is over; it is cleared only after the loop.
        if (drawn != _drawnForSheets.end()) groups[entry.second].push_back({entry.first, &drawn->second});
    }
    std::map<std::string, std::string> index;
    for (const auto& group : groups) {
        std::vector<SheetPacker::Sheet> sheets;
        std::vector<PackPicture> pages;
        std::string error;
        if (!SheetPacker::pack(group.second, group.first, &sheets, &pages, &error))
            return fail(group.first + ": " + error);
        _origin = _sheetOrigin[group.first];
        for (size_t i = 0; i < sheets.size(); ++i) {
            // Six characters are the length of ".plist": "sheets/shared.plist" becomes
            // "sheets/shared.png".
            const std::string page = sheets[i].plist.substr(0, sheets[i].plist.size() - 6) + ".png";
            // Sheets and pages share their index, so the page saved here is the one this sheet
            // describes.
            if (!writeText(sheets[i].plist, SheetPacker::plistText(sheets[i]), "sheet") ||
                !claim(page, "sheet page") || !savePicture(pages[i], page))
                return false;
            for (const SheetPacker::Frame& f : sheets[i].frames) index[f.file] = sheets[i].plist;
        }
    }
    _drawnForSheets.clear();
    _origin = PackBuilder::kManifestName;
    // Written even when nothing was packed, so the index file is present in every finished pack.
    return writeText(PackBuilder::kSheetIndexName, SheetPacker::indexText(index), "sheet index");
}

// The atlas text as the skeleton runtime reads it: a page name after an empty line, its keys, then
// regions with indented keys. Only what places the regions is needed here.
bool Build::makeAtlasPages(Json* list) {
    struct Region {
        std::string name;
        int x = 0, y = 0, w = 0, h = 0;
        bool rotate = false;
    };
    struct Page {
        std::string name;
        int w = 0, h = 0;
        std::vector<Region> regions;
    };
    for (Json* item = list ? list->child : nullptr; item; item = item->next) {
        const std::string atlas = item->valueString ? item->valueString : "";
        std::string text;
        if (!PackBuilder::isPackPath(atlas) || !readText(_source / atlas, &text))
            return fail("cannot read atlas " + atlas);
        std::vector<Page> pages;
        std::istringstream in(text);
        std::string line;
        // Starts false, so the first page name needs an empty line before it too. Unindented lines
        // before any page are ignored, and a text that yields no page at all is refused below.
        bool afterEmpty = false;
        while (std::getline(in, line)) {
            // Text read in binary keeps carriage returns; left in place, one would become part of
            // a page or region name and so of a file path.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find_first_not_of(" \t") == std::string::npos) {
                afterEmpty = true;
                continue;
            }
            const size_t colon = line.find(':');
            const bool indented = line[0] == ' ' || line[0] == '\t';
            // The order of these tests matters. A line after an empty one is a page name even if
            // it holds a colon; otherwise an unindented line without a colon is a region, and a
            // line with a colon is a key of whatever came last.
            if (afterEmpty && !indented) {
                pages.push_back(Page{line, 0, 0, {}});
            } else if (!pages.empty() && colon == std::string::npos && !indented) {
                pages.back().regions.push_back(Region{line});
            } else if (!pages.empty() && colon != std::string::npos) {
                const std::string keyName = trim(line.substr(0, colon));
                const std::string value = trim(line.substr(colon + 1));
                float a = 0.f, b = 0.f;
                // The count tells whether a pair was read. A value such as "true" gives 0, so a
                // malformed size or position leaves the zeros in place, and a zero size is refused
                // later.
                const int read = std::sscanf(value.c_str(), "%f , %f", &a, &b);
                // The same key "size" means the page before the first region and the region after
                // it, so the meaning depends on what has been read so far.
                if (pages.back().regions.empty()) {
                    if (keyName == "size" && read == 2) {
                        pages.back().w = static_cast<int>(a);
                        pages.back().h = static_cast<int>(b);
                    }
                } else {
                    Region& r = pages.back().regions.back();
                    if (keyName == "xy" && read == 2) r.x = static_cast<int>(a), r.y = static_cast<int>(b);
                    if (keyName == "size" && read == 2) r.w = static_cast<int>(a), r.h = static_cast<int>(b);
                    // Only the exact word "true" turns a region.
                    if (keyName == "rotate") r.rotate = value == "true";
                }
            }
            afterEmpty = false;
        }
        if (pages.empty()) return fail("atlas " + atlas + " has no pages");
        for (const Page& p : pages) {
            if (p.w < 1 || p.h < 1 || p.w > kMaxSide || p.h > kMaxSide)
                return fail("atlas " + atlas + " page " + p.name + " needs a size line within range");
            PackPicture page(p.w, p.h);
            for (const Region& r : p.regions) {
                // As with sheets, the size is that of the upright region, so a turned one of 30 by
                // 50 covers 50 by 30. The turn goes the other way, though: counter-clockwise here,
                // clockwise in makeSheets.
                const int onPageW = r.rotate ? r.h : r.w, onPageH = r.rotate ? r.w : r.h;
                if (r.w < 1 || r.h < 1 || r.x < 0 || r.y < 0 || r.x + onPageW > p.w || r.y + onPageH > p.h)
                    return fail("atlas " + atlas + " region " + r.name + " lies outside its page");
                page.blit(region(r.w, r.h, r.name), r.x, r.y,
                          r.rotate ? PackPicture::Turn::CounterClockwise : PackPicture::Turn::None);
            }
            const std::string pagePath = folderOf(atlas) + p.name;
            _origin = atlas;
            if (!claim(pagePath, "atlas page") || !savePicture(page, pagePath)) return false;
        }
    }
    return true;
}

// Draws the glyph pages for each font description listed. All pages of a font share one size, and
// each takes only the characters that name its page number.
bool Build::makeFontPages(Json* list) {
    for (Json* item = list ? list->child : nullptr; item; item = item->next) {
        const std::string fnt = item->valueString ? item->valueString : "";
        std::string text, error;
        engine::BMFontConfiguration config;
        if (!PackBuilder::isPackPath(fnt) || !readText(_source / fnt, &text))
            return fail("cannot read font " + fnt);
        if (!config.parse(text, &error)) return fail("font " + fnt + ": " + error);
        if (config.scaleW < 1 || config.scaleH < 1 || config.scaleW > kMaxSide || config.scaleH > kMaxSide)
            return fail("font " + fnt + " page size is out of range");
        for (const auto& pageFile : config.pageFiles) {
            PackPicture page(config.scaleW, config.scaleH);
            // Glyph cells in white, so the label's colour tints them as it would real glyphs.
            const PackPicture::Color white{255, 255, 255};
            // Darker than the white cell, so the letter stays distinct from it once both are
            // tinted.
            const PackPicture::Color kGlyphInk{102, 102, 102};
            for (const engine::BMFontConfiguration::Char& c : config.chars) {
                // Characters without an area, such as a space, are passed over before the bounds
                // test, so their position does not matter.
                if (c.page != pageFile.first || c.width <= 0 || c.height <= 0) continue;
                if (c.x < 0 || c.y < 0 || c.x + c.width > config.scaleW || c.y + c.height > config.scaleH)
                    return fail("font " + fnt + " character " + std::to_string(c.id) +
                                " lies outside its page");
                page.fillShape(c.x, c.y, c.width, c.height, PackPicture::Shape::RoundRect, white);
                std::string glyph;
                // A single byte is a whole character only below 0x80. Other characters get an
                // empty label and show as a plain cell.
                if (c.id < 0x80) glyph.push_back(static_cast<char>(c.id));
                page.drawLabel(c.x, c.y, c.width, c.height, glyph, _labelFont, &kGlyphInk);
            }
            const std::string pagePath = folderOf(fnt) + pageFile.second;
            _origin = fnt;
            if (!claim(pagePath, "font page") || !savePicture(page, pagePath)) return false;
        }
    }
    return true;
}

// An empty sample list is how the tone maker refuses a length or frequency. The path is checked
// only when the encoded bytes are written, through claim.
bool Build::writeSound(const std::string& file, double frequency, int ms) {
    const std::vector<int16_t> samples = PackSound::tone(frequency, ms);
    if (samples.empty())
        return fail("sound " + file + " needs 1..60000 ms and a frequency below half the rate");
    std::string bytes, error;
    if (!PackSound::encode(samples, file, &bytes, &error)) return fail("sound " + file + ": " + error);
    return writeText(file, bytes, "sound");
}

// The length has no usable default: an entry without "milliseconds" gives 0, which writeSound
// refuses. The frequency falls back to 440. Runs before makeTableSounds, so that an entry here
// replaces the tone made for the table.
bool Build::makeSounds(Json* list) {
    _origin = PackBuilder::kManifestName;
    for (Json* item = list ? list->child : nullptr; item; item = item->next) {
        const std::string file = Json_getString(item, "file", "");
        if (!writeSound(file, Json_getFloat(item, "frequency", 440.f), Json_getInt(item, "milliseconds", 0)))
            return false;
    }
    return true;
}

// Every file the game's sound table names, unless the manifest gives it: a short tone of a pitch
// of its own (a tenth of a semitone apart would blur, so they stand 7 Hz apart in name order),
// longer for the looping rows the game plays as music.
bool Build::makeTableSounds() {
    std::map<std::string, bool> files;  // file -> played looping
    for (const SoundTemplate& row : SoundTemplate::buildRows("")) {
        std::istringstream parts(row.files);
        std::string file;
        while (std::getline(parts, file, ':')) {
            if (file.empty()) continue;
            // A file named by several rows counts as looping as soon as one of them loops,
            // whatever the order of the rows.
            files[file] = files[file] || row.loop;
        }
    }
    _origin = "tables/SoundTemplate.cpp";
    int index = 0;
    for (const auto& f : files) {
        // Counted before the test for files already made, so supplying one sound does not shift
        // the pitch of the others. The third name gets 180 + 14 = 194 Hz either way.
        const double frequency = 180.0 + 7.0 * index++;
        if (_made.count(f.first)) continue;
        if (!PackSound::isSoundFile(f.first))
            return fail("the sound table names " + f.first + ", which is not a .wav, .ogg or .mp3 file");
        if (!writeSound(f.first, frequency, f.second ? 2000 : 300)) return false;
    }
    return true;
}

// Works in place on finished files of the staging folder, so it must follow every step that reads
// or writes them. Only files in the map of made files are accepted, which turns a misspelt name
// into a failure instead of leaving a file plain unnoticed.
bool Build::encipher(Json* list, const std::string& key) {
    std::set<std::string> done;
    for (Json* item = list ? list->child : nullptr; item; item = item->next) {
        const std::string file = item->valueString ? item->valueString : "";
        // Twice would give a file the game deciphers only once.
        if (!PackBuilder::isPackPath(file) || !_made.count(file) || !done.insert(file).second)
            return fail("cannot encipher " + file + ": not a pack file, or listed twice");
        const std::string path = (_staging / file).string();
        if (!FileEncipher::encipherFile(path, path, key)) return false;  // logged by the tool
    }
    return true;
}

// Holds the order of the whole build; the first step to fail ends it. Copying comes first because
// the label font is looked for among the files already in the staging folder.
bool Build::run(Json* manifest, const std::string& manifestText, const std::string& key) {
    if (!copySources() || !copySystemFiles(Json_getItem(manifest, "systemFiles"))) return false;
    const std::string labelFont = Json_getString(manifest, "labelFont", "");
    if (!labelFont.empty()) {
        if (!PackBuilder::isPackPath(labelFont) || !fs::exists(_staging / labelFont))
            return fail("label font " + labelFont + " is not in the pack");
        _labelFont = (_staging / labelFont).string();
    }
    // Glyph layers draw from a font of the building machine; the pack keeps only its pictures.
    const std::string pictureFont = Json_getString(manifest, "pictureFont", "");
    if (!pictureFont.empty() && !fs::exists(pictureFont))
        return fail("picture font " + pictureFont + " is not installed (scripts/setup installs it)");
    // Called for an empty name as well, so the setting follows this manifest even when it names no
    // font. It has to be set before the first picture is drawn.
    PictureLook::setGlyphFont(pictureFont);
    for (Json* item = Json_getItem(manifest, "credits") ? Json_getItem(manifest, "credits")->child : nullptr;
         item; item = item->next) {
        if (!item->valueString) return fail("manifest: \"credits\" is a list of texts");
        _credits.push_back(item->valueString);
    }
    if (!readScreens() || !readEmitters() || !collectPictures(manifestText)) return false;
    // Placed between collecting and drawing: it needs the sizes of all pictures, and makePictures
    // needs its choice. The enciphered names are passed in to keep those files out of sheets.
    planScreenSheets(Json_getItem(manifest, "encipher"));
    // References are checked after every maker has claimed its files, the index follows so that it
    // lists them all, and enciphering ends the chain because it replaces file contents.
    return makePictures() && makeScreenSheets() && writeLayouts() && makeSkeletons() && writeEmitters() &&
           makeSheets(Json_getItem(manifest, "sheets")) &&
           makeAtlasPages(Json_getItem(manifest, "atlases")) &&
           makeFontPages(Json_getItem(manifest, "bitmapFonts")) &&
           makeSounds(Json_getItem(manifest, "sounds")) && makeTableSounds() && checkReferences() &&
           writeIndex() && encipher(Json_getItem(manifest, "encipher"), key);
}

}  // namespace

// Accepts a relative path with forward slashes that cannot climb out of the pack: "ui/a.png"
// passes, while "/a.png", "ui//a.png" and "ui/../a.png" do not. This is a test of the text alone;
// the disk is not looked at.
bool PackBuilder::isPackPath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos) return false;
    std::istringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == "." || part == "..") return false;
    }
    // Splitting "ui/" yields just "ui" and no empty last part, so a closing slash has to be tested
    // apart.
    return path.back() != '/';
}

// Replaces the output with a freshly built pack, or leaves it as it was when a step before the
// final swap fails. From the moment the manifest is parsed, every way out must dispose of it.
bool PackBuilder::build(const std::string& sourceDir, const std::string& outputDir, const std::string& key) {
    std::string text;
    const fs::path source(sourceDir);
    if (!readText(source / kManifestName, &text))
        return fail("cannot read " + (source / kManifestName).string());
    Json* manifest = Json_create(text.c_str());
    if (!manifest) return fail("manifest is not JSON: " + std::string(Json_getError()));

    std::error_code ec;
    // Makes both paths absolute and resolves links and dots, so the comparisons below see the real
    // folders. The weak form is used because the output need not exist yet.
    fs::path output = fs::weakly_canonical(fs::absolute(outputDir), ec);
    // A path ending in a slash has no file name. Without dropping that, "out/" would give a
    // staging folder "out/.part" inside the output instead of "out.part" beside it.
    while (!output.empty() && !output.has_filename() && output != output.root_path())
        output = output.parent_path();
    const fs::path sourceFull = fs::weakly_canonical(fs::absolute(source), ec);
    // The output is replaced as a whole, so it must be a folder this builder made (or nothing yet),
    // and never the sources or a folder holding them.
    // The staging folder beside it is removed the same way, so the same holds for it. A pack
    // inside its sources would copy itself into itself.
    const fs::path staging = output.string() + ".part";
    // The closing slash makes the prefix tests stop at folder borders: "/a/pack/" is no prefix of
    // "/a/packs/", while equal folders still match.
    const std::string out = output.generic_string() + "/", src = sourceFull.generic_string() + "/";
    const std::string stage = staging.generic_string() + "/";
    // Accepts a folder that does not exist, carries the marker, or is an empty directory. Anything
    // else may hold someone's files and is not to be removed.
    const auto ours = [](const fs::path& folder) {
        return !fs::exists(folder) || fs::exists(folder / kPackMarker) ||
               (fs::is_directory(folder) && fs::is_empty(folder));
    };
    // The prefix tests cover, in turn, sources equal to or inside the output, sources equal to or
    // inside the staging folder, and an output inside the sources.
    if (output.empty() || output == output.root_path() || src.compare(0, out.size(), out) == 0 ||
        src.compare(0, stage.size(), stage) == 0 || out.compare(0, src.size(), src) == 0 || !ours(output) ||
        !ours(staging)) {
        Json_dispose(manifest);
        return fail("refusing to replace " + output.string() + " or " + staging.string() +
                    ": not a pack folder made by this builder, or the sources are in the way");
    }
    // Clears what a stopped build may have left, as claim refuses a file that already exists on
    // disk.
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    bool ok = !ec || fail("cannot make " + staging.string());
    // Marked first, so a staging folder left by a build stopped midway is known as ours.
    if (ok) {
        std::ofstream marker(staging / kPackMarker);
        marker << "made by mirel_pack from " << sourceFull.string() << "\n";
        marker.close();
        if (!marker) ok = fail("cannot write " + (staging / kPackMarker).string());
    }
    // The short circuit keeps the build from starting without a marked staging folder. The
    // manifest tree must live until the run returns.
    ok = ok && Build(source, staging).run(manifest, text, key);
    Json_dispose(manifest);
    if (ok) {
        // The old pack is removed only now that the new one is complete. The staging folder lies
        // beside the output, so the move is a rename within one parent folder.
        fs::remove_all(output, ec);
        fs::rename(staging, output, ec);
        if (ec) ok = fail("cannot move the pack to " + output.string());
    }
    // After a failure nothing half-made stays behind. After a success the staging folder has
    // already been renamed away.
    if (!ok) fs::remove_all(staging, ec);
    return ok;
}

// Takes exactly the source and output folders, without the program name. The exit code is 2 for
// wrong usage, 1 for a failed build, whose reason has been logged, and 0 for a finished pack.
int PackBuilder::run(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr,
                     "usage: mirel_pack SOURCE OUTPUT\n"
                     "  builds the resource pack from SOURCE/%s into OUTPUT (replaced)\n"
                     "  the cipher key is read from %s (default: the game's built-in key)\n",
                     kManifestName, ResourceKeySetting::kEnvironmentVariable);
        return 2;
    }
    return build(args[0], args[1], ResourceKeySetting::read()) ? 0 : 1;
}

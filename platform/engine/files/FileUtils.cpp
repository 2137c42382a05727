/*
 * Finds files along the search paths, reads and writes them whole, and turns XML property lists
 * into Values. Lookups, the cache and the writable path share one process-wide PathConfig under a
 * single mutex, while a separate atomic pointer names the installed delegate. A read resolves its
 * name with fullPathForFilename, loads the file with readWholeFile and hands the malloc buffer to
 * a Data. Property lists come in through the virtual getDataFromFile and are then walked by the
 * recursive plistValue. Changing the root or the search paths rebuilds the resolved folders and
 * drops the cache.
 */
#include "engine/files/FileUtils.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pugixml.hpp>
#include <unordered_map>

#include "engine/base/Log.h"

namespace engine {
namespace {

// Fields are touched only with `mutex` held. `cache` maps a name as it was asked for to its full
// path; misses are not stored, so a file that appears later is still found.
struct PathConfig {
    mutable std::mutex mutex;
    std::string root;
    std::vector<std::string> searchPaths;  // as set
    std::vector<std::string> resolved;     // full folders ending in "/", the root last
    std::unordered_map<std::string, std::string> cache;
    std::string writablePath;
    unsigned generation = 0;  // bumped whenever `resolved` changes
};

// A function-local static is constructed on first use, so it is ready even for a caller that runs
// during static initialisation.
PathConfig& config() {
    static PathConfig c;
    return c;
}

// Null means that the platform's own instance is in use.
std::atomic<FileUtils*> s_delegate{nullptr};

// An empty path stays empty, so an unset root leaves names relative to the working directory
// instead of turning them into "/name".
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path.push_back('/');
    return path;
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// Whatever stat reaches that is not a directory counts, so a link to a file passes too.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Caller holds the lock.
void rebuildResolved(PathConfig& c) {
    // With root "res/" and search paths "hd" and "/opt/x", the list becomes "res/hd/", "/opt/x/",
    // "res/".
    c.resolved.clear();
    for (const std::string& p : c.searchPaths) {
        c.resolved.push_back(isAbsolute(p) ? withSlash(p) : c.root + withSlash(p));
    }
    c.resolved.push_back(c.root);
    c.cache.clear();
    // A lookup that probes the disk without the lock compares this number to learn that its folder
    // list is out of date.
    ++c.generation;
}

std::string defaultWritablePath() {
    char buffer[4096];
    // The fallback below is relative, for when the working directory cannot be named.
    if (::getcwd(buffer, sizeof buffer)) return withSlash(buffer) + "writable/";
    return "writable/";
}

// `out` is changed only on success; each failure path closes the file and frees what was
// allocated.
bool readWholeFile(const std::string& fullPath, Data& out) {
    FILE* file = std::fopen(fullPath.c_str(), "rb");
    if (!file) return false;
    struct stat st;
    // fopen can succeed on a directory, so the type is checked on the open file before its size is
    // used.
    if (::fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(file);
        return false;
    }
    size_t size = static_cast<size_t>(st.st_size);
    // malloc(0) may return null, which would look like running out of memory, so an empty file
    // gets a one-byte buffer and size 0.
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (!bytes) {
        std::fclose(file);
        return false;
    }
    size_t got = std::fread(bytes, 1, size, file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        std::free(bytes);
        return false;
    }
    // The count actually read is passed on, not the stat size, so a file that shrank in between
    // leaves no uninitialised tail. `out` owns the buffer from here.
    out.fastSet(bytes, got);
    return true;
}

// Bounds the mutual recursion of plistDict and plistValue. The top element has depth 0, so an
// element at depth 256 is still read and one at 257 sets `tooDeep`.
constexpr int kMaxPlistDepth = 256;

Value plistValue(const pugi::xml_node& node, int depth, bool& tooDeep);

// Pairs each key with the next sibling that is an element, passing over text and comments between
// them. A key directly followed by another key, or by nothing, gets an empty Value: the children
// key a, key b, true give a an empty Value and b true. A repeated key keeps its last value.
ValueMap plistDict(const pugi::xml_node& dict, int depth, bool& tooDeep) {
    ValueMap map;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        if (!value || std::strcmp(value.name(), "key") == 0) {
            map[key.child_value()] = Value();
            continue;
        }
        map[key.child_value()] = plistValue(value, depth + 1, tooDeep);
    }
    return map;
}

Value plistValue(const pugi::xml_node& node, int depth, bool& tooDeep) {
    if (depth > kMaxPlistDepth) {
        // The flag is only ever set, so it survives the way back up and lets the caller discard
        // the whole result.
        tooDeep = true;
        return Value();
    }
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) return Value(plistDict(node, depth, tooDeep));
    if (std::strcmp(name, "array") == 0) {
        ValueVector list;
        for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
            if (item.type() == pugi::node_element) list.push_back(plistValue(item, depth + 1, tooDeep));
        }
        return Value(std::move(list));
    }
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
        std::strcmp(name, "data") == 0) {
        // Dates stay text, and data is not decoded from its base64 form.
        return Value(node.child_value());
    }
    if (std::strcmp(name, "integer") == 0) {
        // Beyond int the number is kept as a double, so readers see its size and range-check it.
        const long long v = std::strtoll(node.child_value(), nullptr, 10);
        if (v < INT_MIN || v > INT_MAX) return Value(static_cast<double>(v));
        return Value(static_cast<int>(v));
    }
    if (std::strcmp(name, "real") == 0) return Value(std::atof(node.child_value()));
    if (std::strcmp(name, "true") == 0) return Value(true);
    if (std::strcmp(name, "false") == 0) return Value(false);
    // An element of any other name becomes an empty Value, and the rest of the list is still read.
    return Value();
}

}  // namespace

// An installed delegate wins. Otherwise the platform instance is built once, on first need, and is
// never deleted.
FileUtils* FileUtils::getInstance() {
    // The acquire pairs with the release in setDelegate, so a thread that sees the pointer also
    // sees the object as it was when installed.
    FileUtils* installed = s_delegate.load(std::memory_order_acquire);
    if (installed) return installed;
    static FileUtils* platform = [] {
        FileUtils* f = new FileUtils();
        f->init();
        return f;
    }();
    return platform;
}

void FileUtils::setDelegate(FileUtils* delegate) {
    s_delegate.store(delegate, std::memory_order_release);
}

FileUtils::~FileUtils() {
    // The exchange succeeds only while this object is the installed one, so destroying an instance
    // that has been replaced leaves its successor in place. It needs a local because a failed
    // exchange overwrites the expected value.
    FileUtils* self = this;
    s_delegate.compare_exchange_strong(self, nullptr);
}

bool FileUtils::init() {
    PathConfig& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    // A later instance finds the list already built and leaves the shared paths and the cache
    // alone.
    if (c.resolved.empty()) rebuildResolved(c);
    return true;
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    PathConfig& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.root = withSlash(path);
    // Relative search paths carry the root as a prefix, so they have to be resolved again.
    rebuildResolved(c);
}

std::string FileUtils::getDefaultResourceRootPath() const {
    PathConfig& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.root;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    PathConfig& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.searchPaths = paths;
    rebuildResolved(c);
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    PathConfig& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (front) {
        c.searchPaths.insert(c.searchPaths.begin(), path);
    } else {
        c.searchPaths.push_back(path);
    }
    rebuildResolved(c);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    PathConfig& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.searchPaths;
}

void FileUtils::purgeCachedEntries() {
    PathConfig& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.cache.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return std::string();
    // Absolute names use neither the folders nor the cache; the disk is asked each time.
    if (isAbsolute(filename)) return isRegularFile(filename) ? filename : std::string();
    PathConfig& c = config();
    std::vector<std::string> folders;
    unsigned generation;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        auto hit = c.cache.find(filename);
        // A hit is returned without looking at the disk again, so a file deleted since, or added
        // to an earlier folder, shows only after a purge or a path change.
        if (hit != c.cache.end()) return hit->second;
        if (c.resolved.empty()) rebuildResolved(c);
        // The folders and their generation are copied under one lock, so the number is sure to
        // describe this list.
        folders = c.resolved;
        generation = c.generation;
    }
    // The disk is probed outside the lock so that lookups on several threads do not queue behind
    // each other's stat calls.
    for (const std::string& folder : folders) {
        std::string candidate = folder + filename;
        if (isRegularFile(candidate)) {
            std::lock_guard<std::mutex> lock(c.mutex);
            // Paths changed meanwhile: the answer belongs to the old configuration, don't keep it.
            if (c.generation == generation) c.cache.emplace(filename, candidate);
            return candidate;
        }
    }
    return std::string();
}

bool FileUtils::isFileExist(const std::string& filename) const {
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    // Folders are not looked up along the search paths; a relative one is tried against the root
    // alone.
    std::string full = isAbsolute(path) ? path : getDefaultResourceRootPath() + path;
    struct stat st;
    return ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty file is read successfully and logs nothing, yet its Data answers isNull just as a
// failed read does.
Data FileUtils::getDataFromFile(const std::string& filename) const {
    Data data;
    std::string full = fullPathForFilename(filename);
    if (full.empty()) {
        log("FileUtils: file not found: %s", filename.c_str());
    } else if (!readWholeFile(full, data)) {
        log("FileUtils: cannot read %s: %s", full.c_str(), std::strerror(errno));
    }
    return data;
}

// Reads the disk directly instead of calling getDataFromFile, so a delegate that replaces that
// method does not change text reads.
std::string FileUtils::getStringFromFile(const std::string& filename) const {
    Data data;
    std::string full = fullPathForFilename(filename);
    if (full.empty()) {
        log("FileUtils: file not found: %s", filename.c_str());
        return std::string();
    }
    if (!readWholeFile(full, data)) {
        log("FileUtils: cannot read %s: %s", full.c_str(), std::strerror(errno));
        return std::string();
    }
    // The explicit length keeps zero bytes that occur inside the file.
    return std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    // Staying in the target's folder normally keeps both names on one file system, which rename
    // needs in order to replace the target in one step.
    std::string temp = fullPath + ".part";
    FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
        return false;
    }
    // In the steps below the call stands before `ok`, so flush, sync and close all run even after
    // a failed write and the file is closed in every case.
    bool ok = data.getSize() == 0 || std::fwrite(data.getBytes(), 1, data.getSize(), file) == data.getSize();
    ok = std::fflush(file) == 0 && ok;
    // The bytes have to reach the disk before the rename, or a crash could leave the final name on
    // unfinished content.
    ok = ::fsync(fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), fullPath.c_str()) != 0) {
        log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const {
    Data data;
    // Empty text leaves the Data empty, and writeDataToFile then produces an empty file.
    data.copy(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return writeDataToFile(data, fullPath);
}

void FileUtils::setWritablePath(const std::string& path) {
    PathConfig& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.writablePath = withSlash(path);
}

std::string FileUtils::getWritablePath() const {
    PathConfig& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    // The default is worked out on the first request and kept, so a later change of working
    // directory does not move it. Setting "" brings the default back.
    if (c.writablePath.empty()) c.writablePath = defaultWritablePath();
    return c.writablePath;
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 steps over a leading "/". For "a/b/c" the levels are "a", "a/b"
        // and, once find gives npos, the whole path.
        pos = path.find('/', pos + 1);
        std::string level = path.substr(0, pos);
        if (level.empty() || level == ".") continue;
        // EEXIST is also reported when a plain file has the name, which is why the stat at the end
        // decides the result.
        if (::mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) {
            log("FileUtils: cannot create folder %s: %s", level.c_str(), std::strerror(errno));
            return false;
        }
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    return ::unlink(fullPath.c_str()) == 0;
}

// Reports the size as stored, which may differ from what an overriding getDataFromFile returns.
long FileUtils::getFileSize(const std::string& filename) const {
    std::string full = fullPathForFilename(filename);
    struct stat st;
    if (full.empty() || ::stat(full.c_str(), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

// `path` goes to the system as given, without the root or the search paths, and subfolders are
// listed along with files.
std::vector<std::string> FileUtils::listFiles(const std::string& path) const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names.push_back(entry->d_name);
    }
    ::closedir(dir);
    // readdir promises no order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

Value FileUtils::readPropertyList(const std::string& filename, bool wantMap) const {
    Data data = getDataFromFile(filename);
    if (data.isNull()) {
        // A missing or unreadable file has been reported by getDataFromFile already.
        if (isFileExist(filename)) log("FileUtils: property list %s is empty", filename.c_str());
        return Value();
    }
    static const char kBinaryMagic[] = "bplist";
    // The size test comes first so that memcmp stays inside a shorter buffer.
    if (data.getSize() >= 6 && std::memcmp(data.getBytes(), kBinaryMagic, 6) == 0) {
        log("FileUtils: %s is a binary property list, which is not read", filename.c_str());
        return Value();
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(data.getBytes(), data.getSize());
    if (!parsed) {
        log("FileUtils: property list %s: %s at offset %ld", filename.c_str(), parsed.description(),
            static_cast<long>(parsed.offset));
        return Value();
    }
    pugi::xml_node top = doc.child("plist");
    // The plist wrapper is optional: without it the document's first element is taken as the body.
    pugi::xml_node body = top ? top.first_child() : doc.first_child();
    while (body && body.type() != pugi::node_element) body = body.next_sibling();
    const char* expected = wantMap ? "dict" : "array";
    if (!body || std::strcmp(body.name(), expected) != 0) {
        log("FileUtils: property list %s has no top-level %s", filename.c_str(), expected);
        return Value();
    }
    bool tooDeep = false;
    Value value = plistValue(body, 0, tooDeep);
    // One branch that is too deep discards the whole list, so callers do not get a partly filled
    // result.
    if (tooDeep) {
        log("FileUtils: property list %s nests deeper than %d levels", filename.c_str(), kMaxPlistDepth);
        return Value();
    }
    return value;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    Value v = readPropertyList(filename, true);
    // A failed read comes back as a default Value, which is not a MAP and so ends as an empty map.
    return v.getType() == Value::Type::MAP ? std::move(v.asValueMap()) : ValueMap();
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    Value v = readPropertyList(filename, false);
    return v.getType() == Value::Type::VECTOR ? std::move(v.asValueVector()) : ValueVector();
}

}  // namespace engine

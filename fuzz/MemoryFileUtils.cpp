/*
 * Answers file queries for one name from a byte buffer and passes all others to the base class.
 * install makes this object the engine's delegate, and setFile then swaps the name and contents
 * for each input.
 */
#include "MemoryFileUtils.h"

#include <cstdlib>
#include <cstring>

MemoryFileUtils* MemoryFileUtils::install() {
    static MemoryFileUtils* files = [] {
        auto* f = new MemoryFileUtils();
        f->init();
        engine::FileUtils::setDelegate(f);
        return f;
    }();
    return files;
}

// Copies the bytes, so the caller's buffer need not outlive the call. The file set before is
// replaced.
void MemoryFileUtils::setFile(const std::string& name, const uint8_t* data, size_t size) {
    _name = name;
    _bytes.assign(data, data + size);
}

std::string MemoryFileUtils::fullPathForFilename(const std::string& filename) const {
    // The name comes back unchanged, so a reader that resolves it first still matches _name
    // afterwards.
    return isMemoryFile(filename) ? filename : engine::FileUtils::fullPathForFilename(filename);
}

bool MemoryFileUtils::isFileExist(const std::string& filename) const {
    return isMemoryFile(filename) || engine::FileUtils::isFileExist(filename);
}

engine::Data MemoryFileUtils::getDataFromFile(const std::string& filename) const {
    if (!isMemoryFile(filename)) return engine::FileUtils::getDataFromFile(filename);
    engine::Data data;
    // The extra byte keeps the request above zero for an empty file, so null means that memory ran
    // out.
    auto* copy = static_cast<unsigned char*>(std::malloc(_bytes.size() + 1));
    if (!copy) return data;
    if (!_bytes.empty()) std::memcpy(copy, _bytes.data(), _bytes.size());
    data.fastSet(copy, _bytes.size());
    return data;
}

std::string MemoryFileUtils::getStringFromFile(const std::string& filename) const {
    if (!isMemoryFile(filename)) return engine::FileUtils::getStringFromFile(filename);
    return std::string(_bytes.begin(), _bytes.end());
}

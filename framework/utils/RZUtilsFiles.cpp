/*
 * Works on file paths as plain strings and hands the few operations that touch the disk to the
 * engine's file utilities, the C library or std::filesystem. The string functions search for the
 * last slash and the last dot, with '/' as the separator, and need no existing file. Numbered
 * names share one zero-padding helper.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/files/FileUtils.h"
#include "framework/utils/RZUtils.h"

namespace {

// The width is a minimum: 7 at width 3 gives 007, while 1234 keeps its four digits.
std::string padded(int n, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", width, n);
    return text;
}

}  // namespace

bool RZUtils::fileExists(const std::string& path) {
    return engine::FileUtils::getInstance()->isFileExist(path);
}

// A given subfolder is created and returned with a trailing slash, so a file name can be appended
// directly. A null or empty one yields the writable path just as the engine reports it.
std::string RZUtils::getWritableFolderPath(const char* sub) {
    std::string path = engine::FileUtils::getInstance()->getWritablePath();
    if (!sub || !*sub) return path;
    path += sub;
    if (path.back() != '/') path += '/';
    engine::FileUtils::getInstance()->createDirectory(path);
    return path;
}

std::string RZUtils::getCachesFolderPath(const char* sub) {
    return getWritableFolderPath(sub);
}

// Returns 0 on success and non-zero on failure, the opposite sense of a bool result.
int RZUtils::deleteFile(const std::string& path) {
    return std::remove(path.c_str());
}

bool RZUtils::copyFile(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    // A copy onto the source itself (under any spelling of its path) would empty it first; the file
    // already holds its own bytes.
    if (fs::equivalent(from, to, error)) return true;
    // Reached also when the target does not exist yet, since the test above is then false. With
    // the error argument a failed copy returns false instead of throwing.
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
}

std::string RZUtils::getFilePath(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string RZUtils::getFileName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int RZUtils::getFileNameNo(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, not to the name.
    if (slash == std::string::npos || dot == std::string::npos || dot < slash) return -1;
    // img/007.png gives 7. atoi stops at the first non-digit, so img/12_a.png gives 12, and a name
    // that starts with a letter gives 0.
    return std::atoi(path.substr(slash + 1, dot - slash - 1).c_str());
}

std::string RZUtils::removeFileSuffix(const std::string& name, const std::string& suffix) {
    if (suffix.empty()) return name;
    size_t dot = name.rfind('.');
    size_t at = name.rfind(suffix);
    size_t slash = name.rfind('/');
    if (dot == std::string::npos || at == std::string::npos) return name;
    if (slash != std::string::npos && at < slash) return name;
    if (at > dot) return name;
    std::string out = name;
    // Cuts from the suffix up to the dot, including whatever follows the suffix: hero_s12.png with
    // _s becomes hero.png.
    out.erase(at, dot - at);
    return out;
}

std::string RZUtils::addFileSuffix(const std::string& name, const std::string& suffix,
                                   const std::string& text) {
    // Removing the old suffix first makes repeated calls replace it: hero_s1.png with _s and 2
    // becomes hero_s2.png.
    std::string out = removeFileSuffix(name, suffix);
    size_t dot = out.rfind('.');
    if (dot == std::string::npos) return out;
    out.insert(dot, suffix + text);
    return out;
}

std::string RZUtils::addFileSuffix(const std::string& name, const std::string& suffix, int n) {
    return addFileSuffix(name, suffix, std::to_string(n));
}

// Prefix run_, count 2, first 9 and width 2 give run_09.png and run_10.png. The caller owns the
// result and must pass it to deleteFileList with the same count, because the array does not record
// its length.
char** RZUtils::createFileList(const char* prefix, int count, int first, int width) {
    if (count <= 0) return nullptr;
    char** list = new char*[static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i) {
        std::string name = std::string(prefix ? prefix : "") + padded(first + i, width) + ".png";
        // At least the customary 100 bytes, more for a long prefix rather than a cut or overrun name.
        size_t size = std::max<size_t>(100, name.size() + 1);
        list[i] = new char[size]();
        std::memcpy(list[i], name.c_str(), name.size() + 1);
    }
    return list;
}

void RZUtils::deleteFileList(char** list, int count) {
    if (!list) return;
    for (int i = 0; i < count; ++i) delete[] list[i];
    delete[] list;
}

std::string RZUtils::createFileName(const char* prefix, int n, int width, const char* ext) {
    return std::string(prefix ? prefix : "") + padded(n, width) + (ext ? ext : ".png");
}

std::string RZUtils::createFileNameSuffix(const char* prefix, int a, int b, int width) {
    return std::string(prefix ? prefix : "") + padded(a, width) + "-" + padded(b, width) + ".png";
}

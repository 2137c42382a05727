/*
 * Creates a uniquely named folder, writes test files below it and deletes the whole folder when
 * the object goes out of scope.
 */
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/files/FileUtils.h"

// A throw-away folder for one test, with helpers to lay files into it.
class TempTree {
public:
    TempTree() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/mirel-files-XXXXXX";
        // mkdtemp overwrites the X characters in place, so it needs the string's own writable
        // buffer. On failure the root stays empty and the destructor removes nothing.
        char* made = mkdtemp(&pattern[0]);
        _root = made ? std::string(made) + "/" : std::string();
    }
    ~TempTree() {
        if (!_root.empty()) std::system(("rm -rf '" + _root + "'").c_str());
    }
    const std::string& root() const { return _root; }
    std::string path(const std::string& relative) const { return _root + relative; }

    void write(const std::string& relative, const std::string& bytes) const {
        std::string full = path(relative);
        size_t slash = full.rfind('/');
        // Creates the parent folders first, since fopen would not; the part before the last slash
        // is the folder.
        engine::FileUtils::getInstance()->createDirectory(full.substr(0, slash));
        FILE* f = std::fopen(full.c_str(), "wb");
        if (!f) return;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

private:
    std::string _root;
};

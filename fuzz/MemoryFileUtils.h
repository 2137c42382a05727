#pragma once

#include <string>
#include <vector>

#include "engine/files/FileUtils.h"

// The engine's file layer with one extra file held in memory: a fuzz target hands its input to the
// readers by name, as a resource file, without writing it to disk. Every other name goes to the
// platform's own files (the fixtures a seed refers to).
class MemoryFileUtils : public engine::FileUtils {
public:
    // Installs the layer on first use.
    static MemoryFileUtils* install();

    void setFile(const std::string& name, const uint8_t* data, size_t size);

    std::string fullPathForFilename(const std::string& filename) const override;
    bool isFileExist(const std::string& filename) const override;
    engine::Data getDataFromFile(const std::string& filename) const override;
    std::string getStringFromFile(const std::string& filename) const override;

private:
    bool isMemoryFile(const std::string& filename) const { return !_name.empty() && filename == _name; }

    std::string _name;
    std::vector<uint8_t> _bytes;
};

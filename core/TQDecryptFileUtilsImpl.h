#pragma once

#include <string>

#include "core/TQDecryptFileUtils.h"
#include "engine/files/FileUtils.h"

// The engine's file layer with one operation changed: the whole-file data read deciphers.
class TQDecryptFileUtilsImpl : public engine::FileUtils, public TQDecryptFileUtils {
public:
    bool init() override;
    engine::Data getDataFromFile(const std::string& filename) const override;
    engine::FileUtils* getFileUtilsInstance() override;
};

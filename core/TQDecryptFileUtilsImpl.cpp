/*
 * Passes each whole-file read to the engine's own reader, then runs decryptData on the result
 * before returning it.
 */
#include "core/TQDecryptFileUtilsImpl.h"

bool TQDecryptFileUtilsImpl::init() {
    return engine::FileUtils::init();
}

engine::Data TQDecryptFileUtilsImpl::getDataFromFile(const std::string& filename) const {
    engine::Data data = engine::FileUtils::getDataFromFile(filename);
    decryptData(data);
    return data;
}

engine::FileUtils* TQDecryptFileUtilsImpl::getFileUtilsInstance() {
    return this;
}

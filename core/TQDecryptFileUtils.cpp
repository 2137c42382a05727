#include "core/TQDecryptFileUtils.h"

#include <string>

#include "core/TQDecryptFileUtilsImpl.h"
#include "engine/base/Log.h"
#include "engine/files/Data.h"
#include "engine/files/FileUtils.h"

TQDecryptFileUtils* TQDecryptFileUtils::getInstance() {
    static TQDecryptFileUtilsImpl* instance = [] {
        auto* impl = new TQDecryptFileUtilsImpl();
        impl->init();
        return impl;
    }();
    return instance;
}

bool TQDecryptFileUtils::setDecryptEnabled(bool enabled, const char* key) {
    engine::FileUtils* layer = getFileUtilsInstance();
    if (!enabled) {
        if (engine::FileUtils::getInstance() == layer) engine::FileUtils::setDelegate(nullptr);
        return true;
    }
    ResourceCipher::Table table;
    if (key == nullptr || !ResourceCipher::buildTable(key, table)) {
        // The key itself stays out of the log.
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "setDecryptEnabled",
                         "resource key refused (empty or not printable ASCII); files are read as stored");
        return false;
    }
    _table = table;
    // Installing publishes the table: readers reach this layer only through the installed
    // pointer, which is stored with release order.
    engine::FileUtils::setDelegate(layer);
    return true;
}

void TQDecryptFileUtils::decryptData(engine::Data& data) const {
    if (data.getBytes() == nullptr) return;
    const size_t n = ResourceCipher::decipher(_table, data.getBytes(), data.getSize());
    data.setSize(n);
}

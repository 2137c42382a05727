// The resource decryptor: stored files deciphered as the file layer reads them, and keys taken
// from the setting.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHost.h"
#include "core/ResourceCipher.h"
#include "core/ResourceKeySetting.h"
#include "core/TQDecryptFileUtils.h"
#include "engine/files/Data.h"

namespace {

ResourceCipher::Table g_table{};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::quietLogs();
    ResourceCipher::buildTable(ResourceKeySetting::defaultKey(), g_table);
    TQDecryptFileUtils::getInstance()->setDecryptEnabled(true, ResourceKeySetting::defaultKey().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    const uint8_t mode = data[0];
    ++data, --size;
    if (mode & 1) {
        // The rest is a configured key: checked, and if good, a table made and used.
        const std::string key(reinterpret_cast<const char*>(data), size);
        const std::string resolved = ResourceKeySetting::resolve(key.c_str());
        ResourceCipher::Table table{};
        if (ResourceCipher::buildTable(resolved, table)) {
            unsigned char block[64] = {0};
            ResourceCipher::apply(table, block, sizeof block);
        }
    } else {
        // The rest is a stored file.
        engine::Data file;
        file.copy(data, size);
        TQDecryptFileUtils::getInstance()->decryptData(file);
        std::string copy(reinterpret_cast<const char*>(data), size);
        ResourceCipher::decipher(g_table, reinterpret_cast<unsigned char*>(&copy[0]), copy.size());
    }
    fuzzhost::afterInput();
    return 0;
}

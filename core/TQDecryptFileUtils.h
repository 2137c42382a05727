#pragma once

#include "core/ResourceCipher.h"

namespace engine {
class Data;
class FileUtils;
}  // namespace engine

// Deciphers enciphered resource files as the engine reads them, by replacing the engine's file
// layer with one whose whole-file data read deciphers. Text reads are left as stored.
//
// Threads: data reads may come from any thread (preloader workers, the texture loader). The table
// is written only by setDecryptEnabled, before the layer is installed, and only read afterwards;
// deciphering works on the caller's own buffer, so reads need no lock.
class TQDecryptFileUtils {
public:
    // The one instance, made on first use and kept for the process.
    static TQDecryptFileUtils* getInstance();

    virtual ~TQDecryptFileUtils() = default;

    // The engine file layer to install.
    virtual engine::FileUtils* getFileUtilsInstance() = 0;

    // Enabled: builds the table from `key` and installs the deciphering layer. A key that is null,
    // empty or not printable ASCII is refused (one log line, nothing installed, false). Disabled:
    // the engine's own file layer again, if this layer is the installed one; the table is kept.
    bool setDecryptEnabled(bool enabled, const char* key);

    // Deciphers `data` in place when it ends with the marker, dropping the marker; any other
    // buffer is left unchanged.
    void decryptData(engine::Data& data) const;

protected:
    TQDecryptFileUtils() = default;

private:
    ResourceCipher::Table _table{};
};

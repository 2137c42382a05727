#pragma once

#include <string>
#include <vector>

#include "engine/files/Data.h"
#include "engine/value/Value.h"

namespace engine {

// The engine's file layer. One instance is installed at a time: the platform's own (a plain
// directory tree under the resource root) or a subclass installed with `setDelegate`, which
// replaces single operations (the decryptor replaces `getDataFromFile`).
//
// Every resource read of the engine (images, layout and skeleton JSON, atlases, property lists,
// fonts, sounds) goes through the installed instance's `getDataFromFile`. Text reads
// (`getStringFromFile`) always read the bytes as stored.
//
// The resource root, the search paths, the writable path and the full-path cache are one
// configuration for the process, shared by every instance: installing a delegate changes how files
// are read, not where they are found.
//
// Thread safety: path lookups and reads may run on any thread at once (preloader workers, the
// texture loader, the engine thread). The cache and the search paths sit under one lock; reads
// share no buffers. Search paths are meant to be set at start-up, before workers start.
class FileUtils {
public:
    // The installed instance; the platform's own until a delegate is installed.
    static FileUtils* getInstance();
    // Installs `delegate` as the engine's file layer, or the platform's own again for null. The
    // caller keeps ownership and keeps the delegate alive while it is installed.
    static void setDelegate(FileUtils* delegate);

    FileUtils() = default;
    virtual ~FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    virtual bool init();

    // The folder that relative search paths and names resolve against ("" = working directory).
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;

    // Searched in order, then the resource root itself. Relative entries resolve against the root.
    // getSearchPaths gives the entries as they were set.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;
    // Forgets the resolved full paths (they are also forgotten whenever the paths change).
    void purgeCachedEntries();

    // Full path of the first existing file for `filename` along the search paths, or "". An
    // absolute name is taken as it is when that file exists.
    virtual std::string fullPathForFilename(const std::string& filename) const;
    virtual bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;

    // The whole file as bytes; empty data and one log line when it cannot be found or read.
    virtual Data getDataFromFile(const std::string& filename) const;
    // The whole file as text, never deciphered; "" when it cannot be read.
    virtual std::string getStringFromFile(const std::string& filename) const;

    // Replace the file at `fullPath` as a whole (written beside it, then renamed over it), so a
    // crash mid-write leaves the old file or the new one.
    bool writeDataToFile(const Data& data, const std::string& fullPath) const;
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;

    // Folder for saved state and screenshots, ending in "/".
    void setWritablePath(const std::string& path);
    std::string getWritablePath() const;

    // Creates every missing level of `path` with mode 0755; true when the folder exists afterwards.
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& fullPath) const;
    // Size in bytes of the file found for `filename`, or -1.
    long getFileSize(const std::string& filename) const;
    // Names of the entries of a folder (not "." and ".."), sorted; empty when it cannot be read.
    std::vector<std::string> listFiles(const std::string& path) const;

    // XML property lists read through getDataFromFile. The top element must be a dict
    // (getValueMapFromFile) or an array (getValueVectorFromFile); anything else, binary lists and
    // malformed text give an empty result and one log line.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;

private:
    Value readPropertyList(const std::string& filename, bool wantMap) const;
};

}  // namespace engine

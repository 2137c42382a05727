#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The persisted settings and counters: one text value per key in an SQLite database in the writable
// folder. Integers are kept as decimal text and read back with atoi rules, bools as "true"/"false"
// (only "true" reads as true), floats as the shortest text that reads back the same; an absent key
// gives the caller's default. Every set is committed and synced before it returns (WAL journal,
// full sync), so a killed process loses nothing that was set and never leaves a torn database.
//
// A database that is damaged (not a database, or failing its check at open) is logged and made
// anew; one that is only unusable for now (busy, no space, no permission) is logged and left as it
// is. When no file can be used the store lives in memory for the session. Engine thread only.
class KeyValueStore {
public:
    // The shared store, opened on first use in the database folder.
    static KeyValueStore* getInstance();
    // Closes the shared store; the next getInstance opens it in `folder` ("" = the writable path).
    static void setDatabaseFolder(const std::string& folder);
    static void destroyInstance();

    // Language values: 0 English, 1 Chinese, 2 French, 3 Italian, 4 German, 5 Spanish, 6 default,
    // 7 Russian, 8 Korean, 9 Japanese, 10 Hungarian, 11 Portuguese, 12 Arabic. The host sets it.
    static int getDeviceLanguage();
    static void setDeviceLanguage(int language);

    // Opens (or makes) the database file at `databasePath`.
    explicit KeyValueStore(const std::string& databasePath);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int getIntegerForKey(const char* key, int defaultValue = 0);
    bool getBoolForKey(const char* key, bool defaultValue = false);
    float getFloatForKey(const char* key, float defaultValue = 0.f);
    std::string getStringForKey(const char* key, const std::string& defaultValue = std::string());

    // True once the value is durable. A store that fell back to memory keeps the value for the
    // session and answers false.
    bool setIntegerForKey(const char* key, int value);
    bool setBoolForKey(const char* key, bool value);
    bool setFloatForKey(const char* key, float value);
    bool setStringForKey(const char* key, const std::string& value);

    // Every set is durable when it returns, so this only reports whether values reach the disk.
    bool flush();

    const std::string& getDatabasePath() const { return _path; }
    bool isInMemory() const { return _inMemory; }

private:
    bool open();
    bool openAt(const char* path);
    void close();
    void recreate();
    bool readText(const char* key, std::string& out);
    bool writeText(const char* key, const std::string& value);

    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    bool _inMemory = false;
    bool _damaged = false;  // the last failed open found the file damaged, not just unusable now
};

}  // namespace engine

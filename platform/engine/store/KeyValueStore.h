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
// A database that is damaged (not a database, failing its check at open, or holding a data table
// of another shape) is moved aside as "<file>.damaged" and made anew; one that is only unusable for
// now (busy, no space, no permission) is left as it is. Either way the open says so in one log
// line, and so does an existing file without the data table. When no file can be used the store
// lives in memory for the session.
//
// A transaction (begin, then commit) groups sets: another reader of the file sees none of them
// until the commit, and a process killed before it leaves none of them. Engine thread only.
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

    // Sets between begin and commit are written together, at the commit. Nested pairs join the
    // outer one. Inside a transaction a set answers whether it was taken; commit answers whether
    // all of them are durable (false, with a log line, when they were dropped).
    bool begin();
    bool commit();
    bool inTransaction() const { return _depth > 0; }

    const std::string& getDatabasePath() const { return _path; }
    bool isInMemory() const { return _inMemory; }

private:
    bool open();
    bool openAt(const char* path);
    void close();
    void recreate();
    bool checkTable(const char* path, bool existed);
    bool readText(const char* key, std::string& out);
    bool writeText(const char* key, const std::string& value);

    std::string _path;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    bool _inMemory = false;
    bool _damaged = false;  // the last failed open found the file damaged, not just unusable now
    std::string _problem;   // why the last open failed, or what it found missing
    int _depth = 0;         // begin calls not yet committed
    bool _failed = false;   // a set inside the transaction was not taken
};

}  // namespace engine

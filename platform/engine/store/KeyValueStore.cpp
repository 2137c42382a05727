#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"

namespace engine {
namespace {

const char kDatabaseName[] = "KeyValueStore.sqlite";

KeyValueStore* s_instance = nullptr;
std::string s_folder;
std::atomic<int> s_deviceLanguage{1};

// Runs `sql`; on failure `problem` says what SQLite answered.
bool execute(sqlite3* db, const char* sql, std::string& problem) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        problem = std::string(sql) + ": " + (error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        return false;
    }
    return true;
}

// Text of the first column of a one-row pragma, or "" when it gives none.
std::string pragmaText(sqlite3* db, const char* sql) {
    std::string out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (text) out = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(stmt);
    return out;
}

bool isDamage(int code) {
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// atoi's reading (leading space, sign, digits, stop at the first other character), saturated
// instead of overflowing.
int parseInteger(const std::string& text) {
    errno = 0;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

KeyValueStore* KeyValueStore::getInstance() {
    if (!s_instance) {
        std::string folder = s_folder.empty() ? FileUtils::getInstance()->getWritablePath() : s_folder;
        if (!folder.empty() && folder.back() != '/') folder.push_back('/');
        FileUtils::getInstance()->createDirectory(folder);
        s_instance = new KeyValueStore(folder + kDatabaseName);
    }
    return s_instance;
}

void KeyValueStore::setDatabaseFolder(const std::string& folder) {
    destroyInstance();
    s_folder = folder;
}

void KeyValueStore::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

int KeyValueStore::getDeviceLanguage() {
    return s_deviceLanguage.load();
}
void KeyValueStore::setDeviceLanguage(int language) {
    s_deviceLanguage.store(language);
}

KeyValueStore::KeyValueStore(const std::string& databasePath) : _path(databasePath) {
    if (open()) {
        // Opened, but without what an earlier session left (an empty file, a dropped table).
        if (!_problem.empty()) log("KeyValueStore: %s %s", _path.c_str(), _problem.c_str());
        return;
    }
    if (_damaged) {
        recreate();
        return;
    }
    // Busy, out of space, no permission: the saved values are still in the file for the next
    // start, so it is left alone.
    log("KeyValueStore: cannot use %s now (%s); keeping values in memory for this session", _path.c_str(),
        _problem.c_str());
    openAt(":memory:");
}

KeyValueStore::~KeyValueStore() {
    close();
}

bool KeyValueStore::open() {
    return openAt(_path.c_str());
}

bool KeyValueStore::openAt(const char* path) {
    close();
    _damaged = false;
    _problem.clear();
    const bool memory = std::string(path) == ":memory:";
    struct stat info {};
    const bool existed = !memory && ::stat(path, &info) == 0;
    const bool emptyFile = existed && info.st_size == 0;
    if (sqlite3_open_v2(path, &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        _problem = std::string("cannot open: ") + (_db ? sqlite3_errmsg(_db) : "out of memory");
        close();
        return false;
    }
    sqlite3_busy_timeout(_db, 2000);
    // A file that is not a database, or one that is damaged, shows up here rather than in the
    // middle of a game.
    std::string check = pragmaText(_db, "PRAGMA quick_check");
    if (check != "ok") {
        _problem = "failed its check: " + (check.empty() ? std::string(sqlite3_errmsg(_db)) : check);
        // A report from the check is damage; no report at all is damage only when SQLite says so.
        _damaged = !check.empty() || isDamage(sqlite3_errcode(_db));
        close();
        return false;
    }
    if (!memory && pragmaText(_db, "PRAGMA journal_mode=WAL") != "wal") {
        _problem = std::string("cannot use a write-ahead journal: ") + sqlite3_errmsg(_db);
        _damaged = isDamage(sqlite3_errcode(_db));
        close();
        return false;
    }
    if (!execute(_db, "PRAGMA synchronous=FULL", _problem) || !checkTable(path, existed && !emptyFile) ||
        sqlite3_prepare_v2(_db, "SELECT value FROM data WHERE key = ?1", -1, &_select, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(_db, "INSERT OR REPLACE INTO data(key, value) VALUES(?1, ?2)", -1, &_upsert,
                           nullptr) != SQLITE_OK) {
        if (_problem.empty()) _problem = std::string("cannot prepare: ") + sqlite3_errmsg(_db);
        _damaged = _damaged || isDamage(sqlite3_errcode(_db));
        close();
        return false;
    }
    if (emptyFile) _problem = "was an empty file; starting with no saved values";
    _inMemory = memory;
    return true;
}

bool KeyValueStore::checkTable(const char* path, bool hadValues) {
    // The table as an earlier session made it: exactly a key (the primary key) and a value.
    std::string columns;
    bool key = false;
    bool value = false;
    int count = 0;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(_db, "PRAGMA table_info(data)", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(stmt, 1);
            const std::string name = text ? reinterpret_cast<const char*>(text) : "";
            columns += (columns.empty() ? "" : ", ") + name;
            key = key || (name == "key" && sqlite3_column_int(stmt, 5) == 1);
            value = value || name == "value";
            ++count;
        }
    }
    sqlite3_finalize(stmt);
    if (count > 0 && !(key && value && count == 2)) {
        // Not a table this game can read or write: as much damage as a torn page.
        _problem = "has a data table of another shape (" + columns + ")";
        _damaged = true;
        return false;
    }
    if (count > 0) return true;
    if (!execute(_db, "CREATE TABLE data(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)", _problem))
        return false;
    if (hadValues && std::string(path) != ":memory:")
        _problem = "had no data table; starting with no saved values";
    return true;
}

void KeyValueStore::close() {
    sqlite3_finalize(_select);
    sqlite3_finalize(_upsert);
    _select = nullptr;
    _upsert = nullptr;
    if (_db) sqlite3_close(_db);
    _db = nullptr;
    _depth = 0;
    _failed = false;
}

void KeyValueStore::recreate() {
    const std::string problem = _problem;
    close();
    // The damaged file is kept aside, not deleted: what it still holds may be read by hand.
    const std::string aside = _path + ".damaged";
    bool kept = ::rename(_path.c_str(), aside.c_str()) == 0;
    if (kept) ::rename((_path + "-wal").c_str(), (aside + "-wal").c_str());
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((_path + suffix).c_str());
    const std::string fate = kept ? "kept aside as " + aside : std::string("removed");
    if (open()) {
        log("KeyValueStore: %s %s; %s, starting it anew", _path.c_str(), problem.c_str(), fate.c_str());
        return;
    }
    log("KeyValueStore: %s %s and cannot be made anew (%s); keeping values in memory for this session",
        _path.c_str(), problem.c_str(), _problem.c_str());
    openAt(":memory:");
}

bool KeyValueStore::readText(const char* key, std::string& out) {
    if (!key || !_select) return false;
    sqlite3_bind_text(_select, 1, key, -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(_select);
    bool found = rc == SQLITE_ROW;
    if (found) {
        const unsigned char* text = sqlite3_column_text(_select, 0);
        out.assign(text ? reinterpret_cast<const char*>(text) : "",
                   static_cast<size_t>(sqlite3_column_bytes(_select, 0)));
    } else if (rc != SQLITE_DONE) {
        log("KeyValueStore: cannot read \"%s\": %s", key, sqlite3_errmsg(_db));
    }
    sqlite3_reset(_select);
    sqlite3_clear_bindings(_select);
    return found;
}

bool KeyValueStore::writeText(const char* key, const std::string& value) {
    if (!key) {
        log("KeyValueStore: set without a key");
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!_upsert) return false;
        sqlite3_bind_text(_upsert, 1, key, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(_upsert, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        int rc = sqlite3_step(_upsert);
        sqlite3_reset(_upsert);
        sqlite3_clear_bindings(_upsert);
        // Inside a transaction a set is only taken; the commit makes it durable, or drops it with
        // every other one.
        if (_depth > 0) {
            if (rc == SQLITE_DONE) return true;
            if (!_failed)
                log("KeyValueStore: cannot write \"%s\" in a transaction: %s", key, sqlite3_errstr(rc));
            _failed = true;
            return false;
        }
        // Kept for the session either way; only a value on disk counts as saved.
        if (rc == SQLITE_DONE) return !_inMemory;
        if (rc != SQLITE_CORRUPT && rc != SQLITE_NOTADB) {
            log("KeyValueStore: cannot write \"%s\": %s", key, sqlite3_errstr(rc));
            return false;
        }
        // Damaged under our feet: start anew and keep this value at least.
        _problem = std::string("was damaged while writing \"") + key + "\" (" + sqlite3_errstr(rc) + ")";
        recreate();
    }
    return false;
}

int KeyValueStore::getIntegerForKey(const char* key, int defaultValue) {
    std::string text;
    return readText(key, text) ? parseInteger(text) : defaultValue;
}

bool KeyValueStore::getBoolForKey(const char* key, bool defaultValue) {
    std::string text;
    return readText(key, text) ? text == "true" : defaultValue;
}

float KeyValueStore::getFloatForKey(const char* key, float defaultValue) {
    std::string text;
    return readText(key, text) ? static_cast<float>(std::atof(text.c_str())) : defaultValue;
}

std::string KeyValueStore::getStringForKey(const char* key, const std::string& defaultValue) {
    std::string text;
    return readText(key, text) ? text : defaultValue;
}

bool KeyValueStore::setIntegerForKey(const char* key, int value) {
    return writeText(key, std::to_string(value));
}

bool KeyValueStore::setBoolForKey(const char* key, bool value) {
    return writeText(key, value ? "true" : "false");
}

bool KeyValueStore::setFloatForKey(const char* key, float value) {
    char buffer[32];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return writeText(key, std::string(buffer, r.ptr));
}

bool KeyValueStore::setStringForKey(const char* key, const std::string& value) {
    return writeText(key, value);
}

bool KeyValueStore::flush() {
    return _db != nullptr && !_inMemory;
}

bool KeyValueStore::begin() {
    if (!_db) return false;
    if (_depth > 0) {
        ++_depth;
        return true;
    }
    std::string problem;
    // Immediate: the write lock is taken now, so the commit cannot find the file busy.
    if (!execute(_db, "BEGIN IMMEDIATE", problem)) {
        log("KeyValueStore: cannot begin a transaction on %s: %s", _path.c_str(), problem.c_str());
        return false;
    }
    _depth = 1;
    _failed = false;
    return true;
}

bool KeyValueStore::commit() {
    if (_depth == 0) {
        log("KeyValueStore: commit without a transaction");
        return false;
    }
    if (--_depth > 0) return !_failed;
    std::string problem;
    if (_failed) {
        execute(_db, "ROLLBACK", problem);
        _failed = false;
        log("KeyValueStore: a transaction on %s was dropped whole (a set in it failed)", _path.c_str());
        return false;
    }
    if (!execute(_db, "COMMIT", problem)) {
        log("KeyValueStore: cannot commit on %s: %s", _path.c_str(), problem.c_str());
        std::string ignored;
        execute(_db, "ROLLBACK", ignored);
        return false;
    }
    return !_inMemory;
}

}  // namespace engine

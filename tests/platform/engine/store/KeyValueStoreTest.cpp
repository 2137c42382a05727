/*
 * Checks a key-value store kept in a SQLite file: how values read back, what happens to damaged,
 * locked or foreign files, and what survives a kill or an unfinished transaction. Most tests write
 * through one store, let its scope close it, and look again through a new store or a bare SQLite
 * connection, so that the answer comes from the file and not from the first store's memory. Where
 * a store is expected to log, capture is switched on before it opens, the records are counted and
 * drained, and capture is switched off again.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/store/KeyValueStore.h"

using namespace engine;

namespace {

// Gives each test a fresh folder of its own, so that stores, side files and damaged copies never
// meet those of another test.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/mirel-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
        path = folder + "test.sqlite";
    }
    void TearDown() override {
        // The database folder and log capture belong to the whole process. Resetting them here
        // also covers a test that an ASSERT left early with capture still on.
        KeyValueStore::setDatabaseFolder("");
        LogSink::setCapture(false);
        // Had mkdtemp failed, the folder name would be empty and this would remove nothing.
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // What SQLite itself thinks of the file, read without the store.
    static std::string pragma(const std::string& file, const char* sql) {
        sqlite3* db = nullptr;
        std::string out = "(cannot open)";
        // Read-only, so that looking at a file cannot create or alter it.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            out = "(no row)";
            if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW) {
                // Copied into the string at once, because SQLite's text pointer dies with the
                // statement.
                out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            }
            sqlite3_finalize(stmt);
        }
        // Called even when opening failed, as SQLite usually hands back a handle then too.
        sqlite3_close(db);
        return out;
    }

    // Takes the length from the string, so zero bytes inside it are written as well. A failed
    // ASSERT here leaves only this helper; the calling test goes on.
    static void writeFile(const std::string& file, const std::string& bytes) {
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    std::string folder;
    std::string path;
};

}  // namespace

// Values are kept as text, and each getter interprets that text. The caller's default is for
// absent keys alone: a key that exists but does not parse reads as 0 or false.
TEST_F(KeyValueStoreTest, ValuesReadBackByTheDecidedRules) {
    {
        KeyValueStore store(path);
        EXPECT_FALSE(store.isInMemory());
        // Absent keys give the caller's default.
        EXPECT_EQ(store.getIntegerForKey("none", -1), -1);
        EXPECT_TRUE(store.getBoolForKey("none", true));
        EXPECT_FLOAT_EQ(store.getFloatForKey("none", 2.5f), 2.5f);
        EXPECT_EQ(store.getStringForKey("none", "dflt"), "dflt");

        EXPECT_TRUE(store.setIntegerForKey("int", -123));
        EXPECT_TRUE(store.setIntegerForKey("max", INT_MAX));
        EXPECT_TRUE(store.setIntegerForKey("min", INT_MIN));
        EXPECT_TRUE(store.setBoolForKey("yes", true));
        EXPECT_TRUE(store.setBoolForKey("no", false));
        EXPECT_TRUE(store.setFloatForKey("f", 0.1f));
        EXPECT_TRUE(store.setStringForKey("paster_list", "1,0,0,1"));
        EXPECT_TRUE(store.setStringForKey("empty", ""));
        EXPECT_TRUE(store.setStringForKey("cn", "中文"));
        // The quote in this key would end the literal if keys were pasted into the SQL; it must be
        // stored as plain data and leave the table standing.
        EXPECT_TRUE(store.setStringForKey("a'); DROP TABLE data; --", "quoted"));
        EXPECT_TRUE(store.setIntegerForKey("overwritten", 1));
        // The later set wins, also when it is of another type.
        EXPECT_TRUE(store.setStringForKey("overwritten", "last"));
        EXPECT_TRUE(store.flush());
    }
    // The defaults passed below, 99, true and "dflt", appear in no row of the table, except where
    // true is the stored value, so a lost key would show up.
    KeyValueStore store(path);  // everything comes back from the file
    struct Case {
        const char* key;
        int asInt;
        bool asBool;
        const char* asString;
    } cases[] = {
        {"int", -123, false, "-123"},
        {"max", INT_MAX, false, "2147483647"},
        {"min", INT_MIN, false, "-2147483648"},
        {"yes", 0, true, "true"},
        {"no", 0, false, "false"},
        {"paster_list", 1, false, "1,0,0,1"},
        {"empty", 0, false, ""},
        {"cn", 0, false, "中文"},
        {"a'); DROP TABLE data; --", 0, false, "quoted"},
        {"overwritten", 0, false, "last"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.getIntegerForKey(c.key, 99), c.asInt) << c.key;
        EXPECT_EQ(store.getBoolForKey(c.key, true), c.asBool) << c.key;
        EXPECT_EQ(store.getStringForKey(c.key, "dflt"), c.asString) << c.key;
    }
    // Compared exactly: the short text "0.1" has to give back the same float, not just one close
    // to it.
    EXPECT_EQ(store.getFloatForKey("f", 0), 0.1f);
    EXPECT_EQ(store.getStringForKey("f", ""), "0.1");

    // Texts read as integers the way atoi reads them, saturating instead of overflowing.
    struct IntText {
        const char* text;
        int value;
    } texts[] = {{" 42", 42},
                 {"+7", 7},
                 {"12abc", 12},
                 {"abc", 0},
                 {"-0", 0},
                 {"99999999999999", INT_MAX},
                 {"-99999999999999", INT_MIN},
                 {"TRUE", 0}};
    // Only the exact text "true" is a true boolean, so "TRUE" is false here, although the default
    // passed is true.
    for (const IntText& t : texts) {
        store.setStringForKey("text", t.text);
        EXPECT_EQ(store.getIntegerForKey("text", 5), t.value) << t.text;
        EXPECT_FALSE(store.getBoolForKey("text", true)) << t.text;
    }
    // The journal mode is recorded in the file itself, so a second connection can see what the
    // store chose.
    EXPECT_EQ(pragma(path, "PRAGMA journal_mode"), "wal");
}

// Three kinds of damage, each of which must lead to one outcome: a logged new start, a store that
// saves, and a file that SQLite finds whole.
TEST_F(KeyValueStoreTest, DamagedOrUnreadableDatabasesAreMadeAnew) {
    std::string bigValue(20000, 'x');
    {
        KeyValueStore store(path);
        // Fifty values of 20000 bytes make about a million, far more than the 8192 bytes copied
        // below, so the copy has a good header but lacks most of its pages.
        for (int i = 0; i < 50; ++i) store.setStringForKey(("k" + std::to_string(i)).c_str(), bigValue);
    }
    std::string truncated = folder + "truncated.sqlite";
    {
        // Read only after the store has closed. In WAL mode recent sets may still lie in the side
        // file until the last connection folds them into the database.
        FILE* in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::string bytes(8192, '\0');
        size_t got = std::fread(&bytes[0], 1, bytes.size(), in);
        std::fclose(in);
        bytes.resize(got);
        writeFile(truncated, bytes);
    }
    std::string garbage = folder + "garbage.sqlite";
    writeFile(garbage, std::string(3000, '\x5a'));
    std::string header = folder + "header.sqlite";
    // The length 16 is given because the signature ends in a zero byte, where a plain conversion
    // from a C string would stop. The file passes for SQLite by its first bytes and is nonsense
    // after them.
    writeFile(header, std::string("SQLite format 3\0", 16) + std::string(200, '\xff'));

    for (const std::string& file : {truncated, garbage, header}) {
        LogSink::setCapture(true);
        {
            KeyValueStore store(file);
            EXPECT_FALSE(store.isInMemory()) << file;
            EXPECT_TRUE(store.setIntegerForKey("after", 3)) << file;
            EXPECT_EQ(store.getIntegerForKey("after", 0), 3) << file;
        }
        // Counted before takeRecords() drains the records.
        EXPECT_GE(LogSink::countContaining("starting it anew", "engine"), 1u) << file;
        LogSink::takeRecords();
        LogSink::setCapture(false);
        EXPECT_EQ(pragma(file, "PRAGMA integrity_check"), "ok") << file;
        // Opened after the first store has closed, to show that the remade file keeps its value.
        KeyValueStore reopened(file);
        EXPECT_EQ(reopened.getIntegerForKey("after", 0), 3) << file;
    }

    // A place where no file can be made: the store still answers for the session, but never says
    // a value is saved.
    writeFile(folder + "plainfile", "x");
    LogSink::setCapture(true);
    // The parent of this path is an ordinary file, so it cannot be created whatever rights the
    // test runs with; a folder without write permission would not stop root.
    KeyValueStore nowhere(folder + "plainfile/store.sqlite");
    LogSink::takeRecords();
    LogSink::setCapture(false);
    EXPECT_TRUE(nowhere.isInMemory());
    // False although the value is kept: the result tells whether it was saved, and the next line
    // still reads it back from memory.
    EXPECT_FALSE(nowhere.setBoolForKey("b", true));
    EXPECT_TRUE(nowhere.getBoolForKey("b", false));
    EXPECT_FALSE(nowhere.flush());
}

// Only damage remakes the file: a database that is sound but cannot be opened just now (here
// another connection holds it locked) keeps every value it has, and the session runs in memory.
TEST_F(KeyValueStoreTest, ADatabaseThatIsOnlyBusyIsNeverMadeAnew) {
    {
        KeyValueStore store(path);
        ASSERT_TRUE(store.setIntegerForKey("stars", 42));
        ASSERT_TRUE(store.setStringForKey("paster_list", "1,2,3"));
    }
    // A second connection takes the lock after the store has closed. In WAL mode BEGIN EXCLUSIVE
    // alone still lets others read; the exclusive locking mode shuts readers out too.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM data;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    LogSink::setCapture(true);
    {
        KeyValueStore busy(path);
        EXPECT_TRUE(busy.isInMemory());
        // The memory store starts empty and does not pretend to know the file's 42, so the default
        // comes back.
        EXPECT_EQ(busy.getIntegerForKey("stars", 0), 0);
    }
    EXPECT_EQ(LogSink::countContaining("starting it anew", "engine"), 0u);
    LogSink::takeRecords();
    LogSink::setCapture(false);
    // The lock has to go before the reopening below, or that store would fall back to memory as
    // well.
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    KeyValueStore reopened(path);
    EXPECT_FALSE(reopened.isInMemory());
    EXPECT_EQ(reopened.getIntegerForKey("stars", 0), 42);
    EXPECT_EQ(reopened.getStringForKey("paster_list", ""), "1,2,3");
}

// A writer process reports every set that returned; after SIGKILL each reported value must be in
// the database and the database must be whole. Three rounds kill at different points.
TEST_F(KeyValueStoreTest, EveryReturnedSetSurvivesKillNine) {
    std::set<std::string> reported;
    const int killAfter[] = {1, 60, 250};
    for (int round = 0; round < 3; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The parent has no store open here: the one at the end of the loop body closes with each
        // round. SQLite connections must not be carried across a fork, so the child opens its own.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            KeyValueStore store(path);
            for (int i = 0; i < 1000000; ++i) {
                std::string key = "r" + std::to_string(round) + "-" + std::to_string(i);
                // _exit leaves the child without running gtest's or the parent's cleanup. The
                // codes tell a failed set (3) from a failed report (4).
                if (!store.setStringForKey(key.c_str(), "value " + key)) _exit(3);
                if (!store.setIntegerForKey("counter", round * 1000000 + i)) _exit(3);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
            _exit(0);
        }
        // While the parent held this end open, read() would never see the end of the pipe after
        // the child's death, and the draining loop below would hang.
        close(fds[1]);
        int i = -1;
        int last = -1;
        while (read(fds[0], &i, sizeof i) == sizeof i) {
            last = i;
            if (i + 1 == killAfter[round]) break;
        }
        // If the writer ends by itself, read() meets the end of the pipe and last falls short of
        // the number wanted.
        ASSERT_EQ(last + 1, killAfter[round]) << "writer stopped early";
        kill(pid, SIGKILL);
        // Reports already in the pipe were returned sets too.
        while (read(fds[0], &i, sizeof i) == sizeof i) last = i;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Any other ending, such as one of the exit codes above, would mean that the kill did not
        // interrupt a working writer.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        for (int k = 0; k <= last; ++k)
            reported.insert("r" + std::to_string(round) + "-" + std::to_string(k));

        // Looked at before a store opens the file, so that a store making it anew could not hide
        // damage.
        EXPECT_EQ(pragma(path, "PRAGMA integrity_check"), "ok") << "round " << round;
        KeyValueStore store(path);
        int missing = 0;
        for (const std::string& key : reported) {
            if (store.getStringForKey(key.c_str(), "") != "value " + key) ++missing;
        }
        EXPECT_EQ(missing, 0) << "round " << round << ", " << reported.size() << " reported";
        // At least, not exactly: the kill may fall between a set and its report. With round 1 and
        // last 59 the counter must have reached 1000059.
        EXPECT_GE(store.getIntegerForKey("counter", -1), round * 1000000 + last) << "round " << round;
    }
}

// Changing the folder must move the shared instance to another file, and changing back must find
// the earlier values again. The test creates neither subfolder, and gives one with a closing slash
// and one without.
TEST_F(KeyValueStoreTest, SharedStoreOpensInTheChosenFolder) {
    KeyValueStore::setDatabaseFolder(folder + "one");
    KeyValueStore* store = KeyValueStore::getInstance();
    EXPECT_EQ(KeyValueStore::getInstance(), store);
    EXPECT_EQ(store->getDatabasePath(), folder + "one/KeyValueStore.sqlite");
    store->setIntegerForKey("LanguageType", 1);

    KeyValueStore::setDatabaseFolder(folder + "two/");
    // The instance is fetched anew after each change of folder; the pointer taken earlier is not
    // used again.
    EXPECT_EQ(KeyValueStore::getInstance()->getIntegerForKey("LanguageType", -1), -1);
    KeyValueStore::setDatabaseFolder(folder + "one");
    EXPECT_EQ(KeyValueStore::getInstance()->getIntegerForKey("LanguageType", -1), 1);

    EXPECT_EQ(KeyValueStore::getDeviceLanguage(), 1);
    KeyValueStore::setDeviceLanguage(7);
    EXPECT_EQ(KeyValueStore::getDeviceLanguage(), 7);
    // Puts back the 1 found above, so that the 7 does not outlast the test.
    KeyValueStore::setDeviceLanguage(1);
}

// A transaction's sets reach another reader together at the commit; a nested pair joins the outer
// one, and a store closed before its commit keeps none of them.
TEST_F(KeyValueStoreTest, ATransactionShowsNothingUntilItsCommit) {
    KeyValueStore store(path);
    ASSERT_TRUE(store.setStringForKey("paster_list", "0,0"));
    ASSERT_TRUE(store.setIntegerForKey("smiley_count", 4));

    ASSERT_TRUE(store.begin());
    EXPECT_TRUE(store.setStringForKey("paster_list", "1,0"));
    // The inner pair stands for a function that opens its own transaction while its caller already
    // has one; its commit succeeds but must not publish the caller's half-done work.
    ASSERT_TRUE(store.begin());
    EXPECT_TRUE(store.setIntegerForKey("smiley_count", 5));
    EXPECT_TRUE(store.commit()) << "the inner commit";
    EXPECT_EQ(store.getIntegerForKey("smiley_count", 0), 5) << "the writer reads its own sets";
    {
        // A store of its own on the same file sees only what is committed, unlike the writer.
        KeyValueStore reader(path);
        EXPECT_EQ(reader.getStringForKey("paster_list", ""), "0,0");
        EXPECT_EQ(reader.getIntegerForKey("smiley_count", 0), 4) << "the inner commit showed nothing";
    }
    EXPECT_TRUE(store.commit());
    {
        KeyValueStore reader(path);
        EXPECT_EQ(reader.getStringForKey("paster_list", ""), "1,0");
        EXPECT_EQ(reader.getIntegerForKey("smiley_count", 0), 5);
    }

    // Left open on purpose: a transaction belongs to the store object that began it, so another
    // store on the same file has nothing to commit and says so in the log.
    ASSERT_TRUE(store.begin());
    store.setIntegerForKey("smiley_count", 6);
    LogSink::setCapture(true);
    EXPECT_FALSE(KeyValueStore(path).commit()) << "another store has no transaction to commit";
    LogSink::takeRecords();
    LogSink::setCapture(false);
}

// The 4 is set outside the transaction and must stay; the change to 5 and the new key were made
// inside it and must both vanish when the scope closes the store without a commit.
TEST_F(KeyValueStoreTest, AStoreClosedInsideATransactionKeepsNoneOfIt) {
    {
        KeyValueStore store(path);
        ASSERT_TRUE(store.setIntegerForKey("smiley_count", 4));
        ASSERT_TRUE(store.begin());
        store.setIntegerForKey("smiley_count", 5);
        store.setStringForKey("paster_list", "1");
    }
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.getIntegerForKey("smiley_count", 0), 4);
    EXPECT_EQ(reopened.getStringForKey("paster_list", "<absent>"), "<absent>");
}

// Files an earlier session or a hand left behind: each opens with exactly one log line and a store
// that saves; a table of another shape is damage, moved aside whole for whoever wants to read it.
TEST_F(KeyValueStoreTest, WrongColumnsMissingTableAndEmptyFileEachSayOneLine) {
    // Builds a file with bare SQLite, so that its shape owes nothing to the store. A failed ASSERT
    // leaves only the lambda.
    auto makeWith = [](const std::string& file, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    };
    struct Case {
        const char* name;
        const char* sql;  // null: a file of zero bytes
        const char* said;
        bool keptAside;
        // Rows expected in the file moved aside; read only for cases that are kept aside.
        const char* rows = "0";
    };
    // An extra NOT NULL column counts as damage since an insert of key and value alone would be
    // refused. The right column names without a primary key count too. A sound database that
    // merely lacks the table gets one added and stays in place.
    const Case cases[] = {
        {"wrong columns",
         "CREATE TABLE data(key TEXT PRIMARY KEY, val TEXT); INSERT INTO data VALUES('a','1')",
         "another shape (key, val)", true, "1"},
        {"an extra column", "CREATE TABLE data(key TEXT PRIMARY KEY, value TEXT, at INT NOT NULL)",
         "another shape (key, value, at)", true},
        {"no primary key", "CREATE TABLE data(key TEXT, value TEXT)", "another shape (key, value)", true},
        {"missing table", "CREATE TABLE other(x); INSERT INTO other VALUES(1)", "had no data table", false},
        {"zero-length file", nullptr, "was an empty file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder + "case.sqlite";
        // The star stands outside the quotes so that the shell expands it; it also clears the side
        // files and the .damaged copy of the case before, which would upset the check for that
        // copy.
        std::system(("rm -f '" + folder + "'case.sqlite*").c_str());
        if (c.sql)
            makeWith(file, c.sql);
        else
            writeFile(file, "");
        LogSink::setCapture(true);
        // Drops whatever was recorded before, so that the count of one covers this store alone.
        LogSink::takeRecords();
        {
            KeyValueStore store(file);
            EXPECT_FALSE(store.isInMemory());
            // The row 'a' of the first case is not carried over into the new table.
            EXPECT_EQ(store.getIntegerForKey("a", -1), -1);
            EXPECT_TRUE(store.setIntegerForKey("after", 3));
        }
        // Taken after the store has closed, so a line written on closing would count as well.
        const std::vector<LogRecord> lines = LogSink::takeRecords();
        LogSink::setCapture(false);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].message.find(c.said), std::string::npos) << lines[0].message;
        EXPECT_EQ(access((file + ".damaged").c_str(), F_OK) == 0, c.keptAside);
        // What the damaged file held is all still there.
        if (c.keptAside) {
            EXPECT_EQ(pragma(file + ".damaged", "SELECT count(*) FROM data"), c.rows);
        }
        KeyValueStore reopened(file);
        EXPECT_EQ(reopened.getIntegerForKey("after", 0), 3) << "the new table saves";
    }
}

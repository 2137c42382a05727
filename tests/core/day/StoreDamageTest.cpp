#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "DayFixture.h"
#include "core/day/Game.h"

namespace {

class StoreDamage : public DayFixture {
protected:
    void TearDown() override {
        unlockFolder();
        DayFixture::TearDown();
    }

    // A folder the game cannot write into, even when the tests run as the superuser (as they do in
    // the CI's containers): there the permission bits are not enough and the folder is made
    // immutable as well, where the file system allows it.
    void lockFolder(const std::string& folder) {
        _lockedFolder = folder;
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        if (access(folder.c_str(), W_OK) != 0) return;
        setImmutable(folder, true);
    }
    void unlockFolder() {
        if (_lockedFolder.empty()) return;
        setImmutable(_lockedFolder, false);
        chmod(_lockedFolder.c_str(), 0755);
        _lockedFolder.clear();
    }
    static void setImmutable(const std::string& folder, bool on) {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            const int wanted = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (wanted != flags) ioctl(fd, FS_IOC_SETFLAGS, &wanted);
        }
        close(fd);
    }

    // Closes the store and the day, so the next look-up opens the file as a new launch does.
    static void relaunch() {
        GameManager::destroy();
        engine::KeyValueStore::destroyInstance();
    }
    static std::string folderOf(const std::string& file) { return file.substr(0, file.rfind('/')); }
    static void sql(const std::string& file, const std::string& text) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << text;
        sqlite3_close(db);
    }
    // Lines the store and the game's progress said.
    static size_t storeLines(std::string* all) {
        size_t n = 0;
        for (const engine::LogRecord& r : engine::LogSink::takeRecords()) {
            if (r.tag != "GameManager" && r.message.find("KeyValueStore") == std::string::npos) continue;
            ++n;
            *all += "\n  " + r.message;
        }
        return n;
    }

    std::string _lockedFolder;
};

// A store damaged or edited in each of the ways seen on devices: the game starts with one log line
// naming the trouble, and with values it can hold.
TEST_F(StoreDamage, EachKindStartsTheGameWithOneLineAndSaneValues) {
    const std::string path = store()->getDatabasePath();
    const std::string zeros = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* said;
        int smileys;  // what the game reads afterwards
        bool saves;   // whether a new value reaches the disk
    };
    const Case cases[] = {
        {"wrong columns",
         [&] {
             sql(path,
                 "CREATE TABLE data(key TEXT PRIMARY KEY, val TEXT);"
                 "INSERT INTO data VALUES('smiley_count', '5')");
         },
         "another shape", 0, true},
        {"missing table", [&] { sql(path, "CREATE TABLE other(x); INSERT INTO other VALUES(1)"); },
         "had no data table", 0, true},
        {"negative counts",
         [&] {
             engine::KeyValueStore good(path);
             good.setStringForKey("smiley_count", "-7");
         },
         "outside 0 to 89", 0, true},
        {"negative sticker states",
         [&] {
             engine::KeyValueStore good(path);
             good.setStringForKey("paster_list", "-7," + zeros);
         },
         "outside 0 to 2", 0, true},
        {"too many smileys",
         [&] {
             engine::KeyValueStore good(path);
             good.setStringForKey("smiley_count", "500");
         },
         "clamped to 89", 89, true},
        {"zero-length file",
         [&] {
             FILE* f = std::fopen(path.c_str(), "wb");
             ASSERT_NE(f, nullptr);
             std::fclose(f);
         },
         "was an empty file", 0, true},
        {"read-only folder",
         [&] {
             {
                 engine::KeyValueStore good(path);
                 good.setStringForKey("smiley_count", "5");
             }
             std::remove((path + "-wal").c_str());
             std::remove((path + "-shm").c_str());
             lockFolder(folderOf(path));
         },
         "keeping values in memory", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        relaunch();
        unlockFolder();
        std::system(("rm -f '" + path + "'*").c_str());
        c.make();
        if (!_lockedFolder.empty() && access(_lockedFolder.c_str(), W_OK) == 0) {
            // A superuser on a file system without the immutable flag writes into any folder.
            std::printf("[ note ] %s: the folder stays writable for this user; not tried\n", c.name);
            continue;
        }
        engine::LogSink::takeRecords();

        GameManager* gm = manager();
        gm->initNewDay();
        EXPECT_EQ(gm->getSmileyCount(), c.smileys);
        EXPECT_EQ(gm->getSmileyCount(), c.smileys) << "the second read is the same";
        const int current = gm->getSmileyCountWithCurrent();
        EXPECT_GE(current, 0);
        EXPECT_LE(current, GameManager::kMaxSmileys);
        std::vector<int> stickers = gm->getPasterList();
        ASSERT_EQ(stickers.size(), 30u);
        for (int s : stickers) {
            EXPECT_GE(s, 0);
            EXPECT_LE(s, 2);
        }
        EXPECT_EQ(gm->getGameList().size(), 6u) << "the day is built";
        std::string lines;
        EXPECT_EQ(storeLines(&lines), 1u) << lines;
        EXPECT_NE(lines.find(c.said), std::string::npos) << lines;

        // Progress is saved again from here on (or, in a folder it cannot write, kept for the day).
        gm->getOnePaster(3);
        EXPECT_TRUE(gm->pasterIsGeted(3));
        EXPECT_EQ(storeLines(&lines), 0u) << "nothing more to say" << lines;
        const std::string onDisk = storedOnDisk("paster_list");
        EXPECT_EQ(onDisk.substr(0, 8) == "0,0,0,1,", c.saves) << onDisk;
    }
}

// The finish's three values go in one transaction: a child process doing a finish is killed at
// random points of it, and every time the store holds the whole result or none of it.
TEST_F(StoreDamage, AFinishKilledAnywhereLeavesAllOfItOrNone) {
    srand48(9);
    GameManager* gm = manager();
    gm->initNewDay();
    Game* game = gm->getGameList()[1];
    const int number = game->getGameNumber();
    const int sticker = 7;
    auto setBefore = [] {
        store()->setStringForKey("paster_list",
                                 "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2");
        store()->setIntegerForKey("smiley_count", 3);
        store()->setIntegerForKey("smiley_count_curr", 2);
    };
    const std::string before = "1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2 3 2";
    const std::string after = "1,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,2 4 3";
    auto state = [] {
        return stored("paster_list") + " " + stored("smiley_count") + " " + stored("smiley_count_curr");
    };
    setBefore();
    gm->getPasterList();  // the list is read (and cached) before the fork, as the map does

    // One finish in a child: it says when it starts, finishes, says how long it took, and waits.
    auto startChild = [&](int fds[2]) -> pid_t {
        EXPECT_EQ(pipe(fds), 0);
        // The parent's connection stays out of the child: each process opens its own.
        engine::KeyValueStore::destroyInstance();
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            char go = 's';
            if (write(fds[1], &go, 1) != 1) _exit(4);
            const auto t0 = std::chrono::steady_clock::now();
            gm->finishGame(number, sticker);
            const long us = static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
                    .count());
            if (write(fds[1], &us, sizeof us) != sizeof us) _exit(4);
            pause();
            _exit(0);
        }
        close(fds[1]);
        char go = 0;
        EXPECT_EQ(read(fds[0], &go, 1), 1);
        return pid;
    };
    auto stop = [](pid_t pid, int fd) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fd);
    };

    // How long one finish takes here, so the kills fall inside it.
    int fds[2];
    pid_t pid = startChild(fds);
    long took = 0;
    ASSERT_EQ(read(fds[0], &took, sizeof took), static_cast<ssize_t>(sizeof took));
    stop(pid, fds[0]);
    EXPECT_EQ(state(), after) << "a whole finish";

    std::mt19937 random(20);
    std::uniform_int_distribution<long> at(0, took + took / 4 + 1);
    int whole = 0;
    int none = 0;
    for (int trial = 0; trial < 50; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        setBefore();
        pid = startChild(fds);
        std::this_thread::sleep_for(std::chrono::microseconds(at(random)));
        stop(pid, fds[0]);
        const std::string now = state();
        EXPECT_TRUE(now == before || now == after) << "a partial finish: " << now;
        whole += now == after;
        none += now == before;
    }
    std::printf("[ note ] one finish took %ld us; of 50 kills %d left it whole and %d left none of it\n",
                took, whole, none);
}

}  // namespace

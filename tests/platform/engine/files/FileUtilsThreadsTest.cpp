/*
 * Runs four threads against the shared FileUtils and compares what they get with files laid out
 * beforehand. A counting subclass is installed as the delegate, the workers resolve and read
 * through getInstance(), and mismatches and reads gather in atomics checked after the join. The
 * delegate, paths and log capture are process-wide state, so the test puts them back at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "TempTree.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"

using namespace engine;

namespace {

class CountingFileUtils : public FileUtils {
public:
    Data getDataFromFile(const std::string& filename) const override {
        // Relaxed order is enough: the total is read only after join, which orders it after the
        // increments.
        reads.fetch_add(1, std::memory_order_relaxed);
        return FileUtils::getDataFromFile(filename);
    }
    mutable std::atomic<int> reads{0};
};

}  // namespace

// Preloader workers, the texture loader and the engine thread resolve and read at once; each must
// see its own file's bytes, with the path cache filling up underneath them.
TEST(FileUtilsThreads, FourThreadsResolveAndReadAtOnce) {
    TempTree tree;
    FileUtils* fu = FileUtils::getInstance();
    fu->setDefaultResourceRootPath(tree.root());
    fu->setSearchPaths({"zh-cn/", "common/"});
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i) {
        std::string name = "f" + std::to_string(i) + ".txt";
        tree.write((i % 3 == 0   ? "zh-cn/"
                    : i % 3 == 1 ? "common/"
                                 : "") +
                       name,
                   "content " + std::to_string(i));
        // For i % 3 == 2 both writes hit the same path, so this one wins and the workers expect
        // "root copy" there.
        tree.write(name, "root copy");  // hidden behind the search paths except for i % 3 == 2
    }
    CountingFileUtils counting;
    counting.init();
    FileUtils::setDelegate(&counting);

    LogSink::setCapture(true);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            FileUtils* f = FileUtils::getInstance();
            for (int round = 0; round < 30; ++round) {
                for (int k = 0; k < kFiles; ++k) {
                    // Threads start at files 0, 7, 14 and 21, so they tend to ask for different
                    // names at the same moment.
                    int i = (k + t * 7) % kFiles;
                    std::string name = "f" + std::to_string(i) + ".txt";
                    std::string expected = i % 3 == 2 ? "root copy" : "content " + std::to_string(i);
                    if (!f->isFileExist(name) || f->fullPathForFilename(name).empty()) ++wrong;
                    Data d = f->getDataFromFile(name);
                    if (std::string(reinterpret_cast<char*>(d.getBytes()), d.getSize()) != expected) ++wrong;
                    if (f->getStringFromFile(name) != expected) ++wrong;
                    if (f->isFileExist("absent" + std::to_string(i))) ++wrong;
                }
                // Drops the cache in rounds 0, 10 and 20 while the other threads are still
                // resolving.
                if (t == 3 && round % 10 == 0) f->purgeCachedEntries();
            }
        });
    }
    for (std::thread& th : threads) th.join();
    LogSink::takeRecords();
    LogSink::setCapture(false);
    EXPECT_EQ(wrong.load(), 0);
    // 4 * 30 * 40 = 4800: one per getDataFromFile call, so getStringFromFile must not pass through
    // the override.
    EXPECT_EQ(counting.reads.load(), 4 * 30 * kFiles);

    // The delegate is a local object and has to be uninstalled before it goes out of scope.
    FileUtils::setDelegate(nullptr);
    fu->setSearchPaths({});
    fu->setDefaultResourceRootPath("");
}

#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Ref.h"
#include "framework/layout/PreloadInfo.h"
#include "framework/layout/PreloadJsonResourceInfo.h"

namespace engine {
class Texture2D;
}

// Loads everything a screen's layout files need before the screen is made: worker threads parse
// the layouts into their image, skeleton and nested-layout lists, the engine thread turns the
// images into textures through the texture cache's asynchronous load, and a worker then parses the
// skeletons into the skeleton-data cache (their atlas pages already loaded).
//
// Every preload posts "AsyncPreloadStartNotification" when it starts and, after its callback,
// "AsyncPreloadCompleteNotification" when it ends, both with the caller's user data; nested
// layouts are preloads of their own with null user data, started before their parent completes.
// So a listener counting starts minus completes reaches zero only once the whole tree is loaded,
// whatever failed on the way: missing files are logged and skipped, a failed image counts as done.
//
// Threads: the public operations, the per-frame check, the callbacks and the notifications belong
// to the engine thread. Workers only read files, parse, and fill the skeleton-data cache (under its
// own lock); no GL object is made off the engine thread.
class RZLayerJsonPreload : public engine::Ref {
public:
    static const char* const START_NOTIFICATION;
    static const char* const COMPLETE_NOTIFICATION;
    static constexpr int kWorkerCount = 2;

    using Callback = std::function<void(const std::string& path, void* userData)>;

    // The process's preloader, made (with its workers) on first use.
    static RZLayerJsonPreload* getInstance();
    // Stops and joins the workers of the preloader, when there is one; for process exit (the game
    // never calls it, test programs and benchmarks do). Requests still queued stay queued, and the
    // next preload starts workers again.
    static void shutdown();

    // Posts the start notification, then queues the layout file.
    void asyncPreload(const std::string& path, void* userData, const Callback& callback);
    // The same for one skeleton: its atlas pages become textures, then its data is parsed into
    // the skeleton-data cache.
    void asyncPreloadSpine(const std::string& jsonPath, const std::string& atlasPath, void* userData,
                           const Callback& callback);
    // Queues a request the preloader owns from now on; no notification is posted for it.
    void asyncPreload(PreloadInfo* request);

    // Requests queued whose result the engine thread has not yet taken.
    int getTaskCount() const { return _taskCount; }
    // Blocks until no worker has a request queued or in hand (results may still wait for the
    // engine thread), at most `timeoutMs`; false on timeout. For runs that must take the same
    // frames every time, whatever the machine's speed (scripted tests).
    bool waitUntilWorkersIdle(int timeoutMs);

    // Starts `count` workers when none run. Two run by default; benchmarks compare with one.
    void startWorkers(int count = kWorkerCount);
    // Wakes the workers, lets each finish the request in hand, and joins them.
    void stopWorkers();
    int getWorkerCount() const { return static_cast<int>(_workers.size()); }

    ~RZLayerJsonPreload() override;
    RZLayerJsonPreload(const RZLayerJsonPreload&) = delete;
    RZLayerJsonPreload& operator=(const RZLayerJsonPreload&) = delete;

private:
    RZLayerJsonPreload();

    // Worker thread.
    void parseJsonThreadRun();
    PreloadJsonResourceInfo* work(PreloadInfo* request);
    static void parseJson(PreloadJsonResourceInfo* info);
    static void parseSpineJson(PreloadJsonResourceInfo* info);

    // Engine thread.
    void start(PreloadInfo* request);
    void startNestedLayouts(PreloadJsonResourceInfo* info);
    void onCheckPreloadTimer(float dt);
    void startImageBatch(PreloadJsonResourceInfo* info);
    void onAsyncLoadImageCallback(uint64_t batch, engine::Texture2D* texture);
    void onAsyncLoadImageFailCallback(uint64_t batch);
    void onAsyncLoadImageAllCompleted(float dt);
    void doCallback(PreloadJsonResourceInfo* info);
    void scheduleCheck();

    std::deque<PreloadInfo*> _requests;
    std::deque<PreloadJsonResourceInfo*> _results;
    std::mutex _requestMutex;  // the request queue and the quit flag; the wake-up's mutex
    std::mutex _resultMutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    int _working = 0;  // requests in a worker's hands; under _requestMutex
    std::vector<std::thread> _workers;
    bool _quit = false;

    int _taskCount = 0;
    bool _imageBatch = false;
    size_t _loadedImageCount = 0;
    PreloadJsonResourceInfo* _currentResult = nullptr;
    // Numbers image batches, so an answer can only ever count for the batch that asked.
    uint64_t _batch = 0;
};

/*
 * Preloads layouts and skeletons by passing work between worker threads and the engine thread. A
 * request waits in _requests until a worker parses it, and the collected resources come back
 * through _results. The check timer takes one result at a time, queues the layouts nested in it
 * and loads its images through the texture cache. A result with skeletons then makes a second trip
 * through the workers to fill the skeleton cache before its callback runs. _requestMutex guards
 * the request queue and the worker state, _resultMutex the results.
 */
#include "framework/layout/RZLayerJsonPreload.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/files/FileUtils.h"
#include "engine/json/Json.h"
#include "engine/textures/TextureCache.h"
#include "framework/layout/RZLayerJsonPreloadWalk.h"
#include "framework/skeleton/RZSkeletonDataCache.h"

using engine::logPrint;
using engine::LogPriority;

// Both events carry the request's userData. Nested layouts go through start() as well, so
// listeners receive the pair for them too.
const char* const RZLayerJsonPreload::START_NOTIFICATION = "AsyncPreloadStartNotification";
const char* const RZLayerJsonPreload::COMPLETE_NOTIFICATION = "AsyncPreloadCompleteNotification";

namespace {

RZLayerJsonPreload* s_instance = nullptr;

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

void post(const char* name, void* userData) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, userData);
}

// The same file reached by two path texts is one layout for the cycle check.
std::string identity(const std::string& path) {
    std::string full = engine::FileUtils::getInstance()->fullPathForFilename(path);
    // Normalising makes "ui/../ui/a.json" and "ui/a.json" compare equal. A file that cannot be
    // resolved is compared by the path it was given.
    return std::filesystem::path(full.empty() ? path : full).lexically_normal().string();
}

}  // namespace

RZLayerJsonPreload* RZLayerJsonPreload::getInstance() {
    if (!s_instance) s_instance = new RZLayerJsonPreload();
    return s_instance;
}

// Joins the threads but keeps the instance. Requests still queued stay in _requests, and the next
// asyncPreload starts workers again that pick them up.
void RZLayerJsonPreload::shutdown() {
    if (s_instance) s_instance->stopWorkers();
}

RZLayerJsonPreload::RZLayerJsonPreload() {
    startWorkers();
}

// The workers are joined first, so both queues can be emptied here without taking their locks.
RZLayerJsonPreload::~RZLayerJsonPreload() {
    stopWorkers();
    scheduler()->unscheduleAllForTarget(this);
    for (PreloadInfo* request : _requests) delete request;
    for (PreloadJsonResourceInfo* info : _results) {
        delete info->request;
        delete info;
    }
}

// Does nothing while workers exist; a count of zero or less still gives one worker.
void RZLayerJsonPreload::startWorkers(int count) {
    if (!_workers.empty()) return;
    for (int i = 0; i < std::max(count, 1); ++i)
        _workers.emplace_back(&RZLayerJsonPreload::parseJsonThreadRun, this);
}

// Blocks until each worker has finished the request it is on. _quit is set under the lock so that
// a worker about to wait cannot miss it, and is cleared after the joins because workers started
// later would otherwise return at once.
void RZLayerJsonPreload::stopWorkers() {
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _quit = true;
    }
    _wake.notify_all();
    for (std::thread& worker : _workers) worker.join();
    _workers.clear();
    std::lock_guard<std::mutex> lock(_requestMutex);
    _quit = false;
}

void RZLayerJsonPreload::asyncPreload(const std::string& path, void* userData, const Callback& callback) {
    auto* request = new PreloadInfo();
    request->path = path;
    request->userData = userData;
    request->callback = callback;
    start(request);
}

// A non-empty atlasPath is what makes work() treat the request as a skeleton; with an empty one
// the path is parsed as a layout.
void RZLayerJsonPreload::asyncPreloadSpine(const std::string& jsonPath, const std::string& atlasPath,
                                           void* userData, const Callback& callback) {
    auto* request = new PreloadInfo();
    request->path = jsonPath;
    request->atlasPath = atlasPath;
    request->userData = userData;
    request->callback = callback;
    start(request);
}

void RZLayerJsonPreload::start(PreloadInfo* request) {
    post(START_NOTIFICATION, request->userData);
    asyncPreload(request);
}

// Queues without posting the start event, which lets the skeleton step reuse it unannounced. Each
// call raises _taskCount by one, matched by one decrement when the timer takes the result.
void RZLayerJsonPreload::asyncPreload(PreloadInfo* request) {
    if (!request) return;
    startWorkers();
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requests.push_back(request);
    }
    _wake.notify_one();
    ++_taskCount;
    scheduleCheck();
}

void RZLayerJsonPreload::scheduleCheck() {
    const auto check = ENGINE_SCHEDULE_SELECTOR(RZLayerJsonPreload::onCheckPreloadTimer);
    if (!scheduler()->isScheduled(check, this)) scheduler()->schedule(check, this, 0.f, false);
}

// ---- Worker threads ----

void RZLayerJsonPreload::parseJsonThreadRun() {
    for (;;) {
        PreloadInfo* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            _wake.wait(lock, [this] { return _quit || !_requests.empty(); });
            if (_quit) return;
            request = _requests.front();
            _requests.pop_front();
            // Counted under the same lock that removes the request, so a waiter cannot see an
            // empty queue while this request is uncounted.
            ++_working;
        }
        PreloadJsonResourceInfo* info = work(request);
        {
            std::lock_guard<std::mutex> lock(_resultMutex);
            _results.push_back(info);
        }
        // The count drops only after the result is stored, so idle workers mean that their results
        // are already in _results.
        std::lock_guard<std::mutex> lock(_requestMutex);
        --_working;
        if (_working == 0 && _requests.empty()) _idle.notify_all();
    }
}

// Returns false on timeout. Idle workers do not mean finished preloads: images and callbacks still
// depend on the engine thread's timer.
bool RZLayerJsonPreload::waitUntilWorkersIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(_requestMutex);
    if (_workers.empty()) return _requests.empty();
    return _idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return _quit || (_requests.empty() && _working == 0); });
}

PreloadJsonResourceInfo* RZLayerJsonPreload::work(PreloadInfo* request) {
    if (PreloadJsonResourceInfo* info = request->resourceInfo) {
        // The skeleton-data step: the pages are textures by now, the data goes into the cache.
        // What cannot be parsed the cache logs, and the preload completes without it.
        for (const auto& skeleton : info->skeletons) {
            RZSkeletonDataCache::getInstance()->addSkeletonData(skeleton.first, skeleton.second);
        }
        // Sends the result straight to doCallback on its second pass. The deleted request is only
        // the carrier of this step; info->request is still the caller's.
        info->done = true;
        delete request;
        return info;
    }
    auto* info = new PreloadJsonResourceInfo(request);
    if (!request->atlasPath.empty())
        parseSpineJson(info);
    else
        parseJson(info);
    return info;
}

void RZLayerJsonPreload::parseJson(PreloadJsonResourceInfo* info) {
    const std::string& path = info->request->path;
    const JsonDocument document(RZLayerJsonPreloadWalk::readJsonFromFile(path));
    Json* root = document.get();
    if (!root) {
        // The info stays empty but is still returned, so an unreadable layout completes like one
        // without resources.
        logPrint(LogPriority::Debug, "RZUtils", "preload: cannot read layout %s", path.c_str());
        return;
    }
    if (Json_getItem(root, "widgetTree"))
        RZLayerJsonPreloadWalk::parseJsonPreloadRoot1x(info, root);
    else
        RZLayerJsonPreloadWalk::parseJsonPreloadRoot2x(info, root);
}

void RZLayerJsonPreload::parseSpineJson(PreloadJsonResourceInfo* info) {
    const PreloadInfo* request = info->request;
    if (info->addSkeleton(request->path, request->atlasPath)) {
        RZLayerJsonPreloadWalk::parseAtlasFile(request->atlasPath, info);
    }
}

// ---- Engine thread ----

void RZLayerJsonPreload::onCheckPreloadTimer(float /*dt*/) {
    // One batch at a time, because _currentResult and _loadedImageCount hold the state of a single
    // batch. Other results wait in the queue.
    if (_imageBatch) return;
    PreloadJsonResourceInfo* info = nullptr;
    {
        std::lock_guard<std::mutex> lock(_resultMutex);
        if (_results.empty()) return;
        info = _results.front();
        _results.pop_front();
    }
    startNestedLayouts(info);
    if (info->done)
        doCallback(info);
    else
        startImageBatch(info);
    // Lowered last, so work queued above keeps the timer alive: one layout with two nested ones
    // goes from 1 to 3, then to 2.
    if (--_taskCount <= 0) {
        _taskCount = 0;
        scheduler()->unschedule(ENGINE_SCHEDULE_SELECTOR(RZLayerJsonPreload::onCheckPreloadTimer), this);
    }
}

// The parent does not wait for its nested layouts. Each request carries its chain of ancestors: if
// A nests B and B nests A, B's chain is A, B and the second A is skipped. Siblings naming the same
// layout are both followed.
void RZLayerJsonPreload::startNestedLayouts(PreloadJsonResourceInfo* info) {
    if (info->layouts.empty()) return;
    std::vector<std::string> chain = info->request->nestedFrom;
    chain.push_back(identity(info->request->path));
    for (const std::string& path : info->layouts) {
        if (std::find(chain.begin(), chain.end(), identity(path)) != chain.end()) {
            logPrint(LogPriority::Debug, "RZUtils",
                     "preload: layout %s nests itself through %s, not followed", path.c_str(),
                     info->request->path.c_str());
            continue;
        }
        auto* request = new PreloadInfo();
        request->path = path;
        request->nestedFrom = chain;
        start(request);
    }
    // A result with skeletons passes through the timer again and would otherwise start its nested
    // layouts twice.
    info->layouts.clear();
}

void RZLayerJsonPreload::startImageBatch(PreloadJsonResourceInfo* info) {
    _loadedImageCount = 0;
    _imageBatch = true;
    _currentResult = info;
    // The number is captured by the image callbacks, so an answer belonging to an earlier batch is
    // ignored.
    const uint64_t batch = ++_batch;
    if (info->images.empty()) {
        onAsyncLoadImageCallback(batch, nullptr);
        return;
    }
    engine::TextureCache* textures = engine::Director::getInstance()->getTextureCache();
    // Answers for cached textures come at once, inside this loop; completion still waits a frame.
    for (const std::string& path : info->images) {
        textures->addImageAsync(
            path, [this, batch](engine::Texture2D* texture) { onAsyncLoadImageCallback(batch, texture); },
            [this, batch] { onAsyncLoadImageFailCallback(batch); });
    }
}

void RZLayerJsonPreload::onAsyncLoadImageCallback(uint64_t batch, engine::Texture2D* /*texture*/) {
    if (batch != _batch || !_currentResult) return;
    // With no images the target is 1, met by the single direct call from startImageBatch.
    // Completion goes through the scheduler because it may delete the info while startImageBatch
    // is still looping over its images.
    if (++_loadedImageCount == std::max<size_t>(_currentResult->images.size(), 1)) {
        scheduler()->schedule(ENGINE_SCHEDULE_SELECTOR(RZLayerJsonPreload::onAsyncLoadImageAllCompleted),
                              this, 0.f, 0, 0.f, false);
    }
}

void RZLayerJsonPreload::onAsyncLoadImageFailCallback(uint64_t batch) {
    // A picture that failed is as finished as one that loaded: the preload must still complete.
    onAsyncLoadImageCallback(batch, nullptr);
}

void RZLayerJsonPreload::onAsyncLoadImageAllCompleted(float /*dt*/) {
    PreloadJsonResourceInfo* info = _currentResult;
    // The batch state is released before the callback can run, since doCallback deletes the info.
    _imageBatch = false;
    _currentResult = nullptr;
    if (!info) return;
    if (!info->skeletons.empty()) {
        auto* step = new PreloadInfo();
        step->resourceInfo = info;
        asyncPreload(step);
    } else {
        doCallback(info);
    }
}

// Ends the ownership of both objects. They are deleted last because the callback and the event
// still use the request's path and userData.
void RZLayerJsonPreload::doCallback(PreloadJsonResourceInfo* info) {
    PreloadInfo* request = info->request;
    if (request->callback) request->callback(request->path, request->userData);
    post(COMPLETE_NOTIFICATION, request->userData);
    delete request;
    delete info;
}

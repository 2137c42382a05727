/*
 * Maps keys to GL textures and fills the map in two ways: at once on the engine thread, or through
 * a loader thread that decodes images for a per-frame step to upload. An asynchronous request goes
 * from _requests to the loader, then to _responses, then to addImageAsyncCallBack, which answers
 * and deletes it. _texturesMutex guards the map and _queueMutex the queues; the two are not held
 * together. The map owns one reference to each texture, and returned pointers carry no extra one.
 */
#include "engine/textures/TextureCache.h"

#include <chrono>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/files/FileUtils.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"

namespace engine {
namespace {
// Identifies the step together with the target, so scheduling and unscheduling must use the same
// pair.
const char* const kStepKey = "TextureCache::addImageAsyncCallBack";
}

TextureCache::TextureCache() : _engineThread(std::this_thread::get_id()) {}

// The loader is told to quit and joined before the queues are emptied, so that part needs no lock.
// A decode under way finishes first and lands in _responses, where its image is released. Requests
// still waiting are dropped without an answer.
TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _quit = true;
    }
    _wake.notify_all();
    if (_loader.joinable()) _loader.join();
    for (AsyncRequest* r : _requests) delete r;
    for (AsyncRequest* r : _responses) {
        if (r->image) r->image->release();
        delete r;
    }
    _requests.clear();
    _responses.clear();
    // A count above zero means the step is still scheduled with a lambda that captures this
    // object, so it has to come off first.
    if (_asyncPending) scheduleStep(false);
    removeAllTextures();
}

// The caller must hold _texturesMutex.
Texture2D* TextureCache::findLocked(const std::string& key) const {
    auto it = _textures.find(key);
    return it == _textures.end() ? nullptr : it->second;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        log("TextureCache: file not found: %s", path.c_str());
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        if (Texture2D* t = findLocked(full)) return t;
    }
    if (!isEngineThread()) return nullptr;  // GL objects are made on the engine thread only
    Image* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(full)) {
        texture = new Texture2D();
        if (texture->initWithImage(image)) {
            std::lock_guard<std::mutex> lock(_texturesMutex);
            _textures.emplace(full, texture);
        } else {
            // The reference that comes with new would have become the cache's; nobody else holds
            // the texture yet, so it can be deleted directly.
            delete texture;
            texture = nullptr;
        }
    }
    image->release();
    return texture;
}

// The image stays the caller's: it is not released here, and a hit on the key ignores it.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || key.empty()) return nullptr;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        if (Texture2D* t = findLocked(key)) return t;
    }
    if (!isEngineThread()) return nullptr;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        delete texture;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(_texturesMutex);
    _textures.emplace(key, texture);
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback) {
    addImageAsync(path, callback, std::function<void()>());
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                                 const std::function<void()>& failureCallback) {
    // The resolved path is the cache key, so different names that resolve to one file share a
    // texture.
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        if (failureCallback) failureCallback();
        return;
    }
    Texture2D* cached = nullptr;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        cached = findLocked(full);
    }
    if (cached) {
        // Runs before this call returns and with the lock released, because the callback may call
        // back into the cache and the mutex is not recursive.
        if (callback) callback(cached);
        return;
    }
    auto* request = new AsyncRequest();
    request->fullPath = full;
    request->callback = callback;
    request->failureCallback = failureCallback;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Started under the lock that loadLoop takes first, so the thread cannot look at the queue
        // before this request is in it.
        if (!_loader.joinable()) _loader = std::thread(&TextureCache::loadLoop, this);
        _requests.push_back(request);
    }
    _wake.notify_one();
    // Only the change from 0 to 1 schedules: three requests made in a row schedule the step once,
    // and the third answer takes it off.
    if (++_asyncPending == 1) scheduleStep(true);
}

void TextureCache::scheduleStep(bool on) {
    if (_scheduleStep) {
        _scheduleStep(on);
        return;
    }
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (on)
        scheduler->schedule([this](float dt) { addImageAsyncCallBack(dt); }, this, 0.f, false, kStepKey);
    else
        scheduler->unschedule(kStepKey, this);
}

void TextureCache::loadLoop() {
    for (;;) {
        AsyncRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            // The predicate covers spurious wake-ups and a notify sent while the loader was busy
            // decoding.
            _wake.wait(lock, [this] { return _quit || !_requests.empty(); });
            // Tested before the queue is used, so shutdown does not work through the remaining
            // requests.
            if (_quit) return;
            request = _requests.front();
            _requests.pop_front();
            // Set under the same lock as the pop; otherwise waitUntilLoaderIdle could see an empty
            // queue and report idle with a request still in hand.
            _decoding = true;
        }
        bool cached = false;
        {
            std::lock_guard<std::mutex> lock(_texturesMutex);
            // A path cached since it was queued is not decoded again; its response carries neither
            // image nor failure, and the step looks the texture up itself.
            cached = findLocked(request->fullPath) != nullptr;
        }
        bool failed = false;
        Image* image = nullptr;
        if (!cached) {
            image = new Image();
            if (!image->initWithImageFile(request->fullPath)) {
                image->release();
                image = nullptr;
                failed = true;
            }
        }
        std::lock_guard<std::mutex> lock(_queueMutex);
        request->image = image;
        request->failed = failed;
        _responses.push_back(request);
        _decoding = false;
        if (_requests.empty()) _idle.notify_all();
    }
}

bool TextureCache::waitUntilLoaderIdle(int timeoutMs) {
    std::unique_lock<std::mutex> lock(_queueMutex);
    // No thread means no asynchronous request was ever queued, so there is nothing to wait for.
    if (!_loader.joinable()) return _requests.empty();
    return _idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return _quit || (_requests.empty() && !_decoding); });
}

void TextureCache::addImageAsyncCallBack(float /*dt*/) {
    AsyncRequest* request = nullptr;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        // Nothing decoded yet; the step stays scheduled and tries again next frame.
        if (_responses.empty()) return;
        request = _responses.front();
        _responses.pop_front();
    }
    Texture2D* texture = nullptr;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        texture = findLocked(request->fullPath);
    }
    if (request->image) {
        // Two requests for one path may both have been decoded. The second finds the first one's
        // texture here, and its image is released unused.
        if (!texture) {
            texture = new Texture2D();
            if (texture->initWithImage(request->image)) {
                std::lock_guard<std::mutex> lock(_texturesMutex);
                _textures.emplace(request->fullPath, texture);
            } else {
                delete texture;
                texture = nullptr;
                request->failed = true;
            }
        }
        request->image->release();
        request->image = nullptr;
    }
    // Unschedule before the callbacks, which may queue new requests.
    if (--_asyncPending == 0) scheduleStep(false);
    if (texture) {
        if (request->callback) request->callback(texture);
    } else if (request->failed) {
        if (request->failureCallback) request->failureCallback();
    } else if (request->callback) {
        // Reached when the loader skipped decoding because the path was cached, but the texture
        // was removed before this step ran.
        request->callback(nullptr);
    }
    delete request;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        if (Texture2D* t = findLocked(key)) return t;
    }
    // Resolved with the lock released; if the result equals the key, the first lookup has already
    // missed it.
    std::string full = FileUtils::getInstance()->fullPathForFilename(key);
    if (full.empty() || full == key) return nullptr;
    std::lock_guard<std::mutex> lock(_texturesMutex);
    return findLocked(full);
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    Texture2D* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        for (auto it = _textures.begin(); it != _textures.end();) {
            if (it->second == texture) {
                found = texture;
                it = _textures.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Released outside the lock, so a destructor that this triggers does not run while other
    // threads wait for the map.
    if (found) found->release();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    Texture2D* found = nullptr;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        auto it = _textures.find(key);
        if (it == _textures.end()) {
            std::string full = FileUtils::getInstance()->fullPathForFilename(key);
            if (!full.empty()) it = _textures.find(full);
        }
        if (it != _textures.end()) {
            found = it->second;
            _textures.erase(it);
        }
    }
    if (found) found->release();
}

void TextureCache::removeUnusedTextures() {
    std::vector<Texture2D*> unused;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        for (auto it = _textures.begin(); it != _textures.end();) {
            // A count of 1 is the cache's own reference, so nobody else has retained the texture.
            // A pointer kept without retaining it does not count and would dangle.
            if (it->second->getReferenceCount() == 1) {
                unused.push_back(it->second);
                it = _textures.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Texture2D* t : unused) t->release();
}

void TextureCache::removeAllTextures() {
    std::unordered_map<std::string, Texture2D*> all;
    {
        std::lock_guard<std::mutex> lock(_texturesMutex);
        // Swapping leaves the map empty at once and lets the releases run without the lock.
        all.swap(_textures);
    }
    for (auto& kv : all) kv.second->release();
}

size_t TextureCache::getTextureCount() const {
    std::lock_guard<std::mutex> lock(_texturesMutex);
    return _textures.size();
}

}  // namespace engine

#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/base/Ref.h"

namespace engine {

class Image;
class Texture2D;

// Textures by full path (or by a key of the caller's), with synchronous and asynchronous loads. One
// per director; the thread that makes it is the engine thread.
//
// Asynchronous loads: every request gets exactly one answer. A name the file layer cannot find gets
// the failure callback at once, on the calling thread; a texture already cached gets the callback
// at once. Anything else is queued: one loader thread (made on first use, woken per request) decodes
// through the file layer, and on the engine thread a per-frame step takes one finished request per
// frame and makes its texture, then calls the callback with it. A request whose file could not be
// decoded gets the failure callback instead (never the callback with null). Requests for a path
// already pending stay separate: the first makes the texture, later ones find it cached.
//
// Thread safety: lookups and addImage may be called from any thread and take the cache's lock; off
// the engine thread addImage returns only what is cached, since GL objects are made on the engine
// thread only.
class TextureCache : public Ref {
public:
    TextureCache();
    ~TextureCache() override;

    Texture2D* addImage(const std::string& path);
    // Cached under `key`; a texture already there is returned as it is.
    Texture2D* addImage(Image* image, const std::string& key);

    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    virtual void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback,
                               const std::function<void()>& failureCallback);

    // By key as given, else by the key's full path.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops every texture that only the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const;

    // The per-frame step of asynchronous loads; the scheduler calls it while requests are pending.
    void addImageAsyncCallBack(float dt);
    size_t getPendingAsyncCount() const { return _asyncPending; }
    // Blocks until the loader thread has nothing queued and nothing in hand (finished requests may
    // still wait for the engine thread's step), at most `timeoutMs`; false on timeout. For runs that
    // must take the same frames every time, whatever the machine's speed (scripted tests).
    bool waitUntilLoaderIdle(int timeoutMs);

    // How the per-frame step gets scheduled: called with true when the first request becomes
    // pending and with false when the last one is answered. Without one, the step runs on the
    // director's scheduler.
    void setAsyncStepScheduler(std::function<void(bool)> schedule) { _scheduleStep = std::move(schedule); }

    bool isEngineThread() const { return std::this_thread::get_id() == _engineThread; }

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    struct AsyncRequest {
        std::string fullPath;
        std::function<void(Texture2D*)> callback;
        std::function<void()> failureCallback;
        Image* image = nullptr;
        bool failed = false;
    };

    void loadLoop();
    void scheduleStep(bool on);
    Texture2D* findLocked(const std::string& key) const;

    std::unordered_map<std::string, Texture2D*> _textures;
    mutable std::mutex _texturesMutex;

    std::thread _loader;
    std::mutex _queueMutex;  // both queues and the quit flag
    std::condition_variable _wake;
    std::condition_variable _idle;
    bool _decoding = false;  // the loader holds a request
    std::deque<AsyncRequest*> _requests;
    std::deque<AsyncRequest*> _responses;
    bool _quit = false;
    size_t _asyncPending = 0;  // engine thread
    std::function<void(bool)> _scheduleStep;
    std::thread::id _engineThread;
};

}  // namespace engine

#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vec2.h"

namespace engine {
class FiniteTimeAction;
class Image;
class Node;
class ParticleSystemQuad;
class RenderTexture;
class Texture2D;
}  // namespace engine

class RZUtilsTimer;

// How a design position becomes a screen position.
enum RZAlignment {
    RZAlignmentCenter = 0,      // relative to the centred design area: the viewport origin once
    RZAlignmentLeftBottom = 1,  // relative to the screen's left or bottom edge: nothing added
    RZAlignmentRightTop = 2,    // relative to the screen's right or top edge: the origin twice
};

// One entry of a Bezier path file: an anchor and the control points before and after it.
struct RZBezierPoint {
    engine::Vec2 anchor;
    engine::Vec2 before;
    engine::Vec2 after;
};
using RZBezierCurve = std::vector<RZBezierPoint>;

// The framework's static helpers; never instantiated. Everything runs on the engine thread and none
// of the static state is locked.
//
// The functions are spread over several RZUtils*.cpp files by topic, so that the sound manager and
// the platform bridge keep their own files.
class RZUtils {
public:
    RZUtils() = delete;

    // ---- Time, random numbers, tap debounce (RZUtilsTime.cpp) ----

    // Milliseconds of the host's monotonic clock (on the wall clock's scale). Every wait, debounce
    // and time away is measured with it, so setting the device's clock cannot stall or skip one.
    static int64_t millisecond();
    // Seeds srand48 with the host clock's current second.
    static void randomize();
    // One value of the system's random device, for the games that seed their own generator.
    static uint32_t randomDevice();
    // Test seam: while set, `randomDevice` answers `device` and `randomize` seeds srand48 with
    // `clockSeed` instead of the clock; an empty function gives back the real source. The game
    // itself never sets them.
    static void setRandomStandIns(std::function<uint32_t()> device, std::function<long()> clockSeed);
    // lrand48() % n; 0 for n == 0.
    static int randomInt(int n);
    // True at most once per ms + 1 milliseconds for a key, counted from the last call that passed.
    static bool canClick(const std::string& key, int ms);
    // Runs `function` once, `seconds` from now, on the shared timer.
    static void delayExecute(float seconds, const std::function<void(float)>& function);

    // ---- Design-to-screen conversions (RZUtilsScreen.cpp) ----

    static int design2RuntimeX(int x, RZAlignment alignment);
    static int design2RuntimeY(int y, RZAlignment alignment);
    static int design2RuntimeW(int w);
    static int design2RuntimeH(int h);
    static float runtime2DesignW(int w);
    static float runtime2DesignH(int h);

    // ---- Files and folders (RZUtilsFiles.cpp) ----

    static bool fileExists(const std::string& path);
    // The writable folder followed by `sub` (every missing level made, mode 0755), ending in "/".
    // A null or empty sub gives the writable folder itself.
    static std::string getWritableFolderPath(const char* sub);
    static std::string getCachesFolderPath(const char* sub);
    // 0 on success.
    static int deleteFile(const std::string& path);
    // Byte for byte, as stored (nothing deciphered). False when either file cannot be opened or
    // the copy is incomplete.
    static bool copyFile(const std::string& from, const std::string& to);
    static std::string getFilePath(const std::string& path);
    static std::string getFileName(const std::string& path);
    static int getFileNameNo(const std::string& path);
    static std::string removeFileSuffix(const std::string& name, const std::string& suffix);
    static std::string addFileSuffix(const std::string& name, const std::string& suffix,
                                     const std::string& text);
    static std::string addFileSuffix(const std::string& name, const std::string& suffix, int n);
    // `count` texts prefix + (first + i, zero-padded to `width`) + ".png"; free with deleteFileList.
    static char** createFileList(const char* prefix, int count, int first, int width);
    static void deleteFileList(char** list, int count);
    static std::string createFileName(const char* prefix, int n, int width, const char* ext);
    static std::string createFileNameSuffix(const char* prefix, int a, int b, int width);

    // ---- Texts (RZUtilsText.cpp) ----

    static void split(const std::string& text, const std::string& delimiters, std::vector<std::string>& out);
    static void split(const char* text, const char* delimiters, std::vector<std::string>& out);
    // First occurrence, in place; true when there was one.
    static bool replace(std::string& s, const std::string& from, const std::string& to);
    static std::string replace(const char* text, const char* from, const char* to);
    // Every occurrence, searching again from the start after each replacement. An empty `from`
    // changes nothing; a `to` that contains `from` is replaced in one forward pass instead, since
    // searching again from the start would never end.
    static bool replaceAll(std::string& s, const std::string& from, const std::string& to);
    static std::string replaceAll(const char* text, const char* from, const char* to);
    static void stringAddInt(std::string& s, int n, int width);
    static std::string stringAddInt(const char* text, int n, int width);
    static bool startWith(const std::string& text, const std::string& prefix);
    static bool endWith(const std::string& text, const std::string& suffix);
    static bool equals(const std::string& text, const std::string& other);
    // "(x,y)"; without a "," the outputs are left as they are.
    static void parsePositionCString(const char* text, float& x, float& y);
    static void parsePositionString(const std::string& text, float& x, float& y);
    static void parseIntString(const std::string& text, std::vector<int>& out);
    // "r|g|b"; fewer than two "|" give black.
    static engine::Color3B parseColorString(const std::string& text);
    // Local time of the host clock, "%Y%m%d%H%M%S" and "%Y%m%d".
    static std::string getSystemYMDHMS();
    static std::string getSystemYMD();

    // ---- Geometry and nodes (RZUtilsNodes.cpp) ----

    static float radianToDegree(float r);
    static float degreeToRadian(float d);
    // Of d = a - b.
    static float twoPointRadian(const engine::Vec2& a, const engine::Vec2& b);
    // The direction of a seen from b, 0 .. 2 pi.
    static float twoPointRadianNormal(const engine::Vec2& a, const engine::Vec2& b);
    static float twoPointDegreeNormal(const engine::Vec2& a, const engine::Vec2& b);
    // The angle between two directions in degrees, 0 .. 180.
    static float subDegree(float a, float b);
    static engine::Rect zoomRect(const engine::Rect& rect, float factor);
    static engine::Rect calculateAABBInWorld(const engine::Node* node);
    static engine::Rect combineAABBInWorld(const engine::Rect& rect, const engine::Node* node);
    // A null-terminated list of nodes.
    static engine::Rect combineAABBInWorld(engine::Node* const* nodes);
    static engine::Vec2 getNodeToWorldScale(const engine::Node* node);
    static float getNodeToWorldRotation(const engine::Node* node);
    static engine::Vec2 getNodeToWorldRotationXY(const engine::Node* node);
    static bool isVisibleInParent(const engine::Node* node);
    static engine::Node* findChildByTag(engine::Node* node, int tag);
    static engine::Node* findChildByNameStartWith(engine::Node* node, const std::string& prefix);
    static void setNodeAnchorPoint(engine::Node* node, const engine::Vec2& anchor);
    static void setNodeAnchorPoint2(engine::Node* node, const engine::Vec2& anchor);
    static std::vector<engine::Vec2*>* clonePointArray(const std::vector<engine::Vec2*>& list);
    static void clearPointArray(std::vector<engine::Vec2*>& list);
    static void releasePointArray(std::vector<engine::Vec2*>* list);

    // ---- Particles (RZUtilsParticles.cpp) ----

    // A particle system from the file, added to the parent at z under the file's name: at the
    // position, or with `centred` at the centre of the parent's content. Null when the file cannot
    // be read.
    static engine::ParticleSystemQuad* playParticle(const std::string& file, engine::Node* parent, int z,
                                                    bool autoRemove, bool centred,
                                                    const engine::Vec2& position, float scale,
                                                    float rotation);

    // ---- Bezier paths (RZUtilsBezier.cpp) ----

    static std::vector<RZBezierCurve> preReadBezierPlist(const std::string& file);
    static std::vector<std::vector<engine::Vec2>> readBezierPonitsFromPlist(const std::string& file,
                                                                            float spacing, int samples);
    static void getPointVector(std::vector<engine::Vec2>& out, const engine::Vec2& p0, const engine::Vec2& p1,
                               const engine::Vec2& p2, const engine::Vec2& p3, float spacing, int samples);
    // Autoreleased actions, one list per curve: a placement, then one Bezier move per record.
    static std::vector<std::vector<engine::FiniteTimeAction*>> readBezierActionPlist(const std::string& file,
                                                                                     float seconds,
                                                                                     bool closed);

    // ---- Platform bridge and services (RZUtilsBridge.cpp) ----
    //
    // Every request is a numbered action with one text, sent through the installed transport
    // (engine/host BridgeTransport). A null text is sent as "". Where a request joins several parts
    // with "|" or ",", a separator inside a part is sent as its full-width form (U+FF5C, U+FF0C) so
    // the platform still finds every field where it expects it.
    //
    // Answers from the platform arrive on the engine thread at the start of a frame (handled by
    // handlePlatformAnswer): code 15 frees unused textures; action 56 ("name,value") posts a custom
    // event with an engine Value of the value; 16 ends the director; 68, 69, 70 post
    // "tqMoreGameEvent" ("show", "close", "selected") 0.1 s later; 94 silences and 76, 95 restore
    // sound. Any other answer goes to the pending callback on the next scheduler tick, only while
    // one is pending, and of several answers before that tick only the last.

    using ActionCallback = std::function<void(int code, const char* text)>;

    // Once per process: makes the shared timer and moves the first-run markers on. Both arguments
    // are ignored.
    static void start(const char* text = nullptr, unsigned flags = 0);
    static void onAppResume(bool longAway) { (void)longAway; }
    // "isFirstRunAfterInstall": true through the whole first run. "isFirstRunAfterInstall2": true
    // until the first start.
    static bool isFirstRunAfterInstall();
    static bool isInstallRun();

    static void callaction_void(int action, const char* text);
    // Stores `callback` as the pending one (an empty one clears the slot) before sending.
    static void callaction_void_callback(int action, int value, const char* text,
                                         const ActionCallback& callback);
    // "" when the platform has no answer.
    static std::string callaction_retstr(int action, const char* text);
    static void clearActionCallback();
    static int getLastActionCallbackType();

    // What the transport hands over for each answer; see above. Also reachable by tests.
    static void handlePlatformAnswer(int code, const std::string& text, int action);
    // The natively handled actions (16, 68, 69, 70, 76, 94, 95) of s_callbackAction; true when handled.
    static bool handleActionCallback();
    static bool handleActionCallback(int action);

    // Requests the game sends.
    static void sendEMail(const char* to, const char* subject, const char* body, const char* attachment);
    static void showMessage(const char* text);
    static void showMessage(const char* title, const char* text);
    static void facebookUploadPhoto(const char* photoPath, const char* text, const char* appId);
    static void sharePhoto(const char* photoPath, const char* text, const char* appId);
    static void richSharePhoto(const char* photoPath, const char* text, const char* unusedA,
                               const char* unusedB);
    // x and y are converted with the alignment only when not negative; w and h always.
    static void showMoreGameButton(int x, int y, int w, int h, const char* first, const char* second,
                                   RZAlignment alignment, char letter);
    static void hideMoreGameButton();
    // Before start this ends the app ("please call ::start").
    static void updateMoreGameData(const char* text, bool flag, const char* appId);
    static void checkRatingOnStartup(const char* a, const char* b, const char* c, bool flag);
    static void firstTimeRating(const char* a, const char* b, const char* c);
    static void promptForRating(const char* a, const char* b, const char* c, bool flag);
    static void showMoreGameDialog(const char* appId, const char* link);
    static void umengEvent(const char* name, std::initializer_list<const char*> texts);
    static void umengEvent0(const char* name);
    static void umengEvent1(const char* name, const char* text);
    static void showForParentDialog(const char* first, const char* second);

    // Requests nothing in the game sends.
    static void openURL(const char* url);
    // A null URL opens the story page of s_vimsyStoryPage.
    static void openVimsyStory(const char* url);
    static void showMessageYesNo(const char* text, int value, const ActionCallback& callback);
    static void showMessageYesNo(const char* title, const char* text, int value,
                                 const ActionCallback& callback);
    static void setMoreGameFolder(const char* text);
    static void showMessage3Button(const char* text, int value, const ActionCallback& callback);
    static void showMessage3Button(const char* title, const char* text, const char* first, const char* second,
                                   const char* third, int value, const ActionCallback& callback);
    static void showAwardDialog(const char* first, const char* second);
    static void showARCamera(int value, const char* text, bool f1, bool f2, bool f3, bool f4,
                             const ActionCallback& callback, bool f5, const char* data);
    static void selectPhotoFromDeviceAlbum(int value, const ActionCallback& callback, bool flag);
    static void selectPhotoFromDeviceCamera(int value, const ActionCallback& callback, bool flag);
    static bool backPressed();
    static void talkingStartRecord(float a, float b, float c, bool flag, float d, int value,
                                   const ActionCallback& callback);
    static void talkingStopRecord();
    static void talkingStartPlayLast(float seconds, int value, const ActionCallback& callback);
    static void talkingStopPlaying(bool flag);
    static void clearAllLocalNotifications();
    static void addLocalNotification(const char* text, float seconds, bool flag, const char* extra);
    static bool isNetworkAvailable();
    static int getSystemUptime();
    static void setMoreGameDialogClickCallbackEnabled(bool enabled);
    static void setRateClickCallbackEnabled(bool enabled);
    static void setMoreGameEventCallbackEnabled();
    // Rectangles in design space; sent in screen pixels.
    static void playVideo(const char* file, const ActionCallback& callback, const char* text,
                          const engine::Rect& first, const engine::Rect& second);
    static bool isWifiNetworkAvailable();
    static std::string getDeviceOSFullname();
    static std::string getHalvexBIStyleDeviceType();
    static void showVerificationDialog(int n);
    static std::string getLocalizedString(const char* key);
    static void playVibrateEffect();
    static void playUIImpactFeedback(int n);

    // Device queries; the device type, store name and channel are cached once not empty.
    static std::string getDeviceType();
    static bool isSmallScreen();
    static bool isIPhone5();
    static bool isLowPerformanceDevice();
    static bool isIosLowPerformanceDevice();
    static bool isIosLowPerformanceDeviceIPad2();
    static bool isIosLowPerformanceDeviceIPad2Mini1();
    static int getDeviceOSVersion() { return 0; }
    static std::string getDeviceOrientation() { return "0"; }
    static std::string getStatusBarOrientation() { return "0"; }
    static bool isIosRetina() { return true; }
    static int getIOSDisplayScaleTimes() { return 1; }
    static std::string getSystemLanguage() { return "CN"; }
    static std::string getPlatformStoreName();
    static std::string getMirelChannel();
    static bool isMoreGameEnabled();
    static std::string getTemporaryFolderPath();
    // Appends folder + "/" + name for each file ending in `suffix` (hidden files and folders left
    // out); a folder outside "/data/data/" is listed by the platform. Order 1 sorts ascending, 2
    // descending.
    static void getFolderFiles(const char* folder, std::vector<std::string>& out, const char* suffix,
                               int order);

    static bool s_started;
    static ActionCallback s_actionCallback;
    static int s_lastActionCallbackType;
    static int s_callbackCode;
    // The answer waiting for the pending callback; held only between an answer and its delivery.
    static std::string s_callbackText;
    static bool s_hasCallbackText;
    static int s_callbackAction;
    static std::string s_deviceType;
    static int s_isIPhone5;
    static int s_isLowPerformanceDevice;
    static std::string s_platformStoreName;
    static std::string s_mirelChannel;
    static std::string s_vimsyStoryPage;

    // ---- Screenshots (RZUtilsScreenShot.cpp) ----

    static constexpr const char* kScreenShotTextureKey = "_O_GN_VH";

    // Renders the node into a new picture (held until the next capture or release) and returns its
    // texture. An empty rectangle captures the visible area.
    static engine::Texture2D* captureScreen(engine::Node* node, const engine::Rect& rect,
                                            bool frameSize = false);
    static engine::Texture2D* captureScreen(engine::Node* node, bool frameSize = false);
    // Null, with the picture released and nothing remembered, when the file cannot be loaded.
    static engine::Texture2D* captureScreenFromFile(const std::string& path);
    static engine::Texture2D* captureScreenFromRender(engine::RenderTexture* render);
    static engine::Texture2D* getLastScreenShotTexture();
    static engine::Image* getLastScreenShotImage();
    static void releaseLastScreenShot();
    // PNG or JPEG by the path's extension; `jpeg` drops the alpha of a PNG. `unpremultiply` saves
    // straight alpha (the held picture stays as it is). False when there is nothing to save or the
    // file cannot be written.
    static bool saveLastScreenShot(const std::string& path, bool jpeg, bool unpremultiply);
    // Into the platform's temporary folder as "screenshot.jpg" or ".png"; the path, or "".
    static std::string saveLastScreenShot(bool jpeg, bool unpremultiply);
    // Into the platform's photo album, then tells the platform. False (and nothing told) when the
    // platform names no album folder or the picture could not be saved.
    static bool saveLastScreenShotToSystemAlbum(const char* name, bool jpeg, bool unpremultiply);

    // ---- Sound (RZUtilsSound.cpp) ----
    //
    // Muting never stops a sound. Effects play without the ignore-global flag and are muted through
    // the audio engine's global factor; the music plays with the flag and is muted through its own
    // volume. Muted sounds keep sounding silently, with their ids and timing.

    // Starts `file` looped as the one background music (silent while music is muted) and returns its
    // id. The same file while its sound is still alive keeps playing untouched: same id, volume as it
    // was.
    static int playBackgroundMusic(const std::string& file, float volume);
    static void stopBackgroundMusic();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    // Remembered while muted and applied when the music is audible.
    static void setBackgroundMusicVolume(float volume);
    static float getBackgroundMusicVolume();
    static int getBackgroundMusicId();
    // Persisted as "isBGMusicMute"; read from the store once, written only when it changes.
    static bool getIsBGMusicMute();
    static void setIsBGMusicMute(bool mute);

    // Effects are registered under the file's base name ("sound/a.mp3" -> "a") and preloaded. A file
    // that cannot be found is logged and not registered. Keys may repeat; lookups take the first.
    static void addEffect(const std::string& path);
    static void addEffect(const std::string& key, const std::string& path);
    static void addEffectOnce(const std::string& path);
    static std::string getEffectKeyByFileName(const std::string& path);
    // -1 / "" when the key is not registered.
    static int getEffectIndexByKey(const std::string& key);
    static std::string getEffectFileNameByKey(const std::string& key);
    // Drop the file from the audio cache; the registry stays as it is.
    static void releaseEffect(const std::string& path);
    static void releaseEffectByKey(const std::string& key);
    // Unregisters and uncaches every effect whose path is not listed (exact text).
    static void clearAllEffectExcept(const std::vector<std::string>& keep);
    // The listed paths end at the first null.
    template <typename... Paths>
    static void clearAllEffectExcept(const char* first, Paths... rest) {
        std::vector<std::string> keep;
        for (const char* path :
             std::initializer_list<const char*>{first, static_cast<const char*>(rest)...}) {
            if (!path) break;
            keep.emplace_back(path);
        }
        clearAllEffectExcept(keep);
    }
    static void clearEffect();
    static void clearAllEffect();

    // Audio ids, or -1 for an unknown key or index. While effects are muted the sound starts silent.
    static int playEffect(const std::string& key, bool loop, float volume);
    static int playEffectByIndex(int index, bool loop, float volume);
    // Without applying the effect mute first.
    static int playEffectForceByIndex(int index, bool loop, float volume);
    static int playEffectForce(const std::string& key, bool loop, float volume);
    static void stopEffect(int id);
    static void pauseEffect(int id);
    static void resumeEffect(int id);
    // Playing or still starting; a paused or gone sound is not playing.
    static bool isEffectPlaying(int id);
    static bool isEffectPaused(int id);
    // Anything but gone (finished, stopped or never known).
    static bool isEffectPlayingOrPaused(int id);
    // Every sound but the background music.
    static void stopAllEffect();
    static void pauseAllEffect();
    static void resumeAllEffect();
    // Every sound but the listed ones and the background music.
    static void stopAllEffectExcept(const std::vector<int>& keep);
    // The listed ids end at the first 0 after the first id.
    template <typename... Ids>
    static void stopAllEffectExcept(int first, Ids... rest) {
        std::vector<int> keep{first};
        for (int id : std::initializer_list<int>{static_cast<int>(rest)...}) {
            if (id == 0) break;
            keep.push_back(id);
        }
        stopAllEffectExcept(keep);
    }
    // Persisted as "isEffectMute"; read from the store once, written only when it changes.
    static bool getIsEffectMute();
    static void setIsEffectMute(bool mute);
    static void setVolume0ToMute(bool volume0ToMute);

    // Silences every sound, the music included, without pausing anything; resumeGameSound brings
    // back what is not muted.
    static void pauseGameSound();
    static void resumeGameSound();
    static void pauseSound3x();
    static void resumeSound();

    // Moves the sound's volume from where it is to `target` over `seconds`, starting after `delay`,
    // stepped every frame on the shared timer. At the end the sound is stopped when asked and the
    // callback runs. Returns the fade's key, for breakEffectVolumeFade.
    static std::string setEffectVolumeFadeTo(int id, float seconds, float target, float delay, bool stopAtEnd,
                                             const std::function<void()>& callback);
    static std::string stopEffectFadeOut(int id, float seconds, float delay,
                                         const std::function<void()>& callback);
    // Ends the fade where it is; its callback does not run.
    static void breakEffectVolumeFade(const std::string& key);

    // ---- Static state ----

    static std::map<std::string, int64_t> s_canClickLastTimeMap;
    static RZUtilsTimer* s_utilsTimer;
    static int s_utilsTimerCount;

    static engine::Image* s_lastScreenShotImage;
    static std::string s_lastScreenShotFileName;
    // Read by clipping layers while a capture renders.
    static bool s_isCaptureScreen;
    static bool s_isCaptureScreenFrameSize;
    static engine::Vec2 s_isCaptureScreenOffset;

    static int s_bgMusicEffectId;
    static std::string s_currentBGMusic;
    static bool s_bgMusicIsPlaying;
    static float s_bgMusicVolume;
    // -1 until read from the store, then 0 or 1.
    static int s_bgMusicMute;
    static int s_effectMute;
    static std::vector<std::string> s_effectKeyVector;
    static std::vector<std::string> s_effectVector;
    static int s_effectTimerCount;
    static bool s_volume0ToMute;
};

// The platform half of RZUtils: numbered requests to the Java side, the answers it sends back, the
// one-time start-up and the device queries.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/store/KeyValueStore.h"
#include "engine/textures/TextureCache.h"
#include "engine/value/Value.h"
#include "framework/utils/RZUtils.h"
#include "framework/utils/RZUtilsTimer.h"
#include "host/BridgeTransport.h"

using engine::logPrint;
using engine::LogPriority;

bool RZUtils::s_started = false;
// One callback and one stored answer serve all requests, so a second request made before the first
// is answered takes over its callback.
RZUtils::ActionCallback RZUtils::s_actionCallback;
int RZUtils::s_lastActionCallbackType = 0;
int RZUtils::s_callbackCode = 0;
std::string RZUtils::s_callbackText;
bool RZUtils::s_hasCallbackText = false;
int RZUtils::s_callbackAction = 0;
std::string RZUtils::s_deviceType;
// Here and in the next field, -2 means not worked out yet; afterwards the value is 0 or 1.
int RZUtils::s_isIPhone5 = -2;
int RZUtils::s_isLowPerformanceDevice = -2;
std::string RZUtils::s_platformStoreName;
std::string RZUtils::s_mirelChannel;
std::string RZUtils::s_vimsyStoryPage = "https://www.vimsy.example/story";

namespace {

constexpr const char* kTag = "RZUtils";
constexpr const char* kMoreGameEvent = "tqMoreGameEvent";
constexpr const char* kOnTimerKey = "RZUtilsTimer::onTimer";

// Events the program posts itself, with user data of its own kinds; the platform may not forge them.
const char* const kReservedEvents[] = {
    "AsyncPreloadStartNotification",
    "AsyncPreloadCompleteNotification",
    kMoreGameEvent,
    "engine_come_to_foreground",
};

// Action numbers the platform may answer: every request of ours, 39 (its own question) and the
// ones it starts itself (56, 68, 69, 70, 76, 94, 95).
bool isKnownAction(int action) {
    // A request whose answer should reach a callback must have its number here, or
    // handlePlatformAnswer drops the answer as unknown.
    static const int known[] = {1,  2,  3,  5,  7,   8,   14,  16,  17,  18,  19,  20,  21,  22, 23,
                                24, 25, 27, 28, 29,  30,  32,  33,  34,  39,  40,  43,  45,  46, 47,
                                48, 49, 50, 56, 63,  64,  68,  69,  70,  76,  78,  79,  80,  83, 86,
                                89, 90, 94, 95, 104, 106, 107, 108, 114, 115, 116, 117, 126, 133};
    return std::find(std::begin(known), std::end(known), action) != std::end(known);
}

const char* orEmpty(const char* text) {
    return text ? text : "";
}

// A part of a joined text, with the request's separators inside it turned into their full-width
// forms so that they cannot split the part into fields.
std::string part(const char* text, const char* separators) {
    // Only the separators of the request at hand are replaced: with "|" the text "a|b,c" keeps its
    // comma and loses its bar. Working byte by byte does not harm UTF-8, whose multi-byte
    // characters contain no ASCII bytes. A null text becomes an empty field.
    std::string out;
    for (const char* p = orEmpty(text); *p; ++p) {
        if (*p == '|' && std::strchr(separators, '|'))
            out += "\xEF\xBD\x9C";  // U+FF5C
        else if (*p == ',' && std::strchr(separators, ','))
            out += "\xEF\xBC\x8C";  // U+FF0C
        else
            out += *p;
    }
    return out;
}

std::string join(std::initializer_list<const char*> parts, char separator) {
    const char separators[2] = {separator, '\0'};
    std::string out;
    // A flag rather than out.empty() decides on the separator, because a leading empty part must
    // still hold its place: "", "p" and "t" give "|p|t".
    bool first = true;
    for (const char* p : parts) {
        if (!first) out += separator;
        first = false;
        out += part(p, separators);
    }
    return out;
}

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
    // Longer results are cut to 255 characters, so this is used for numbers while free text goes
    // through part(). Four floats and a flag, as in talkingStartRecord, need at most 193
    // characters.
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

const char* flagText(bool flag) {
    return flag ? "1" : "0";
}

// The pointer is kept as it is until the timer runs 0.1 seconds later, so it must be a string
// literal or otherwise outlive the delay. Listeners get it as non-const user data but must not
// write to it.
void postMoreGameEvent(const char* what) {
    RZUtils::delayExecute(0.1f, [what](float) {
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kMoreGameEvent,
                                                                                   const_cast<char*>(what));
    });
}

// Answers reach the framework from the first moment the library is loaded, start or no start.
const bool s_receiverInstalled = [] {
    // This initialiser comes after the static members in the same file, so the callback and text
    // slots are already constructed when an answer can arrive.
    engine::BridgeTransport::setAnswerReceiver(&RZUtils::handlePlatformAnswer);
    return true;
}();

}  // namespace

// ---- Start-up ----

void RZUtils::start(const char*, unsigned) {
    // Both arguments are ignored and a repeated call does nothing, so the first-run flags advance
    // once per process.
    if (s_started) return;
    s_started = true;
    RZUtilsTimer::shared();
    if (!engine::BridgeTransport::hasAnswerReceiver())
        engine::BridgeTransport::setAnswerReceiver(&RZUtils::handlePlatformAnswer);
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    // Two flags, both true by default, stretch the first run over the whole session. The first
    // session turns isFirstRunAfterInstall2 off and leaves the other unset; the second finds it
    // off and turns isFirstRunAfterInstall off as well.
    if (store->getBoolForKey("isFirstRunAfterInstall2", true))
        store->setBoolForKey("isFirstRunAfterInstall2", false);
    else
        store->setBoolForKey("isFirstRunAfterInstall", false);
    store->flush();
}

// Stays true through the whole first session, before and after start(), and turns false in start()
// of the second.
bool RZUtils::isFirstRunAfterInstall() {
    return engine::KeyValueStore::getInstance()->getBoolForKey("isFirstRunAfterInstall", true);
}

// True only until start() has run for the first time, so a check for the install run has to come
// before start().
bool RZUtils::isInstallRun() {
    return engine::KeyValueStore::getInstance()->getBoolForKey("isFirstRunAfterInstall2", true);
}

// ---- The three outgoing calls ----

void RZUtils::callaction_void(int action, const char* text) {
    engine::BridgeTransport::get()->callaction_void(action, orEmpty(text));
}

void RZUtils::callaction_void_callback(int action, int value, const char* text,
                                       const ActionCallback& callback) {
    // Stored before the request goes out, so an answer that arrives during the call already finds
    // its callback. A null callback also replaces the one waiting, which means that showMessage
    // ends the wait of an earlier request.
    s_actionCallback = callback;
    s_lastActionCallbackType = action;
    engine::BridgeTransport::get()->callaction_void_callback(action, value, orEmpty(text));
}

std::string RZUtils::callaction_retstr(int action, const char* text) {
    return engine::BridgeTransport::get()->callaction_retstr(action, orEmpty(text));
}

// An answer already stored is not removed; onTimer then takes it out and calls nobody. Later
// answers are dropped until a new callback is set.
void RZUtils::clearActionCallback() {
    s_actionCallback = nullptr;
}

int RZUtils::getLastActionCallbackType() {
    return s_lastActionCallbackType;
}

// ---- Answers ----

void RZUtils::handlePlatformAnswer(int code, const std::string& text, int action) {
    engine::Director* director = engine::Director::getInstance();
    // Tested before the action, so this code frees textures whatever action and text come with it.
    if (code == 15) {
        director->getTextureCache()->removeUnusedTextures();
        return;
    }
    if (action == 56) {
        // The text is split at its first comma only: "name,a,b" posts the event "name" with the
        // value "a,b". The comma is required even without data, as in "name,".
        const size_t comma = text.find(',');
        if (comma == std::string::npos || comma == 0) {
            logPrint(LogPriority::Debug, kTag, "%s: %s", "platform event without a name", text.c_str());
            return;
        }
        const std::string name = text.substr(0, comma);
        for (const char* reserved : kReservedEvents) {
            if (name == reserved) {
                logPrint(LogPriority::Debug, kTag, "%s: %s", "platform may not post", name.c_str());
                return;
            }
        }
        // Listeners receive a pointer to this local, so it is valid only during the dispatch and
        // must not be kept.
        engine::Value value(text.substr(comma + 1));
        director->getEventDispatcher()->dispatchCustomEvent(name, &value);
        return;
    }
    if (!isKnownAction(action)) {
        logPrint(LogPriority::Debug, kTag, "%s %d", "answer to an unknown action ignored:", action);
        return;
    }
    // Natively handled answers never touch the answer waiting for the callback.
    if (handleActionCallback(action)) return;
    if (!s_actionCallback) {
        logPrint(LogPriority::Debug, kTag, "%s %d", "answer with nothing pending dropped, action", action);
        return;
    }
    // The callback is not run here but from the scheduler through onTimer. There is one slot, so
    // an answer that arrives before the timer fires overwrites the one stored.
    s_callbackCode = code;
    s_callbackAction = action;
    s_callbackText = text;
    s_hasCallbackText = true;
    RZUtilsTimer::shared()->start();
}

bool RZUtils::handleActionCallback() {
    return handleActionCallback(s_callbackAction);
}

// Returns true when the action is dealt with here and the answer must go no further; false leaves
// it to the pending callback.
bool RZUtils::handleActionCallback(int action) {
    switch (action) {
        case 16:
            engine::Director::getInstance()->end();
            return true;
        case 68:
            postMoreGameEvent("show");
            return true;
        case 69:
            postMoreGameEvent("close");
            return true;
        case 70:
            postMoreGameEvent("selected");
            return true;
        case 76:
        case 95:
            resumeGameSound();
            return true;
        case 94:
            pauseGameSound();
            return true;
        default:
            return false;
    }
}

void RZUtilsTimer::start() {
    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { onTimer(dt); }, this, 0.f, 0,
                                                              0.f, false, kOnTimerKey);
}

void RZUtilsTimer::onTimer(float) {
    // A firing with no stored answer does nothing, so an extra one cannot run the callback twice
    // for the same answer.
    if (!RZUtils::s_hasCallbackText) return;
    // Taken out first: the callback may send a new request, which replaces the pending callback
    // while it runs.
    std::string text = std::move(RZUtils::s_callbackText);
    RZUtils::s_callbackText.clear();
    RZUtils::s_hasCallbackText = false;
    // The copy keeps the running function alive if the callback replaces s_actionCallback. The
    // member is not cleared, so the same callback also gets later answers until a new request or
    // clearActionCallback; the text pointer is valid only during the call.
    RZUtils::ActionCallback callback = RZUtils::s_actionCallback;
    if (callback) callback(RZUtils::s_callbackCode, text.c_str());
}

// ---- Requests the game sends ----

void RZUtils::sendEMail(const char* to, const char* subject, const char* body, const char* attachment) {
    callaction_void(2, join({to, subject, body, attachment}, '|').c_str());
}

// The bar is replaced because two fields mean title and text; a bar in a lone text would split it.
void RZUtils::showMessage(const char* text) {
    callaction_void_callback(7, -1, part(text, "|").c_str(), nullptr);
}

void RZUtils::showMessage(const char* title, const char* text) {
    callaction_void_callback(7, -1, join({title, text}, '|').c_str(), nullptr);
}

// The field order differs from the parameters: the app id goes first, then the photo path and the
// text.
void RZUtils::facebookUploadPhoto(const char* photoPath, const char* text, const char* appId) {
    callaction_void(8, join({appId, photoPath, text}, '|').c_str());
}

void RZUtils::sharePhoto(const char* photoPath, const char* text, const char* appId) {
    facebookUploadPhoto(photoPath, text, appId);
}

void RZUtils::richSharePhoto(const char* photoPath, const char* text, const char*, const char*) {
    callaction_void(8, join({"", photoPath, text}, '|').c_str());
}

void RZUtils::showMoreGameButton(int x, int y, int w, int h, const char* first, const char* second,
                                 RZAlignment alignment, char letter) {
    // A negative position is passed on unconverted, so -1 reaches the platform as -1, while the
    // width and height are converted in every case.
    if (x >= 0) x = design2RuntimeX(x, alignment);
    if (y >= 0) y = design2RuntimeY(y, alignment);
    w = design2RuntimeW(w);
    h = design2RuntimeH(h);
    std::string text = formatted("%d,%d,%d,%d,%c", x, y, w, h, letter);
    text += ',' + part(first, ",") + ',' + part(second, ",");
    callaction_void(19, text.c_str());
}

void RZUtils::hideMoreGameButton() {
    callaction_void(20, "");
}

void RZUtils::updateMoreGameData(const char* text, bool flag, const char* appId) {
    // A missing app id only brings up a message, and the request is still sent. A missing start()
    // is stricter: it ends the director and request 21 is not sent.
    if (!appId || !*appId || std::strcmp(appId, "debug_appid") == 0) showMessage("ERROR", "please set APPID");
    if (!s_started) {
        logPrint(LogPriority::Debug, kTag, "%s: %s", "updateMoreGameData", "please call ::start");
        engine::Director::getInstance()->end();
        return;
    }
    callaction_void(21, join({text, flagText(flag), appId}, ',').c_str());
}

void RZUtils::checkRatingOnStartup(const char* a, const char* b, const char* c, bool flag) {
    callaction_void(22, join({a, b, c, flagText(flag)}, ',').c_str());
}

void RZUtils::firstTimeRating(const char* a, const char* b, const char* c) {
    checkRatingOnStartup(a, b, c, false);
}

void RZUtils::promptForRating(const char* a, const char* b, const char* c, bool flag) {
    callaction_void(23, join({a, b, c, flagText(flag)}, ',').c_str());
    umengEvent0("initiativeRate");
}

void RZUtils::showMoreGameDialog(const char* appId, const char* link) {
    callaction_void(25, join({appId, link}, ',').c_str());
}

void RZUtils::umengEvent(const char* name, std::initializer_list<const char*> texts) {
    // Builds "name,a,b"; with an empty list only the name is sent, without a trailing comma.
    std::string text = part(name, ",");
    for (const char* t : texts) text += ',' + part(t, ",");
    callaction_void(43, text.c_str());
}

void RZUtils::umengEvent0(const char* name) {
    umengEvent(name, {});
}

void RZUtils::umengEvent1(const char* name, const char* text) {
    umengEvent(name, {text});
}

void RZUtils::showForParentDialog(const char* first, const char* second) {
    callaction_void(63, join({first, second}, '|').c_str());
}

// ---- Requests nothing in the game sends ----

void RZUtils::openURL(const char* url) {
    callaction_void(1, url);
}

void RZUtils::openVimsyStory(const char* url) {
    // Only null selects the stored page; an empty string is sent as it is.
    callaction_void(1, url ? url : s_vimsyStoryPage.c_str());
}

void RZUtils::showMessageYesNo(const char* text, int value, const ActionCallback& callback) {
    callaction_void_callback(3, value, part(text, "|").c_str(), callback);
}

void RZUtils::showMessageYesNo(const char* title, const char* text, int value,
                               const ActionCallback& callback) {
    callaction_void_callback(3, value, join({title, text}, '|').c_str(), callback);
}

void RZUtils::setMoreGameFolder(const char* text) {
    callaction_void(24, text);
}

void RZUtils::showMessage3Button(const char* text, int value, const ActionCallback& callback) {
    callaction_void_callback(27, value, part(text, "|").c_str(), callback);
}

void RZUtils::showMessage3Button(const char* title, const char* text, const char* first, const char* second,
                                 const char* third, int value, const ActionCallback& callback) {
    std::string joined = join({title, text, first}, '|');
    // A null button is left out together with its bar, so title "T", text "M" and first "A" alone
    // give "T|M|A". An empty string still adds a field, and a null second with a third given moves
    // the third up one place.
    for (const char* button : {second, third})
        if (button) joined += '|' + part(button, "|");
    callaction_void_callback(27, value, joined.c_str(), callback);
}

void RZUtils::showAwardDialog(const char* first, const char* second) {
    callaction_void(29, join({first, second}, '|').c_str());
}

void RZUtils::showARCamera(int value, const char* text, bool f1, bool f2, bool f3, bool f4,
                           const ActionCallback& callback, bool f5, const char* data) {
    std::string joined =
        join({text, flagText(f1), flagText(f2), flagText(f3), flagText(f4), flagText(f5), data}, '|');
    callaction_void_callback(30, value, joined.c_str(), callback);
}

void RZUtils::selectPhotoFromDeviceAlbum(int value, const ActionCallback& callback, bool flag) {
    // Uses request 30 with its flags off. The comma survives because join replaces only bars
    // there, and a set flag gives "|0|0|0|0|0|OPEN_ALBUM,1".
    const std::string data = std::string("OPEN_ALBUM,") + flagText(flag);
    showARCamera(value, "", false, false, false, false, callback, false, data.c_str());
}

void RZUtils::selectPhotoFromDeviceCamera(int value, const ActionCallback& callback, bool flag) {
    const std::string data = std::string("OPEN_CAMERA,") + flagText(flag);
    showARCamera(value, "", false, false, false, false, callback, false, data.c_str());
}

bool RZUtils::backPressed() {
    const std::string answer = callaction_retstr(32, "");
    // Only the first character counts, so "1" and "1,x" are both true, and an empty answer means
    // false.
    return !answer.empty() && answer[0] == '1';
}

void RZUtils::talkingStartRecord(float a, float b, float c, bool flag, float d, int value,
                                 const ActionCallback& callback) {
    callaction_void_callback(45, value, formatted("%f,%f,%f,%c,%f", a, b, c, flag ? '1' : '0', d).c_str(),
                             callback);
}

void RZUtils::talkingStopRecord() {
    callaction_void(46, "");
}

void RZUtils::talkingStartPlayLast(float seconds, int value, const ActionCallback& callback) {
    callaction_void_callback(47, value, formatted("%f", seconds).c_str(), callback);
}

void RZUtils::talkingStopPlaying(bool flag) {
    callaction_void(48, flagText(flag));
}

void RZUtils::clearAllLocalNotifications() {
    callaction_void(49, "");
}

void RZUtils::addLocalNotification(const char* text, float seconds, bool flag, const char* extra) {
    const std::string secondsText = formatted("%f", seconds);
    callaction_void(50, join({text, secondsText.c_str(), flagText(flag), extra}, '|').c_str());
}

bool RZUtils::isNetworkAvailable() {
    // Needs exactly "Y"; an empty or other answer counts as no network.
    return callaction_retstr(64, "") == "Y";
}

int RZUtils::getSystemUptime() {
    // atoi gives 0 for an empty or non-numeric answer, so 0 can also mean that the platform gave
    // no number.
    return std::atoi(callaction_retstr(80, "").c_str());
}

void RZUtils::setMoreGameDialogClickCallbackEnabled(bool enabled) {
    callaction_void(83, flagText(enabled));
}

void RZUtils::setRateClickCallbackEnabled(bool enabled) {
    callaction_void(86, flagText(enabled));
}

void RZUtils::setMoreGameEventCallbackEnabled() {
    callaction_void(89, "");
}

void RZUtils::playVideo(const char* file, const ActionCallback& callback, const char* text,
                        const engine::Rect& first, const engine::Rect& second) {
    // Coordinates lose their fraction before conversion, so 10.9 is treated as 10. Commas separate
    // the numbers within a rectangle, leaving the bar to separate the request's four fields.
    auto pixels = [](const engine::Rect& r) {
        return formatted("%d,%d,%d,%d", design2RuntimeX(static_cast<int>(r.origin.x), RZAlignmentLeftBottom),
                         design2RuntimeY(static_cast<int>(r.origin.y), RZAlignmentLeftBottom),
                         design2RuntimeW(static_cast<int>(r.size.width)),
                         design2RuntimeH(static_cast<int>(r.size.height)));
    };
    std::string joined = join({file, text}, '|') + '|' + pixels(first) + '|' + pixels(second);
    callaction_void_callback(90, 0, joined.c_str(), callback);
}

bool RZUtils::isWifiNetworkAvailable() {
    return callaction_retstr(104, "") == "Y";
}

std::string RZUtils::getDeviceOSFullname() {
    return callaction_retstr(106, "");
}

std::string RZUtils::getHalvexBIStyleDeviceType() {
    return callaction_retstr(107, "");
}

void RZUtils::showVerificationDialog(int n) {
    callaction_void(108, std::to_string(n).c_str());
}

std::string RZUtils::getLocalizedString(const char* key) {
    return callaction_retstr(114, key);
}

void RZUtils::playVibrateEffect() {
    callaction_void(117, "");
}

void RZUtils::playUIImpactFeedback(int n) {
    callaction_void(133, std::to_string(n).c_str());
}

// ---- Device queries ----

std::string RZUtils::getDeviceType() {
    // Asked once and kept; an empty answer is not kept, so the next call asks again.
    if (s_deviceType.empty()) s_deviceType = callaction_retstr(33, "");
    return s_deviceType;
}

bool RZUtils::isSmallScreen() {
    return startWith(getDeviceType(), "iPhone");
}

bool RZUtils::isIPhone5() {
    if (s_isIPhone5 == -2) s_isIPhone5 = getDeviceType() == "iPhone5" ? 1 : 0;
    return s_isIPhone5 == 1;
}

bool RZUtils::isLowPerformanceDevice() {
    if (s_isLowPerformanceDevice == -2) {
        const std::string type = getDeviceType();
        // Matches the bare "iPhone" exactly, so "iPhone5" gives 0, while every type that begins
        // with "Android" gives 1.
        s_isLowPerformanceDevice = type == "iPhone" || startWith(type, "Android") ? 1 : 0;
    }
    return s_isLowPerformanceDevice == 1;
}

bool RZUtils::isIosLowPerformanceDevice() {
    static int cached = -2;
    if (cached == -2) {
        const std::string type = getDeviceType();
        // Unlike in isLowPerformanceDevice, "iPad1" matches here and the Android types do not.
        cached = type == "iPad1" || type == "iPhone" ? 1 : 0;
    }
    return cached == 1;
}

bool RZUtils::isIosLowPerformanceDeviceIPad2() {
    const std::string type = getDeviceType();
    return type == "iPad1" || type == "iPhone" || type == "iPad2";
}

bool RZUtils::isIosLowPerformanceDeviceIPad2Mini1() {
    const std::string type = getDeviceType();
    return type == "iPad1" || type == "iPhone" || type == "iPad2" || type == "iPadMini1";
}

std::string RZUtils::getPlatformStoreName() {
    if (s_platformStoreName.empty()) s_platformStoreName = callaction_retstr(78, "");
    return s_platformStoreName;
}

std::string RZUtils::getMirelChannel() {
    if (s_mirelChannel.empty()) s_mirelChannel = callaction_retstr(126, "");
    return s_mirelChannel;
}

bool RZUtils::isMoreGameEnabled() {
    // Enabled unless the platform says exactly "0"; an empty answer therefore means enabled, the
    // opposite of the network checks.
    return callaction_retstr(79, "") != "0";
}

std::string RZUtils::getTemporaryFolderPath() {
    return callaction_retstr(40, "");
}

void RZUtils::getFolderFiles(const char* folder, std::vector<std::string>& out, const char* suffix,
                             int order) {
    const std::string dir = orEmpty(folder);
    const std::string ending = orEmpty(suffix);
    // Remembers where the new entries start: out is appended to, and the ordering at the end must
    // leave the caller's earlier entries alone.
    const size_t first = out.size();
    if (startWith(dir, "/data/data/")) {
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* entry = readdir(d)) {
                const std::string name = entry->d_name;
                if (name.empty() || name[0] == '.' || !endWith(name, ending)) continue;
                struct stat st;
                const std::string path = dir + "/" + name;
                // stat follows links, so a link to a folder is dropped too, as is an entry that
                // cannot be examined.
                if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
                out.push_back(path);
            }
            closedir(d);
        }
    } else {
        const std::string answer = callaction_retstr(28, join({folder, suffix}, '|').c_str());
        size_t start = 0;
        // Each name must end with a bar: "a.png|b.png|" gives two paths, and text after the last
        // bar is not taken. Two bars in a row make an empty name, which is skipped.
        for (size_t bar; (bar = answer.find('|', start)) != std::string::npos; start = bar + 1)
            if (bar > start) out.push_back(dir + "/" + answer.substr(start, bar - start));
    }
    // Order 1 sorts by byte value, 2 turns the order found round without sorting, and other values
    // keep it as found.
    if (order == 1) std::sort(out.begin() + static_cast<long>(first), out.end());
    if (order == 2) std::reverse(out.begin() + static_cast<long>(first), out.end());
}

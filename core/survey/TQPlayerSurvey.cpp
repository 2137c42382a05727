/*
 * Puts a gender or age question on screen and records in the key-value store that it was answered.
 * An entry point first looks at the stored flag; if it is not set, showDialog builds a survey,
 * init loads the layout for the type and wires its buttons, and the dialog opens. A valid answer
 * then goes through a fixed order: send the event, store the flag, close, run the callback. Until
 * it is confirmed, a typed age lives only in the text of the input label.
 */
#include "core/survey/TQPlayerSurvey.h"

#include <cstdlib>
#include <string>

#include "core/ConfigLanguageSetting.h"
#include "core/dialogs/TQModalDialog.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/label/Label.h"
#include "engine/node/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/utils/RZUtils.h"

using engine::Node;

namespace {

const char* const kGenderKey = "playerSurveyGender";
// Both age variants share this key, so answering one also settles the other.
const char* const kAgeKey = "playerSurveyAge";
// Seven characters long; onAgeButtonClick counts on that when it tests for a name of eight.
const char* const kDigitPrefix = "number_";

bool answered(const char* key) {
    return engine::KeyValueStore::getInstance()->getIntegerForKey(key, 0) != 0;
}

void markAnswered(const char* key) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setIntegerForKey(key, 1);
    store->flush();
}

// For an answered question the callback runs before this returns, so a caller must have its own
// state ready by then.
void askOnce(const char* key, int type, const TQPlayerSurvey::DoneCallback& callback, Node* parent, int z) {
    if (answered(key)) {
        if (callback) callback();
        return;
    }
    TQPlayerSurvey::showDialog(type, callback, parent, z);
}

}  // namespace

TQPlayerSurvey::TQPlayerSurvey() = default;

TQPlayerSurvey::~TQPlayerSurvey() = default;

void TQPlayerSurvey::showGenderDialog(const DoneCallback& callback, Node* parent, int z) {
    askOnce(kGenderKey, kSurveyGender, callback, parent, z);
}

void TQPlayerSurvey::showAgeDialogGirls(const DoneCallback& callback, Node* parent, int z) {
    askOnce(kAgeKey, kSurveyAgeGirls, callback, parent, z);
}

void TQPlayerSurvey::showAgeDialogKids(const DoneCallback& callback, Node* parent, int z) {
    askOnce(kAgeKey, kSurveyAgeKids, callback, parent, z);
}

// Does not look at the stored flag, so a direct call asks again even after an answer.
TQPlayerSurvey* TQPlayerSurvey::showDialog(int type, const DoneCallback& callback, Node* parent, int z) {
    auto* survey = new TQPlayerSurvey();
    if (!survey->init(type, callback)) {
        delete survey;
        return nullptr;
    }
    // From here the autorelease pool owns the survey, so the return below for a missing scene
    // needs no delete.
    survey->autorelease();
    if (!parent) parent = engine::Director::getInstance()->getRunningScene();
    if (!parent) return nullptr;
    parent->addChild(survey, z);
    survey->show();
    return survey;
}

bool TQPlayerSurvey::init(int type, const DoneCallback& callback) {
    _type = type;
    _callback = callback;
    if (!RZLayer::init()) return false;
    const char* file = type == kSurveyGender     ? "survey/GenderSurvey.json"
                       : type == kSurveyAgeGirls ? "survey/AgeSurveyGirls.json"
                       : type == kSurveyAgeKids  ? "survey/AgeSurveyKids.json"
                                                 : nullptr;
    // kSurveyNone and any number outside the enum end here.
    if (!file) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s %d", "TQPlayerSurvey::init",
                         "no survey of type", type);
        return false;
    }
    _layout = RZLayerJson::create(file);
    if (!_layout) return false;
    // Both age layouts run through initAge, so they have to use the same node names.
    if (type == kSurveyGender)
        initGender();
    else
        initAge();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // With the anchor in use and set to the middle, the layout's centre lands on the window's
    // centre: a 960 by 640 window gives (480, 320).
    _layout->setIgnoreAnchorPointForPosition(false);
    _layout->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _layout->setPosition(win.width / 2.f, win.height / 2.f);
    _dialog = TQModalDialog::create(_layout, true);
    if (!_dialog) return false;
    _dialog->setMaskOpacity(72);
    addChild(_dialog);
    return true;
}

void TQPlayerSurvey::initGender() {
    for (const char* name : {"girl_button", "boy_button"})
        _layout->setSubNodeOnClick(
            name, [this](Node* node, RZTouchEvent* event) { onGenderButtonClick(node, event); }, 2, 0, true);
}

void TQPlayerSurvey::initAge() {
    // There is nothing to delete until the first digit is typed.
    if (Node* del = _layout->getSubNode("delete_button")) del->setVisible(false);
    auto tap = [this](Node* node, RZTouchEvent* event) { onAgeButtonClick(node, event); };
    _layout->setSubNodeOnClick("delete_button", tap, 2, 0, true);
    _layout->setSubNodeOnClick("ok_button", tap, 2, 0, true);
    for (int digit = 0; digit < 10; ++digit)
        _layout->setSubNodeOnClick(kDigitPrefix + std::to_string(digit), tap, 2, 0, true);
    if (engine::Label* label = _layout->getSubLabel("age_input_label")) {
        label->setSystemFontSize(40.f);
        // The click handler reads this text as the number typed so far, so placeholder text from
        // the layout must not stay in it.
        label->setString("");
    }
}

void TQPlayerSurvey::show() {
    _dialog->show(2);
}

void TQPlayerSurvey::closeMe() {
    RZUtils::playEffect("close", false, 1.f);
    _dialog->close(-1);
    if (_callback) {
        // The local copy keeps the function alive even if the callback destroys this survey, and
        // no member is used after the call.
        DoneCallback callback = _callback;
        callback();
    }
}

const char* TQPlayerSurvey::languageSuffix() {
    return ConfigLanguageSetting::instance()->getCurLanguage() == 1 ? "CN" : "EN";
}

void TQPlayerSurvey::onGenderButtonClick(Node* node, RZTouchEvent*) {
    // Each button reports the gender it stands for.
    const char* gender = nullptr;
    if (node && node == _layout->getSubNode("boy_button"))
        gender = "boy";
    else if (node && node == _layout->getSubNode("girl_button"))
        gender = "girl";
    if (!gender) return;
    RZUtils::umengEvent1((std::string("gender") + languageSuffix()).c_str(), gender);
    // Stored before closeMe, because the callback it runs may ask for the survey again and must
    // then find it answered.
    markAnswered(kGenderKey);
    closeMe();
}

void TQPlayerSurvey::onAgeButtonClick(Node* node, RZTouchEvent*) {
    const char* key = node ? _layout->getSubKeyByNode(node) : nullptr;
    engine::Label* label = _layout->getSubLabel("age_input_label");
    if (!key || !label) return;
    const std::string name = key;
    const std::string text = label->getString();
    Node* del = _layout->getSubNode("delete_button");
    // "number_7" has eight characters and passes; "number_10" has nine and does not.
    if (RZUtils::startWith(name, kDigitPrefix) && name.size() == 8) {
        const char digit = name.back();
        // Keeps the entry between 1 and 99: a leading 0 and a third digit are dropped, so 0, 1, 2,
        // 3 leaves "12".
        if (digit < '0' || digit > '9' || text.size() >= 2 || (text.empty() && digit == '0')) return;
        label->setString(text + digit);
        if (del) del->setVisible(true);
    } else if (name == "delete_button") {
        // Clears the whole entry, not just the last digit.
        label->setString("");
        if (del) del->setVisible(false);
    } else if (name == "ok_button") {
        if (!text.empty() && std::atoi(text.c_str()) > 0) {
            RZUtils::umengEvent1((std::string("age") + languageSuffix()).c_str(), text.c_str());
            markAnswered(kAgeKey);
            closeMe();
        } else {
            // The dialog stays open and the flag stays unset, so the player can still answer.
            RZUtils::showMessage(RZUtils::getLocalizedString("age_survey_hint").c_str());
        }
    }
}

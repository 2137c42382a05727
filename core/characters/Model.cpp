/*
 * Builds a character from its layer in one layout file and drives its skeleton from then on. The
 * layer and its skeleton are required; the bubble, sticker, money mark and cloth bubble may be
 * absent, and the methods that use them check first. When an animation on track 0 ends,
 * onAnimationComplete() picks the next one: number 0 wanders between idling and specials by
 * itself, the others only repeat their idle. The character's name also forms its layer name and
 * the keys of its own sounds.
 */
#include "core/characters/Model.h"

#include <new>

#include "core/bubble/ThoughtBubble.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "skeleton/Animation.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Event.h"
#include "skeleton/EventData.h"

namespace {

// The position is the character's number, 0 to 13. The name goes into layer names and sound keys,
// so reordering or renaming an entry changes which layer and sounds a number gets.
const char* const kNames[] = {"Vimsy",  "Vampire", "Alien", "Boy",   "Primitive", "Wolf",  "Dragon",
                              "Zombie", "Quenna",  "Pelko", "Nelka", "Yarbo",     "Skull", "Bird"};
const int kNameCount = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// "aniHappy" and 2 give "aniHappy02".
std::string numbered(const char* prefix, int n) {
    char text[64];
    std::snprintf(text, sizeof(text), "%s%02d", prefix, n);
    return text;
}

// The cloth bubble's wait before it shows; dismissing the bubble cancels it.
const int kClothBubbleWaitTag = 0x0c10;

// The node named `name` in `root`'s subtree, depth first, or null.
engine::Node* findBelow(engine::Node* root, const std::string& name) {
    if (!root) return nullptr;
    for (engine::Node* child : root->getChildren()) {
        if (child->getName() == name) return child;
        if (engine::Node* found = findBelow(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

// Null for a number outside the table, which makes initModel() fail.
const char* Model::nameOf(int number) {
    if (number < 0 || number >= kNameCount) return nullptr;
    return kNames[number];
}

Model* Model::createVimsy(int modelType) {
    return createModel(0, modelType);
}

Model* Model::createModel(int number, int modelType) {
    Model* model = new (std::nothrow) Model();
    if (model && model->initModel(number, modelType)) {
        model->autorelease();
        return model;
    }
    delete model;
    return nullptr;
}

Model::~Model() {
    _clothPartNames.clear();
    _selectedItems.clear();
}

// Returns false for an unknown number, a missing layer or a missing skeleton, and createModel()
// then deletes the model and returns null. Missing marks do not fail it.
bool Model::initModel(int number, int modelType) {
    if (!RZLayer::init()) return false;
    setAnchorPoint(engine::Vec2(0.f, 0.f));
    const char* name = nameOf(number);
    if (!name) {
        engine::logPrint(engine::LogPriority::Warn, "Model", "no character number %d", number);
        return false;
    }
    _number = number;
    _name = name;
    // Any type other than kSide is treated as the front view.
    _modelType = modelType == kSide ? kSide : kFront;

    RZLayerJson* layout = RZLayerJson::create(kLayoutFile);
    // Number 1 in side view asks for "layer_Vampire_Side".
    const std::string layerName = std::string("layer_") + _name + (_modelType == kSide ? "_Side" : "_Front");
    RZLayer* layer = layout ? layout->getSubLayer(layerName) : nullptr;
    if (!layer) {
        engine::logPrint(engine::LogPriority::Warn, "Model", "%s has no layer %s", kLayoutFile,
                         layerName.c_str());
        return false;
    }
    GameUtils::layerChange(layer, this, 0.f);
    layer->setPosition(engine::Vec2(0.f, 0.f));

    _skeleton = dynamic_cast<RZSkeletonAnimation*>(layer->getChildByName("model"));
    if (!_skeleton) {
        engine::logPrint(engine::LogPriority::Warn, "Model", "%s has no skeleton \"model\"",
                         layerName.c_str());
        return false;
    }
    // The scale saved here is what setTowards() mirrors, so it must be saved before the call
    // below.
    _skeleton->saveCurrentProperties();
    _skeleton->setCompleteListener([this](int trackIndex, int) { onAnimationComplete(trackIndex); });
    setTowards(_modelType == kSide ? kNatural : kNoTowards);

    // The layout only marks where the bubble goes. The bubble takes the placeholder's position and
    // z order, and the placeholder is removed even if no bubble could be made.
    if (engine::Node* placeholder = layer->getChildByName("bubble")) {
        _bubble = ThoughtBubble::create();
        if (_bubble) {
            _bubble->setPosition(placeholder->getPosition());
            _bubble->saveCurrentProperties();
            layer->addChild(_bubble, placeholder->getLocalZOrder());
        }
        placeholder->removeFromParent();
    }

    // Searched through the whole subtree, since these parts need not be direct children of the
    // layer. Each pointer stays null when the node is absent or of another kind.
    _paster = dynamic_cast<RZSprite*>(findBelow(layer, "paster"));
    if (_paster) {
        _paster->saveCurrentProperties();
        _paster->setVisible(false);
    }
    _money = dynamic_cast<RZSprite*>(findBelow(layer, "money"));
    if (_money) _money->setVisible(false);
    _clothBubble = dynamic_cast<RZSprite*>(findBelow(layer, "bubble_cloth"));
    if (_clothBubble) {
        _clothBubble->setVisible(false);
        _clothBubble->setEnabled(false, true);
        // The tag serves as a flag: 0 lets the bubble keep coming, 1 means it was dismissed.
        _clothBubble->setTag(0);
    }

    setClothNeedPart();
    loadClothes();

    if (_number == 0) {
        // The landing sound hangs on an event in the skeleton's data, so it stays in step with
        // whichever animation carries the event. Only number 0 listens.
        _skeleton->setEventListener([](int, spEvent* event) {
            if (event && event->data && event->data->name == "luodi") Common::sound.play("Common:jump");
        });
    }
    return true;
}

// A front view cannot be turned and keeps kNoTowards whatever is asked.
void Model::setTowards(int towards) {
    if (_modelType != kSide) {
        _towards = kNoTowards;
        return;
    }
    _towards = towards;
    // Set from the saved scale and not by flipping the current one, so asking for the same side
    // twice changes nothing.
    if (towards == kNatural) _skeleton->setScaleX(_skeleton->getSavedScaleX());
    if (towards == kMirrored) _skeleton->setScaleX(-_skeleton->getSavedScaleX());
}

// ---- Animations

void Model::playSkeletonAniRun() {
    // Repeated calls while running leave the loop alone; without the check each would restart it
    // at its first frame.
    if (!isSideHero() || _skeleton->getPlayingAnimationName(0) == "aniRun") return;
    _skeleton->playAnimation("aniRun", true, 0);
}

void Model::playSkeletonAniWalk() {
    if (!isSideHero() || _skeleton->getPlayingAnimationName(0) == "aniWalk") return;
    _skeleton->playAnimation("aniWalk", true, 0);
}

void Model::playSkeletonAniYummy() {
    if (_number != 0 || _skeleton->getPlayingAnimationName(0) == "aniYummy") return;
    _skeleton->playAnimation("aniYummy", false, 0);
}

void Model::playSkeletonAniIdle() {
    if (_skeleton->getPlayingAnimationName(0) == "aniIdle" || !_skeleton->getAnimation("aniIdle")) return;
    // Played once and not looped; onAnimationComplete() decides what follows.
    _skeleton->playAnimation("aniIdle", false, 0);
    // On a random draw the idle sound still playing is cut off, so it does not run on through
    // every idle.
    if (RZUtils::randomInt(2) != 0 && Common::sound.isPlaying("Vimsy:idle")) Common::sound.stop("Vimsy:idle");
}

// False only when help is already playing or the skeleton has no "aniHelp". True does not mean
// that help was played: it is also returned when the interval has not passed or the sound did not
// start.
bool Model::playSkeletonAniHelp(bool alternative) {
    if (_skeleton->getPlayingAnimationName(0) == "aniHelp" || !_skeleton->getAnimation("aniHelp"))
        return false;
    const int64_t now = RZUtils::millisecond();
    // The first call passes whatever the clock says; later ones must come kHelpIntervalMs after
    // the last help that played.
    if (!_helpedOnce || now - _lastHelpTime >= kHelpIntervalMs) {
        const std::string key = std::string(_name) + (alternative ? ":help01" : ":help");
        // The animation depends on the sound. When the sound does not start, the time is not
        // noted, so the next call may try again at once.
        if (Common::sound.play(key) != -1) {
            _skeleton->playAnimation("aniHelp", false, 0);
            // Queued behind the help, so the character goes back to idling without
            // onAnimationComplete() having to know "aniHelp".
            _skeleton->addAnimation("aniIdle", true, 0, 0.f);
            _lastHelpTime = now;
            _helpedOnce = true;
        }
    }
    return true;
}

// Picks between two variants; the prefix test treats either one as already happy, so a second call
// does not cut it off.
void Model::playSkeletonAniHappy(bool withVoice) {
    if (_number != 0 || startsWith(_skeleton->getPlayingAnimationName(0), "aniHappy")) return;
    _skeleton->playAnimation(numbered("aniHappy", RZUtils::randomInt(2) + 1), false, 0);
    if (withVoice) playSkeletonSound("happy");
}

// Returns the sound's length, or TIME_UNKNOWN when it did not start, so a caller that waits for
// the sound must handle that value.
float Model::playSkeletonSound(const char* sound) {
    const int id = Common::sound.play(std::string(_name) + ":" + sound);
    if (id == -1) return engine::AudioEngine::TIME_UNKNOWN;
    return engine::AudioEngine::getDuration(id);
}

void Model::onAnimationComplete(int trackIndex) {
    if (trackIndex != 0) return;
    spTrackEntry* entry = _skeleton->getCurrent(0);
    // The finished entry gives the name when there is one; otherwise the skeleton's own record of
    // the animation is used.
    const std::string done =
        entry && entry->animation ? entry->animation->name : _skeleton->getAnimationName(0);
    if (_number != 0) {
        // Anything else that ends is not followed up here, so the caller has to queue or start
        // what comes next.
        if (done == "aniIdle") _skeleton->playAnimation("aniIdle", false, 0);
        return;
    }
    if (done == "aniIdle") {
        // With specials turned off, number 0 idles like the other characters.
        if (_noSpecial) {
            _skeleton->playAnimation("aniIdle", false, 0);
            return;
        }
        // Draws 1, 2 and 3 lead to a special, and only the first of them has a voice. Any other
        // draw idles again, so idling stays the usual case.
        switch (RZUtils::randomInt(8)) {
            case 1:
                playSkeletonSound("special");
                _skeleton->playAnimation("aniSpecial01", false, 0);
                break;
            case 2:
                _skeleton->playAnimation("aniSpecial02", false, 0);
                break;
            case 3:
                _skeleton->playAnimation("aniSpecial03", false, 0);
                break;
            default:
                _skeleton->playAnimation("aniIdle", false, 0);
                if (RZUtils::randomInt(2) != 0 && Common::sound.isPlaying("Vimsy:idle"))
                    Common::sound.stop("Vimsy:idle");
                break;
        }
    } else if (startsWith(done, "aniSpecial") || startsWith(done, "aniHappy")) {
        _skeleton->playAnimation("aniIdle", false, 0);
    } else if (startsWith(done, "aniYummy")) {
        // The happy animation goes without its own voice because one of the three "yummy" lines is
        // spoken with it.
        playSkeletonAniHappy(false);
        playSkeletonSound(numbered("yummy", RZUtils::randomInt(3) + 1).c_str());
    }
}

// ---- Marks of the side-view hero

void Model::showPaster(int sticker) {
    if (!isSideHero() || !_paster) return;
    char path[64];
    // The remainder by 6 picks the folder and the quotient the file: sticker 13 gives folder 13 %
    // 6 + 1 = 2 and file 13 / 6 + 1 = 3, so "game/skeleton/book/2/s03.png".
    std::snprintf(path, sizeof(path), "game/skeleton/book/%d/s%02d.png", sticker % 6 + 1, sticker / 6 + 1);
    _paster->loadSpriteTexture(path, false, true);
    _paster->setVisible(true);
}

// Expects the sticker to be visible already, as showPaster() leaves it, since the sequence has no
// Show. Returns the time until it has landed and is hidden again, or 0 when there is nothing to
// play.
float Model::runPasterAction() {
    if (!isSideHero() || !_paster) return 0.f;
    _paster->setPositionY(_paster->getPositionY() - 200.f);
    // Scale 0 keeps the sticker out of sight during the 1 s wait; then it grows, fades in and
    // rises to its saved position together.
    _paster->setScale(0.f);
    _paster->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.f),
        engine::Spawn::create(engine::FadeIn::create(0.3f), engine::ScaleTo::create(0.3f, 1.f),
                              engine::MoveTo::create(0.3f, _paster->getSavedPosition())),
        engine::Hide::create()));
    // The 1 s wait plus the 0.3 s flight; it must change along with the times above.
    return 1.3f;
}

engine::Node* Model::getClonePasterToNode(engine::Node* node) {
    if (!isSideHero() || !_paster || !node) return nullptr;
    RZBase* copy = _paster->cloneToNode(node, -99999, false, true);
    return copy ? copy->nodeInstance() : nullptr;
}

void Model::showCost() {
    if (!isSideHero() || !_money) return;
    // Made transparent before Show runs, so the mark fades in without flashing up first. The whole
    // display takes 0.2 + 1.5 + 0.2 = 1.9 s.
    _money->setOpacity(0);
    _money->runAction(engine::Sequence::create(engine::Show::create(), engine::FadeIn::create(0.2f),
                                               engine::DelayTime::create(1.5f), engine::FadeOut::create(0.2f),
                                               engine::Hide::create()));
}

// Starts one round and, through its last action, the next. A round is a 60 s wait, the showing, 5
// s on screen, the hiding and 1 s more, each time with a newly drawn icon. The tag test at the top
// ends the chain once the bubble has been dismissed.
void Model::showClothBubble() {
    if (!isSideHero() || !_clothBubble || _clothBubble->getTag() != 0) return;
    static const char* const kCategories[] = {"hat", "head", "cloth", "item"};
    const int a = RZUtils::randomInt(36);
    // Nine draws fall to each category, so a must stay within 0 to 35 for the index to fit the
    // four entries.
    const char* category = kCategories[a / 9];
    char path[128];
    // The last number runs down from 9 to 1 within a category: a = 20 gives category 2, "cloth",
    // and 9 - 2 = 7, so the file is "Dunvarrow_0020_cloth07.png".
    std::snprintf(path, sizeof(path), "game/p030_cloth/icon/%s/Dunvarrow_00%02d_%s%02d.png", category, a,
                  category, 9 - a % 9);
    if (auto* icon = dynamic_cast<RZSprite*>(_clothBubble->getChildByName("icon")))
        icon->loadSpriteTexture(path, false, true);

    RZSprite* bubble = _clothBubble;
    auto afterShown = [this, bubble] {
        // Touches are accepted only once the bubble has fully appeared, and are turned off again
        // before it hides.
        bubble->setEnabled(true, true);
        Interaction::idle(bubble, 0, 0.f, 1.f, nullptr);
        bubble->runAction(engine::Sequence::create(
            engine::DelayTime::create(5.f), engine::CallFunc::create([bubble] {
                bubble->setEnabled(false, true);
                Interaction::hide(bubble, 0, 0.f, 1.f, engine::Vec2(-9999.f, -9999.f), false, nullptr,
                                  nullptr);
            }),
            engine::DelayTime::create(1.f), engine::CallFunc::create([this] { showClothBubble(); })));
    };
    engine::Action* wait = bubble->runAction(engine::Sequence::create(
        engine::DelayTime::create(60.f), engine::CallFunc::create([bubble, afterShown] {
            Common::sound.play("Vimsy:cloth001");
            Interaction::showWithEndFunc(bubble, 0, engine::CallFunc::create(afterShown));
        })));
    // Only the wait is tagged. The sequence after the showing is left to run, since its last step
    // meets the dismissed tag and stops there.
    wait->setTag(kClothBubbleWaitTag);
}

void Model::hideClothBubble() {
    if (!isSideHero() || !_clothBubble) return;
    // Set to 1 so that a round already on screen, which still calls showClothBubble() at its end,
    // does not start another.
    _clothBubble->setTag(1);
    // A show already waiting would bring the dismissed bubble back once more.
    _clothBubble->stopActionByTag(kClothBubbleWaitTag);
    _clothBubble->setEnabled(false, true);
    Interaction::hide(_clothBubble, 0, 0.f, 1.f, engine::Vec2(-9999.f, -9999.f), false, nullptr, nullptr);
}

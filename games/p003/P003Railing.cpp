// The railing stage: three knocks of the hammer on each broken part, then the choice of the new
// railing's style.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/day/GameManager.h"
#include "core/dialogs/TQModalDialogEx.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p003/P003.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Size;
using engine::Vec2;

namespace {
const Size kWhole(1.f, 1.f);
const char* const kChangeNames[3] = {"aniChange02", "aniChange03", "aniChange04"};

// A node without a parent has no space to convert from, so its own position is taken as the world
// position.
Vec2 worldOf(const Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}
}  // namespace

Vec2 P003::hammerWorld() const {
    return worldOf(_hammerAnim);
}

bool P003::isRailBrokenComplete() const {
    // std::all_of is true for an empty range, so without this test a railing with no parts would
    // count as finished.
    if (_railing.empty()) return false;
    return std::all_of(_railing.begin(), _railing.end(),
                       [](const RailingPart& part) { return part.hits >= kHitsToKnockOff; });
}

bool P003::onHammerTouchAble(Node*, RZTouchEvent*) {
    // Answers true even when no knock can start, so a running knock does not turn the touch down.
    if (isRailBrokenComplete() || _hitting) return true;
    Common::sound.play("Common:touch");
    knockBrokenRail();
    return true;
}

bool P003::onHammerWillMoveTo(Node*, RZTouchEvent*) {
    // Dragging the hammer over a part knocks too, without a new tap; _hitting keeps this to one
    // knock at a time however many moves arrive.
    if (!isRailBrokenComplete() && !_hitting) knockBrokenRail();
    return true;
}

void P003::onHammerTouchEnded(Node*, RZTouchEvent*) {}

// Only finds out whether some part with knocks left lies under the hammer. It does not pass on
// which one: resolveHit looks again 0.2 seconds later, so the part that takes the hit is the one
// under the hammer at that moment.
void P003::knockBrokenRail() {
    const Vec2 p = hammerWorld();
    bool found = false;
    for (RailingPart& part : _railing) {
        if (part.hits > 2) continue;
        Node* parent = part.touchLayer->getParent();
        const Vec2 local = parent ? parent->convertToNodeSpace(p) : p;
        if (GameUtils::isPointInsideNode(local, part.touchLayer, kWhole)) {
            found = true;
            break;
        }
    }
    if (!found) return;
    // Locks out further knocks. The lock is opened by resolveHit on a miss, by showRailingObj for
    // a finished part, or by the listener when the part's animation ends; a new way out of the
    // chain has to open it as well.
    _hitting = true;
    _hammerAnim->playAnimation("aniAct1", false, 0);
    Common::sound.play("P003:003");
    _hammerAnim->runAction(
        Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { resolveHit(); }), nullptr));
}

void P003::resolveHit() {
    const int index = getHammerTouchRailIndex();
    if (index < 0) {
        _hitting = false;
        return;
    }
    showRailingObj(index, hammerWorld());
    // showRailingObj has already counted the hit, so this sees the last knock at once and
    // railingDone starts while the last part is still playing its animation.
    if (isRailBrokenComplete()) railingDone();
}

// Returns the first part in list order whose touch layer holds the hammer, or -1. Finished parts
// are not skipped here; showRailingObj turns them away.
int P003::getHammerTouchRailIndex() const {
    const Vec2 p = hammerWorld();
    for (size_t i = 0; i < _railing.size(); ++i) {
        Node* layer = _railing[i].touchLayer;
        Node* parent = layer->getParent();
        if (GameUtils::isPointInsideNode(parent ? parent->convertToNodeSpace(p) : p, layer, kWhole))
            return static_cast<int>(i);
    }
    return -1;
}

void P003::showRailingObj(int index, const Vec2& point) {
    RailingPart& part = _railing[static_cast<size_t>(index)];
    if (part.hits >= kHitsToKnockOff) {
        _hitting = false;
        return;
    }
    // The name is read before the count goes up: hits 0 gives aniChange02, hits 1 gives
    // aniChange03. The table has three names, so kHitsToKnockOff must not exceed three unless
    // names are added.
    const std::string name = kChangeNames[part.hits];
    ++part.hits;
    const Vec2 inLayout = _sceneLayout->convertToNodeSpace(point);
    RZSkeletonAnimation* broken = part.broken;
    if (part.hits < kHitsToKnockOff) {
        Common::sound.play("P003:010");
        broken->playAnimation(name, false, 0);
        GameUtils::onPlayParticle(_sceneLayout, "hit", inLayout, "hit", 9999999);
        part.smoke->playAnimation("aniAct", false, 0);
        // The name is captured by value because the listener runs after this call has returned.
        broken->setCompleteListener([this, broken, name](int track, int) {
            if (broken->getAnimationName(track) == name) _hitting = false;
        });
        return;
    }
    broken->playAnimation("aniChange04", false, 0);
    GameUtils::onPlayParticle(_sceneLayout, "hit", inLayout, "hit", 9999999);
    char child[32];
    std::snprintf(child, sizeof child, "correct01_%d", RZUtils::randomInt(100));
    GameUtils::onPlayParticle(_sceneLayout, "correct01",
                              _sceneLayout->convertToNodeSpace(worldOf(part.touchLayer)), child, 9999999);
    // Replaces the listener of the previous knock. The part fades only after aniChange04 has
    // ended, and the next knock is allowed from the same moment.
    broken->setCompleteListener([this, broken](int track, int) {
        if (broken->getAnimationName(track) != "aniChange04") return;
        _hitting = false;
        Interaction::hideWithEndFunc(broken, TQAniTypeHideFade, nullptr);
    });
}

void P003::railingDone() {
    if (Node* fix = _sceneLayout->getSubNode("rail_fixlayer"))
        playStepParticle(fix, Vec2(fix->getContentSize().width * 0.5f, fix->getContentSize().height * 0.5f));
    _toolHand->setToolOnComplete();
    _hammer->setEnabled(false, true);
    _sceneLayout->runAction(Sequence::create(DelayTime::create(1.5f), CallFunc::create([this] {
                                                 if (_popup2Dialog) {
                                                     _popup2Dialog->show(3);
                                                     // With the escape key switched off, the dialog stays
                                                     // up until a style is picked.
                                                     _popup2Dialog->setKeyEscapeClose(false);
                                                 }
                                                 for (RZLayer* tree : {_kacao, _kacao2})
                                                     if (tree)
                                                         Interaction::show(tree, TQAniTypeShowFade, 0.f, 1.f,
                                                                           1.f, nullptr, nullptr);
                                             }),
                                             nullptr));
}

void P003::onRailBoardItem(Node* node, RZTouchEvent*) {
    RZBase* style = RZBase::convertToRZBase(node);
    // Only the first choice counts: once _chosenStyle is set, further taps are dropped.
    if (!style || _chosenStyle >= 0) return;
    const int s = static_cast<int>(style->getUserTag());
    // The tag picks the row in _railTable and _tipTable, so anything outside 0 to 5 is refused
    // before it is used as an index.
    if (s < 0 || s > 5) return;
    style->setEnabled(false, true);
    Common::sound.play("Common:button2");
    GameManager::getInstance()->setBridgeIndex(s);

    // Empty table entries are left out, so a style may bring fewer than four pieces.
    for (int k = 0; k < 4; ++k)
        if (_railTable[s][k]) _pieces.push_back(_railTable[s][k]);
    // Shuffles in place: each piece swaps with one at or before its own index. With four pieces i
    // runs from 1 to 3, and at i = 3 j is one of 0 to 3.
    for (size_t i = 1; i < _pieces.size(); ++i) {
        const size_t j = static_cast<size_t>(lrand48()) % (i + 1);
        std::swap(_pieces[i], _pieces[j]);
    }
    // Runs after the shuffle so that _targets[n] stays the place for _pieces[n]. Each piece must
    // be an RZBase whose tag is a valid column of _tipTable.
    for (Node* piece : _pieces) {
        const int letter = static_cast<int>(RZBase::convertToRZBase(piece)->getUserTag());
        _targets.push_back(_tipTable[s][letter]);
    }
    _chosenStyle = s;
    if (_popup2Dialog) _popup2Dialog->close(-1);
    addRailToHanger();
}

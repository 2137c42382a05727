// The crane: each new railing piece comes down on the hook, swings over its column and drops onto
// its outline when the player taps at the right moment.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/dialogs/TQModalDialogEx.h"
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
#include "skeleton/Animation.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const char* const kSwingKey = "P003.swing";

// A node without a parent has no outer space to convert from, so its own position is returned.
Vec2 worldOf(const Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}
// Styles count from 0 and bones from 1: style 0 gives "rail_01".
std::string styleBone(int style) {
    char name[32];
    std::snprintf(name, sizeof name, "rail_%02d", style + 1);
    return name;
}
}  // namespace

float P003::hangerWorldX() const {
    return worldOf(_hanger).x;
}

// Starts one round for the current piece: hang it on the hook, lower the hanger and begin the
// swing. pieceLanded calls it again until no piece is left.
void P003::addRailToHanger() {
    Node* piece = getCurrentPiece();
    if (!piece) return;
    _hook->playAnimation("aniIdle", true, 0);
    Node* crane = _hook->getParent();
    // The piece joins the crane's layer before it is bound, so that it can be ordered directly
    // above the hook and follow the hook's bone.
    GameUtils::layerChange(piece, crane, 0.f);
    piece->setLocalZOrder(_hook->getLocalZOrder() + 1);
    _hook->bindNodeToBone(piece, styleBone(_chosenStyle), Vec2::ZERO, false, 0.f, false, 1.f);

    // The piece's user tag picks its column, so it must be a valid index into kColumns.
    const int letter = static_cast<int>(RZBase::convertToRZBase(piece)->getUserTag());
    const CraneSwing::Column& column = CraneSwing::kColumns[letter];
    const int side = RZUtils::randomInt(2);
    // The random inset is limited to 50 less than the distance from the column's centre to its
    // minimum. With centre 500 and minimum 200 it is drawn from randomInt(250).
    const float inset =
        static_cast<float>(RZUtils::randomInt(static_cast<int>(column.centre - column.minimum) - 50));
    const float g = _swing.start(letter, side, inset);

    // The start is the column's centre plus the offset returned by start. The height comes from
    // the saved position, since after a landing the hanger is still above the screen.
    const Vec2 lowered(column.centre + g, _hanger->getSavedPosition().y);
    _hanger->setPositionX(lowered.x);
    Common::sound.play("P003:007");
    Interaction::move(
        _hanger, TQAniTypeMoveSlow, lowered, 0.5f, 3.f, Vec2::ZERO, 1.f, nullptr, CallFunc::create([this] {
            Common::sound.stop("P003:007");
            // Taps are let in 0.3 s after the hanger arrives, while the swing below starts at
            // once.
            runAction(Sequence::create(DelayTime::create(0.3f),
                                       CallFunc::create([this] { _moveLayer->setEnabled(true, true); }),
                                       nullptr));
            QvTip2(getCurrentTarget(), 0, true, 3.f, 1.f, nullptr, nullptr);
            _swing.keepPhase();
            _swinging = true;
            schedule([this](float dt) { _updateHanger(dt); }, 0.01f, kSwingKey);
        }));
}

void P003::_updateHanger(float) {
    float x = 0.f;
    // The frame time is not used here. The hanger moves only when step reports a new x.
    if (_swing.step(x)) _hanger->setPositionX(x);
}

// The whole drop is decided at touch-down, and false is returned on every path because nothing has
// to follow the touch.
bool P003::onClickTouchLayerTouchAble(Node*, RZTouchEvent*) {
    Node* target = getCurrentTarget();
    Node* piece = getCurrentPiece();
    // _swinging is cleared on the first accepted tap and set again when a swing begins, so taps
    // during a fall or a return are ignored.
    if (!target || !piece || !_swinging) return false;
    _swinging = false;
    unschedule(kSwingKey);
    _hanger->stopAllActions();
    _hanger->setLocalZOrder(_cover->getLocalZOrder() - 1);
    _moveLayer->setEnabled(false, true);
    QvStopTip2(target);
    Common::sound.stop("P003:007");
    Common::sound.play("P003:006");
    // The idle animation is restarted without looping and moved to its end, so the hook holds a
    // still pose when dropHit reads the bone's position.
    if (spTrackEntry* entry = _hook->playAnimation("aniIdle", false, 0)) {
        if (spAnimation* idle = _hook->getAnimation("aniIdle")) _hook->seekAnimation(entry, idle->duration);
    }
    // Both sides in window space: the hanger's own x is its parent's, which need not sit at the
    // window's origin.
    if (isDropHit(worldOf(target).x, hangerWorldX()))
        dropHit();
    else
        dropMissed();
    return false;
}

// Plays the miss and gives the same piece another try: neither list is changed. The hanger dips
// for 0.5 s, the piece sways, the hanger rises, and after 0.3 s the swing goes on.
void P003::dropMissed() {
    Node* piece = getCurrentPiece();
    _hanger->runAction(Sequence::create(
        engine::MoveBy::create(0.5f, Vec2(0.f, -100.f)), CallFunc::create([this, piece] {
            Common::sound.play("Common:error");
            // Called without repeat, so the end callback that raises the hanger runs just once.
            QvTip(piece, 0, false, 3.f, 1.f, nullptr, CallFunc::create([this] {
                      Common::sound.play("Common:return", 0.f, 0.5f, false, nullptr, 1.f);
                      // Undoes the dip exactly: from y 640 the hanger went to 540 and now returns
                      // to 640, with x unchanged.
                      const Vec2 up(_hanger->getPositionX(), _hanger->getPositionY() + 100.f);
                      Interaction::move(
                          _hanger, TQAniTypeMoveQuick, up, 0.3f, 0.5f, Vec2::ZERO, 1.f, nullptr,
                          CallFunc::create([this] {
                              runAction(Sequence::create(
                                  DelayTime::create(0.3f), CallFunc::create([this] {
                                      QvTip2(getCurrentTarget(), 0, true, 3.f, 1.f, nullptr, nullptr);
                                      _moveLayer->setEnabled(true, true);
                                      _hook->playAnimation("aniIdle", true, 0);
                                      // Restores what the tap handler switched off: the touch
                                      // layer, the looping idle, the flag and the timer.
                                      _swinging = true;
                                      schedule([this](float dt) { _updateHanger(dt); }, 0.01f, kSwingKey);
                                  }),
                                  nullptr));
                          }));
                  }));
        }),
        nullptr));
}

void P003::dropHit() {
    // The short delay moves the work out of the tap's own call, to a later update.
    runAction(Sequence::create(
        DelayTime::create(0.01f), CallFunc::create([this] {
            Node* target = getCurrentTarget();
            Node* piece = getCurrentPiece();
            if (!target || !piece) return;
            // Read while the piece is still bound and the hanger has not yet moved; both values
            // feed the goal below.
            const Vec2 bone = _hook->getBoneWorldPosition(styleBone(_chosenStyle));
            const Vec2 hanger = worldOf(_hanger);
            Node* parent = _hanger->getParent();
            // It is the bone, not the hanger, that has to end on the outline, so the bone's offset
            // is taken off. With the outline at (500, 200), the hanger at (510, 600) and the bone
            // at (510, 450), the offset is (0, -150) and the goal is (500, 350).
            const Vec2 goal = parent->convertToNodeSpace(worldOf(target) - (bone - hanger));
            _hanger->runAction(engine::MoveTo::create(1.f, goal));
            // Unbound before it changes layer and gets its own move, or the bone would go on
            // placing it.
            _hook->removeBindNode(piece);
            GameUtils::layerChange(piece, _sceneLayout, 0.f);
            piece->setLocalZOrder(_cover->getLocalZOrder() - 1);
            // The piece now rides down with the hanger by hand: it left the hook's bone.
            piece->runAction(engine::MoveTo::create(1.f, _sceneLayout->convertToNodeSpace(worldOf(target))));
            GameUtils::playParticle(piece, "particles/correct02.plist",
                                    Vec2(0.f, piece->getContentSize().height * 0.5f), true);
            Common::sound.play("P003:005");
            _hook->playAnimation("aniFall", false, 0);
            _hook->setCompleteListener([this](int track, int) {
                // The listener stays set after the landing, so the idle animation of the next
                // round can reach it too. The name check keeps that from lifting the hanger.
                if (_hook->getAnimationName(track) != "aniFall") return;
                Common::sound.play("Common:move", 0.f, 0.5f, false, nullptr, 1.f);
                Interaction::move(_hanger, TQAniTypeMoveSlow,
                                  Vec2(_hanger->getPositionX(), _visibleSize.height + 400.f), 0.5f, 0.f,
                                  Vec2::ZERO, 1.f, nullptr, CallFunc::create([this] { pieceLanded(); }));
            });
        }),
        nullptr));
}

// Runs once the hanger is out of sight. Only the list entries go: the landed piece stays in the
// scene, while its outline is hidden.
void P003::pieceLanded() {
    _hanger->setPositionX(_hanger->getSavedPosition().x);
    if (!_pieces.empty()) _pieces.erase(_pieces.begin());
    if (!_targets.empty()) {
        _targets.front()->setVisible(false);
        _targets.erase(_targets.begin());
    }
    // The next round starts only after the erasing above, so that it works on the next piece and
    // outline.
    if (!_pieces.empty()) {
        addRailToHanger();
        return;
    }
    intoDeck();
}

void P003::intoDeck() {
    _moveLayer->setEnabled(false, true);
    if (Node* fix = _sceneLayout->getSubNode("rail_fixlayer"))
        GameUtils::playParticle(fix, "particles/step01.plist",
                                Vec2(fix->getContentSize().width * 0.5f, fix->getContentSize().height * 0.5f),
                                true);
    // The bridge breaks at 2 s, the change to the close-up starts at 4 s and the drill stage at
    // 5.5 s.
    runAction(Sequence::create(
        DelayTime::create(2.f), CallFunc::create([this] {
            Common::sound.play("Common:broken");
            if (Node* point = _sceneLayout->getSubNode("bridge_piont"))
                GameUtils::playParticle(point, "particles/smoke06.plist", Vec2::ZERO, true);
        }),
        DelayTime::create(2.f), CallFunc::create([this] {
            initHand(false);
            gameInsideTransitionFade(_popupDialog, _sceneLayout, 1.f, engine::Color4B(255, 255, 255, 255));
        }),
        DelayTime::create(1.5f), CallFunc::create([this] { startDrill(); }), nullptr));
}

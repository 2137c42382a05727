// The floor close-up: the drill breaks up the cracks, the cement knife fills the hole, six boards
// go on their places and the mop wipes the mud off them.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/helpers/ParticleSystemQuadEx.h"
#include "core/kit/Interaction.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/renderer/Renderer.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteBatchNode.h"
#include "engine/textures/Image.h"
#include "engine/textures/Texture2D.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/canvas/RZPen.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p009/P009.h"
#include "games/p009/TileInfo.h"

using engine::Vec2;

namespace {
// Source factor ZERO adds no colour of the stroke, and the destination is multiplied by one minus
// the stroke's alpha. A stroke alpha of 0.25 leaves 0.75 of the mud below it, and an alpha of 1
// leaves none.
const engine::BlendFunc kEraseUnderStroke{engine::blend::ZERO, engine::blend::ONE_MINUS_SRC_ALPHA};
constexpr const char* kCement = "game/p009_tile/cement.png";

// Gives null for a null crack, for a crack with no user ref and for one whose ref is another type,
// so callers test the result before using it.
TileInfo* infoOf(RZSprite* crack) {
    return crack ? dynamic_cast<TileInfo*>(crack->getUserRef()) : nullptr;
}

// A null or unconvertible node yields a default-built Rect instead of a failure, so updateDrilling
// can call this even when the drill's "layer" node was not found.
engine::Rect worldContent(engine::Node* node) {
    RZBase* base = RZBase::convertToRZBase(node);
    return base ? base->getContentRectInWorld() : engine::Rect();
}
}  // namespace

// ---- Set-up

void P009::_initDirll() {
    // Each crack gets its own TileInfo with a smoke emitter, and a hidden copy that outlives the
    // crack's removal from _cracks. Drilling uses up _cracks, while the boards are matched later
    // against _crackCopies.
    engine::Node* crackLayer = _floor->getSubNode("crack");
    if (crackLayer) {
        // The number of children is the highest crack number tried: a layer with 6 children is
        // searched for crack01 to crack06, and a gap is skipped. It is read before the loop
        // because the smoke emitters are added to the crack's own parent.
        const int count = static_cast<int>(crackLayer->getChildrenCount());
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "crack%02d", i);
            auto* crack = dynamic_cast<RZSprite*>(_floor->getSubNodeIn(crackLayer, name));
            if (!crack) continue;
            TileInfo* info = TileInfo::create();
            info->smoke = ParticleSystemQuadEx::create("particles/smoke02.plist", true);
            if (info->smoke) {
                info->smoke->setPosition(crack->getPosition());
                crack->getParent()->addChild(info->smoke, crack->getLocalZOrder() + 100);
                // The emitter starts stopped. updateDrilling restarts it while the drill works on
                // this crack.
                info->smoke->stopSystem();
            }
            crack->setTag(i);
            _cracks.push_back(crack);
            crack->setUserRef(info);
        }
    }
    // Copies are made before any drilling, so they keep the place and size of the undamaged crack.
    // The tag is set by hand because onBoardTouchEnded pairs a board with its place by equal tags.
    for (RZSprite* crack : _cracks) {
        auto* copy = dynamic_cast<RZSprite*>(
            crack->cloneToNode(crack->getParent(), crack->getLocalZOrder(), false, true));
        if (!copy) continue;
        copy->setTag(crack->getTag());
        copy->setVisible(false);
        _crackCopies.push_back(copy);
    }
    _piece01 = _floor->getSubSprite("piece_01");
    _piece02 = _floor->getSubSprite("piece_02");
    _mop = _floor->getSubLayer("mopLayer");
    if (_mop) _mop->setVisible(false);
    _mopAnim = _floor->getSubSkeleton("mopAnim");
    _drill = _floor->getSubLayer("groundauger");
    if (_drill) _drill->setVisible(false);
    _drillAnim = _floor->getSubSkeleton("groundaugerAnim");
    _knife = _floor->getSubSprite("cement_knife");
    if (_knife) _knife->setVisible(false);
    for (const char* name : {"blot", "cement"})
        if (engine::Node* node = _floor->getSubNode(name)) node->setVisible(false);
}

// The tip is made visible but fully transparent, so that the FadeIn run after the cement is done
// has something to bring up.
void P009::_initMatchTile() {
    if (engine::Node* board = _floor->getSubNode("board")) board->setVisible(false);
    if (engine::Node* tip = _floor->getSubNode("tip")) {
        tip->setVisible(true);
        tip->setOpacity(0);
    }
}

// ---- Drill

void P009::updateDrillIn() {
    VimsyHand* hand = getToolHand();
    if (!_drill || !hand) {
        _step = kIdle;
        return;
    }
    _drill->setVisible(true);
    hand->hide(nullptr);
    hand->addToolWithNode(_drill, "drill", Vec2(0.f, 0.f), 0, nullptr, nullptr, nullptr);
    hand->showTool("drill", 0.f);
    hand->setOnToolTouchAble("drill", [this](engine::Node*, RZTouchEvent*) {
        if (_step != kDrilling) return false;
        Common::sound.play("Common:touch");
        return true;
    });
    // _drillPressed is set by movement, not by the first touch, so a finger that lands and stays
    // still does not drill until its first move event.
    hand->setOnToolWillMoveTo("drill", [this](engine::Node*, RZTouchEvent*) {
        if (_step != kDrilling) return false;
        _drillPressed = true;
        return true;
    });
    hand->setOnToolTouchEnded("drill", [this](engine::Node*, RZTouchEvent*) {
        _drillPressed = false;
        if (_drillAnim) _drillAnim->pauseAllAnimation();
        Common::sound.pause("P003:001");
    });
    _step = kDrilling;
}

// Works on at most one crack per call: the first in _cracks that overlaps the drill tip while the
// drill is pressed. Contact time builds up in that crack's TileInfo, and each full period moves it
// one stage on, until stage 3 removes it from the list.
void P009::updateDrilling(float dt) {
    engine::Node* tip = _drill ? _floor->getSubNodeIn(_drill, "layer") : nullptr;
    const engine::Rect drillRect = worldContent(tip);
    // Taken before the loop, so the call that erases the last crack does not also finish the step.
    // The closing part runs on the next call, or on the very first one if no cracks were found.
    const bool allGone = _cracks.empty();
    for (auto it = _cracks.begin(); it != _cracks.end(); ++it) {
        RZSprite* crack = *it;
        TileInfo* info = infoOf(crack);
        if (!info) continue;
        const engine::Rect r = crack->getContentRectInWorld();
        if (r.intersectsRect(drillRect) && info->stage < 3 && _drillPressed) {
            if (!_drillParticle && tip) {
                _drillParticle =
                    GameUtils::playParticle(tip, "particles/drill02.plist", Vec2(0.f, 0.f), true);
                // The emitter is created on first contact and then reused. Turning off
                // auto-removal and retaining it keep the pointer valid after the emission ends, so
                // resetSystem can start it again.
                if (_drillParticle) {
                    _drillParticle->setAutoRemoveOnFinish(false);
                    _drillParticle->retain();
                }
            }
            // A looping animation may have been paused, either by lifting the drill or by an
            // earlier crack in this same loop that the tip does not touch, so it is resumed rather
            // than started over.
            if (_drillAnim && _drillAnim->isAnimationLoop(0)) {
                _drillAnim->resumeAllAnimation(1.f);
                Common::sound.play("P003:001");
            } else if (_drillAnim) {
                _drillAnim->playAnimation("aniAct", true);
                if (!Common::sound.isPlaying("P003:001")) {
                    Common::sound.stop("P003:001");
                    Common::sound.play("P003:001");
                }
            }
            if (info->smoke && !info->smoke->isActive()) info->smoke->resetSystem();
            if (_drillParticle && !_drillParticle->isActive()) _drillParticle->resetSystem();
            // The stage changes on the call after the time has passed 1 second, and that call adds
            // no time. With dt at 0.25 the sum reaches 1.25 after five calls and the sixth
            // advances the stage, so three stages take 18 calls. Lifting the drill keeps the time
            // gathered so far.
            if (info->drillTime <= 1.f) {
                info->drillTime += dt;
            } else {
                ++info->stage;
                if (info->stage == 1 && _piece01)
                    crack->loadSpriteTexture(_piece01->getSpriteFileName(), false, true);
                else if (info->stage == 2 && _piece02)
                    crack->loadSpriteTexture(_piece02->getSpriteFileName(), false, true);
                else if (info->stage == 3) {
                    GameUtils::playParticle(crack, "particles/correct01.plist", Vec2(0.f, 0.f), true);
                    crack->setVisible(false);
                    if (_drillParticle && _drillParticle->isActive()) _drillParticle->stopSystem();
                    if (info->smoke && info->smoke->isActive()) info->smoke->stopSystem();
                    // This drops the crack from the work list only; the hidden sprite stays in the
                    // scene, so info is still usable below. The erase invalidates the iterator,
                    // which is why the loop must be left by the break before it is advanced.
                    _cracks.erase(it);
                }
                info->drillTime = 0.f;
            }
            break;
        }
        if (_drillPressed) {
            if (_drillAnim) _drillAnim->pauseAllAnimation();
            Common::sound.pause("P003:001");
        }
    }
    // A second pass is needed because the loop above stops at the first crack being drilled. Here
    // the smoke is stopped on each remaining crack that the tip no longer touches, and on all of
    // them once the drill is lifted.
    for (RZSprite* crack : _cracks) {
        TileInfo* info = infoOf(crack);
        if (!info || !info->smoke) continue;
        if (!_drillPressed || !crack->getContentRectInWorld().intersectsRect(drillRect)) {
            info->smoke->stopSystem();
            if (_drillParticle) _drillParticle->stopSystem();
        }
    }
    if (!allGone) return;
    if (_drillParticle) _drillParticle->stopSystem();
    Common::sound.stop("P003:001");
    _playParticleAtPos(_floor, windowCentre(), "particles/step01.plist");
    playTone();
    if (_drillAnim) _drillAnim->stopAllAnimation();
    // The tool is sent off after 1 second and the knife step begins 1.55 seconds later, 2.55 in
    // total. During that time kIdle makes the drill's touch handlers refuse input.
    runAction(engine::Sequence::create(engine::DelayTime::create(1.f), engine::CallFunc::create([this] {
                                           if (VimsyHand* hand = getToolHand()) hand->setToolOnComplete();
                                       }),
                                       engine::DelayTime::create(1.55f),
                                       engine::CallFunc::create([this] { _step = kKnifeIn; }), nullptr));
    _step = kIdle;
}

// ---- Cement knife

void P009::updateKnifeIn() {
    VimsyHand* hand = getToolHand();
    if (!_knife || !hand) {
        _step = kIdle;
        return;
    }
    _knife->setVisible(true);
    hand->hide(nullptr);
    hand->addToolWithNode(_knife, "cement_knife", Vec2(20.f, -20.f), 0, nullptr, nullptr, nullptr);
    hand->showTool("cement_knife", 0.f);
    _initBubble();
    hand->setOnToolTouchAble("cement_knife", [this](engine::Node*, RZTouchEvent*) {
        if (_step != kCementing) return false;
        Common::sound.play("Common:touch");
        return true;
    });
    hand->setOnToolWillMoveTo("cement_knife", [this](engine::Node*, RZTouchEvent*) {
        if (_step != kCementing) return false;
        engine::Node* blade = _floor->getSubNodeIn(_knife, "layer");
        // Cement is laid only where the blade lies in the hole. Elsewhere the handler still
        // returns true, so a move outside the hole is accepted without adding a blob.
        if (!blade || !_hole || !GameUtils::isNodeInsideOtherNode(blade, _hole, engine::Size(1.f, 1.f)))
            return true;
        if (!Common::sound.isPlaying("P003:004")) {
            Common::sound.stop("P003:004");
            Common::sound.play("P003:004");
        }
        // addBubble returns true only when the hole counts as filled. False covers both a refused
        // blob and a blob that was laid but leaves too many cells open, so either way the work
        // simply goes on.
        if (!addBubble(worldOf(blade), Vec2(0.f, 0.f))) return true;
        if (auto* filled = _floor->getSubSprite("hole_cement")) {
            filled->setVisible(true);
            filled->setOpacity(0);
            // The finished cement fades in for 0.5 seconds, the knife leaves, and after another
            // 0.5 seconds the tip starts to appear. The floor then waits 1 second, so the boards
            // come 2 seconds after the last blob.
            filled->runAction(engine::Sequence::create(
                engine::FadeIn::create(0.5f), engine::CallFunc::create([this] {
                    _playParticleAtPos(_floor, windowCentre(), "particles/step01.plist");
                    playTone();
                    if (VimsyHand* h = getToolHand()) h->setToolOnComplete();
                }),
                engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                    if (engine::Node* tip = _floor->getSubNode("tip"))
                        tip->runAction(engine::FadeIn::create(0.5f));
                }),
                engine::CallFunc::create([this] {
                    _floor->runAction(engine::Sequence::create(
                        engine::DelayTime::create(1.f),
                        engine::CallFunc::create([this] { _step = kBoardsIn; }), nullptr));
                }),
                nullptr));
        }
        // Set at once, not at the end of the sequence, so that further moves are refused and
        // cannot start the closing sequence a second time.
        _step = kIdle;
        return true;
    });
    hand->setOnToolTouchEnded("cement_knife", [](engine::Node*, RZTouchEvent*) {});
    _step = kCementing;
}

// Prepares the hole and divides it into a grid of 7 columns by 5 rows, which addBubble uses to
// judge how much is filled. A cell of -1 lies outside the hole's shape, and 0 or more counts the
// blobs laid in it.
void P009::_initBubble() {
    _hole = _floor->getSubSprite("hole");
    if (!_hole) return;
    // The hole is made visible and opaque before the snapshot is taken, because the transparency
    // of that snapshot decides which cells take part.
    _hole->setVisible(true);
    _hole->setOpacity(255);
    _hole->noClickMoveEffect();
    _cementBatch = engine::SpriteBatchNode::create(kCement, 29);
    if (_cementBatch) _hole->addChild(_cementBatch);
    engine::Image* image = GameUtils::createImageFromNode(_hole, engine::Size(1.f, 1.f));
    const engine::Size size = _hole->getContentSize();
    const float w = size.width, h = size.height;
    _cells.assign(35, -1);
    for (int i = 0; i < 35; ++i) {
        // The sample point is the middle of the cell. For a hole of 700 by 500, cell 9 is column
        // 2, row 1, and is sampled at 200 + 50 = 250 and 100 + 50 = 150.
        const Vec2 centre(static_cast<float>(i % 7) * w / 7.f + w / 14.f,
                          static_cast<float>(i / 7) * h / 5.f + h / 10.f);
        // A transparent centre excludes the whole cell. If no image could be made, all 35 cells
        // count as open and have to be filled like the others.
        _cells[static_cast<size_t>(i)] = image && GameUtils::isTransparentPoint(image, centre) == 1 ? -1 : 0;
    }
    // The snapshot is needed only for this sampling, and this function has to release it.
    if (image) image->release();
    _blobZ = 100;
}

// Takes a world point, converts it to the hole's space and lays one blob if time, distance and
// cell allow it. The count is kept even when no sprite can be created, so progress does not depend
// on the picture.
bool P009::addBubble(const Vec2& point, const Vec2& offset) {
    if (!_hole || _cells.size() != 35) return false;
    const int64_t now = RZUtils::millisecond();
    // Limits the rate: a blob within 29 milliseconds of the last one is refused, however many move
    // events arrive.
    if (now - _lastBlobMs <= 29) return false;
    const engine::Size size = _hole->getContentSize();
    const Vec2 p = _hole->convertToNodeSpace(point) + offset;
    const int cell = holeCell(p, size.width, size.height);
    if (cell < 0) return false;
    // Compares squared lengths, so 200 means a little over 14 units. A knife held nearly still
    // lays no pile of blobs in one spot.
    if ((_lastBlobPoint - p).lengthSquared() < 200.f) return false;
    if (_cells[static_cast<size_t>(cell)] == -1) return false;
    ++_cells[static_cast<size_t>(cell)];

    if (_cementBatch) {
        if (RZSprite* blob = RZSprite::create(kCement, true)) {
            float dx = static_cast<float>(RZUtils::randomInt(10));
            float dy = static_cast<float>(RZUtils::randomInt(10));
            if (RZUtils::randomInt(10) > 5) dx = -dx;
            if (RZUtils::randomInt(10) > 5) dy = -dy;
            // The scatter affects only where the blob is drawn. The cell count and _lastBlobPoint
            // use the unscattered p, so chance does not change the progress or the spacing.
            blob->setPosition(p + Vec2(dx, dy));
            blob->setScale(0.5f);
            blob->setOpacity(0);
            blob->setUserTag(1.f);
            // The rising z puts each new blob over the earlier ones.
            _cementBatch->addChild(blob, _blobZ++);
            const int s = RZUtils::randomInt(2);
            const float a = static_cast<float>(RZUtils::randomInt(45));
            blob->runAction(engine::Spawn::create(
                engine::FadeIn::create(0.2f),
                engine::EaseInOut::create(engine::RotateTo::create(0.5f, s == 0 ? a : -a), 1.f),
                engine::ScaleTo::create(0.5f, 1.5f), nullptr));
        }
    }
    // Time and place are stored only for accepted blobs. Storing refused ones too would let a
    // slow, steady stroke keep resetting its own distance and never lay anything.
    _lastBlobMs = now;
    _lastBlobPoint = p;
    // Excluded cells are -1 and so never count as open. Up to two untouched cells are forgiven:
    // with 30 cells inside the shape, the hole is done once 28 of them have a blob.
    return std::count(_cells.begin(), _cells.end(), 0) <= 2;
}

// ---- Boards

void P009::updateBoardsIn() {
    engine::Node* tray = _floor->getSubNode("board");
    if (!tray) {
        _step = kIdle;
        return;
    }
    tray->setVisible(true);
    _blotRT = _floor->getSubLayer("blotRT");
    _floor->playAnimation("board_in", true, false, nullptr, nullptr);
    Common::sound.play("Common:move");
    _boards.clear();
    for (int i = 1; i <= 6; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "block_%02d", i);
        auto* board = dynamic_cast<RZSprite*>(_floor->getSubNodeIn(tray, name));
        if (!board) continue;
        _boards.push_back(board);
        // The tray was closed with the close-up's content; its boards must answer from now on.
        board->setEnabled(true, true);
        board->noClickMoveEffect();
        // Picking up works only in kBoarding. The board jumps to the finger, grows to full scale,
        // is disabled and is raised to z 100; onBoardTouchEnded undoes this on a miss or settles
        // the board on a hit.
        board->setOnTouchAble([this, board](engine::Node*, RZTouchEvent* event) {
            if (_step != kBoarding) return false;
            Common::sound.play("Common:touch");
            Interaction::move(board, TQAniTypeMoveLinear, event->point, 0.f, 0.f, Vec2(0.f, 0.f), 1.f,
                              nullptr, nullptr);
            board->setEnabled(false, true);
            board->runAction(engine::ScaleTo::create(0.1f, 1.f));
            board->setLocalZOrder(100);
            return true;
        });
        board->setOnWillMoveTo([](engine::Node*, RZTouchEvent*) { return true; });
        board->setOnTouchEnded([this, board](engine::Node*, RZTouchEvent* event) {
            if (_step == kBoarding) onBoardTouchEnded(board, event);
        });
    }
    std::vector<Vec2> places;
    // The places are read before the shuffle, while index i still means the same board in both
    // lists.
    for (RZSprite* board : _boards) places.push_back(board->getPosition());
    // A Fisher-Yates shuffle. The range includes i itself, so a board may keep its slot; leaving i
    // out would rule out some arrangements. Starting at 1 also means that an empty list or a
    // single board skips the loop.
    for (size_t i = 1; i < _boards.size(); ++i) {
        std::uniform_int_distribution<size_t> pick(0, i);
        std::swap(_boards[i], _boards[pick(_deal)]);
    }
    for (size_t k = 0; k < _boards.size(); ++k) {
        _boards[k]->setPosition(places[k]);
        // The dealt slot becomes the board's saved position, which is where a missed drop sends it
        // back to.
        _boards[k]->saveCurrentPosition();
    }
    _step = kBoarding;
}

// A drop counts when the touch lies on the crack copy that has the board's tag. Otherwise the
// board returns to its slot; a hit snaps it onto the copy, leaves a hidden mud piece there and,
// after the last copy is used up, starts the change to the mop.
void P009::onBoardTouchEnded(RZSprite* board, RZTouchEvent* event) {
    auto found = std::find_if(_crackCopies.begin(), _crackCopies.end(),
                              [board](RZSprite* copy) { return copy->getTag() == board->getTag(); });
    if (found == _crackCopies.end() || !(*found)->containsTouchLocation(event->touch)) {
        Common::sound.play("Common:return");
        board->runAction(engine::ScaleTo::create(0.2f, board->getSavedScale()));
        const float length = Interaction::move(board, TQAniTypeMoveQuick, board->getSavedPosition(), 0.f, 0.f,
                                               Vec2(0.f, 0.f), 1.f, nullptr, nullptr);
        // The sequence waits for the length of the return move, so the board is enabled again and
        // gets its old z back only when it has arrived.
        board->runAction(engine::Sequence::create(
            engine::DelayTime::create(length), RZActionSetEnabled::create(true, false),
            engine::CallFunc::create([board] { board->restoreSavedZOrder(); }), nullptr));
        return;
    }
    // The pointer is taken out first because erasing from _crackCopies below invalidates the
    // iterator.
    RZSprite* copy = *found;
    Common::sound.play("P009:017");
    const Vec2 target = toParent(board, worldOf(copy));
    // Ends what is left of the pick-up move and scaling, which would otherwise compete with the
    // snap to the target. It must come before the new actions are started.
    board->stopAllActions();
    board->setEnabled(false, true);
    // Removing the copy closes this place to later drops, and the emptied list is the sign that
    // all places are taken.
    _crackCopies.erase(found);
    board->runAction(engine::ScaleTo::create(0.2f, 1.f));
    const float length =
        Interaction::move(board, TQAniTypeMoveQuick, target, 0.f, 0.f, Vec2(0.f, 0.f), 1.f, nullptr, nullptr);
    engine::Node* copyParent = copy->getParent();
    board->runAction(engine::Sequence::create(
        engine::DelayTime::create(length), engine::CallFunc::create([this, board, copyParent] {
            board->restoreSavedZOrder();
            // Must run before the mud is placed: the mud is cloned into copyParent and takes
            // board->getPosition(), which is the right spot only if the board already has that
            // same parent.
            moveKeepingPlace(board, copyParent);
            // The remainder keeps the number between 1 and 3 even if the draw can include 3: a
            // draw of 2 gives blot_03, and 3 would wrap round to blot_01.
            const std::string name = "blot_0" + std::to_string(RZUtils::randomInt(3) % 3 + 1);
            if (RZBase* blot = _floor->getSubBase(name)) {
                if (RZBase* mud =
                        blot->cloneToNode(copyParent, blot->nodeInstance()->getLocalZOrder(), false, true)) {
                    engine::Node* node = mud->nodeInstance();
                    node->setPosition(board->getPosition());
                    node->setLocalZOrder(300);
                    // Mud stays hidden until the tray has gone, and _mudPieces remembers it for
                    // the fade-in at the end of the sequence below.
                    node->setVisible(false);
                    _mudPieces.push_back(node);
                }
            }
            if (!_crackCopies.empty()) return;
            _playParticleAtPos(_floor, windowCentre(), "particles/step01.plist");
            playTone();
            // Run by the scene: the tray's own actions end when its slide-out starts.
            runAction(engine::Sequence::create(
                engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                    if (engine::Node* tip = _floor->getSubNode("tip"))
                        tip->runAction(engine::FadeOut::create(0.5f));
                }),
                engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                    _floor->playAnimation("board_out", true, false, nullptr, nullptr);
                }),
                engine::DelayTime::create(0.5f),
                engine::CallFunc::create([] { Common::sound.play("Common:move"); }),
                engine::DelayTime::create(_floor->getAnimationDuration("board_out")),
                engine::CallFunc::create([this] {
                    for (engine::Node* mud : _mudPieces) {
                        mud->setVisible(true);
                        mud->setOpacity(0);
                        mud->runAction(engine::Sequence::create(
                            engine::FadeIn::create(1.f),
                            engine::CallFunc::create([this, mud] { moveKeepingPlace(mud, _blotRT); }),
                            nullptr));
                    }
                }),
                engine::DelayTime::create(1.1f), engine::CallFunc::create([this] { _step = kMopIn; }),
                nullptr));
            _step = kIdle;
        }),
        nullptr));
}

// ---- Mop

void P009::updateMopIn() {
    VimsyHand* hand = getToolHand();
    if (!_mop || !hand || !_blotRT) {
        _step = kIdle;
        return;
    }
    _mop->setVisible(true);
    hand->hide(nullptr);
    hand->addToolWithNode(_mop, "mop", Vec2(0.f, 25.f), 0, nullptr, nullptr, nullptr);
    hand->showTool("mop", 0.f);
    hand->setOnToolTouchAble("mop", [this](engine::Node*, RZTouchEvent* event) {
        if (_step != kMopping) return false;
        Common::sound.play("Common:touch");
        if (_canvas) {
            _canvas->setTouchDrawEnabled(true, false, false, false);
            _canvas->doTouchBegan(event->touch);
        }
        return true;
    });
    hand->setOnToolWillMoveTo("mop",
                              [this](engine::Node* n, RZTouchEvent* e) { return onMopWillMoveTo(n, e); });
    hand->setOnToolTouchEnded("mop", [this](engine::Node*, RZTouchEvent* event) {
        // Closes the stroke first and then switches drawing off, the reverse of the order used
        // when the touch begins.
        if (_step != kMopping || !_canvas) return;
        _canvas->doTouchEnded(event->touch);
        _canvas->setTouchDrawEnabled(false, false, false, false);
    });

    const engine::Rect b = _blotRT->getBoundingBox();
    const Vec2 middle(b.getMidX(), b.getMidY());
    engine::Node* parent = _blotRT->getParent();
    const int z = _blotRT->getLocalZOrder();
    _workRender =
        engine::RenderTexture::create(static_cast<int>(b.size.width), static_cast<int>(b.size.height),
                                      engine::Texture2D::PixelFormat::RGBA4444);
    if (_workRender) {
        _workRender->setIgnoreAnchorPointForPosition(false);
        _workRender->setAnchorPoint(Vec2(0.5f, 0.5f));
        _workRender->setPosition(middle);
        _workRender->getSprite()->getTexture()->setAntiAliasTexParameters();
        parent->addChild(_workRender, z + 1);
    }
    _canvas = RZCanvas::create();
    if (_canvas) {
        _canvas->setVisible(false);
        _canvas->setCanvasSize(static_cast<int>(b.size.width), static_cast<int>(b.size.height));
        _canvas->setIgnoreAnchorPointForPosition(false);
        _canvas->setAnchorPoint(Vec2(0.5f, 0.5f));
        _canvas->setPosition(middle);
        if (RZPen* pen = RZPen::create("pen/solid_brush.png")) {
            pen->setPenSize(2.f);
            _canvas->setPen(pen);
        }
        _canvas->setTouchDrawOffset(Vec2(0.f, -200.f), true);
        if (engine::Sprite* sprite = _canvas->getCanvasSprite()) {
            // Makes the strokes cut holes in the mud when _doErase draws the canvas over it,
            // instead of painting brush colour on top.
            sprite->setBlendFunc(kEraseUnderStroke);
            sprite->setVisible(true);
        }
        parent->addChild(_canvas, z + 2);
    }
    // The mud is now seen through _workRender. If the layer stayed visible below it, wiped places
    // would still show mud. The first _doErase fills the texture before any stroke is made.
    _blotRT->setVisible(false);
    _doErase();
    _step = kMopping;
}

// Rebuilds the picture from nothing each time: clear, full mud, then all strokes gathered on the
// canvas. The mud must be drawn before the canvas, since the strokes can only erase what is
// already there.
void P009::_doErase() {
    if (!_workRender || !_blotRT) return;
    const engine::Rect box = _blotRT->getBoundingBox();
    _workRender->beginWithClear(0.f, 0.f, 0.f, 0.f);
    _visitNode(_blotRT, box);
    _visitNode(_canvas, box);
    _workRender->end();
    renderNow();
}

bool P009::onMopWillMoveTo(engine::Node*, RZTouchEvent* event) {
    if (_step != kMopping) return false;
    engine::Node* head = _floor->getSubNodeIn(_mop, "range");
    if (_getWorldBoundingBox(_blotRT).intersectsRect(_getWorldBoundingBox(head))) {
        // The stroke is added before _doErase, so the redrawn picture already includes this move.
        if (_canvas) _canvas->doTouchMoved(event->touch);
        _doErase();
        if (!Common::sound.isPlaying("P009:001")) {
            Common::sound.stop("P009:001");
            Common::sound.play("P009:001");
        }
        // Checking the name lets a running wipe animation play to its end instead of restarting on
        // each move event.
        if (_mopAnim && _mopAnim->getPlayingAnimationName(0) != "aniAct")
            _mopAnim->playAnimation("aniAct", false);
    }
    const int64_t now = RZUtils::millisecond();
    // The check for completion runs only when more than 1200 milliseconds have passed since the
    // last one, so a finished floor may be noticed only on a later move.
    if (now - _lastCheckMs > 1200) {
        if (_isPaintComplete(98.f, true)) {
            // The picture's sprite is drawn by the render texture, not a child of the scene, so
            // it runs no actions: the scene times the send-off and the render texture hides.
            _workRender->runAction(
                engine::Sequence::create(engine::DelayTime::create(0.5f), engine::Hide::create(), nullptr));
            // After 0.5 seconds the step becomes kFloorDone, the canvas is removed and the mop is
            // sent off. One second later the render texture goes and the room's "good" node is
            // shown. Both pointers are cleared on removal so that later null tests hold.
            runAction(engine::Sequence::create(
                engine::DelayTime::create(0.5f), engine::CallFunc::create([this] {
                    _step = kFloorDone;
                    if (_mopAnim) _mopAnim->stopAllAnimation();
                    if (_canvas) {
                        _canvas->removeFromParent();
                        _canvas = nullptr;
                    }
                    _playParticleAtPos(_floor, windowCentre(), "particles/end01.plist");
                    playTone();
                    if (VimsyHand* hand = getToolHand()) hand->setToolOnComplete();
                }),
                engine::DelayTime::create(1.f), engine::CallFunc::create([this] {
                    if (_workRender) {
                        _workRender->removeFromParent();
                        _workRender = nullptr;
                    }
                    showMeFive();
                    if (_broken) _broken->setEnabled(false, true);
                    if (engine::Node* good = _room->getSubNode("good")) good->setVisible(true);
                }),
                nullptr));
            // The touch is ended while _step is still kMopping, because the mop's touch-ended
            // handler ignores the event in any other step.
            _mop->endThisTouch(event->touch);
            _step = kIdle;
        }
        _lastCheckMs = now;
    }
    return true;
}

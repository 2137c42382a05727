// The wall close-up's first tasks: tearing off the old paper, scraping the scraps, filling the hole
// with cement and brushing on latex.
#include <cstdlib>

#include "core/bubble/TipArrowSprite.h"
#include "core/effects/QvRender.h"
#include "core/effects/SettlingBatch.h"
#include "core/hand/VimsyHand.h"
#include "core/helpers/GameUtils.h"
#include "core/kit/Interaction.h"
#include "core/kit/TQAniType.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/events/Touch.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/sprites/RenderTexture.h"
#include "engine/sprites/Sprite.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/canvas/RZCanvas.h"
#include "framework/canvas/RZPen.h"
#include "framework/layers/RZLayer.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "games/p011/P011.h"
#include "games/p011/P011Names.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
// Leads the player through four repairs of the wall in order: tearing off paper strips, scraping
// away scraps, filling a hole with cement and brushing on latex. The touch handlers measure
// progress, and the end of each task plays a step particle and, after a delay, has the hand show
// the next tool; the latex leads to the style board instead. Counters and flags such as
// _tornCount, _scrapingDone, _holeActive and _latexDone keep a finished task from ending twice.
// initPiece must have placed the scraps before the blade is used, and initLatex must have built
// its surfaces before the brush can paint.
const engine::Size kWhole(1.f, 1.f);
const Vec2 kStepParticleOffset(0.f, 150.f);
// Adds none of the drawn picture's own colour and multiplies what is already there by the
// picture's alpha. Where the alpha is 0.5, a stored 0.8 becomes 0.4; where it is 0, nothing
// remains.
const engine::BlendFunc kKeepUnderStroke{engine::blend::ZERO, engine::blend::SRC_ALPHA};
// A gap of exactly 29 ms is still refused, so blobs lie at least 30 ms apart.
constexpr int64_t kBlobGapMs = 29;
// The square of 10 units, compared with a squared distance to avoid a square root.
constexpr float kBlobMinDistanceSq = 100.f;
// Cells that may still be open when the knife is lifted, so the player needn't hunt for the last
// small gaps.
constexpr int kHoleLeftOpenCells = 4;
// The name links two places: scrapeTick attaches the particle under it and stopScrapParticle finds
// it by it.
constexpr const char* kScrapParticle = "paper_piece";

// The blade node is a holder, and the skeleton that plays the animations is its child. Gives null
// for a null blade or a child of another type.
RZSkeletonAnimation* bladeSkeleton(Node* blade) {
    return blade ? dynamic_cast<RZSkeletonAnimation*>(blade->getChildByName("blade00")) : nullptr;
}

void stopScrapParticle(Node* blade) {
    RZSkeletonAnimation* skeleton = bladeSkeleton(blade);
    if (!skeleton) return;
    // stopSystem ends the emission but lets flakes already in the air live out their time.
    if (auto* particle = dynamic_cast<engine::ParticleSystemQuad*>(skeleton->getChildByName(kScrapParticle)))
        particle->stopSystem();
}
}  // namespace

// Takes off a tenth of full opacity and cuts the fraction: 255 gives 229, then 203, 177, 151, 125,
// 99, 73 and 47. With the limit of 51 in scrapeTick, a fresh scrap vanishes on the ninth tick that
// touches it.
int P011::scrapedOpacity(int opacity) {
    const int lowered = static_cast<int>(static_cast<float>(opacity) - 25.5f);
    return lowered < 0 ? 0 : (lowered > 255 ? 255 : lowered);
}

// ---- Tearing

float P011::brokenPieceHeight() const {
    // One strip of the first paper gives the height used for all pieces. It is 0 if the strip is
    // missing.
    Node* paper = _wallLayout->getSubNode("paper_01");
    Node* strip = _wallLayout->getSubNodeIn(paper, "01a");
    return strip ? strip->getContentSize().height : 0.f;
}

// Collects the indexes of pieces still visible and draws one: with pieces 0 and 2 left, a draw of
// 1 returns 2. Returns -1 when none is left, which hintRandomPiece tests.
int P011::getHandTipIndex() const {
    std::vector<int> visible;
    for (size_t i = 0; i < _brokenPieces.size(); ++i)
        if (_brokenPieces[i]->isVisible()) visible.push_back(static_cast<int>(i));
    if (visible.empty()) return -1;
    return visible[static_cast<size_t>(RZUtils::randomInt(static_cast<int>(visible.size())))];
}

void P011::hintRandomPiece() {
    const int index = getHandTipIndex();
    if (index < 0 || !_wallFinger) return;
    setHandTipUpAndDown();
    playHandTipUpAndDownBeginPos(index, nullptr);
}

// Starts a fresh pull. The start point and both flags are shared by the pieces, so they are reset
// at each touch.
bool P011::onBrokenPaperTouchAble(Node* node, RZTouchEvent* event) {
    if (_wallFinger) _wallFinger->stopTipAni();
    _tearStart = node->convertToNodeSpace(event->touch->getLocation());
    _rollStarted = false;
    _shakeStarted = false;
    return true;
}

// Both ways out return false: the piece isn't dragged along, and the pull shows as animation
// instead. A touch that began outside the upper half has no effect.
bool P011::onBrokenPaperWillMoveTo(Node* node, RZTouchEvent* event) {
    auto* piece = dynamic_cast<RZSkeletonAnimation*>(node);
    if (!piece || !startsInUpperHalf(_tearStart.y, brokenPieceHeight())) return false;
    // Positive when the finger has gone down: from 300 to 220 is a pull of 80.
    const float pull = _tearStart.y - node->convertToNodeSpace(event->touch->getLocation()).y;
    if (pull >= kTearPull) {
        // User tag 1 marks a piece whose tear has begun. It keeps further moves from restarting
        // the animation, and it stays set if the finger goes back up.
        if (piece->getUserTag() != 1.f) {
            piece->setUserTag(1.f);
            piece->playAnimation("aniTear", false, 0);
            Common::sound.play("P011:005");
        }
    } else if (pull >= kRollPull) {
        if (!_rollStarted) {
            Common::sound.play("P011:004");
            piece->playAnimation("aniRoll", false, 0);
            _rollStarted = true;
        } else if (!_shakeStarted) {
            // Queued on a later move than the roll, so the looping shake follows the roll instead
            // of cutting it off.
            piece->addAnimation("aniShake", true, 0);
            _shakeStarted = true;
        }
    }
    return false;
}

void P011::onBrokenPaperTouchEnded(Node* node, RZTouchEvent* event) {
    auto* piece = dynamic_cast<RZSkeletonAnimation*>(node);
    const float h = brokenPieceHeight();
    if (!piece || !startsInUpperHalf(_tearStart.y, h)) return;
    const float pull = _tearStart.y - node->convertToNodeSpace(event->touch->getLocation()).y;
    // The piece rolls back only if the pull is short now and the tear hasn't begun before. Once
    // torn, moving the finger back up doesn't save it.
    if (pull < kTearPull && piece->getUserTag() <= 0.f) {
        piece->playAnimation("aniRollback", false, 0);
        hintRandomPiece();
        return;
    }
    // Stops a second pull during the fade, which would count the same piece twice.
    piece->setEnabled(false, true);
    // A quick pull can reach the tear distance at release without a move having started the tear,
    // so it is started here.
    if (piece->getUserTag() != 1.f) {
        piece->setUserTag(1.f);
        piece->playAnimation("aniTear", false, 0);
        Common::sound.play("P011:005");
    }
    Interaction::hideWithEndFunc(
        piece, TQAniTypeHideFade, CallFunc::create([this, piece, h] {
            piece->setVisible(false);
            GameUtils::playParticle(piece, "particles/correct01.plist", Vec2(0.f, h / 2.f), true);
            ++_tornCount;
            // The count rises after the fade, when the piece is already hidden, so the new hint
            // can't point at it. The third piece leads on to the blade.
            if (_tornCount < 3) {
                hintRandomPiece();
                return;
            }
            if (_wallFinger) _wallFinger->stopTipAni();
            runAction(Sequence::create(DelayTime::create(1.f), CallFunc::create([this] {
                                           playStepParticle(_wallLayout, kStepParticleOffset);
                                       }),
                                       DelayTime::create(1.f), CallFunc::create([this] {
                                           if (VimsyHand* hand = getToolHand()) hand->showTool("blade", 0.f);
                                       }),
                                       nullptr));
        }));
}

// ---- Scraps

void P011::initPiece() {
    _scraps.clear();
    if (Node* pieces = _wallLayout->getSubNode("pieces")) pieces->setVisible(false);
    int counts[3] = {1, 1, 2};
    // Shuffles the counts in place, so that the row with two scraps is about equally likely to be
    // any of the three.
    for (int i = 1; i < 3; ++i) {
        const int j = static_cast<int>(lrand48() % (i + 1));
        std::swap(counts[i], counts[j]);
    }
    Node* points = _wallLayout->getSubNode("piece_point");
    Node* images = _wallLayout->getSubNode("pieces");
    for (int k = 0; k < 3; ++k) {
        const int row = k + 1;
        const int count = counts[k];
        for (int s = 0; s < count; ++s) {
            auto* image = dynamic_cast<RZSprite*>(
                _wallLayout->getSubNodeIn(images, numbered("piece_%02d", 1 + RZUtils::randomInt(3))));
            // A lone scrap lands on point a or b at random, while a pair takes one each: row 2
            // with two scraps uses 02a and 02b.
            const char letter =
                count == 1 ? static_cast<char>('a' + RZUtils::randomInt(2)) : static_cast<char>('a' + s);
            Node* point = _wallLayout->getSubNodeIn(points, numbered("%02d%c", row, letter));
            if (!image || !point) continue;
            auto* copy =
                dynamic_cast<RZSprite*>(image->cloneToNode(_wall, _wall->getLocalZOrder() + 1, false, true));
            if (!copy) continue;
            copy->setVisible(true);
            // The point and the copy have different parents, so the place is carried over through
            // world coordinates.
            const Vec2 world = point->getParent()->convertToWorldSpace(point->getPosition());
            copy->setPosition(copy->getParent()->convertToNodeSpace(world));
            copy->setRotation(static_cast<float>(RZUtils::randomInt(360)));
            _scraps.push_back(copy);
        }
    }
}

// Returns the first scrap in list order that the blade's "layer" node overlaps, so a tick works on
// one scrap even when the blade covers two.
RZSprite* P011::isTouchPiece() const {
    Node* edge = _blade ? _blade->getChildByName("layer") : nullptr;
    if (!edge) return nullptr;
    for (RZSprite* scrap : _scraps)
        if (GameUtils::isNodeIntersectOtherNode(edge, scrap, kWhole, kWhole)) return scrap;
    return nullptr;
}

// Scraping runs on a timer, not on finger moves: a blade held still on a scrap keeps working every
// 0.12 seconds.
bool P011::onBladeTouchAble(Node*, RZTouchEvent* event) {
    Common::sound.play("Common:touch");
    if (_wallFinger) _wallFinger->stopTipAni();
    // Must come before the new actions: it removes a repeating tick left from an earlier touch,
    // which would otherwise double the speed, and after them it would cancel the new one.
    _blade->stopAllActions();
    Interaction::move(_blade, TQAniTypeMoveSlow, event->point, 0.f, 0.1f, Vec2::ZERO, 1.f, nullptr, nullptr);
    _blade->runAction(engine::RepeatForever::create(
        Sequence::create(DelayTime::create(0.12f), CallFunc::create([this] { scrapeTick(); }), nullptr)));
    return true;
}

void P011::scrapeTick() {
    // The timer may still be running after the last scrap is gone; this turns those ticks into
    // nothing.
    if (_scrapingDone) return;
    RZSprite* scrap = isTouchPiece();
    if (!scrap) {
        stopScrapParticle(_blade);
        return;
    }
    RZSkeletonAnimation* skeleton = bladeSkeleton(_blade);
    if (skeleton) skeleton->playAnimation("aniAct", false, 0);
    Common::sound.play("P011:006");
    if (scrap->getOpacity() <= 51) {
        stopScrapParticle(_blade);
        for (auto it = _scraps.begin(); it != _scraps.end(); ++it)
            if (*it == scrap) {
                // Off the list before its fade starts, so the next tick can't hit the same scrap
                // again and replay its particle.
                _scraps.erase(it);
                break;
            }
        scrap->runAction(engine::FadeOut::create(0.5f));
        GameUtils::playParticle(scrap, "particles/correct02.plist", Vec2::ZERO, true);
        if (!_scraps.empty()) return;
        // Set at once, ahead of the delayed change of tool, so ticks during the wait do nothing.
        _scrapingDone = true;
        playStepParticle(_wallLayout, kStepParticleOffset);
        runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] {
                                       if (VimsyHand* hand = getToolHand()) hand->setToolOnComplete();
                                   }),
                                   DelayTime::create(1.f), CallFunc::create([this] {
                                       if (VimsyHand* hand = getToolHand())
                                           hand->showTool("cement_knife", 0.f);
                                   }),
                                   nullptr));
        return;
    }
    if (skeleton) GameUtils::onPlayParticle(skeleton, "p011_paper_piece", Vec2::ZERO, kScrapParticle, 1);
    scrap->setOpacity(static_cast<uint8_t>(scrapedOpacity(scrap->getOpacity())));
}

void P011::onBladeTouchEnded(Node*, RZTouchEvent*) {
    if (RZSkeletonAnimation* skeleton = bladeSkeleton(_blade)) skeleton->stopAllAnimation();
    stopScrapParticle(_blade);
    // After the last scrap the blade's actions are left running here. scrapeTick then returns at
    // its first test, and onCementKnifeTouchAble stops the blade for good.
    if (!_scrapingDone) _blade->stopAllActions();
}

// ---- The hole

bool P011::onCementKnifeTouchAble(Node*, RZTouchEvent*) {
    Common::sound.play("Common:touch");
    if (_blade) _blade->stopAllActions();
    // Shifts the knife's anchor to 85 percent of its width and 24 percent of its height, so its
    // position now refers to that spot.
    _cementKnife->setAnchorPoint(Vec2(0.85f, 0.24f));
    return true;
}

// Returns true on every path, whether or not cement is laid. Cement needs an active hole and a
// knife tip inside the wall.
bool P011::onCementKnifeWillMoveTo(Node*, RZTouchEvent*) {
    Node* tip = _cementKnife->getChildByName("layer");
    if (!tip || !_holeActive || !GameUtils::isNodeInsideOtherNode(tip, _wall, kWhole)) return true;
    if (!Common::sound.isPlaying("P003:004")) Common::sound.play("P003:004");
    // True means that this blob filled the last open cell, so the task ends while the finger is
    // still down.
    if (addBubble(tip->getParent()->convertToWorldSpace(tip->getPosition()))) {
        Common::sound.stop("P003:004");
        completeHole();
    }
    return true;
}

// Lays one blob if the time, the bounds, the distance and the grid allow it. The return value
// tells whether the hole is now full, not whether a blob was laid.
bool P011::addBubble(const Vec2& world) {
    const int64_t now = RZUtils::millisecond();
    if (now - _lastBlobTime <= kBlobGapMs) return false;
    const Vec2 point = _wall->convertToNodeSpace(world);
    const float w = _holeGrid.width();
    const float h = _holeGrid.height();
    if (point.x < 0.f || point.y < 0.f || point.x > w || point.y > h) return false;
    // Measured from the last accepted blob: a step of (6, 7) gives 85 and is refused, (6, 8) gives
    // 100 and passes.
    if (point.distanceSquared(_lastBlobPoint) < kBlobMinDistanceSq) return false;
    if (!_holeGrid.addBlob(point)) return false;
    // Draws 0 to 9 units and keeps the plus sign for six draws in ten, so the blobs lie unevenly.
    auto jitter = [] {
        const float amount = static_cast<float>(RZUtils::randomInt(10));
        return RZUtils::randomInt(10) <= 5 ? amount : -amount;
    };
    const float dx = jitter();
    const float dy = jitter();
    // The sprite is for show. The grid has already marked the unshifted point, so progress counts
    // even without a batch or an image.
    if (_cementBatch) {
        RZSprite* blob = RZSprite::create("game/p003_bridge/cement.png", true);
        if (blob) {
            blob->setPosition(point + Vec2(dx, dy));
            blob->setScale(0.5f);
            blob->setOpacity(0);
            blob->setUserTag(1.f);
            // The rising order puts a new blob on top of the earlier ones.
            _cementBatch->addSprite(blob, _blobZ++);
            blob->runAction(engine::FadeIn::create(0.2f));
            blob->runAction(engine::EaseInOut::create(
                engine::RotateTo::create(0.5f, static_cast<float>(90 - RZUtils::randomInt(180))), 1.f));
            blob->runAction(engine::ScaleTo::create(0.5f, 1.5f));
        }
    }
    // Reached by accepted blobs alone, so a refused attempt doesn't push back the next one.
    _lastBlobTime = now;
    _lastBlobPoint = point;
    ++_blobCount;
    return _holeGrid.isFull();
}

void P011::onCementKnifeTouchEnded(Node*, RZTouchEvent*) {
    Common::sound.stop("P003:004");
    // Lifting the knife ends the task with up to four cells open. If the hole was filled during
    // the move, _holeActive is already false here.
    if (_holeActive && _holeGrid.emptyCells() <= kHoleLeftOpenCells) completeHole();
}

// Called from both the move and the release, so the flag is tested and cleared at once, before the
// delayed change to the brush.
void P011::completeHole() {
    if (!_holeActive) return;
    playStepParticle(_wallLayout, kStepParticleOffset);
    _holeActive = false;
    if (_holeCement) Interaction::show(_holeCement, TQAniTypeShowFade, 0.f, 0.6f, 0.3f, nullptr, nullptr);
    runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] {
                                   if (VimsyHand* hand = getToolHand()) hand->setToolOnComplete();
                               }),
                               DelayTime::create(1.f), CallFunc::create([this] {
                                   _step = kLatex;
                                   if (VimsyHand* hand = getToolHand()) hand->showTool("brush", 0.f);
                               }),
                               nullptr));
}

// ---- Latex

void P011::initLatex() {
    // The picture stays hidden while the player brushes. It supplies the latex to be drawn and,
    // through its pixel count, the total that isCompleteLatex divides by.
    _latex = _wallLayout->getSubSprite("latex");
    if (!_latex) return;
    _latex->setVisible(false);
    initLatexRender();
    _latexPixels = QvRender::getNotAlphaPixelCount(_latex);
}

// Builds two surfaces of the picture's size: a hidden canvas that gathers the pen strokes, and a
// render texture that shows latex where they fell. Needs _latex to be set.
void P011::initLatexRender() {
    Node* parent = _latex->getParent();
    _latexBox = _latex->getBoundingBox();
    const Vec2 centre(_latexBox.getMidX(), _latexBox.getMidY());
    const int z = _latex->getLocalZOrder() + 1;
    _latexRender = engine::RenderTexture::create(static_cast<int>(_latexBox.size.width),
                                                 static_cast<int>(_latexBox.size.height));
    if (_latexRender) {
        _latexRender->setIgnoreAnchorPointForPosition(true);
        _latexRender->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Placed by its corner (the anchor is ignored), so the brushed latex lies exactly over the
        // latex picture and under the brush.
        _latexRender->setPosition(_latexBox.origin);
        if (_latexRender->getSprite()) _latexRender->getSprite()->getTexture()->setAntiAliasTexParameters();
        parent->addChild(_latexRender, z);
    }
    _latexCanvas = RZCanvas::create();
    if (_latexCanvas) {
        _latexCanvas->setCanvasSize(static_cast<int>(_latexBox.size.width),
                                    static_cast<int>(_latexBox.size.height));
        // Unlike the render texture, the canvas honours its anchor, so it is placed by its centre
        // and not by its corner.
        _latexCanvas->setIgnoreAnchorPointForPosition(false);
        _latexCanvas->setAnchorPoint(Vec2(0.5f, 0.5f));
        _latexCanvas->setPosition(centre);
        _latexCanvas->setVisible(false);
        // The canvas takes no touches itself; the brush handlers pass them on.
        _latexCanvas->setEnabled(false, true);
        _latexCanvas->setTouchDrawEnabled(false);
        // Moves the stroke 20 units left and 120 up from the finger, so paint appears away from
        // the fingertip.
        _latexCanvas->setTouchDrawOffset(Vec2(-20.f, 120.f), true);
        _latexCanvas->setTouchDrawOutside(true);
        if (RZPen* pen = RZPen::create("pen/brush01.png")) {
            pen->setPenSize(1.4f);
            _latexCanvas->setPen(pen);
        }
        // With this blend the canvas picture acts as a mask on the latex instead of showing its
        // own colours.
        if (engine::Sprite* picture = _latexCanvas->getCanvasSprite())
            picture->setBlendFunc(kKeepUnderStroke);
        parent->addChild(_latexCanvas, z);
    }
}

bool P011::onBrush2TouchAble(Node*, RZTouchEvent* event) {
    Common::sound.play("Common:touch");
    if (_latexCanvas && !_latexDone) {
        _latexCanvas->setTouchDrawEnabled(true);
        _latexCanvas->doTouchBegan(event->touch);
    }
    _latexBrushing = true;
    return true;
}

bool P011::onBrush2WillMoveTo(Node*, RZTouchEvent* event) {
    if (_latexDone || !_latexCanvas) return true;
    Node* bristles = _brush->getChildByName("touchLayer");
    // This test governs the sound alone. The stroke below is drawn whether or not the bristles
    // touch the wall.
    if (bristles && GameUtils::isNodeIntersectOtherNode(bristles, _wall, kWhole, kWhole)) {
        if (!Common::sound.isPlaying("P011:007")) {
            Common::sound.stop("P011:007");
            Common::sound.play("P011:007");
        }
    }
    _latexCanvas->doTouchMoved(event->touch);
    if (_latexRender) {
        // The canvas holds the strokes so far, so the texture is wiped and rebuilt on each move;
        // without the wipe, soft edges would pile up on older drawings.
        _latexRender->clear(0.f, 0.f, 0.f, 0.f);
        QvRender::render(_latexRender, _latexCanvas, _latex, _latexBox);
    }
    return true;
}

void P011::onBrush2TouchEnded(Node*, RZTouchEvent* event) {
    if (_latexCanvas && _latexCanvas->isTouchDrawing()) _latexCanvas->doTouchEnded(event->touch);
    if (_latexCanvas) _latexCanvas->setTouchDrawEnabled(false);
    _latexBrushing = false;
    // Coverage is measured on release, not during the moves.
    if (!_latexDone && isCompleteLatex(kLatexShareAtEnd)) completeBrushLatex();
}

// Compares latex pixels shown with those in the full picture: 900 of 1000 gives 0.9 and passes for
// any share up to that. A count of 0 returns false, which also avoids a division by zero.
bool P011::isCompleteLatex(float share) const {
    if (!_latexRender || _latexPixels <= 0) return false;
    return static_cast<float>(QvRender::getNotAlphaPixelCount(_latexRender)) /
               static_cast<float>(_latexPixels) >=
           share;
}

// The flag is set before the fade, so later moves neither draw nor redraw the texture. The full
// picture then fades in and covers the spots the brush missed.
void P011::completeBrushLatex() {
    if (_latexDone) return;
    playStepParticle(_wallLayout, kStepParticleOffset);
    _latexDone = true;
    if (_latexCanvas) _latexCanvas->setTouchDrawEnabled(false);
    _step = kStyleBoard;
    Interaction::show(_latex, TQAniTypeShowFade, 0.f, 1.f, 0.6f, nullptr, CallFunc::create([this] {
                          if (VimsyHand* hand = getToolHand()) hand->setToolOnComplete();
                      }));
    // The board opens on its own one-second timer and doesn't wait for the callback of the fade
    // above.
    runAction(
        Sequence::create(DelayTime::create(1.f), CallFunc::create([this] { openStyleBoard(); }), nullptr));
}

/*
 * Runs one ball maze from popup to solution. The maze layer's nodes give the positions for a Box2D
 * world with walls, a ball and an exit; a mouse joint pulls the ball after the finger, and each
 * frame the ball's sprite is placed from its body. The contact listener remembers what was
 * touched: the exit solves the maze, anything else sends the ball back to its start. Solving frees
 * the world and hands control back to the circuit board through nextStep.
 */
#include <cstdio>

#include "core/dialogs/TQModalDialogEx.h"
#include "core/kit/Interaction.h"
#include "core/physics/PhysicsLoader.h"
#include "core/sound/Common.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/physics/b2compat.h"
#include "framework/base/RZTouchEvent.h"
#include "framework/layout/RZLayerJson.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "games/p005/ContactListener.h"
#include "games/p005/P005.h"
#include "games/p005/QueryCallback.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {
const char* const kMazeLayout = "game/json/p005_popup03.json";
// Points per metre: a node at x = 320 has its body at x = 10.
constexpr float kPtm = 32.f;

std::string named(const char* pattern, int n) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, pattern, n);
    return buffer;
}

b2Vec2 metres(const Vec2& point) {
    return b2Vec2(point.x / kPtm, point.y / kPtm);
}
}  // namespace

// All of a maze's physics lives in the maze layer's own space (points / 32): the bodies, the
// finger's target and the sprites placed from their bodies, so the maze plays the same at any
// window size and scale of the close-up.
Vec2 P005::touchInWorld(engine::Touch* touch) const {
    // A touch at (64, 96) in the maze layer becomes (2, 3) in the world.
    return _mazeLayer->convertToNodeSpace(touch->getLocation()) / kPtm;
}

void P005::showPuzzlePopup() {
    _mazeLayout = RZLayerJson::create(kMazeLayout);
    if (!_mazeLayout) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "P005::showPuzzlePopup",
                         "maze layout missing, the fastener stays broken");
        // Back to 0, which means that no maze is open; onFastenerTouchAble refuses touches at any
        // other value.
        _mazeNumber = 0;
        return;
    }
    _mazeLayout->setIgnoreAnchorPointForPosition(false);
    _mazeLayout->setAnchorPoint(Vec2(0.5f, 0.5f));
    _mazeLayout->setPosition(Vec2(_winSize.width / 2.f, _winSize.height / 2.f));
    _mazeLayout->setScale(TO_SCALE_HEIGHT);
    // The layout holds all three mazes, and only the one that matches the tapped fastener is left
    // visible.
    for (int n = 1; n <= 3; ++n)
        if (Node* layer = _mazeLayout->getSubNode(named("puzzle_%02d", n)))
            layer->setVisible(n == _mazeNumber);
    initPuzzleWorld();
    _mazeDialog = TQModalDialogEx::create(_mazeLayout, true);
    addChild(_mazeDialog, 850);
    _mazeDialog->setKeyEscapeClose(false);
    // Sparks start only once the dialog is up, then fire every 0.8 seconds until solveMaze stops
    // the node's actions.
    _mazeDialog->setOnDialogShown([this](TQModalDialog*) {
        if (_mazeSparks)
            _mazeSparks->runAction(engine::RepeatForever::create(
                Sequence::create(DelayTime::create(0.8f), CallFunc::create([this] { spark(); }), nullptr)));
    });
    _mazeDialog->show(3);
}

void P005::spark() {
    // Taking the first three of a shuffled list gives up to three different sparks at random.
    // Clearing the tracks and pose lets a spark that is still playing start afresh.
    shuffleList(_sparks);
    for (size_t i = 0; i < _sparks.size() && i < 3; ++i) {
        _sparks[i]->clearTracks();
        _sparks[i]->setToSetupPose();
        _sparks[i]->playAnimation("aniIdle", false, 0);
    }
}

void P005::initPuzzleWorld() {
    _mazeLayer = _mazeLayout->getSubNode(named("puzzle_%02d", _mazeNumber));
    Node* walls = _mazeLayer ? _mazeLayer->getChildByName("puzzle") : nullptr;
    _ball = _mazeLayer ? dynamic_cast<RZSprite*>(_mazeLayer->getChildByName("ball")) : nullptr;
    _exit = _mazeLayer ? _mazeLayer->getChildByName("exit") : nullptr;
    _mazeSparks = _mazeLayer ? _mazeLayer->getChildByName("electricLayer") : nullptr;
    if (!walls || !_ball || !_exit) {
        engine::logPrint(engine::LogPriority::Debug, "RZUtils", "%s: %s", "P005::initPuzzleWorld",
                         "the maze lacks its walls, ball or exit");
        // No partly found maze is kept: without the walls, ball or exit no world is built and no
        // update is scheduled.
        _ball = nullptr;
        _exit = nullptr;
        return;
    }
    // The list may still name nodes of an earlier maze, so it is emptied before this maze's sparks
    // are gathered.
    _sparks.clear();
    if (_mazeSparks)
        for (Node* child : _mazeSparks->getChildren())
            if (auto* spark = dynamic_cast<RZSkeletonAnimation*>(child)) {
                spark->clearTracks();
                spark->setToSetupPose();
                _sparks.push_back(spark);
            }

    _physicsLoader = PhysicsLoader::getInstance();
    _physicsLoader->reset();
    _physicsLoader->addShapesWithFile("game/p005_stage/puzzle.plist");
    _physicsLoader->addShapesWithFile("game/p005_stage/ball.plist");

    // Must come before the new bodies are made, since it also clears the user data of the ball and
    // the exit, which is filled in below.
    destroyWorld();
    // There is no gravity, as the maze is seen from above or flat on; the ball moves only when
    // pulled, and its gravity scale has no effect.
    _world = std::make_unique<b2World>(b2Vec2(0.f, 0.f));
    const std::string shape = named("puzzle_%02d", _mazeNumber);
    b2BodyDef wallDef;
    wallDef.type = b2_staticBody;
    wallDef.position = metres(walls->getPosition());
    for (int copy = 0; copy < 2; ++copy) {
        b2Body* body = _world->CreateBody(&wallDef);
        _physicsLoader->addFixturesToBody(body, shape, 1, 0xFFFF, 0);
    }
    // A body without fixtures, which touches nothing. It serves as the fixed end of the mouse
    // joint.
    _groundBody = _world->CreateBody(&wallDef);

    _contactListener = std::make_unique<ContactListener>();
    // The world keeps a plain pointer while this scene owns the listener, so the world must let go
    // of it before it is freed.
    _world->SetContactListener(_contactListener.get());

    _ball->setClickAble(true);
    _ball->setEnabled(true, true);
    _ball->setOnTouchAble([this](Node* n, RZTouchEvent* e) { return onBallTouchAble(n, e); });
    _ball->setOnWillMoveTo([this](Node* n, RZTouchEvent* e) { return onBallWillMoveTo(n, e); });
    _ball->setOnTouchEnded([this](Node* n, RZTouchEvent* e) { onBallTouchEnd(n, e); });
    // The start position is kept here, and resetBall returns both the sprite and the body to it.
    _ball->saveCurrentPosition();
    _ball->setLocalZOrder(100);
    Interaction::idle(_ball, TQAniTypeIdleBreathe, 0.f, 1.f, nullptr);
    Interaction::tip(_ball, TQAniTypeTipPulse, 3.f, 0, true, 5.f, 1.f, nullptr, nullptr);

    b2BodyDef ballDef;
    ballDef.type = b2_dynamicBody;
    ballDef.position = metres(_ball->getPosition());
    ballDef.angularDamping = 0.01f;
    ballDef.gravityScale = 1.f;
    // The body gets its node and, below, the node gets its body. stepWorld relies on the first
    // link to find the sprite to move.
    b2SetUserNode(ballDef, _ball);
    _ballBody = _world->CreateBody(&ballDef);
    _ball->setUserData(_ballBody);
    _physicsLoader->addFixturesToBody(_ballBody, "ball", 1, 0xFFFF, 0);
    // Set after the fixtures, because adding them can recompute the mass and would overwrite these
    // values. With an inertia of 0, Box2D doesn't let contacts or the joint spin the ball.
    b2MassData mass;
    mass.mass = 0.01f;
    mass.center.Set(0.1f, 0.1f);
    mass.I = 0.f;
    _ballBody->SetMassData(&mass);

    Interaction::idle(_exit, TQAniTypeIdleBreathe, 0.f, 1.f, nullptr);
    b2BodyDef exitDef;
    exitDef.type = b2_staticBody;
    exitDef.position = metres(_exit->getPosition());
    b2SetUserNode(exitDef, _exit);
    b2Body* exitBody = _world->CreateBody(&exitDef);
    _exit->setUserData(exitBody);
    _physicsLoader->addFixturesToBody(exitBody, "exit", 1, 0xFFFF, 0);

    // From here update calls stepWorld each frame, as long as the step is kFasteners.
    scheduleUpdate();
}

void P005::stepWorld(float dt) {
    if (!_world) return;
    b2WorldStep(_world.get(), dt, 10, 10, 1);
    _world->ClearForces();
    for (b2Body* body = _world->GetBodyList(); body; body = body->GetNext()) {
        Node* node = b2GetUserNode(body);
        // Walls and exit are static and keep their layout places, so only the ball's sprite
        // follows its body.
        if (body->GetType() != b2_dynamicBody || !node) continue;
        const b2Vec2 at = body->GetPosition();
        node->setPosition(Vec2(at.x * kPtm, at.y * kPtm));
        // The body's angle is in radians and the node's in degrees with the opposite sign: 0.5
        // becomes about -28.6.
        node->setRotation(-body->GetAngle() * 57.29578f);
    }
}

bool P005::onBallTouchAble(Node*, RZTouchEvent* event) {
    // A contact blocks the ball until resetBall clears it, so it can't be grabbed while it blinks
    // after hitting a wall.
    if (!_world || !_contactListener || _contactListener->isContact() || !event || !event->touch)
        return false;
    const Vec2 point = touchInWorld(event->touch);
    const b2Vec2 p(point.x, point.y);
    QueryCallback query(p);
    b2AABB box;
    // A box 0.002 metres wide around the finger gathers the fixtures to test; if the query keeps
    // none, the touch is refused.
    box.lowerBound = b2Vec2(p.x - 0.001f, p.y - 0.001f);
    box.upperBound = b2Vec2(p.x + 0.001f, p.y + 0.001f);
    _world->QueryAABB(&query, box);
    if (!query.getFixture()) return false;
    Common::sound.play("P005:003");
    Interaction::stopTip(_ball);
    b2Body* body = query.getFixture()->GetBody();
    if (_mouseJoint) _world->DestroyJoint(_mouseJoint);
    b2MouseJointDef def;
    def.bodyA = _groundBody;
    def.bodyB = body;
    def.target = p;
    // The pull is limited in proportion to the mass: for the ball's 0.01 the limit is 10.
    def.maxForce = 1000.f * body->GetMass();
    def.collideConnected = false;
    b2MouseJointDefSetSpring(def, 5.f, 0.7f);
    _mouseJoint = static_cast<b2MouseJoint*>(_world->CreateJoint(&def));
    // A sleeping body isn't simulated, so it is woken to follow the finger.
    body->SetAwake(true);
    return true;
}

bool P005::onBallWillMoveTo(Node*, RZTouchEvent* event) {
    // A contact made during the drag ends the touch at once, so the ball can't be pulled further
    // along or through a wall.
    if (!_contactListener || _contactListener->isContact()) {
        if (event && event->touch) _ball->endThisTouch(event->touch);
        return false;
    }
    if (_mouseJoint && event && event->touch) {
        const Vec2 point = touchInWorld(event->touch);
        _mouseJoint->SetTarget(b2Vec2(point.x, point.y));
    }
    return true;
}

void P005::onBallTouchEnd(Node*, RZTouchEvent*) {
    Common::sound.stop("P005:003");
    if (_world && _mouseJoint) _world->DestroyJoint(_mouseJoint);
    _mouseJoint = nullptr;
    if (_ballBody) {
        // Without gravity or linear damping the ball would keep drifting after release, so it is
        // stopped where the finger let go.
        _ballBody->SetLinearVelocity(b2Vec2(0.f, 0.f));
        _ballBody->SetAngularVelocity(0.f);
    }
    // Letting go without a contact isn't a failure: the ball stays where it is and can be picked
    // up again.
    if (!_contactListener || !_contactListener->isContact()) return;
    // The exit node is the only contact that solves the maze; any other counts as hitting a wall.
    if (_contactListener->getContactNode() == _exit) {
        solveMaze();
        return;
    }
    Common::sound.play("P004:001");
    std::vector<engine::FiniteTimeAction*> blink;
    // Three blinks of 0.2 seconds and a last fade of 0.1 put the reset 0.7 seconds after the
    // release.
    for (int i = 0; i < 3; ++i) {
        blink.push_back(engine::FadeOut::create(0.1f));
        blink.push_back(engine::FadeIn::create(0.1f));
    }
    blink.push_back(engine::FadeOut::create(0.1f));
    blink.push_back(CallFunc::create([this] { resetBall(); }));
    _ball->runAction(Sequence::create(blink));
}

void P005::resetBall() {
    if (!_contactListener || !_ballBody) return;
    _contactListener->setContact(false);
    _ball->restoreSavedPosition(0.f);
    // The body has to move along with the sprite, or the next stepWorld would put the sprite back
    // where the ball hit the wall.
    _ballBody->SetTransform(metres(_ball->getSavedPosition()), 0.f);
    _ball->setOpacity(255);
    playParticle(_ball, "gather", Vec2::ZERO);
    Interaction::show(_ball, TQAniTypeShowPop, 0.f, 1.f, 0.3f, nullptr, nullptr);
    Interaction::tip(_ball, TQAniTypeTipPulse, 3.f, 0, true, 5.f, 1.f, nullptr, nullptr);
}

void P005::solveMaze() {
    // No later touch of the ball may reach the listener once it is gone.
    _ball->setEnabled(false, true);
    if (_mazeSparks) _mazeSparks->stopAllActions();
    // Stops stepWorld, which would otherwise place the ball from its body on every frame and fight
    // the slide to the exit.
    unscheduleUpdate();
    if (_world) _world->SetContactListener(nullptr);
    _contactListener.reset();
    Interaction::stopTip(_ball);
    _ball->runAction(Sequence::create(engine::MoveTo::create(0.2f, _exit->getPosition()),
                                      CallFunc::create([this] { playSmallStepParticle2(_exit, Vec2::ZERO); }),
                                      DelayTime::create(0.5f), CallFunc::create([this] {
                                          if (Node* board = _sceneLayout->getSubNode("pcb"))
                                              board->setVisible(true);
                                          if (_mazeDialog) _mazeDialog->close(-1);
                                      }),
                                      nullptr));
    // The dialog closes 0.7 seconds from now at the earliest, so this callback is in place before
    // then. It marks the fastener as solved before the maze number is cleared, and calls
    // destroyWorld before the ball and exit pointers are dropped, because that call uses them.
    _mazeDialog->setOnDialogCloseDone([this](TQModalDialog*) {
        for (Fastener& record : _fasteners)
            if (record.number == _mazeNumber) record.solved = true;
        _mazeNumber = 0;
        _mazeDialog = nullptr;
        _mazeLayout = nullptr;
        _mazeLayer = nullptr;
        _mazeSparks = nullptr;
        _sparks.clear();
        destroyWorld();
        _ball = nullptr;
        _exit = nullptr;
        // Going back to kChip makes nextStep enter kFasteners again and run showLight, which
        // lights the mended fastener or, after the last one, calls the high five.
        _step = kChip;
        nextStep();
    });
}

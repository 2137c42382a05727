/*
 * Checks the state that framework nodes keep on top of the engine's own: saved properties, enabled
 * and grey flags, the press look, fades, moves, timed calls and clones. The saved properties run
 * from a table, where one test body prepares the node and then plays a case's save, change,
 * restore and check in that order. The other tests mostly use the nodes of RZTouchFixture, playing
 * touches with run and letting actions progress with frame. An action's start values may apply at
 * once, but its end needs enough frames, at 60 to the second. Tests that destroy the fixture's
 * node also clear its pointer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "RZTouchFixture.h"
#include "engine/actions/Actions.h"
#include "engine/director/Director.h"
#include "engine/layers/LayerColor.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/sprites/NineSliceSprite.h"
#include "engine/sprites/Sprite.h"
#include "framework/base/RZActionSetEnabled.h"
#include "framework/sprites/RZSpriteShaderGray.h"
#include "support/Headless.h"

using engine::Color3B;
using engine::Vec2;

namespace {

// ---------------------------------------------------------------------------------------------------
// Saved properties

struct SavedCase {
    // Becomes part of the test's name, so googletest needs it to be unique and made of letters,
    // digits or underscores.
    const char* name;
    std::function<void(TestRZNode*)> save;
    // Must move the property away from the prepared value, or the check would pass without any
    // restore.
    std::function<void(TestRZNode*)> change;
    std::function<void(TestRZNode*)> restore;
    std::function<void(TestRZNode*)> expectRestored;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SavedCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const SavedCase& c, std::ostream* os) {
    *os << c.name;
}

// The expected values are the ones RestoresExactly sets before it saves, except the position,
// which is the fixture's (100, 100). A new case needs its property prepared there too.
const SavedCase kSavedCases[] = {
    {"Position", [](TestRZNode* n) { n->saveCurrentPosition(); },
     [](TestRZNode* n) { n->setPosition(-3.25f, 7.5f); }, [](TestRZNode* n) { n->restoreSavedPosition(0.f); },
     [](TestRZNode* n) { EXPECT_EQ(n->getPosition(), Vec2(100.f, 100.f)); }},
    {"Scale", [](TestRZNode* n) { n->saveCurrentScale(); }, [](TestRZNode* n) { n->setScale(3.f); },
     [](TestRZNode* n) { n->restoreSavedScale(0.f); },
     [](TestRZNode* n) {
         // Both axes are checked because they are saved separately and differ, in sign as well.
         EXPECT_EQ(n->getScaleX(), 0.75f);
         EXPECT_EQ(n->getScaleY(), -1.25f);
     }},
    {"Rotation", [](TestRZNode* n) { n->saveCurrentRotation(); }, [](TestRZNode* n) { n->setRotation(90.f); },
     [](TestRZNode* n) { n->restoreSavedRotation(0.f); },
     [](TestRZNode* n) { EXPECT_EQ(n->getRotation(), 33.5f); }},
    {"LocalZOrder", [](TestRZNode* n) { n->saveCurrentZOrder(); },
     [](TestRZNode* n) { n->setLocalZOrder(1); }, [](TestRZNode* n) { n->restoreSavedZOrder(); },
     [](TestRZNode* n) { EXPECT_EQ(n->getLocalZOrder(), 7); }},
    {"GlobalZOrderTruncates", [](TestRZNode* n) { n->saveCurrentGlobalZOrder(); },
     [](TestRZNode* n) { n->setGlobalZOrder(0.f); }, [](TestRZNode* n) { n->restoreSavedGlobalZOrder(); },
     [](TestRZNode* n) { EXPECT_EQ(n->getGlobalZOrder(), 4.f); }},
    {"Visibility", [](TestRZNode* n) { n->saveCurrentVisible(); }, [](TestRZNode* n) { n->setVisible(true); },
     [](TestRZNode* n) { n->restoreSavedVisible(); }, [](TestRZNode* n) { EXPECT_FALSE(n->isVisible()); }},
    {"Opacity", [](TestRZNode* n) { n->saveCurrentOpacity(); }, [](TestRZNode* n) { n->setOpacity(255); },
     [](TestRZNode* n) { n->restoreSavedOpacity(0.f); },
     [](TestRZNode* n) { EXPECT_EQ(n->getOpacity(), 120); }},
    {"Enabled", [](TestRZNode* n) { n->saveCurrentEnabled(false); },
     [](TestRZNode* n) { n->setEnabled(true, false); }, [](TestRZNode* n) { n->restoreSavedEnabled(false); },
     [](TestRZNode* n) { EXPECT_FALSE(n->isEnabled()); }},
    {"AllAtOnce", [](TestRZNode* n) { n->saveCurrentProperties(); },
     [](TestRZNode* n) {
         // Overwrites the eight properties before any of them is restored, so the single save call
         // must have captured them all.
         n->setPosition(0.f, 0.f);
         n->setScale(1.f);
         n->setRotation(0.f);
         n->setLocalZOrder(0);
         n->setGlobalZOrder(0.f);
         n->setVisible(true);
         n->setEnabled(true, false);
         n->setOpacity(255);
     },
     [](TestRZNode* n) {
         // There is one call to save everything, but the restores are made one by one. A duration
         // of 0 applies them at once, so no frame is needed before the check.
         n->restoreSavedPosition(0.f);
         n->restoreSavedScale(0.f);
         n->restoreSavedRotation(0.f);
         n->restoreSavedZOrder();
         n->restoreSavedGlobalZOrder();
         n->restoreSavedVisible();
         n->restoreSavedEnabled(false);
         n->restoreSavedOpacity(0.f);
     },
     [](TestRZNode* n) {
         EXPECT_EQ(n->getPosition(), Vec2(100.f, 100.f));
         EXPECT_EQ(n->getScaleX(), 0.75f);
         EXPECT_EQ(n->getScaleY(), -1.25f);
         EXPECT_EQ(n->getRotation(), 33.5f);
         EXPECT_EQ(n->getLocalZOrder(), 7);
         // Prepared as 4.9, but the saved value loses its fraction.
         EXPECT_EQ(n->getGlobalZOrder(), 4.f);
         EXPECT_FALSE(n->isVisible());
         EXPECT_FALSE(n->isEnabled());
         EXPECT_EQ(n->getOpacity(), 120);
     }},
};

// Combines the touch fixture with the table's parameter, which TEST_P needs.
class RZBaseSavedTable : public RZTouchFixture, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(RZBaseSavedTable, RestoresExactly) {
    const SavedCase& c = GetParam();
    // 0.75, -1.25 and 33.5 are exact in binary, so the checks can compare for equality.
    a->setScale(0.75f, -1.25f);
    a->setRotation(33.5f);
    a->setLocalZOrder(7);
    // The fraction is there to show that saving the global order cuts it to 4.
    a->setGlobalZOrder(4.9f);
    a->setVisible(false);
    a->setEnabled(false, false);
    a->setOpacity(120);
    // The order matters: saving after the change would store the wrong value, and the check would
    // then fail.
    c.save(a);
    c.change(a);
    c.restore(a);
    c.expectRestored(a);
}

INSTANTIATE_TEST_SUITE_P(Properties, RZBaseSavedTable, ::testing::ValuesIn(kSavedCases),
                         [](const ::testing::TestParamInfo<SavedCase>& info) {
                             // Names the test after its case, as in
                             // Properties/RZBaseSavedTable.RestoresExactly/Position, instead of by
                             // index.
                             return std::string(info.param.name);
                         });

using RZBaseStateTest = RZTouchFixture;

TEST_F(RZBaseStateTest, RestoringWithADurationMovesOverTimeAndWithoutOneAtOnce) {
    struct Row {
        float duration;
        bool atOnce;
    };
    // Zero and negative durations both mean at once. 0.3 s takes 18 frames, so the node is still
    // on its way after one frame and has arrived after 21.
    for (Row row : {Row{0.f, true}, Row{-1.f, true}, Row{0.3f, false}}) {
        // Stops what the previous row may have left running, which could otherwise still move the
        // node.
        a->stopAllActions();
        // Writes the saved value directly, without moving the node.
        a->setSavedPosition(Vec2(10.f, 20.f));
        a->setPosition(100.f, 100.f);
        a->restoreSavedPosition(row.duration);
        frame();
        EXPECT_EQ(a->getPosition() == Vec2(10.f, 20.f), row.atOnce) << row.duration;
        frame(20);
        EXPECT_EQ(a->getPosition(), Vec2(10.f, 20.f)) << row.duration;
    }
}

TEST_F(RZBaseStateTest, RestoringInASequenceSwitchesTouchesOffThenOnAndCallsBack) {
    TestRZNode* child = TestRZNode::create();
    a->addChild(child);
    a->setSavedPosition(Vec2(0.f, 0.f));
    int called = 0;
    // The 0.2 s move and the 0.1 s delay add up to 18 frames. Touches are off on the node and its
    // child after the first frame, and 30 more leave room for the sequence to finish, switch them
    // on again and call back once.
    a->restoreSavedPosition(0.2f, false, true, true, 0.1f, [&called] { ++called; });
    frame();
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    frame(30);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(child->isEnabled());
    EXPECT_EQ(a->getPosition(), Vec2(0.f, 0.f));
    EXPECT_EQ(called, 1);
}

TEST_F(RZBaseStateTest, SequencesHoldingTheEnableActionCloneAndReverse) {
    // A sequence can be cloned or reversed only if the actions inside it support that, so this
    // also tests the enable action's own clone and reverse.
    auto* sequence =
        engine::Sequence::create(RZActionSetEnabled::create(false, false), engine::DelayTime::create(0.1f));
    engine::Sequence* copy = sequence->clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(sequence->reverse(), nullptr);
    // Runs the copy, to show that the cloned action still does its work.
    a->runAction(copy);
    frame();
    EXPECT_FALSE(a->isEnabled());
    // A plain node target is left alone.
    holder->runAction(RZActionSetEnabled::create(false, true));
    frame();
    // B is a child of the holder, yet the recursive action does not reach it, because its plain
    // target is skipped together with what is below.
    EXPECT_TRUE(b->isEnabled());
}

TEST_F(RZBaseStateTest, SavedEnabledReachesOneLevelAndRecursiveEnableSkipsPlainSubtrees) {
    // Builds two branches under A: child with grandchild, both framework nodes, and a plain node
    // with a framework node below it.
    TestRZNode* child = TestRZNode::create();
    TestRZNode* grandchild = TestRZNode::create();
    engine::Node* plain = engine::Node::create();
    TestRZNode* underPlain = TestRZNode::create();
    a->addChild(child);
    child->addChild(grandchild);
    a->addChild(plain);
    plain->addChild(underPlain);

    // Saving reaches direct children and stops there, so the grandchild keeps its saved value of
    // true. Applying the state below goes deeper.
    a->setSavedEnabled(false, true);
    EXPECT_FALSE(a->getSavedEnabled());
    EXPECT_FALSE(child->getSavedEnabled());
    EXPECT_TRUE(grandchild->getSavedEnabled());

    // The recursion passes from framework node to framework node. The plain node breaks the chain,
    // so underPlain stays enabled.
    a->setEnabled(false, true);
    EXPECT_FALSE(child->isEnabled());
    EXPECT_FALSE(grandchild->isEnabled());
    EXPECT_TRUE(underPlain->isEnabled());

    a->setGrayEnabled(true, true);
    EXPECT_TRUE(a->isGrayEnabled());
    EXPECT_TRUE(grandchild->isGrayEnabled());
    EXPECT_FALSE(underPlain->isGrayEnabled());
}

TEST(RZBaseGrey, SwapsTheProgramOfTheNodeAndOfPlainSpriteChildren) {
    // Has to come first, since the shader programs below need a GL context.
    SKIP_WITHOUT_GL();
    TestRZNode* node = TestRZNode::create();
    // No parent holds the node, so the test owns it until the release at the end.
    node->retain();
    engine::Sprite* sprite = engine::Sprite::create();
    node->addChild(sprite);
    engine::ProgramCache* cache = engine::ProgramCache::getInstance();
    engine::GLProgram* grey = RZSpriteShaderGray::getShader();
    // Switching grey off must give both nodes this program.
    engine::GLProgram* normal = cache->get(engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(grey, nullptr);
    node->setGrayEnabled(true, true);
    EXPECT_EQ(node->getProgram(), grey);
    EXPECT_EQ(sprite->getProgram(), grey);
    node->setGrayEnabled(false, true);
    EXPECT_EQ(node->getProgram(), normal);
    EXPECT_EQ(sprite->getProgram(), normal);
    node->release();
}

// ---------------------------------------------------------------------------------------------------
// Press look

TEST_F(RZBaseStateTest, PressLookTintsWhileTheFingerIsDownAndEndsWhenItStrays) {
    // A press tints the node and its plain child to 166 and sets the opacity to 200. Moving 30
    // away ends the look while the finger is still down, not at the lift.
    logClick(a);
    engine::Node* plain = engine::Node::create();
    a->addChild(plain);
    a->setSelectedSpriteSuffix("_s", "", false);
    run("b0 250 200");
    EXPECT_EQ(a->getColor(), Color3B(166, 166, 166));
    EXPECT_EQ(a->getOpacity(), 200);
    EXPECT_EQ(plain->getColor(), Color3B(166, 166, 166));
    run("m0 280 200");
    EXPECT_EQ(a->getColor(), Color3B::WHITE);
    EXPECT_EQ(a->getOpacity(), 255);
    run("e0");
    EXPECT_EQ(a->getColor(), Color3B::WHITE);
    // The suffix variant follows the tint: added at the press, removed when the finger strays. A
    // third call is expected, but its text is not compared.
    ASSERT_EQ(a->variantCalls.size(), 3u);
    EXPECT_EQ(a->variantCalls[0], "add _s ");
    EXPECT_EQ(a->variantCalls[1], "remove _s");
}

TEST_F(RZBaseStateTest, SelectedNodesKeepTheLookAfterTheTouch) {
    logClick(a);
    // Collects what the selection callback is told. The tap in between must not call it, so
    // exactly one true and one false remain.
    std::vector<bool> told;
    a->setOnSelected([&told](engine::Node*, bool on) { told.push_back(on); });
    a->setIsSelected(true);
    EXPECT_EQ(a->getColor(), Color3B(166, 166, 166));
    run("b0 250 200; e0");
    // For an unselected node the lift would bring back white. Being selected keeps the tint until
    // setIsSelected(false).
    EXPECT_EQ(a->getColor(), Color3B(166, 166, 166));
    a->setIsSelected(false);
    EXPECT_EQ(a->getColor(), Color3B::WHITE);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(RZBaseStateTest, EffectSwitches) {
    logClick(a);
    // Turns off both parts of the press look, the tint and the opacity.
    a->noClickMoveEffect();
    run("b0 250 200");
    EXPECT_EQ(a->getColor(), Color3B::WHITE);
    EXPECT_EQ(a->getOpacity(), 255);
    run("e0");
    // Sets the effect opacity to 180, which is not what a new node has: the last check of this
    // test finds 200 there.
    a->defaultClickMoveEffect();
    EXPECT_EQ(a->getEffectOpacity(), 180);
    run("b0 250 200");
    EXPECT_EQ(a->getOpacity(), 180);
    run("e0");
    EXPECT_EQ(TestRZNode::create()->getEffectOpacity(), 200);
}

TEST_F(RZBaseStateTest, ColourAndOpacityStopWhereTheNodeCascades) {
    engine::Node* plain = engine::Node::create();
    TestRZNode* child = TestRZNode::create();
    a->addChild(plain);
    a->addChild(child);
    engine::Node* deep = engine::Node::create();
    child->addChild(deep);
    // With colour cascading, the engine passes the colour down when drawing, so
    // setColorAndChildren stops at A and the child's own colour stays white. Opacity does not
    // cascade here and is therefore written to every level, down to deep.
    a->setCascadeColorEnabled(true);
    a->setColorAndChildren(Color3B(1, 2, 3));
    EXPECT_EQ(a->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(plain->getColor(), Color3B::WHITE);
    a->setOpacityAndChildren(40);
    EXPECT_EQ(plain->getOpacity(), 40);
    EXPECT_EQ(deep->getOpacity(), 40);
}

// ---------------------------------------------------------------------------------------------------
// Fades and moves

TEST_F(RZBaseStateTest, FadeInSavedOpacityStartsAtZeroAndEndsAtTheSavedValue) {
    a->setSavedOpacity(120);
    a->runActionFadeInSavedOpacity(0.2f, 0.f, true, 0, false);
    // The opacity drops to 0 in the call itself, before any frame, so the node does not flash at
    // its old value. The fade then takes 12 of the 30 frames.
    EXPECT_EQ(a->getOpacity(), 0);
    frame(30);
    EXPECT_EQ(a->getOpacity(), 120);
}

TEST_F(RZBaseStateTest, FadeToOnALayerThatDoesNotCascadeFadesItsChildrenAndShowsOnlyItself) {
    // A layer of this kind does not pass its opacity on, so the fade has to work on the children
    // instead.
    TestRZNode* layer = TestRZNode::create(engine::Size(100.f, 100.f), RZBase::kTypeLayer);
    holder->addChild(layer);
    layer->setVisible(false);
    layer->setOpacity(77);
    TestRZNode* child = TestRZNode::create();
    engine::Node* plain = engine::Node::create();
    layer->addChild(child);
    layer->addChild(plain);
    // The children start hidden and transparent, to show that the fade changes their opacity but
    // leaves their visibility alone.
    child->setVisible(false);
    child->setOpacity(0);
    plain->setVisible(false);
    plain->setOpacity(0);
    layer->runActionFadeTo(0.5f, 255, 0.f, true, 0, false);
    frame(40);
    EXPECT_TRUE(layer->isVisible());
    // The layer's own opacity is not part of the fade. Showing the layer is the one change made to
    // it.
    EXPECT_EQ(layer->getOpacity(), 77);
    EXPECT_EQ(child->getOpacity(), 255);
    EXPECT_EQ(plain->getOpacity(), 255);
    EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(plain->isVisible());
}

TEST_F(RZBaseStateTest, FadeOutOnALayerHidesItAfterDelayAndDurationWhileVisiblePlainChildrenFade) {
    TestRZNode* layer = TestRZNode::create(engine::Size(100.f, 100.f), RZBase::kTypeLayer);
    holder->addChild(layer);
    engine::Node* shown = engine::Node::create();
    engine::Node* hidden = engine::Node::create();
    layer->addChild(shown);
    layer->addChild(hidden);
    hidden->setVisible(false);
    // A hidden child is left out of the fade-out, so it must still have this value at the end. The
    // fade to 255 in the test above does reach hidden children.
    hidden->setOpacity(90);
    // Delay and duration make 0.3 s, or 18 frames: the layer is still visible after 12 and hidden
    // after 20.
    layer->runActionFadeOut(0.2f, 0.1f, true, 0, false);
    frame(12);  // 0.2 s: still on
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->getOpacity(), 255);
    frame(8);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(shown->getOpacity(), 0);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(hidden->getOpacity(), 90);
}

TEST_F(RZBaseStateTest, FadeToTargetsForNegativeOpacities) {
    struct Row {
        int opacity;
        uint8_t expected;
    };
    // -1 stands for the current opacity, 150, and -2 for the saved one, 60. Other negative values
    // wrap as a byte does: -156 + 256 = 100. Zero and above are taken as they are.
    for (Row row : {Row{-1, 150}, Row{-2, 60}, Row{-156, 100}, Row{30, 30}}) {
        a->stopAllActions();
        a->setOpacity(150);
        a->setSavedOpacity(60);
        a->runActionFadeTo(0.1f, row.opacity, 0.f, false, 0, false);
        // A negative target starts the fade from 0, so the current opacity has to be read before
        // it is overwritten. The row with 30 is not checked here.
        if (row.opacity < 0) {
            EXPECT_EQ(a->getOpacity(), 0) << row.opacity;
        }
        frame(10);
        EXPECT_EQ(a->getOpacity(), row.expected) << row.opacity;
    }
}

TEST_F(RZBaseStateTest, MoveInAndOutEndAtHome) {
    // The offset gives the starting point, 100 + 50 = 150, and the node is hidden there until the
    // move begins. It ends at its original position.
    a->runActionMoveIn(0.1f, Vec2(50.f, 0.f), 0.f);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->getPosition(), Vec2(150.f, 100.f));
    frame(10);
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->getPosition(), Vec2(100.f, 100.f));
    // Moves away, hides the node and puts it back, so the position read afterwards is (100, 100)
    // and not (100, 150).
    a->runActionMoveOut(0.1f, Vec2(0.f, 50.f), 0.f);
    frame(10);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->getPosition(), Vec2(100.f, 100.f));
}

TEST_F(RZBaseStateTest, TimedCalls) {
    int once = 0, thrice = 0, forever = 0;
    // At 0.05 s a call is due about every three frames, so 30 frames allow ten. The check on the
    // endless one asks for nine, to leave room for rounding.
    a->runActionDelay(0.05f, [&once] { ++once; });
    a->runActionRepeat(0.05f, 3, [&thrice] { ++thrice; });
    a->runActionRepeatForever(0.05f, [&forever] { ++forever; });
    frame(30);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(thrice, 3);
    EXPECT_GE(forever, 9);
    // Removing itself would drop the holder's reference, so this one keeps the node alive for the
    // check of its parent.
    a->retain();
    a->runActionDelayRemoveSelf(0.05f);
    frame(5);
    EXPECT_EQ(a->getParent(), nullptr);
    a->release();
    a = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Clone

TEST_F(RZBaseStateTest, CloneToNodeLooksTheSameAndTakesTheZOrder) {
    a->setLocalZOrder(3);
    a->setScale(1.5f);
    a->setRotation(20.f);
    engine::Node* other = engine::Node::create();
    other->setPosition(40.f, 10.f);
    // The copy hangs under a node of half the size, so it needs a scale of 1.5 / 0.5 = 3 to look
    // the same as the source.
    other->setScale(0.5f);
    scene->addChild(other);
    struct Row {
        int z;
        int expected;
    };
    // -99999 means that the copy takes the source's order, 3. Another value is used as given.
    for (Row row : {Row{-99999, 3}, Row{5, 5}}) {
        RZBase* copy = a->cloneToNode(other, row.z, false, false);
        ASSERT_NE(copy, nullptr);
        engine::Node* node = copy->nodeInstance();
        EXPECT_EQ(node->getParent(), other);
        EXPECT_EQ(node->getLocalZOrder(), row.expected);
        // The parents differ, so the positions are compared in world space, with a tolerance for
        // the conversion.
        Vec2 mine = a->getPositionWorld();
        Vec2 theirs = copy->getPositionWorld();
        EXPECT_NEAR(theirs.x, mine.x, 1e-3);
        EXPECT_NEAR(theirs.y, mine.y, 1e-3);
        EXPECT_FLOAT_EQ(node->getScaleX(), 3.f);
        EXPECT_FLOAT_EQ(node->getRotation(), 20.f);
    }
}

TEST_F(RZBaseStateTest, CloneCarriesEventsAndTheSelectedVariantButNotTheDoubleClickSpeed) {
    logClick(a);
    // Not copied: the clone reports 250. The user string stays behind as well, while the user tag
    // and the name are carried over.
    a->setDoubleClickSpeed(900);
    a->setUserTag(4.5f);
    a->setUserString("kept home");
    {
        std::string suffix = "_s";
        a->setSelectedSpriteSuffix(suffix.c_str(), "", false);
    }  // the caller's text is gone; the node must not depend on it
    a->setCustomizeTouchRect(engine::Rect(0.f, 0.f, 10.f, 10.f), true);
    // The first flag decides whether callbacks are copied, the second whether plain children are.
    TestRZNode* withEvents = static_cast<TestRZNode*>(a->clone(true, false));
    TestRZNode* plain = static_cast<TestRZNode*>(a->clone(false, false));
    EXPECT_TRUE(withEvents->isClickAble());
    EXPECT_FALSE(plain->isClickAble());
    EXPECT_STREQ(withEvents->getSelectedSpriteSuffix(), "_s");
    EXPECT_EQ(withEvents->getDoubleClickSpeed(), 250);
    EXPECT_EQ(withEvents->getUserTag(), 4.5f);
    EXPECT_EQ(withEvents->getUserString(), "");
    EXPECT_EQ(withEvents->getCustomizeTouchRect(), engine::Rect(0.f, 0.f, 10.f, 10.f));
    EXPECT_EQ(withEvents->getName(), "A");
    // The copy answers taps with the source's callback.
    withEvents->setPosition(400.f, 0.f);
    holder->addChild(withEvents);
    // The copied rectangle would still decide where touches land, so it is dropped to let the
    // node's own area count.
    withEvents->cancelCustomizeTouchRect();
    frame();
    // The copy covers (500, 50) to (600, 150) in the world, so the tap at (550, 100) hits it and
    // passes below B. It is logged as A because the name was copied too.
    run("b0 550 100; e0");
    EXPECT_EQ(recorded(), "A:click");
}

TEST_F(RZBaseStateTest, CloneSubNodesCopiesFrameworkChildrenAndPlainOnesOnRequest) {
    TestRZNode* child = TestRZNode::create();
    // The tags let the test find each copy again, whatever order the children end up in.
    a->addChild(child, 4, 44);
    engine::LayerColor* colour = engine::LayerColor::create(engine::Color4B(10, 20, 30, 40), 12.f, 13.f);
    colour->setPosition(5.f, 6.f);
    a->addChild(colour, -2, 22);
    a->addChild(engine::Node::create(), 0, 11);  // no kind to copy
    // The cap insets, the size and the switched-off scale9 state are set to distinct values, so
    // that a property missed by the copy shows up.
    engine::NineSliceSprite* nine =
        engine::NineSliceSprite::createWithSprite(engine::Sprite::create(), engine::Rect(2.f, 3.f, 4.f, 5.f));
    ASSERT_NE(nine, nullptr);
    nine->setContentSize(engine::Size(40.f, 30.f));
    nine->setScale9Enabled(false);
    nine->setScale(2.f, 3.f);
    a->addChild(nine, 1, 33);

    // Framework children are copied even without the flag. Plain ones are not.
    TestRZNode* without = static_cast<TestRZNode*>(a->clone(false, false));
    ASSERT_EQ(without->getChildrenCount(), 1u);
    EXPECT_EQ(without->getChildByTag(44)->getLocalZOrder(), 4);

    TestRZNode* with = static_cast<TestRZNode*>(a->clone(false, true));
    // Three of the four children: the bare engine node is left out even on request.
    ASSERT_EQ(with->getChildrenCount(), 3u);
    auto* nineCopy = dynamic_cast<engine::NineSliceSprite*>(with->getChildByTag(33));
    ASSERT_NE(nineCopy, nullptr);
    EXPECT_EQ(nineCopy->getCapInsets(), engine::Rect(2.f, 3.f, 4.f, 5.f));
    EXPECT_EQ(nineCopy->getContentSize(), engine::Size(40.f, 30.f));
    EXPECT_FALSE(nineCopy->isScale9Enabled());
    // One scale for both axes: the X one.
    EXPECT_EQ(nineCopy->getScaleY(), 2.f);
    auto* copied = dynamic_cast<engine::LayerColor*>(with->getChildByTag(22));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getContentSize(), engine::Size(12.f, 13.f));
    EXPECT_EQ(copied->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copied->getOpacity(), 40);
    EXPECT_EQ(copied->getPosition(), Vec2(5.f, 6.f));
    EXPECT_EQ(copied->getLocalZOrder(), -2);
}

TEST_F(RZBaseStateTest, IdentityCasts) {
    // The node and its RZBase part may have different addresses, so the expected pointer is cast
    // as well. nodeInstance goes the other way.
    EXPECT_EQ(RZBase::convertToRZBase(a), static_cast<RZBase*>(a));
    EXPECT_EQ(RZBase::convertToRZBase(holder), nullptr);
    // Null is accepted and gives null, the same answer as for a plain node.
    EXPECT_EQ(RZBase::convertToRZBase(nullptr), nullptr);
    EXPECT_EQ(a->nodeInstance(), static_cast<engine::Node*>(a));
    EXPECT_EQ(RZBase::nodeRZInstanceType(holder), 0);
    EXPECT_EQ(RZBase::nodeRZInstanceType(TestRZNode::create(engine::Size(), RZBase::kTypeSprite)), 1);
}

TEST_F(RZBaseStateTest, UserObjectIsRetainedUntilReplaced) {
    engine::Node* object = engine::Node::create();
    object->retain();
    // Taken after the test's own retain, and no frame passes before the last comparison, so a
    // difference can come only from the node's reference.
    unsigned int base = object->getReferenceCount();
    a->setUserRef(object);
    EXPECT_EQ(object->getReferenceCount(), base + 1);
    a->setUserRef(nullptr);
    EXPECT_EQ(object->getReferenceCount(), base);
    a->setUserRef(object);
    holder->removeChild(a, true);  // the holder had the last reference
    // Destroying the node gives back its reference. The test's own retain keeps the object valid
    // for this check.
    EXPECT_EQ(object->getReferenceCount(), base);
    object->release();
    a = nullptr;
}

}  // namespace

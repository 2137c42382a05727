/*
 * Builds the game's characters through Model's factories and checks their parts, facing, voices,
 * clothes, stored outfit and the hero's extra marks, ending with a comparison against a golden
 * picture. ModelFixture supplies the engine, the scene and a few silent voice files, so whether a
 * voice plays depends on which files it wrote. Clothes are checked by reading what hangs in the
 * skeleton's slots, and timed behaviour by stepping frames or moving the virtual clock. The outfit
 * passes from one hero to the next through the key-value store.
 */
#include <algorithm>
#include <set>

#include "ModelFixture.h"
#include "core/bubble/ThoughtBubble.h"
#include "core/day/ProgressStore.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/layers/LayerColor.h"
#include "engine/store/KeyValueStore.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSprite.h"
#include "framework/utils/RZUtils.h"
#include "skeleton/Atlas.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Skin.h"
#include "skeleton/Slot.h"

#ifdef MIREL_PACK_DIR

namespace {

// What a slot shows: the picture file a dress-up row put there, the skeleton's own region name,
// or "" when the slot is empty.
std::string slotPicture(Model* model, const char* slotName) {
    spSlot* slot = spSkeleton_findSlot(model->getSkeleton()->getSkeleton(), slotName);
    if (!slot || !slot->attachment) return "";
    // Only a region attachment is cast to a region below; for other kinds the attachment's own
    // name has to do.
    if (slot->attachment->type != SP_ATTACHMENT_REGION) return slot->attachment->name;
    auto* region =
        static_cast<spAtlasRegion*>(static_cast<spRegionAttachment*>(slot->attachment)->rendererObject);
    // An attachment named "rzattachment" holds a dress-up picture. Its atlas page carries the
    // file's path, which is what the tests compare.
    if (slot->attachment->name == "rzattachment" && region && region->page) return region->page->name;
    return region ? region->name : slot->attachment->name;
}

// Null when the engine runs on another kind of clock, so a caller has to check before moving the
// time.
engine::VirtualClock* hostClock() {
    return dynamic_cast<engine::VirtualClock*>(engine::Clock::get());
}

}  // namespace

// Uses the fixture's default voices: two help calls for the wolf and one happy sound for the hero.
class Characters : public ModelFixture {};

TEST_F(Characters, EveryCharacterIsBuiltInBothViewsWithItsOwnParts) {
    std::set<std::string> looks;
    for (int number = 0; number < 14; ++number) {
        for (int type : {Model::kFront, Model::kSide}) {
            SCOPED_TRACE(std::to_string(number) + "/" + std::to_string(type));
            Model* model = Model::createModel(number, type);
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->getModelNo(), number);
            EXPECT_STREQ(model->getModelName(), Model::nameOf(number));
            ASSERT_NE(model->getSkeleton(), nullptr);
            EXPECT_NE(model->getSkeleton()->getAnimation("aniIdle"), nullptr);
            EXPECT_NE(model->getBubble(), nullptr);
            EXPECT_EQ(model->getTowards(), type == Model::kSide ? Model::kNatural : Model::kNoTowards);
            // Sticker, money and cloth bubble exist only on character 0 in side view; every other
            // model must return null for them.
            const bool sideHero = number == 0 && type == Model::kSide;
            EXPECT_EQ(model->getPaster() != nullptr, sideHero);
            EXPECT_EQ(model->getMoney() != nullptr, sideHero);
            EXPECT_EQ(model->getClothBubble() != nullptr, sideHero);
            if (sideHero) {
                EXPECT_FALSE(model->getPaster()->isVisible());
                EXPECT_FALSE(model->getClothBubble()->isVisible());
                EXPECT_EQ(model->getClothBubble()->getTag(), 0);
            }
            EXPECT_EQ(model->getClothPartCount(), number == 0 ? 4 : 0);
            EXPECT_EQ(model->getClothPartSubitemCount(), number == 0 ? 9 : 0);
            // Each customer looks like no other: its own pictures on the shared skeleton.
            if (number != 0)
                looks.insert(slotPicture(model, "head") + (type == Model::kSide ? " side" : " front"));
        }
    }
    // 13 customers in two views make 26 entries. The view is part of each entry, so a customer may
    // share a picture between its own views, but two customers in the same view may not.
    EXPECT_EQ(looks.size(), 26u);
    // Valid numbers run from 0 to 13, so 14 is the first one past the end.
    for (int number : {-1, 14, 99}) EXPECT_EQ(Model::createModel(number, 0), nullptr) << number;
}

TEST_F(Characters, FacingTurnsOnlyTheSideView) {
    Model* side = Model::createModel(3, Model::kSide);
    Model* front = Model::createModel(3, Model::kFront);
    ASSERT_TRUE(side && front);
    // Taken before any turn. The cases compare with this value, so a scale that grew or shrank
    // from turn to turn would fail.
    const float scale = side->getSkeleton()->getScaleX();
    struct Case {
        int towards;
        int stored;
        float scaleX;
    } cases[] = {{2, 2, -scale}, {1, 1, scale}, {2, 2, -scale}, {5, 5, -scale}, {1, 1, scale}};
    for (const Case& c : cases) {
        side->setTowards(c.towards);
        EXPECT_EQ(side->getTowards(), c.stored) << c.towards;
        EXPECT_FLOAT_EQ(side->getSkeleton()->getScaleX(), c.scaleX) << c.towards;
    }
    const float frontScale = front->getSkeleton()->getScaleX();
    // A front view ignores the order altogether: the facing still reads 0 and the scale is
    // untouched.
    front->setTowards(2);
    EXPECT_EQ(front->getTowards(), 0);
    EXPECT_FLOAT_EQ(front->getSkeleton()->getScaleX(), frontScale);
}

TEST_F(Characters, ACallForHelpSoundsAtMostOncePerSevenSeconds) {
    Model* wolf = add(Model::createModel(5, Model::kFront), engine::Vec2(600.f, 200.f));
    ASSERT_NE(wolf, nullptr);
    ASSERT_NE(hostClock(), nullptr);
    // Rounds up to the next whole millisecond, for example 1234567 to 1235000 microseconds, so
    // that the 6999 and 7000 ms steps below fall exactly on either side of the limit.
    hostClock()->setMicros((hostClock()->nowMicros() / 1000 + 1) * 1000);  // on a whole millisecond
    // Reading the list also clears it, so sounds from the setup don't count as the wolf's.
    playedFiles();

    EXPECT_TRUE(wolf->playSkeletonAniHelp(false));
    // No frame has been stepped since the call, so this is the very moment the voice began, and
    // the seven seconds count from it.
    const int64_t played = hostClock()->nowMicros();
    EXPECT_EQ(wolf->getSkeleton()->getPlayingAnimationName(0), "aniHelp");
    EXPECT_EQ(files("Wolf:help").size(), 1u);
    EXPECT_FALSE(wolf->playSkeletonAniHelp(false)) << "help is playing already";

    driver->step(70);  // the help ends and idle follows
    EXPECT_EQ(wolf->getSkeleton()->getPlayingAnimationName(0), "aniIdle");
    struct Step {
        int64_t sinceMs;
        bool alternative;
        const char* voice;  // "" for none
    } steps[] = {
        {6999, false, ""},  // too soon: true, and nothing plays
        {7000, true, "Wolf:help01"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.sinceMs);
        // Sets an absolute time measured from the first call. The refused attempt at 6999 ms must
        // not start a new wait, or the one at 7000 ms would stay silent too.
        hostClock()->setMicros(played + s.sinceMs * 1000);
        EXPECT_TRUE(wolf->playSkeletonAniHelp(s.alternative));
        if (*s.voice) {
            EXPECT_EQ(files(s.voice).size(), 1u);
        } else {
            EXPECT_TRUE(playedFiles().empty());
        }
        // A call that comes too soon returns true but leaves the idle animation alone, so the
        // result doesn't tell whether help was played.
        EXPECT_EQ(wolf->getSkeleton()->getPlayingAnimationName(0), *s.voice ? "aniHelp" : "aniIdle");
    }
}

TEST_F(Characters, HelpNeedsBothTheAnimationAndTheVoice) {
    // The hero has no help animation: false, and no voice.
    Model* hero = add(Model::createVimsy(Model::kFront), engine::Vec2(300.f, 200.f));
    // Nelka has the animation but the sound table has no voice for her: true, nothing starts.
    Model* nelka = add(Model::createModel(10, Model::kFront), engine::Vec2(900.f, 200.f));
    ASSERT_TRUE(hero && nelka);
    playedFiles();
    EXPECT_FALSE(hero->playSkeletonAniHelp(false));
    // True only means that the help animation exists. Without a voice neither sound nor animation
    // starts, as the next two lines check.
    EXPECT_TRUE(nelka->playSkeletonAniHelp(false));
    EXPECT_EQ(nelka->getSkeleton()->getPlayingAnimationName(0), "aniIdle");
    EXPECT_TRUE(playedFiles().empty());
    EXPECT_FLOAT_EQ(nelka->playSkeletonSound("help"), -1.f) << "the engine's unknown time";
    // The fixture writes 4000 samples at 8000 per second, which makes 0.5 s.
    EXPECT_FLOAT_EQ(hero->playSkeletonSound("happy"), 0.5f) << "the length of the voice's file";
}

TEST_F(Characters, TheDefaultClothesAreTheRowsOfItemZero) {
    Model* hero = Model::createVimsy(Model::kSide);
    ASSERT_NE(hero, nullptr);
    // Nothing stored: every part is -1, the cloth part shows its rows 0 and the others nothing.
    EXPECT_EQ(hero->getSelectedItems(), (std::vector<int>{-1, -1, -1, -1}));
    const std::string side = "game/p030_cloth/clothMain/cloth/";
    struct Slot {
        const char* slot;
        std::string picture;
    } slots[] = {
        {"body", side + "body/cloth00_body.png"},
        {"armL1", side + "armL1/cloth00_armL1.png"},
        {"armR1", side + "armR1/cloth00_armR1.png"},
        {"legL2", side + "legL2/cloth00_legL2.png"},
        {"legR2", side + "legR2/cloth00_legR2.png"},
        {"legL1", ""},
        {"armL2", ""},
        {"hat", ""},
        {"hairL", ""},
        {"head", ""},
        {"armRT", ""},
        {"face", "face"},
    };
    // An empty string demands an empty slot, while "face" is the skeleton's own region, which the
    // default clothes don't replace.
    for (const Slot& s : slots) EXPECT_EQ(slotPicture(hero, s.slot), s.picture) << s.slot;

    // Dressing up and back: item 4 puts on the rows numbered 5, whose sleeves reach the third arm
    // slot; item 2 of the hats is the hat of rows 3.
    hero->changeCloth(0, 4);
    // Items count from 0 and picture rows from 1, as row 0 is the default look: item 2 shows
    // hat03, and item -1 leads back to row 0.
    hero->changeCloth(1, 2);
    EXPECT_EQ(slotPicture(hero, "armL3"), side + "armL3/cloth05_armL3.png");
    EXPECT_EQ(slotPicture(hero, "body"), side + "body/cloth05_body.png");
    EXPECT_EQ(slotPicture(hero, "hat"), "game/p030_cloth/clothMain/hat/hat/hat03_hat.png");
    EXPECT_EQ(hero->getClothSelectPartId(0), 4);
    EXPECT_EQ(hero->getClothSelectPartId(1), 2);
    // Taking off must also clear the slots that only the outfit had filled, so the whole table is
    // checked again rather than just the body.
    hero->changeCloth(0, -1);
    hero->changeCloth(1, -1);
    for (const Slot& s : slots) EXPECT_EQ(slotPicture(hero, s.slot), s.picture) << s.slot;
    // Parts run from 0 to 3 and any other index answers 0. That is also a real item number, so 0
    // alone doesn't prove that something is worn.
    for (int part : {-1, 4, 9}) EXPECT_EQ(hero->getClothSelectPartId(part), 0) << part;
}

TEST_F(Characters, TheChoiceIsStoredOnlyWhenSavedAndReadBackByTheNextHero) {
    Model* hero = Model::createVimsy(Model::kFront);
    ASSERT_NE(hero, nullptr);
    hero->changeCloth(0, 2);
    hero->changeCloth(3, 0);
    // The fallback text comes back only if the key was never written, which shows that changing
    // clothes alone stores nothing.
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getStringForKey("Vimsy_cloth_select_part", "<absent>"),
              "<absent>");
    EXPECT_FALSE(Model::isChangedCloth(0));
    hero->saveClothSelectPart();
    // One number per part, in part order, with -1 for a part that has no choice.
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getStringForKey("Vimsy_cloth_select_part"), "2,-1,-1,0");
    EXPECT_TRUE(Model::isChangedCloth(0));

    // The outfit was saved by a front view and is read by a side view: the key holds the
    // character's name but not the view.
    Model* again = Model::createVimsy(Model::kSide);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getSelectedItems(), (std::vector<int>{2, -1, -1, 0}));
    // Item 2 shows row 3 and item 0 shows row 1, so a stored 0 is a real choice and differs from
    // -1.
    EXPECT_EQ(slotPicture(again, "body"), "game/p030_cloth/clothMain/cloth/body/cloth03_body.png");
    EXPECT_EQ(slotPicture(again, "armRT"), "game/p030_cloth/clothMain/item/armRT/item01_armRT.png");
}

TEST_F(Characters, AShortOrDamagedStoredChoiceIsRepairedAndACustomerReadsNone) {
    struct Case {
        const char* stored;
        std::vector<int> items;
        size_t logLines;
    } cases[] = {
        {"3", {3, -1, -1, -1}, 1},
        {"1,x,2", {1, -1, 2, -1}, 1},
        {"0,1,2,3,4,5", {0, 1, 2, 3}, 1},
        {"", {-1, -1, -1, -1}, 0},
    };
    engine::LogSink::setCapture(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        engine::KeyValueStore::getInstance()->setStringForKey("Vimsy_cloth_select_part", c.stored);
        // Cleared for each case, so that every count stands for one hero's load.
        engine::LogSink::takeRecords();
        Model* hero = Model::createVimsy(Model::kSide);
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->getSelectedItems(), c.items);
        EXPECT_EQ(engine::LogSink::countContaining("Vimsy_cloth_select_part", "Model"), c.logLines);
        for (int part = 0; part < 4; ++part) EXPECT_EQ(hero->getClothSelectPartId(part), c.items[part]);
    }
    // A customer with a stored choice: nothing read, nothing put on.
    engine::KeyValueStore::getInstance()->setStringForKey("Wolf_cloth_select_part", "1,2,3,4");
    Model* wolf = Model::createModel(5, Model::kSide);
    ASSERT_NE(wolf, nullptr);
    // A customer has no parts at all, so the list is empty rather than four times -1, and asking
    // for a part gives 0.
    EXPECT_TRUE(wolf->getSelectedItems().empty());
    EXPECT_EQ(wolf->getClothPartCount(), 0);
    EXPECT_EQ(wolf->getClothPartSubitemCount(), 0);
    EXPECT_EQ(wolf->getClothSelectPartId(0), 0);
    // With no parts to change, the call must leave the customer's own pictures in place.
    wolf->changeCloth(0, 3);
    EXPECT_EQ(slotPicture(wolf, "body"), "body_5") << "the wolf's own look";
    engine::LogSink::setCapture(false);
}

TEST_F(Characters, TheHeroesMarksShowOnlyOnTheWalkingHero) {
    Model* hero = add(Model::createVimsy(Model::kSide), engine::Vec2(600.f, 200.f));
    Model* front = add(Model::createVimsy(Model::kFront), engine::Vec2(300.f, 200.f));
    ASSERT_TRUE(hero && front);
    hero->showPaster(7);
    EXPECT_TRUE(hero->getPaster()->isVisible());
    EXPECT_EQ(hero->getPaster()->getSpriteFileName(), "game/skeleton/book/2/s02.png");
    hero->showPaster(29);
    EXPECT_EQ(hero->getPaster()->getSpriteFileName(), "game/skeleton/book/6/s05.png");
    // The action returns its length in seconds, and 0 on a model without a sticker.
    EXPECT_FLOAT_EQ(hero->runPasterAction(), 1.3f);
    EXPECT_FLOAT_EQ(front->runPasterAction(), 0.f);
    // The front view has neither sticker nor money, so these calls must pass without effect, and
    // the clone is null.
    front->showPaster(3);
    front->showCost();
    EXPECT_EQ(front->getClonePasterToNode(scene), nullptr);

    engine::Node* copy = hero->getClonePasterToNode(scene);
    EXPECT_NE(copy, nullptr);
    // 90 frames are 1.5 s, a little more than the 1.3 s the action reported.
    driver->step(90);
    EXPECT_FALSE(hero->getPaster()->isVisible()) << "the sticker lands and goes";
    // The action moves the sticker, so it must be put back at its saved place before it can be
    // shown again.
    EXPECT_EQ(hero->getPaster()->getPosition(), hero->getPaster()->getSavedPosition());

    hero->showCost();
    driver->step(30);
    EXPECT_TRUE(hero->getMoney()->isVisible());
    driver->step(100);
    EXPECT_FALSE(hero->getMoney()->isVisible());
}

TEST_F(Characters, TheClothBubbleComesEveryMinuteUntilDismissed) {
    Model* waiting = add(Model::createVimsy(Model::kSide), engine::Vec2(300.f, 200.f));
    Model* dismissed = add(Model::createVimsy(Model::kSide), engine::Vec2(900.f, 200.f));
    ASSERT_TRUE(waiting && dismissed);
    // Fixes the sequence of the drand48 family, so a choice drawn from it is the same on every
    // run.
    srand48(1);
    waiting->showClothBubble();
    dismissed->showClothBubble();
    dismissed->hideClothBubble();  // while its first minute runs
    // The tag was 0 when the hero was built and reads 1 once the bubble has been called up and
    // dismissed.
    EXPECT_EQ(dismissed->getClothBubble()->getTag(), 1);
    // 3660 frames are 61 s, one second past the minute, so the waiting bubble is up but its five
    // seconds are not over.
    driver->step(60 * 61);
    EXPECT_TRUE(waiting->getClothBubble()->isVisible()) << "shown after a minute";
    EXPECT_FALSE(dismissed->getClothBubble()->isVisible()) << "a dismissed bubble stays away";
    // Brings the total to 67 s, past the 65 s at which the bubble should have gone.
    driver->step(60 * 6);
    EXPECT_FALSE(waiting->getClothBubble()->isVisible()) << "gone after five seconds";
}

TEST_F(Characters, GoldenHeroInBothViewsWithAndWithoutAnOutfitAndABubbleOverACustomer) {
    engine::LayerColor* sky = engine::LayerColor::create(engine::Color4B(120, 170, 220, 255));
    // Order -1 draws the sky behind the figures, which are added with the default order.
    scene->addChild(sky, -1);
    struct Hero {
        int type;
        std::vector<int> outfit;  // empty: the default clothes
        float x;
    } heroes[] = {{Model::kFront, {}, 170.f},
                  {Model::kFront, {4, 2, 1, 5}, 420.f},
                  {Model::kSide, {}, 670.f},
                  {Model::kSide, {4, 2, 1, 5}, 920.f}};
    for (const Hero& h : heroes) {
        Model* hero = add(Model::createVimsy(h.type), engine::Vec2(h.x, 120.f));
        ASSERT_NE(hero, nullptr);
        hero->setNoSpecial(true);
        // An empty outfit skips the loop, so that hero keeps the default clothes; otherwise the
        // index in the list is the part number.
        for (size_t part = 0; part < h.outfit.size(); ++part)
            hero->changeCloth(static_cast<int>(part), h.outfit[part]);
    }
    Model* wolf = add(Model::createModel(5, Model::kFront), engine::Vec2(1180.f, 120.f));
    ASSERT_NE(wolf, nullptr);
    // A bubble ignores show() until its first idle loop has played, so these frames must come
    // first.
    driver->step(70);
    wolf->getBubble()->show();
    // Lets the bubble finish appearing. The picture depends on the exact number of frames stepped,
    // so changing either step shifts the poses and calls for a new golden file.
    driver->step(40);
    EXPECT_TRUE(driver->matchesGolden(MIREL_TEST_DIR "/golden/characters.png", 2));
}

#endif

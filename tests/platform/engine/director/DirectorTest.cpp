/*
 * Drives the director frame by frame with made-up frame times and checks what happens in which
 * order. Scenes and callbacks write words into one shared log, and the tests compare that log with
 * the expected sequence. Within a frame the order that emerges is posted functions, input, timers,
 * scene change, drawing, and last the end of the director and the release of autoreleased objects.
 * The director is a singleton, so the fixture resets it before and after each test. Two further
 * tests check the view's resolution maths and the matrix stacks without running a frame.
 */
#include "engine/director/Director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/GLView.h"
#include "engine/director/Scheduler.h"
#include "engine/node/Scene.h"

namespace engine {
namespace {

constexpr float kFrame = 1.f / 60.f;

// Global so that lambdas without captures can write to it too; SetUp empties it, which keeps one
// test's words out of the next.
std::vector<std::string> g_log;

// The stage callbacks log first and then call the base class, so a scene's own word comes before
// anything its base does. draw and update just log.
class ProbeScene : public Scene {
public:
    // The caller gets a pointer it does not own: autorelease hands the first reference to the
    // pool. The scene survives the end of the frame only if someone, such as the director, has
    // retained it by then.
    static ProbeScene* create(const std::string& name) {
        ProbeScene* scene = new ProbeScene();
        scene->init();
        scene->setName(name);
        scene->autorelease();
        return scene;
    }
    void onEnter() override {
        g_log.push_back("enter " + getName());
        Scene::onEnter();
    }
    void onExit() override {
        g_log.push_back("exit " + getName());
        Scene::onExit();
    }
    void cleanup() override {
        g_log.push_back("cleanup " + getName());
        Scene::cleanup();
    }
    void draw(Renderer*, const Mat4&, uint32_t) override { g_log.push_back("draw " + getName()); }
    void update(float) override { g_log.push_back("update " + getName()); }
};

class DirectorTest : public ::testing::Test {
protected:
    // The reset comes first so that a scene still held from earlier cannot write into the log
    // after it has been cleared.
    void SetUp() override {
        director = Director::getInstance();
        director->resetForTests();
        g_log.clear();
    }
    void TearDown() override { director->resetForTests(); }
    Director* director = nullptr;
};

TEST_F(DirectorTest, SceneReplacementTakesEffectAtTheNextFramesDraw) {
    ProbeScene* a = ProbeScene::create("a");
    director->runWithScene(a);
    // runWithScene merely queues the scene; it enters in the next frame, just before it is drawn.
    EXPECT_EQ(director->getRunningScene(), nullptr);
    director->mainLoop(kFrame);
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter a", "draw a"}));
    // Scheduled after the first frame, so that frame's log has no update in it and the next one
    // shows where the tick falls.
    a->scheduleUpdate();

    g_log.clear();
    ProbeScene* b = ProbeScene::create("b");
    director->replaceScene(b);
    // Until the next frame the old scene is still the running one, and code that runs between the
    // two calls can go on using it.
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
    director->mainLoop(kFrame);
    // The old scene's timers ran in this frame's tick, before the change.
    EXPECT_EQ(g_log, (std::vector<std::string>{"update a", "exit a", "cleanup a", "enter b", "draw b"}));
    EXPECT_EQ(director->getRunningScene(), b);

    // Replacing a scene by itself changes nothing.
    g_log.clear();
    director->replaceScene(b);
    director->mainLoop(kFrame);
    EXPECT_EQ(g_log, (std::vector<std::string>{"draw b"}));
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    Node* kept = Node::create();
    // One reference belongs to the pool and this one to the test. The end of the frame takes the
    // pool's away, which leaves the node alive with a count of 1.
    kept->retain();
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    director->mainLoop(kFrame);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(AutoreleasePool::getInstance()->size(), 0u);
    // The scene stays: the director holds it.
    EXPECT_EQ(scene->getReferenceCount(), 1u);
    // This gives back the last reference, so the node must not be used afterwards.
    kept->release();
}

TEST_F(DirectorTest, FrameRunsPostedFunctionsThenInputThenTheScheduler) {
    Scheduler* scheduler = director->getScheduler();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    // Registered in the order timer, input, posted, the reverse of the order expected, so the
    // result cannot come from the order of registration.
    scene->schedule([](float) { g_log.push_back("timer"); }, "t");
    director->setInputPump([] { g_log.push_back("input"); });
    scheduler->runOnEngineThread([] { g_log.push_back("posted"); });
    director->mainLoop(kFrame);
    EXPECT_EQ(g_log, (std::vector<std::string>{"posted", "input", "timer"}));

    // Paused: input still arrives, timers stand still.
    g_log.clear();
    // A pause stops timers but not the input pump, so the game can still receive the touch that
    // resumes it.
    director->pause();
    director->mainLoop(kFrame);
    EXPECT_EQ(g_log, (std::vector<std::string>{"input"}));
    director->resume();
}

// One director goes through the whole table, so each row starts from the state the rows before it
// left. Moving or removing a row can change what later rows expect.
TEST_F(DirectorTest, DeltaTimeRules) {
    struct Step {
        const char* what;
        void (*before)(Director*);
        float dt;
        float expected;
    };
    // The limit is 0.2 s: 0.5 becomes 0.2, while 0.19 passes unchanged. After a scene change the
    // next two long frames count as 1/60 s, and the third, again 0.5, is back to 0.2.
    const Step steps[] = {
        {"a normal frame", nullptr, kFrame, kFrame},
        {"a slow frame advances the game by the limit", nullptr, 0.5f, 0.2f},
        {"just under the limit", nullptr, 0.19f, 0.19f},
        {"a scene change: its own frame keeps its dt",
         [](Director* d) { d->replaceScene(ProbeScene::create("next")); }, 0.5f, 0.2f},
        {"the frame after it carried the loading: counts as one frame", nullptr, 0.5f, kFrame},
        {"and the one after that", nullptr, 0.5f, kFrame},
        {"then slow frames advance by the limit again", nullptr, 0.5f, 0.2f},
        {"first frame after a restart",
         [](Director* d) {
             // Stop and start together leave the loop running, but the next frame reports 0
             // instead of the time it was given.
             d->stopAnimation();
             d->startAnimation();
         },
         kFrame, 0.f},
        {"the next one", nullptr, kFrame, kFrame},
        {"first frame after a resume",
         [](Director* d) {
             // A pause and resume within one gap between frames has the same effect as a restart.
             d->pause();
             d->resume();
         },
         kFrame, 0.f},
    };
    for (const Step& s : steps) {
        if (s.before) s.before(director);
        director->mainLoop(s.dt);
        EXPECT_FLOAT_EQ(director->getDeltaTime(), s.expected) << s.what;
    }

    // Stopped: no tick at all.
    Node* node = Node::create();
    // The pool drops its reference at the end of the first frame below, so the test needs its own.
    node->retain();
    // The node is in no scene, so it is put on stage by hand; its timer would otherwise stand
    // still.
    node->onEnter();
    int fired = 0;
    node->schedule([&](float) { ++fired; }, "t");
    director->stopAnimation();
    director->mainLoop(kFrame);
    EXPECT_EQ(fired, 0);
    director->startAnimation();
    // The first frame after a start has a delta time of 0, and a timer with interval 0 fires in it
    // all the same.
    director->mainLoop(kFrame);
    EXPECT_EQ(fired, 1);
    // The node leaves the stage before the test gives up its reference, the reverse of the order
    // above.
    node->onExit();
    node->release();
}

TEST_F(DirectorTest, EndRunsTheHookAtTheEndOfTheFrame) {
    ProbeScene* scene = ProbeScene::create("s");
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    int ends = 0;
    director->setEndHook([&] {
        ++ends;
        g_log.push_back("end hook");
    });
    g_log.clear();
    // end is called from inside the tick, which comes before drawing. That the frame still draws
    // shows that end just sets a request, which is handled when the frame is over.
    scene->scheduleOnce([&](float) { director->end(); }, 0.f, "bye");
    director->mainLoop(kFrame);
    EXPECT_EQ(g_log, (std::vector<std::string>{"draw s", "end hook"}));
    // With a hook set, the hook decides what happens: the scene is neither exited nor cleaned up.
    EXPECT_EQ(director->getRunningScene(), scene);

    // With no hook the scene goes and the loop stops.
    director->setEndHook(nullptr);
    g_log.clear();
    // Called outside a frame this time; the request waits and the next frame is still drawn in
    // full.
    director->end();
    director->mainLoop(kFrame);
    EXPECT_EQ(g_log, (std::vector<std::string>{"draw s", "exit s", "cleanup s"}));
    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_FALSE(director->isAnimationRunning());
    EXPECT_EQ(ends, 1);
}

// No border means the larger of the two ratios is the scale, so the design area covers the frame
// and overhangs on one axis. For 1024 x 768 the ratios are about 0.75 and 1, so the scale is 1.
// The viewport is 1363 wide and starts at (1024 - 1363) / 2 = -169.5, and the visible part starts
// at 169.5 in design units.
TEST_F(DirectorTest, NoBorderResolutionMaths) {
    struct Case {
        Size frame;
        float scale;
        Rect viewport;
        Size visible;
        Vec2 origin;
    };
    // For 1920 x 1080 the width gives about 1.4087 and the height 1.40625, so the width wins. The
    // design height then covers about 1081.8 pixels, and the surplus of 1.8 is split between top
    // and bottom.
    const float wide = 1920.f / 1363.f;
    const Case cases[] = {
        {Size(1363.f, 768.f), 1.f, Rect(0.f, 0.f, 1363.f, 768.f), Size(1363.f, 768.f), Vec2(0.f, 0.f)},
        {Size(2726.f, 1536.f), 2.f, Rect(0.f, 0.f, 2726.f, 1536.f), Size(1363.f, 768.f), Vec2(0.f, 0.f)},
        {Size(1024.f, 768.f), 1.f, Rect(-169.5f, 0.f, 1363.f, 768.f), Size(1024.f, 768.f), Vec2(169.5f, 0.f)},
        {Size(1920.f, 1080.f), wide, Rect(0.f, (1080.f - 768.f * wide) / 2.f, 1920.f, 768.f * wide),
         Size(1363.f, 1080.f / wide), Vec2(0.f, (768.f - 1080.f / wide) / 2.f)},
    };
    for (const Case& c : cases) {
        GLView* view = GLView::create("test");
        view->setFrameSize(c.frame.width, c.frame.height);
        view->setDesignResolutionSize(1363.f, 768.f, ResolutionPolicy::NO_BORDER);
        // Each round hands the director a new view in place of the last one, and the visible area
        // read below is that of the new view.
        director->setOpenGLView(view);
        std::string what = std::to_string(c.frame.width) + " x " + std::to_string(c.frame.height);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scale) << what;
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scale) << what;
        const Rect& vp = view->getViewPortRect();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, 1e-3f) << what;
        EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, 1e-3f) << what;
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, 1e-3f) << what;
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, 1e-3f) << what;
        EXPECT_NEAR(director->getVisibleSize().width, c.visible.width, 1e-3f) << what;
        EXPECT_NEAR(director->getVisibleSize().height, c.visible.height, 1e-3f) << what;
        EXPECT_NEAR(director->getVisibleOrigin().x, c.origin.x, 1e-3f) << what;
        EXPECT_NEAR(director->getVisibleOrigin().y, c.origin.y, 1e-3f) << what;
        EXPECT_EQ(director->getWinSize(), Size(1363.f, 768.f)) << what;
        EXPECT_EQ(view->getFrameSize(), c.frame) << what;
    }
    // No frame runs in this test, so the pool has not been emptied and still holds its reference
    // to the last view.
    EXPECT_EQ(director->getOpenGLView()->getReferenceCount(), 2u) << "the pool and the director";
}

TEST_F(DirectorTest, MatrixStacksAndCoordinateFlips) {
    EXPECT_TRUE(director->getMatrix(MatrixStackType::MODELVIEW).isIdentity());
    // 2D projection: the design area maps onto clip space, y up.
    const Mat4& projection = director->getMatrix(MatrixStackType::PROJECTION);
    // The test sets no view, so 1363 x 768 is the design area the director has after a reset. Its
    // top right corner lands on (1, 1) in clip space.
    Vec3 topRight = projection.transformPoint(Vec3(1363.f, 768.f, 0.f));
    EXPECT_NEAR(topRight.x, 1.f, 1e-5f);
    EXPECT_NEAR(topRight.y, 1.f, 1e-5f);

    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadMatrix(MatrixStackType::MODELVIEW, Mat4::createTranslation(3.f, 4.f, 0.f));
    // The new matrix is applied to the point first: (1, 1) is scaled to (2, 2) and then moved to
    // (5, 6). The other order would give (8, 10).
    director->multiplyMatrix(MatrixStackType::MODELVIEW, Mat4::createScale(2.f, 2.f, 1.f));
    EXPECT_EQ(director->getMatrix(MatrixStackType::MODELVIEW).transformPoint(Vec2(1.f, 1.f)), Vec2(5.f, 6.f));
    director->popMatrix(MatrixStackType::MODELVIEW);
    EXPECT_TRUE(director->getMatrix(MatrixStackType::MODELVIEW).isIdentity());
    director->popMatrix(MatrixStackType::MODELVIEW);  // one too many: refused
    EXPECT_TRUE(director->getMatrix(MatrixStackType::MODELVIEW).isIdentity());

    // Both conversions subtract y from the height of 768: 0 becomes 768, and 700 becomes 68. x
    // stays as it is.
    EXPECT_EQ(director->convertToUI(Vec2(10.f, 0.f)), Vec2(10.f, 768.f));
    EXPECT_EQ(director->convertToGL(Vec2(10.f, 700.f)), Vec2(10.f, 68.f));
}

}  // namespace
}  // namespace engine

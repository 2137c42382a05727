/*
 * Feeds the physics shape loader property lists built as text, then checks what it stores and
 * which Box2D fixtures it makes. The builders nest: polygons or circle make a fixture entry, body
 * wraps entries under a name, and plist joins bodies with the metadata from ratio. A test writes
 * that text to a temporary directory, loads it with addShapesWithFile and attaches the named shape
 * to bodies of its own b2World. The loader comes from getInstance and outlives a test, so it is
 * reset on both sides of each one. Refusals are judged by captured log lines and by what stayed
 * unchanged in the loader.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/physics/PhysicsLoader.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"

namespace {

// Property-list text in the physics editor's layout, built from small pieces.
std::string plist(const std::string& metadata, const std::string& bodies) {
    // Both arguments are pasted in without escaping, so they must already be complete key and
    // value pairs.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "<key>metadata</key><dict>" +
           metadata + "</dict>\n<key>bodies</key><dict>" + bodies + "</dict>\n</dict>\n</plist>\n";
}
// The value is taken as text so that a case can pass "0" or "-32" to the loader exactly as
// written.
std::string ratio(const std::string& value) {
    return "<key>format</key><integer>1</integer><key>ptm_ratio</key><real>" + value + "</real>";
}
// The extra text lands in the same dict as the standard keys, so it must be whole key and value
// pairs too.
std::string material(const std::string& extra = "") {
    return "<key>filter_categoryBits</key><integer>1</integer><key>filter_maskBits</key><integer>65535</"
           "integer>"
           "<key>filter_groupIndex</key><integer>0</integer><key>friction</key><real>0.2</real>"
           "<key>density</key><real>2</real><key>restitution</key><real>0.5</real><key>isSensor</key><false/"
           ">" +
           extra;
}
// Makes one fixture entry however many polygons are passed: the outer list holds polygons, each
// inner list the points of one. The material is written once and shared by them.
std::string polygons(const std::vector<std::vector<std::string>>& list, const std::string& extra = "") {
    std::string text = "<dict>" + material(extra) +
                       "<key>fixture_type</key><string>POLYGON</string><key>polygons</key><array>";
    for (const auto& polygon : list) {
        text += "<array>";
        for (const std::string& p : polygon) text += "<string>" + p + "</string>";
        text += "</array>";
    }
    return text + "</array></dict>";
}
// Radius and position are in file units, which the loader divides by the ratio: a radius of 16 at
// ratio 32 becomes 0.5 m.
std::string circle(const std::string& radius, const std::string& position) {
    return "<dict>" + material() +
           "<key>fixture_type</key><string>CIRCLE</string><key>circle</key><dict><key>radius</key><real>" +
           radius + "</real><key>position</key><string>" + position + "</string></dict></dict>";
}
// Empty fixtures still give a well-formed body with an empty array, which is how a name without
// any entry is tested.
std::string body(const std::string& name, const std::string& fixtures,
                 const std::string& anchor = "{0.5,0.5}") {
    return "<key>" + name + "</key><dict><key>anchorpoint</key><string>" + anchor +
           "</string><key>fixtures</key><array>" + fixtures + "</array></dict>";
}

// Four points in counter-clockwise order, 64 units a side: 2 m at ratio 32.
const std::vector<std::string> kSquare = {"{0,0}", "{64,0}", "{64,64}", "{0,64}"};

// Gives each test an emptied loader, a private directory and a world with gravity of 10 downwards.
// The bodies belong to the world, which is a member and so is destroyed only after TearDown.
class PhysicsLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        loader = PhysicsLoader::getInstance();
        loader->reset();
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/mirel_physics_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        world = std::make_unique<b2World>(b2Vec2(0.f, -10.f));
        // Capture starts last, once nothing else in SetUp can fail and return early.
        engine::LogSink::setCapture(true);
    }
    void TearDown() override {
        engine::LogSink::setCapture(false);
        loader->reset();
        for (const std::string& name : files) std::remove(name.c_str());
        // rmdir removes only an empty directory, so the files have to be deleted first.
        rmdir(dir.c_str());
    }

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = dir + name;
        // The stream is a temporary that closes at the end of this statement, so the text is fully
        // on disk before the path goes to the loader.
        std::ofstream(path, std::ios::binary) << text;
        // A name written twice is listed twice; the second remove in TearDown then finds nothing
        // and its result is ignored.
        files.push_back(path);
        return path;
    }
    b2Body* makeBody(b2BodyType type, float x = 0.f, float y = 0.f) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        return world->CreateBody(&def);
    }
    // Box2D keeps fixtures in a linked list without a public count, so the list is walked.
    static int fixtureCount(const b2Body* body) {
        int n = 0;
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++n;
        return n;
    }

    PhysicsLoader* loader = nullptr;
    std::string dir;
    std::vector<std::string> files;
    std::unique_ptr<b2World> world;
};

TEST_F(PhysicsLoaderTest, CircleIsScaledByTheRatio) {
    ASSERT_TRUE(loader->addShapesWithFile(
        write("ball.plist", plist(ratio("32"), body("ball", circle("16", "{32,64}"))))));
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32.f);
    EXPECT_EQ(loader->getAnchorPointForShape("ball"), engine::Vec2(0.5f, 0.5f));
    b2Body* ball = makeBody(b2_dynamicBody);
    loader->addFixturesToBodyWithFilter(ball, "ball");
    ASSERT_EQ(fixtureCount(ball), 1);
    const b2Fixture* fixture = ball->GetFixtureList();
    ASSERT_EQ(fixture->GetType(), b2Shape::e_circle);
    const auto* shape = static_cast<const b2CircleShape*>(fixture->GetShape());
    // At ratio 32 the radius 16 gives 0.5, and the position {32,64} gives (1,2) below.
    EXPECT_FLOAT_EQ(shape->m_radius, 0.5f);
    EXPECT_FLOAT_EQ(shape->m_p.x, 1.f);
    EXPECT_FLOAT_EQ(shape->m_p.y, 2.f);
    // Friction and restitution come straight from material() and are not scaled by the ratio.
    EXPECT_FLOAT_EQ(fixture->GetFriction(), 0.2f);
    EXPECT_FLOAT_EQ(fixture->GetRestitution(), 0.5f);
}

TEST_F(PhysicsLoaderTest, EachPolygonOfAnEntryIsAFixtureWithTheEntrysMaterialAndFilter) {
    const std::vector<std::string> triangle = {"{0,0}", "{32,0}", "{0,32}"};
    const std::vector<std::string> other = {"{64,64}", "{96,64}", "{96,96}"};
    // One entry with three polygons: the test expects three fixtures that share the entry's
    // material, filter and callback value.
    ASSERT_TRUE(loader->addShapesWithFile(
        write("wall.plist",
              plist(ratio("32"), body("wall", polygons({kSquare, triangle, other},
                                                       "<key>userdataCbValue</key><integer>7</integer>"))))));
    const PhysicsShapeDef* def = loader->getShape("wall");
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->fixtures.size(), 3u);
    EXPECT_EQ(def->fixtures[0].callbackValue, 7);

    b2Body* first = makeBody(b2_staticBody);
    // The file says category 1; the 2 passed here has to win on every fixture.
    loader->addFixturesToBody(first, "wall", 2, 0xFFFF, 0);
    ASSERT_EQ(fixtureCount(first), 3);
    for (const b2Fixture* f = first->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_EQ(f->GetType(), b2Shape::e_polygon);
        EXPECT_FLOAT_EQ(f->GetDensity(), 2.f);
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
        EXPECT_FALSE(f->IsSensor());
        EXPECT_EQ(f->GetFilterData().categoryBits, 2);
        // The callback value 7 stays in the shape definition and is not handed on as Box2D user
        // data. The cast is there because GetUserData is not a const method.
        EXPECT_EQ(const_cast<b2Fixture*>(f)->GetUserData().pointer, 0u);
    }
    // The square became 2 x 2 metres.
    const auto* square = static_cast<const b2PolygonShape*>(def->fixtures[0].shape.get());
    EXPECT_EQ(square->m_count, 4);
    b2AABB box;
    // ComputeAABB adds the polygon's thin skin on each side, so the width comes out slightly above
    // 64 / 32 = 2, hence the tolerance.
    square->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
    EXPECT_NEAR(box.upperBound.x - box.lowerBound.x, 2.f, 0.05f);

    // The filter stays with the shape for later bodies.
    b2Body* second = makeBody(b2_staticBody);
    loader->addFixturesToBodyWithFilter(second, "wall");
    // The file's own category is 1, so a 2 here shows that the earlier addFixturesToBody call
    // changed the stored definition and not just the first body.
    EXPECT_EQ(second->GetFixtureList()->GetFilterData().categoryBits, 2);
}

TEST_F(PhysicsLoaderTest, ANameReadAgainTakesTheNewerShape) {
    ASSERT_TRUE(loader->addShapesWithFile(
        write("a.plist", plist(ratio("32"), body("piece", circle("16", "{0,0}"))))));
    // The second file changes the shape type, the ratio and the anchor of "piece", so leftovers of
    // the first would show.
    ASSERT_TRUE(loader->addShapesWithFile(write(
        "b.plist", plist(ratio("64"), body("piece", polygons({kSquare}), "{0,0}") + body("empty", "")))));
    const PhysicsShapeDef* piece = loader->getShape("piece");
    ASSERT_NE(piece, nullptr);
    // One fixture, not two: the newer entry replaces the older circle instead of being added to
    // it.
    ASSERT_EQ(piece->fixtures.size(), 1u);
    EXPECT_EQ(piece->fixtures[0].shape->GetType(), b2Shape::e_polygon);
    // The ratio is one value for the whole loader, so the file read last sets it.
    EXPECT_FLOAT_EQ(loader->getPtmRatio(), 64.f);
    EXPECT_EQ(loader->getShape("empty"), nullptr);  // no fixture entries, no shape
}

TEST_F(PhysicsLoaderTest, MalformedFilesAreRefusedWholeWithOneLogLine) {
    ASSERT_TRUE(loader->addShapesWithFile(
        write("good.plist", plist(ratio("32"), body("piece", circle("16", "{0,0}"))))));
    // Kept for its address: if a refused file had replaced the entry, the pointer found later
    // would differ.
    const PhysicsShapeDef* before = loader->getShape("piece");

    // A valid body placed in several of the bad files, in one of them ahead of the faulty body. If
    // a file were taken in part, "ok" would turn up in the loader.
    const std::string good = body("ok", polygons({kSquare}));
    // "why" must occur in the one line logged; an empty text means no file is written. Among the
    // shapes, the bow tie turns both ways, while the star turns the same way at every corner but
    // winds round twice, so comparing turn directions alone would let it through. The unreadable
    // points are expected to be refused as lying in the same place.
    struct Case {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"ratio 0", plist(ratio("0"), good), "ratio"},
        {"ratio negative", plist(ratio("-32"), good), "ratio"},
        {"ratio missing", plist("<key>format</key><integer>1</integer>", good), "ratio"},
        {"no metadata",
         "<plist version=\"1.0\"><dict><key>bodies</key><dict>" + good + "</dict></dict></plist>",
         "metadata"},
        {"no bodies",
         "<plist version=\"1.0\"><dict><key>metadata</key><dict>" + ratio("32") + "</dict></dict></plist>",
         "no bodies"},
        {"two points", plist(ratio("32"), good + body("piece", polygons({{"{0,0}", "{10,0}"}}))), "2 points"},
        {"nine points",
         plist(ratio("32"), body("piece", polygons({{"{0,0}", "{10,0}", "{20,5}", "{25,15}", "{25,25}",
                                                     "{15,35}", "{5,35}", "{-5,25}", "{-5,10}"}}))),
         "9 points"},
        {"dart (not convex)",
         plist(ratio("32"), body("piece", polygons({{"{0,0}", "{32,16}", "{64,0}", "{32,64}"}}))),
         "not convex"},
        {"bow tie", plist(ratio("32"), body("piece", polygons({{"{0,0}", "{64,64}", "{64,0}", "{0,64}"}}))),
         "not convex"},
        {"star",
         plist(ratio("32"),
               body("piece", polygons({{"{0,100}", "{59,-81}", "{-95,31}", "{95,31}", "{-59,-81}"}}))),
         "not convex"},
        {"points on a line", plist(ratio("32"), body("piece", polygons({{"{0,0}", "{32,32}", "{64,64}"}}))),
         "no area"},
        {"same point twice",
         plist(ratio("32"), body("piece", polygons({{"{0,0}", "{0,0}", "{64,0}", "{0,64}"}}))), "same place"},
        {"unreadable points", plist(ratio("32"), body("piece", polygons({{"0,0", "x", "{64"}}))),
         "same place"},
        {"not a number", plist(ratio("32"), body("piece", polygons({{"{nan,0}", "{64,0}", "{0,64}"}}))),
         "not a number"},
        {"circle without radius", plist(ratio("32"), body("piece", circle("0", "{0,0}"))), "no radius"},
        {"negative density",
         plist(ratio("32"),
               body("piece",
                    "<dict><key>density</key><real>-1</real><key>fixture_type</key><string>CIRCLE</string>"
                    "<key>circle</key><dict><key>radius</key><real>4</real></dict></dict>")),
         "negative density"},
        {"polygon entry without polygons",
         plist(ratio("32"), body("piece", "<dict><key>fixture_type</key><string>POLYGON</string></dict>")),
         "no polygons"},
        {"missing file", "", "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops earlier records, so that the count below covers this case alone.
        engine::LogSink::takeRecords();
        // Every case with text reuses the same path; opening the stream truncates what the
        // previous case wrote.
        const std::string file = c.text.empty() ? dir + "missing.plist" : write("bad.plist", c.text);
        EXPECT_FALSE(loader->addShapesWithFile(file));
        const std::vector<engine::LogRecord> lines = engine::LogSink::takeRecords();
        // Exactly one line: a fault must neither pass silently nor be reported again by an outer
        // step. It is an ASSERT because the next line reads element 0.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].message.find(c.why), std::string::npos) << lines[0].message;
        // All three checks look for traces of the refused file: "piece" is still the circle from
        // good.plist, "ok" never arrived and the ratio is still 32.
        EXPECT_EQ(loader->getShape("piece"), before);
        EXPECT_EQ(loader->getShape("ok"), nullptr);
        EXPECT_FLOAT_EQ(loader->getPtmRatio(), 32.f);
    }

    // A fixture type the loader does not know makes no fixture, and is no error.
    EXPECT_TRUE(loader->addShapesWithFile(write(
        "edge.plist",
        plist(ratio("32"), body("edge", "<dict><key>fixture_type</key><string>EDGE</string></dict>")))));
    // Unlike a body with no entries, which gives no shape at all, one whose entries are all of an
    // unknown type is stored with an empty fixture list.
    ASSERT_NE(loader->getShape("edge"), nullptr);
    EXPECT_TRUE(loader->getShape("edge")->fixtures.empty());
}

TEST_F(PhysicsLoaderTest, UnknownNamesAndBusyWorldsLeaveTheBodyAlone) {
    ASSERT_TRUE(loader->addShapesWithFile(
        write("ball.plist", plist(ratio("32"), body("ball", circle("16", "{0,0}"))))));
    b2Body* target = makeBody(b2_dynamicBody);
    engine::LogSink::takeRecords();
    // Two unknown names, a null body and an unknown anchor make four refused calls, each expected
    // to log one line, which gives the 4 below.
    loader->addFixturesToBody(target, "nothing", 1, 1, 0);
    loader->addFixturesToBodyWithFilter(target, "nothing");
    loader->addFixturesToBodyWithFilter(nullptr, "ball");
    EXPECT_EQ(loader->getAnchorPointForShape("nothing"), engine::Vec2::ZERO);
    EXPECT_EQ(engine::LogSink::takeRecords().size(), 4u);
    EXPECT_EQ(fixtureCount(target), 0);

    // Adding fixtures from a contact callback, while the world steps, is refused.
    struct Listener : b2ContactListener {
        PhysicsLoader* loader;
        b2Body* target;
        int calls = 0;
        // Box2D calls this in the middle of a step, when the world is locked and must not gain
        // fixtures.
        void BeginContact(b2Contact*) override {
            ++calls;
            loader->addFixturesToBodyWithFilter(target, "ball");
        }
    } listener;
    listener.loader = loader;
    listener.target = target;
    world->SetContactListener(&listener);
    // Both balls have radius 0.5 and their centres are 0.5 apart, less than the 1.0 at which they
    // would just touch, so they overlap and one step is enough to begin a contact.
    b2Body* a = makeBody(b2_dynamicBody, 0.f, 0.f);
    b2Body* b = makeBody(b2_dynamicBody, 0.5f, 0.f);
    loader->addFixturesToBodyWithFilter(a, "ball");
    loader->addFixturesToBodyWithFilter(b, "ball");
    // Clears the log before the step, so that the lines counted afterwards come from the callback.
    engine::LogSink::takeRecords();
    b2WorldStep(world.get(), 1.f / 60.f, 10, 10, 1);
    EXPECT_GE(listener.calls, 1);
    EXPECT_EQ(fixtureCount(target), 0);
    // Ties the log to the callback: one refusal line for each contact begun, however many there
    // were.
    EXPECT_EQ(engine::LogSink::countContaining("the world is stepping"), static_cast<size_t>(listener.calls));
    // The listener is a local and the world outlives it, so the world must not keep its address.
    world->SetContactListener(nullptr);
}

TEST_F(PhysicsLoaderTest, ABallDroppedOnAStaticBoxComesToRestOnIt) {
    ASSERT_TRUE(loader->addShapesWithFile(write(
        "stage.plist",
        plist(ratio("32"), body("floor", polygons({{"{-160,-16}", "{160,-16}", "{160,16}", "{-160,16}"}})) +
                               body("ball", circle("16", "{0,0}"))))));
    b2Body* floor = makeBody(b2_staticBody, 0.f, 0.f);  // top edge at y = 0.5 m
    loader->addFixturesToBodyWithFilter(floor, "floor");
    // The floor reaches 5 m to either side, so a ball at x = 0.2 cannot roll off the edge during
    // the test.
    b2Body* ball = makeBody(b2_dynamicBody, 0.2f, 4.f);
    loader->addFixturesToBodyWithFilter(ball, "ball");
    ASSERT_GT(ball->GetMass(), 0.f);
    // Six seconds of steps. The fall of 3 m takes about 0.8 s, and with restitution 0.5 the
    // bounces shrink by half each time and die out after roughly 1.5 s more, so the ball has long
    // been still.
    for (int i = 0; i < 60 * 6; ++i) b2WorldStep(world.get(), 1.f / 60.f, 10, 10, 1);
    // Resting on the top edge: centre half a metre above it, give or take Box2D's skin.
    EXPECT_NEAR(ball->GetPosition().y, 1.0f, 0.03f);
    EXPECT_NEAR(ball->GetLinearVelocity().Length(), 0.f, 0.05f);
    EXPECT_NEAR(ball->GetPosition().x, 0.2f, 0.05f);
}

}  // namespace

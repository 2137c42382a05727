/*
 * Checks which listeners hear an event, in which order, and what happens when listeners, nodes or
 * touches change in the middle of a dispatch. The touch tests are tables: each row sets up
 * listeners and hooks, plays a list of touch steps through a Harness and compares the joined log
 * with one expected line. The Harness works on the director's shared dispatcher, so its destructor
 * has to remove what the row left there. Touches are checked first with fixed priorities, then
 * together with scene nodes, then with touch objects made by hand. Keyboard and custom events
 * follow, the latter mostly on dispatchers of their own.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/events/CustomEventListener.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/KeyboardListener.h"
#include "engine/events/MultiTouchListener.h"
#include "engine/events/SingleTouchListener.h"
#include "engine/events/Touch.h"
#include "engine/node/Node.h"
#include "engine/node/Scene.h"

using namespace engine;
using Code = EventTouch::EventCode;

namespace {

// Puts a space between the parts and none at the ends, so that an expected log can be written as
// one string.
std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

// There is no default case, so a compiler can warn when an event code is added; the last return
// covers values outside the enum.
char letter(Code code) {
    switch (code) {
        case Code::BEGAN:
            return 'b';
        case Code::MOVED:
            return 'm';
        case Code::ENDED:
            return 'e';
        case Code::CANCELLED:
            return 'c';
    }
    return '?';
}

// Listeners that write "name.<b|m|e|c><touch id>" (one by one) or "name*<code>[ids]" (all at once)
// into one log, and can run a hook when they hear a given event ("A.b0" runs when A hears began of
// touch 0; "M*b" when M hears a began batch). It works on the director's dispatcher, the one nodes
// report their stage changes to, and leaves it as it found it.
struct Harness {
    // Bound once, when the harness is built, so the director has to be reset before that and not
    // during its life.
    EventDispatcher& dispatcher = *Director::getInstance()->getEventDispatcher();
    std::vector<std::string> log;
    // These two maps let hooks find a listener by name. They hold no reference; the list of made
    // listeners does that.
    std::map<std::string, SingleTouchListener*> single;
    std::map<std::string, MultiTouchListener*> multi;
    std::map<std::string, std::function<void(Harness&)>> hooks;
    std::vector<EventListener*> made;  // retained
    // The fingers that began through this harness and have not ended or been cancelled.
    std::set<int> down;
    Scene* scene = nullptr;
    std::map<std::string, Node*> nodes;  // retained

    // The listeners go first, so cancelling the touches that are still down can neither write to
    // the log nor set off a hook. The touches come before the scene, and the nodes are released
    // once the scene has left the stage. The pool is cleared last, to drop what the create calls
    // left in it.
    ~Harness() {
        for (EventListener* l : made) {
            // A hook may already have removed this listener, so the call has to do no harm for one
            // that is not registered.
            dispatcher.removeEventListener(l);
            l->release();
        }
        // A copy, because touches erases from the set while it goes through the ids.
        std::vector<int> left(down.begin(), down.end());
        if (!left.empty()) touches(Code::CANCELLED, left);
        if (scene) {
            scene->onExit();
            scene->release();
        }
        for (auto& entry : nodes) entry.second->release();
        AutoreleasePool::getInstance()->clear();
    }

    // A running scene holding the nodes; parent "" is the scene, "-" leaves the node off stage.
    struct NodeSpec {
        std::string name;
        std::string parent;
        int localZ = 0;
        float globalZ = 0.f;
        bool visible = true;
    };
    // A parent has to stand before its children in the list: at throws for a name that is not in
    // the map yet.
    void stage(const std::vector<NodeSpec>& specs) {
        scene = Scene::create();
        scene->retain();
        for (const auto& spec : specs) {
            Node* node = Node::create();
            // The harness keeps its own reference, so a hook may take a node out of the tree and
            // the pointer in the map stays valid.
            node->retain();
            node->setName(spec.name);
            node->setGlobalZOrder(spec.globalZ);
            node->setVisible(spec.visible);
            nodes[spec.name] = node;
            // Such a node is in the map and can have listeners, but it has no parent and never
            // enters the stage here.
            if (spec.parent == "-") continue;
            Node* parent = spec.parent.empty() ? scene : nodes.at(spec.parent);
            parent->addChild(node, spec.localZ);
        }
        // Entered after the tree is complete, so the nodes come on stage together with the scene.
        scene->onEnter();
    }
    Node* nodeOrScene(const std::string& name) { return name == "scene" ? scene : nodes.at(name); }
    // Gives up both the tree's and the harness's reference. The map entry is erased first, so the
    // destructor does not release the node a second time.
    void destroy(const std::string& name) {
        Node* node = nodes.at(name);
        nodes.erase(name);
        node->removeFromParent();
        node->release();
    }

    // Keys must match exactly. A hook runs each time its key comes up, not just the first time.
    void runHook(const std::string& key) {
        auto it = hooks.find(key);
        if (it != hooks.end()) it->second(*this);
    }

    // Every callback of the listener goes through one note function, so the log and the hooks see
    // the same keys. The result of began is fixed when the listener is made: claims is what it
    // returns for every touch.
    SingleTouchListener* makeSingle(const std::string& name, bool claims, bool swallows) {
        auto* l = SingleTouchListener::create();
        l->setSwallowTouches(swallows);
        // The name is captured by value, since the callbacks outlive this call.
        auto note = [this, name](Code code, Touch* t) {
            std::string key = name + "." + letter(code) + std::to_string(t->getID());
            // Logged before the hook runs, so whatever the hook sets off appears after the event
            // that caused it.
            log.push_back(key);
            runHook(key);
        };
        l->onTouchBegan = [note, claims](Touch* t, Event*) {
            note(Code::BEGAN, t);
            return claims;
        };
        l->onTouchMoved = [note](Touch* t, Event*) { note(Code::MOVED, t); };
        l->onTouchEnded = [note](Touch* t, Event*) { note(Code::ENDED, t); };
        l->onTouchCancelled = [note](Touch* t, Event*) { note(Code::CANCELLED, t); };
        single[name] = l;
        made.push_back(l);
        // The harness's own reference. Without it, a listener that a hook removes might be gone
        // when the destructor or a later hook uses it.
        l->retain();
        return l;
    }

    // Works like makeSingle, but writes one entry per batch. The log entry lists the touch ids and
    // the hook key leaves them out, so one hook covers batches of any size.
    MultiTouchListener* makeMulti(const std::string& name) {
        auto* l = MultiTouchListener::create();
        auto note = [this, name](Code code, const std::vector<Touch*>& touches) {
            std::string ids;
            for (Touch* t : touches) ids += (ids.empty() ? "" : ",") + std::to_string(t->getID());
            log.push_back(name + "*" + letter(code) + "[" + ids + "]");
            runHook(name + "*" + letter(code));
        };
        l->onTouchesBegan = [note](const std::vector<Touch*>& t, Event*) { note(Code::BEGAN, t); };
        l->onTouchesMoved = [note](const std::vector<Touch*>& t, Event*) { note(Code::MOVED, t); };
        l->onTouchesEnded = [note](const std::vector<Touch*>& t, Event*) { note(Code::ENDED, t); };
        l->onTouchesCancelled = [note](const std::vector<Touch*>& t, Event*) { note(Code::CANCELLED, t); };
        multi[name] = l;
        made.push_back(l);
        l->retain();
        return l;
    }

    // Sends one batch the way the platform does, as parallel arrays of ids and points. A hook may
    // call this in the middle of another batch: ending touch 0 from A.m0 logs A.e0 and M*e[0]
    // first, and the outer batch then goes on with M*m[0].
    void touches(Code code, const std::vector<int>& ids) {
        std::vector<Vec2> points;
        for (int id : ids) {
            // The place depends on the id alone, so touch 2 is at (20, 20) in every step; routing
            // here does not look at positions.
            points.emplace_back(10.f * id, 20.f);
            // Kept up to date before the dispatch, so the set is already right when a hook sends a
            // batch of its own.
            if (code == Code::BEGAN) down.insert(id);
            if (code == Code::ENDED || code == Code::CANCELLED) down.erase(id);
        }
        dispatcher.handleTouches(code, static_cast<int>(ids.size()), ids.data(), points.data());
    }
};

struct ListenerSpec {
    std::string name;
    // 0 is kept for scene-graph listeners, and the dispatcher refuses it as a fixed priority.
    int priority;  // fixed priority; never 0 here
    // What began returns. A listener that returns false hears no later event of that touch.
    bool claims;
    // Counts only together with a claim: a listener that swallows without claiming lets the touch
    // pass on.
    bool swallows;
};

struct Step {
    Code code;
    std::vector<int> ids;
};

// One row of the fixed-priority table. The steps are played in order on one dispatcher, and
// expected is the whole log of all steps, so an event that is missing or one too many fails the
// row.
struct RoutingCase {
    const char* title;
    std::vector<ListenerSpec> listeners;
    std::vector<std::string> multiListeners;  // all at once, fixed priority 1
    std::map<std::string, std::function<void(Harness&)>> hooks;
    std::vector<Step> steps;
    const char* expected;
};

}  // namespace

// Rows differ in one rule each, and most need two or three steps, since a claim made by began
// shows its effect only in the moves and ends after it. With A claiming, B claiming and
// swallowing, and C behind them, C does not even hear began, so the move goes to A and B alone.
TEST(EventDispatcherTouch, RoutesTouchesByPriorityClaimAndSwallow) {
    const RoutingCase cases[] = {
        {"fixed priorities run lowest first, ties in order of addition",
         {{"P3", 3, false, false},
          {"N1", -1, false, false},
          {"P1", 1, false, false},
          {"Q1", 1, false, false}},
         {},
         {},
         {{Code::BEGAN, {0}}},
         "N1.b0 P1.b0 Q1.b0 P3.b0"},
        {"a swallowing claim stops the pass; later events reach only the claimer",
         {{"A", -1, true, true}, {"B", 1, true, true}},
         {},
         {},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}, {Code::ENDED, {0}}},
         "A.b0 A.m0 A.e0"},
        {"a listener that does not claim hears only began",
         {{"A", -1, false, true}, {"B", 1, true, true}},
         {},
         {},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}, {Code::ENDED, {0}}},
         "A.b0 B.b0 B.m0 B.e0"},
        {"non-swallowing claimers share the touch in order",
         {{"A", -1, true, false}, {"B", 1, true, false}, {"C", 3, false, false}},
         {},
         {},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}, {Code::CANCELLED, {0}}},
         "A.b0 B.b0 C.b0 A.m0 B.m0 A.c0 B.c0"},
        {"a swallowing claimer further down stops moves after it",
         {{"A", -1, true, false}, {"B", 1, true, true}, {"C", 3, true, false}},
         {},
         {},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}},
         "A.b0 B.b0 A.m0 B.m0"},
        {"each touch of a batch is routed on its own; the claim ends with the touch",
         {{"A", -1, true, true}},
         {},
         {},
         {{Code::BEGAN, {0, 1}}, {Code::ENDED, {0}}, {Code::MOVED, {0, 1}}, {Code::ENDED, {1}}},
         "A.b0 A.b1 A.e0 A.m1 A.e1"},
        {"a began for a finger still down cancels the stale touch first",
         {{"A", -1, true, true}},
         {},
         {},
         {{Code::BEGAN, {0}}, {Code::BEGAN, {0}}, {Code::MOVED, {0}}},
         "A.b0 A.c0 A.b0 A.m0"},
        {"a listener removed during began is skipped at once",
         {{"A", -1, false, false}, {"B", 1, true, false}},
         {},
         {{"A.b0", [](Harness& h) { h.dispatcher.removeEventListener(h.single["B"]); }}},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}},
         "A.b0"},
        {"a claimer removed during a move loses its claim at once",
         {{"A", -1, true, false}, {"B", 1, true, false}},
         {},
         {{"A.m0", [](Harness& h) { h.dispatcher.removeEventListener(h.single["B"]); }}},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}, {Code::ENDED, {0}}},
         "A.b0 B.b0 A.m0 A.e0"},
        {"a listener that removes itself while claiming neither keeps nor swallows the touch",
         {{"A", -1, true, true}, {"B", 1, true, true}},
         {},
         {{"A.b0", [](Harness& h) { h.dispatcher.removeEventListener(h.single["A"]); }}},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}},
         "A.b0 B.b0 B.m0"},
        {"a listener added during a dispatch joins from the next event",
         {{"A", 1, false, false}},
         {},
         {{"A.b0",
           [](Harness& h) {
               // N gets priority -5, ahead of A, but the pass for touch 0 is already under way. It
               // has no claim on touch 0 either, so the move goes unheard and N first speaks at
               // N.b1.
               h.dispatcher.addEventListenerWithFixedPriority(h.makeSingle("N", true, false), -5);
           }}},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}, {Code::BEGAN, {1}}},
         "A.b0 N.b1 A.b1"},
        {"a listener removed and added again during a dispatch sits out the rest of it",
         {{"A", -1, false, false}, {"B", 1, false, false}},
         {},
         {{"A.b0",
           [](Harness& h) {
               // B is waiting for its turn when A takes it out and puts it back. It counts as new,
               // so it misses touch 0 and hears touch 1. Touch 1 runs the same key scheme with
               // A.b1, for which there is no hook.
               h.dispatcher.removeEventListener(h.single["B"]);
               h.dispatcher.addEventListenerWithFixedPriority(h.single["B"], 1);
           }}},
         {{Code::BEGAN, {0}}, {Code::BEGAN, {1}}},
         "A.b0 A.b1 B.b1"},
        {"a listener removed and added again keeps no claim from before",
         {{"A", -1, true, false}, {"B", 1, true, false}},
         {},
         {{"B.m0",
           [](Harness& h) {
               // A has already heard this move when B's hook replaces its registration. The claim
               // on touch 0 goes with the old registration, so the second move reaches B alone,
               // although A is listening again.
               h.dispatcher.removeEventListener(h.single["A"]);
               h.dispatcher.addEventListenerWithFixedPriority(h.single["A"], -1);
           }}},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}, {Code::MOVED, {0}}},
         "A.b0 B.b0 A.m0 B.m0 B.m0"},
        {"setSwallowTouches on a live claimer takes effect for its claimed touch",
         {{"A", -1, true, false}, {"B", 1, true, false}},
         {},
         {{"A.m0", [](Harness& h) { h.single["A"]->setSwallowTouches(true); }}},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}, {Code::MOVED, {0}}},
         "A.b0 B.b0 A.m0 A.m0"},
        {"setPriority moves a fixed listener for the next event",
         {{"A", -1, false, false}, {"B", 1, false, false}},
         {},
         {{"A.b0", [](Harness& h) { h.dispatcher.setPriority(h.single["A"], 2); }}},
         {{Code::BEGAN, {0}}, {Code::BEGAN, {1}}},
         "A.b0 B.b0 B.b1 A.b1"},
        {"a disabled listener is skipped and keeps its claim",
         {{"A", -1, true, false}, {"B", 1, true, false}},
         {},
         {{"B.b0", [](Harness& h) { h.single["A"]->setEnabled(false); }},
          {"B.m0", [](Harness& h) { h.single["A"]->setEnabled(true); }}},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}, {Code::ENDED, {0}}},
         "A.b0 B.b0 B.m0 A.e0 B.e0"},
        {"all-at-once listeners see every touch, swallowed ones included, after the one-by-one pass",
         {{"A", -1, true, true}, {"B", 1, true, true}},
         {"M", "K"},
         {},
         {{Code::BEGAN, {0, 1}}, {Code::MOVED, {1}}, {Code::ENDED, {0, 1}}},
         "A.b0 A.b1 M*b[0,1] K*b[0,1] A.m1 M*m[1] K*m[1] A.e0 A.e1 M*e[0,1] K*e[0,1]"},
        {"an all-at-once listener removed by another is skipped",
         {},
         {"M", "K"},
         {{"M*b", [](Harness& h) { h.dispatcher.removeEventListener(h.multi["K"]); }}},
         {{Code::BEGAN, {0}}, {Code::ENDED, {0}}},
         "M*b[0] M*e[0]"},
        {"a touch ended by a nested batch stays valid for the rest of the outer one",
         {{"A", -1, true, false}},
         {"M"},
         {{"A.m0", [](Harness& h) { h.touches(Code::ENDED, {0}); }}},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}, {Code::MOVED, {0}}},
         "A.b0 M*b[0] A.m0 A.e0 M*e[0] M*m[0]"},
        {"moves and ends of fingers that are not down are dropped",
         {{"A", -1, true, true}},
         {"M"},
         {},
         {{Code::MOVED, {4}}, {Code::ENDED, {4}}, {Code::BEGAN, {2}}, {Code::MOVED, {2, 4}}},
         "A.b2 M*b[2] A.m2 M*m[2]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Built anew for each row, so the destructor cancels fingers that a row left down and the
        // next row can use id 0 again.
        Harness h;
        h.hooks = c.hooks;
        // Added in the order of the row, which is what decides between listeners of equal priority
        // such as P1 and Q1.
        for (const auto& spec : c.listeners)
            h.dispatcher.addEventListenerWithFixedPriority(
                h.makeSingle(spec.name, spec.claims, spec.swallows), spec.priority);
        // All of these share priority 1 and so run in the order listed. They come after the
        // one-by-one listeners whatever the priorities are.
        for (const auto& name : c.multiListeners)
            h.dispatcher.addEventListenerWithFixedPriority(h.makeMulti(name), 1);
        for (const auto& step : c.steps) h.touches(step.code, step.ids);
        EXPECT_EQ(join(h.log), c.expected);
    }
}

namespace {

// For a listener on a node the priority is not used, and for an all-at-once listener neither
// claims nor swallows is.
struct SceneListenerSpec {
    std::string name;
    std::string node;  // "" for fixed priority
    int priority;
    bool claims;
    bool swallows;
    bool allAtOnce;
};

// Like RoutingCase, with a tree of nodes added. The harness builds the nodes before the listeners,
// since a listener is tied to a node by name.
struct SceneCase {
    const char* title;
    std::vector<Harness::NodeSpec> nodes;
    std::vector<SceneListenerSpec> listeners;
    std::map<std::string, std::function<void(Harness&)>> hooks;
    std::vector<Step> steps;
    const char* expected;
};

// scene -> a (z 0) -> a1 (z -1), a2 (z 1); scene -> c (z 0, after a); scene -> b (z 10).
// Drawn: scene, a1, a, a2, c, b.
const std::vector<Harness::NodeSpec> kTree = {
    {"a", "", 0}, {"c", "", 0}, {"b", "", 10}, {"a1", "a", -1}, {"a2", "a", 1}};

}  // namespace

// The topmost node is asked first, which is the drawing order read backwards. Children with a
// negative z are drawn before their parent and so are asked after it. Negative fixed priorities
// come before all nodes and positive ones after them.
TEST(EventDispatcherTouch, SceneGraphListenersFollowTheDrawOrderTopmostFirst) {
    // In the first row the tree is drawn scene, a1, a, a2, c, b, so the touch goes b, c, a2, a,
    // a1, scene. The two listeners on node a keep their order of addition. In the second row a
    // global z of 5 puts a1 on top of everything, and -1 puts c below even the scene, whose global
    // z is 0.
    const SceneCase cases[] = {
        {"negative fixed, then nodes from the topmost drawn down, then positive fixed",
         kTree,
         {{"P1", "", 1, false, false, false},
          {"S", "scene", 0, false, false, false},
          {"a", "a", 0, false, false, false},
          {"a1", "a1", 0, false, false, false},
          {"N", "", -1, false, false, false},
          {"c", "c", 0, false, false, false},
          {"a2", "a2", 0, false, false, false},
          {"b", "b", 0, false, false, false},
          {"a+", "a", 0, false, false, false},
          {"P3", "", 3, false, false, false}},
         {},
         {{Code::BEGAN, {0}}},
         "N.b0 b.b0 c.b0 a2.b0 a.b0 a+.b0 a1.b0 S.b0 P1.b0 P3.b0"},
        {"global z lifts or lowers a node across the whole tree",
         {{"a", "", 0}, {"c", "", 0, -1.f}, {"b", "", 10}, {"a1", "a", -1, 5.f}, {"a2", "a", 1}},
         {{"S", "scene", 0, false, false, false},
          {"a", "a", 0, false, false, false},
          {"a1", "a1", 0, false, false, false},
          {"c", "c", 0, false, false, false},
          {"a2", "a2", 0, false, false, false},
          {"b", "b", 0, false, false, false},
          {"N", "", -1, false, false, false},
          {"P1", "", 1, false, false, false}},
         {},
         {{Code::BEGAN, {0}}},
         "N.b0 a1.b0 b.b0 a2.b0 a.b0 S.b0 c.b0 P1.b0"},
        {"a swallowing node on top keeps the touch from nodes below and positive fixed; all-at-once "
         "listeners still see it",
         kTree,
         {{"N", "", -1, false, true, false},
          {"b", "b", 0, true, true, false},
          {"a", "a", 0, true, true, false},
          {"P1", "", 1, true, true, false},
          {"M", "a", 0, false, false, true}},
         {},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}, {Code::ENDED, {0}}},
         "N.b0 b.b0 M*b[0] b.m0 M*m[0] b.e0 M*e[0]"},
        {"nodes off stage and paused nodes are skipped; hidden ones are not",
         {{"a", "", 0}, {"h", "", 1, 0.f, false}, {"p", "", 2}, {"off", "-", 0}},
         {{"N", "", -1, false, false, false},
          {"a", "a", 0, false, false, false},
          {"h", "h", 0, false, false, false},
          {"p", "p", 0, false, false, false},
          {"off", "off", 0, false, false, false}},
         {{"N.b0", [](Harness& h) { h.nodes.at("p")->pause(); }},
          {"N.b1", [](Harness& h) { h.nodes.at("p")->resume(); }}},
         {{Code::BEGAN, {0}}, {Code::BEGAN, {1}}},
         "N.b0 h.b0 a.b0 N.b1 p.b1 h.b1 a.b1"},
        {"a node that leaves the stage during a dispatch is skipped from then on, claim included",
         {{"a", "", 0}, {"b", "", 1}},
         {{"b", "b", 0, true, false, false}, {"a", "a", 0, true, false, false}},
         {{"b.m0", [](Harness& h) { h.nodes.at("a")->removeFromParent(); }}},
         {{Code::BEGAN, {0}}, {Code::MOVED, {0}}, {Code::MOVED, {0}}, {Code::ENDED, {0}}},
         "b.b0 a.b0 b.m0 b.m0 b.e0"},
        {"destroying a node removes its listeners, also during a dispatch",
         {{"a", "", 0}, {"b", "", 1}},
         {{"b", "b", 0, true, false, false},
          {"a", "a", 0, true, false, false},
          {"M", "a", 0, false, false, true}},
         {{"b.b0", [](Harness& h) { h.destroy("a"); }}},
         {{Code::BEGAN, {0}}, {Code::ENDED, {0}}, {Code::BEGAN, {1}}},
         "b.b0 b.e0 b.b1"},
        {"the order follows z changes made between events",
         {{"a", "", 0}, {"b", "", 1}},
         {{"a", "a", 0, false, false, false}, {"b", "b", 0, false, false, false}},
         {{"a.b0", [](Harness& h) { h.nodes.at("b")->setLocalZOrder(-5); }}},
         {{Code::BEGAN, {0}}, {Code::BEGAN, {1}}},
         "b.b0 a.b0 a.b1 b.b1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Comes before the harness is built, so that the harness takes its dispatcher from a
        // director in its starting state.
        Director::getInstance()->resetForTests();
        {
            // The inner block ends the harness's life before the listener count is read below.
            Harness h;
            h.hooks = c.hooks;
            // The tree has to stand before the listeners are added, as they look up their nodes by
            // name.
            h.stage(c.nodes);
            for (const auto& spec : c.listeners) {
                // The cast gives both branches of the conditional one common type; pointers to two
                // sibling classes have none.
                EventListener* l = spec.allAtOnce ? static_cast<EventListener*>(h.makeMulti(spec.name))
                                                  : h.makeSingle(spec.name, spec.claims, spec.swallows);
                if (spec.node.empty())
                    h.dispatcher.addEventListenerWithFixedPriority(l, spec.priority);
                else
                    h.dispatcher.addSceneGraphListener(l, h.nodeOrScene(spec.node));
            }
            for (const auto& step : c.steps) h.touches(step.code, step.ids);
            EXPECT_EQ(join(h.log), c.expected);
        }
        // Nothing may stay registered, not even listeners whose node was destroyed or left the
        // stage during the row.
        EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), 0u);
    }
}

// Sends ready-made events past handleTouches, so the finger tracking by id is not involved and
// only the claims decide who hears what.
TEST(EventDispatcherTouch, EventsMadeByTheGameRouteByTouchObject) {
    Harness h;
    h.dispatcher.addEventListenerWithFixedPriority(h.makeSingle("A", true, true), 1);
    // These live on the stack with a reference count of 1. Each retain has to be matched by a
    // release before they go out of scope, which the counts below confirm.
    Touch first, second;
    first.setTouchInfo(5, 1, 1);
    second.setTouchInfo(5, 2, 2);  // same id, another touch: no claim on it
    EventTouch began(Code::BEGAN, {&first});
    // second comes first in the list and has the same id as first. A hears the move once, so the
    // claim is tied to the object and not to the number 5.
    EventTouch moved(Code::MOVED, {&second, &first});
    EventTouch ended(Code::ENDED, {&first});
    h.dispatcher.dispatchEvent(&began);
    h.dispatcher.dispatchEvent(&moved);
    h.dispatcher.dispatchEvent(&ended);
    // The same event is sent again and adds nothing to the log, because the ended event has
    // dropped the claim.
    h.dispatcher.dispatchEvent(&moved);  // the claim ended with the touch
    EXPECT_EQ(join(h.log), "A.b5 A.m5 A.e5");
    // Claims hold a reference only while they last: until the end, or until the claimer goes.
    EXPECT_EQ(first.getReferenceCount(), 1u);
    // The began event can be used again, and the claim it makes adds one reference to the touch.
    h.dispatcher.dispatchEvent(&began);
    EXPECT_EQ(first.getReferenceCount(), 2u);
    // Removing the claimer in the middle of a touch gives that reference back at once. The touches
    // are destroyed before the harness, so a claim left over would point to a dead object.
    h.dispatcher.removeEventListener(h.single["A"]);
    EXPECT_EQ(first.getReferenceCount(), 1u);
}

// Follows the listener's reference count through a removal from inside its own callback, where
// losing the last reference would destroy the function that is running.
TEST(EventDispatcherTouch, RemovedListenerLivesUntilTheDispatchReturns) {
    Harness h;
    auto* a = h.makeSingle("A", true, false);  // the harness holds one reference
    h.dispatcher.addEventListenerWithFixedPriority(a, 1);
    // Takes away the pool's reference from create, so the count of 2 is made up of the harness and
    // the dispatcher.
    AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(a->getReferenceCount(), 2u);
    unsigned int countInside = 0;
    h.hooks["A.b0"] = [&](Harness& hh) {
        hh.dispatcher.removeEventListener(a);
        // Read after the removal but still inside the dispatch. The listener already reports that
        // it is not registered, while the count has not dropped yet.
        countInside = a->getReferenceCount();
        EXPECT_FALSE(a->isRegistered());
    };
    h.touches(Code::BEGAN, {0});
    EXPECT_EQ(countInside, 2u);  // still held for the dispatch in progress
    // When the dispatch has returned, just the harness's reference is left.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(h.dispatcher.getListenerCount(), 0u);
}

TEST(EventDispatcherTouch, RefusedRegistrationsLeaveNothingBehind) {
    // A dispatcher of its own, so the count of 0 does not depend on what other code has registered
    // with the director's.
    EventDispatcher dispatcher;
    auto* listener = SingleTouchListener::create();
    dispatcher.addEventListenerWithFixedPriority(listener, 0);
    // A scene-graph listener without a node has no place in the drawing order, so this is refused
    // as well.
    dispatcher.addEventListenerWithSceneGraphPriority(listener, nullptr);
    dispatcher.addEventListenerWithFixedPriority(nullptr, 1);
    EXPECT_EQ(dispatcher.getListenerCount(), 0u);
    EXPECT_FALSE(listener->isRegistered());

    dispatcher.addFixedPriorityListener(listener, -2);
    // The second registration is ignored as a whole: the count stays at 1 and the priority at -2,
    // not 4.
    dispatcher.addEventListenerWithFixedPriority(listener, 4);  // already registered
    EXPECT_EQ(dispatcher.getListenerCount(), 1u);
    EXPECT_EQ(listener->getFixedPriority(), -2);
    dispatcher.setPriority(listener, 0);  // 0 would turn it into a scene-graph listener without a node
    EXPECT_EQ(listener->getFixedPriority(), -2);

    // A listener registered elsewhere is not removed by this dispatcher.
    EventDispatcher other;
    // The listener carries its registered state itself, so a dispatcher has to check that the
    // listener is its own before it clears that state.
    other.removeEventListener(listener);
    EXPECT_TRUE(listener->isRegistered());
    dispatcher.removeEventListener(listener);
    EXPECT_FALSE(listener->isRegistered());
    // The listener has just the pool's reference here, so this is what frees it, after it has been
    // unregistered.
    AutoreleasePool::getInstance()->clear();
}

// Keys follow the same order as touches: negative fixed, nodes from the top down, positive fixed.
// There is no claim and no swallowing, so one listener cannot keep a key from the next.
TEST(EventDispatcherKeyboard, EveryListenerHearsEveryKeyInOrder) {
    Director::getInstance()->resetForTests();
    Harness h;
    // The z values 5, 1 and 0 give the order dialog, hidden, bar. Being invisible does not silence
    // a node, but being off stage does, so away appears in neither log.
    h.stage({{"dialog", "", 5}, {"bar", "", 0}, {"hidden", "", 1, 0.f, false}, {"away", "-", 0}});
    // The priority is used just for listeners without a node. Each listener is retained and put on
    // the harness's list, so the destructor unregisters it along with the others.
    auto make = [&](const std::string& name, int priority, const std::string& node) {
        auto* l = KeyboardListener::create();
        // h is captured by reference and the name by value: the name ends with this call, while
        // the harness lives to the end of the test.
        l->onKeyPressed = [&h, name](EventKeyboard::KeyCode code, Event* e) {
            h.log.push_back(name + "+" + std::to_string(static_cast<int>(code)));
            EXPECT_TRUE(static_cast<EventKeyboard*>(e)->isPressed());
        };
        l->onKeyReleased = [&h, name](EventKeyboard::KeyCode code, Event*) {
            h.log.push_back(name + "-" + std::to_string(static_cast<int>(code)));
        };
        if (node.empty())
            h.dispatcher.addEventListenerWithFixedPriority(l, priority);
        else
            h.dispatcher.addSceneGraphListener(l, h.nodes.at(node));
        l->retain();
        h.made.push_back(l);
    };
    make("P2", 2, "");
    make("bar", 0, "bar");
    make("N1", -1, "");
    make("dialog", 0, "dialog");
    make("hidden", 0, "hidden");
    make("away", 0, "away");
    // This listener leaves onKeyPressed unset. The press must pass over it without calling an
    // empty function, and the release finds it between bar and P2, as its priority is 1.
    auto* onlyReleased = KeyboardListener::create();
    onlyReleased->onKeyReleased = [&h](EventKeyboard::KeyCode, Event*) { h.log.push_back("R"); };
    h.dispatcher.addEventListenerWithFixedPriority(onlyReleased, 1);
    onlyReleased->retain();
    h.made.push_back(onlyReleased);

    h.dispatcher.handleKey(EventKeyboard::KeyCode::KEY_BACK, true);
    // The numbers are the enum's own values, 6 for the back key and 18 for the menu key, so this
    // also pins those values.
    EXPECT_EQ(join(h.log), "N1+6 dialog+6 hidden+6 bar+6 P2+6");
    h.log.clear();
    h.dispatcher.handleKey(EventKeyboard::KeyCode::KEY_MENU, false);
    EXPECT_EQ(join(h.log), "N1-18 dialog-18 hidden-18 bar-18 R P2-18");
}

// Custom events are matched by name and delivered before dispatchCustomEvent returns, which is why
// a pointer to a local variable can serve as user data.
TEST(EventDispatcherCustom, SynchronousInOrderOfAdditionWithUserData) {
    EventDispatcher dispatcher;
    std::vector<std::string> log;
    int payload = 41;
    // The returned pointer is kept in order to remove this one listener later. The dispatcher
    // holds the listener in the meantime.
    CustomEventListener* first =
        dispatcher.addCustomEventListener("AsyncPreloadCompleteNotification", [&](EventCustom* e) {
            log.push_back("first");
            // User data is an untyped pointer, so sender and listener have to agree on the type.
            // Changes are made in the sender's own variable.
            ++*static_cast<int*>(e->getUserData());
        });
    // Priority does not reorder custom events; addition does.
    auto* second = CustomEventListener::create("AsyncPreloadCompleteNotification", [&](EventCustom* e) {
        log.push_back("second:" + std::to_string(*static_cast<int*>(e->getUserData())));
    });
    // With touches, -10 would put this listener first. Here it still runs after the one added
    // before it and therefore sees 42, the value already raised by one.
    dispatcher.addEventListenerWithFixedPriority(second, -10);
    dispatcher.addCustomEventListener("other", [&](EventCustom*) { log.push_back("other"); });

    dispatcher.dispatchCustomEvent("AsyncPreloadCompleteNotification", &payload);
    EXPECT_EQ(join(log), "first second:42");
    EXPECT_EQ(payload, 42);
    EXPECT_EQ(first->getEventName(), "AsyncPreloadCompleteNotification");

    log.clear();
    dispatcher.removeEventListener(first);
    dispatcher.dispatchCustomEvent("AsyncPreloadCompleteNotification", &payload);
    // An event that has no listeners is simply passed over.
    dispatcher.dispatchCustomEvent("nobody listens");
    EXPECT_EQ(join(log), "second:42");

    log.clear();
    // Removes by name what is left under it, here just the second listener. The one for the other
    // event stays and accounts for the final count of 1.
    dispatcher.removeCustomEventListeners("AsyncPreloadCompleteNotification");
    dispatcher.dispatchCustomEvent("AsyncPreloadCompleteNotification", &payload);
    dispatcher.dispatchCustomEvent("other");
    EXPECT_EQ(join(log), "other");
    EXPECT_EQ(dispatcher.getListenerCount(), 1u);
    // The listeners came from create calls that left references in the pool; clearing it keeps
    // them from lasting beyond the test.
    AutoreleasePool::getInstance()->clear();
}

// One callback removes a listener that is still waiting, adds a new one and sends another event,
// all during a single dispatch. The log of just two words shows that the removal works at once and
// the addition does not.
TEST(EventDispatcherCustom, ChangesDuringADispatchAndNestedEvents) {
    EventDispatcher dispatcher;
    std::vector<std::string> log;
    // Captured by reference, because the first callback is written before this listener exists. It
    // is set before the event is sent, so the callback finds the real pointer.
    CustomEventListener* third = nullptr;
    dispatcher.addCustomEventListener("tick", [&](EventCustom*) {
        log.push_back("first");
        // third is next in line and is skipped from this moment, although the dispatch had started
        // with it on the list.
        dispatcher.removeEventListener(third);
        // Has the same name as the event in progress and would be logged if the running dispatch
        // picked it up.
        dispatcher.addCustomEventListener("tick", [&](EventCustom*) { log.push_back("late"); });
        // A nested event sees the listeners as they stand now.
        dispatcher.dispatchCustomEvent("inner");
    });
    dispatcher.addCustomEventListener("inner", [&](EventCustom*) { log.push_back("inner"); });
    third = dispatcher.addCustomEventListener("tick", [&](EventCustom*) { log.push_back("third"); });
    dispatcher.dispatchCustomEvent("tick");
    EXPECT_EQ(join(log), "first inner");
    AutoreleasePool::getInstance()->clear();
}

// Listeners can also register under the plain text, so the test fixes the exact spelling and not
// just the constant.
TEST(EventDispatcherCustom, ComeToForegroundName) {
    EXPECT_STREQ(EventDispatcher::EVENT_COME_TO_FOREGROUND, "engine_come_to_foreground");
}

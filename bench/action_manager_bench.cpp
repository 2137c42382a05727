// One action pass over a busy screen: N nodes on stage, each running a looping move-and-turn
// sequence and an eased pulse, stepped at 1/60 s as the frame loop does.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/node/Node.h"

namespace {

using namespace engine;

void BM_ActionPass(benchmark::State& state) {
    Director::getInstance()->resetForTests();
    ActionManager* manager = Director::getInstance()->getActionManager();
    Node* root = Node::create();
    root->retain();
    root->onEnter();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Node* node = Node::create();
        root->addChild(node);
        node->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(40, 0)),
                                                               RotateBy::create(0.3f, 90.f),
                                                               MoveBy::create(0.5f, Vec2(-40, 0)), nullptr)));
        node->runAction(RepeatForever::create(Sequence::create(
            EaseSineOut::create(ScaleTo::create(0.4f, 1.2f)), EaseSineIn::create(ScaleTo::create(0.4f, 1.f)),
            DelayTime::create(0.2f), nullptr)));
    }
    AutoreleasePool::getInstance()->clear();
    for (auto _ : state) manager->update(1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * count * 2);
    root->onExit();
    root->release();
    Director::getInstance()->resetForTests();
}
BENCHMARK(BM_ActionPass)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();

// Studio timelines: read, bound to a small node tree by action tag, and played.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHost.h"
#include "engine/json/Json.h"
#include "engine/node/Node.h"
#include "engine/sprites/Sprite.h"
#include "framework/layout/RZActionTimeline.h"

namespace {

// Nodes tagged 0 to 15 (as layouts tag them through their user data), sprites and plain nodes.
engine::Node* makeTree() {
    // The root is returned without a retain of its own; the caller retains the tree while it plays
    // and releases it afterwards.
    engine::Node* root = engine::Node::create();
    for (intptr_t tag = 0; tag < 16; ++tag) {
        engine::Node* child =
            tag % 2 ? static_cast<engine::Node*>(engine::Sprite::create()) : engine::Node::create();
        // The number itself is stored in the pointer, so child 5 carries the value 5 and nothing
        // is allocated or needs freeing.
        child->setUserData(reinterpret_cast<void*>(tag));
        root->addChild(child);
    }
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzhost::quietLogs();
    fuzzhost::bootEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs above 1048576 bytes are skipped, which also keeps the size well inside the range of
    // the int it is cast to below.
    if (size > (1u << 20)) return 0;
    Json* root = Json_createWithLength(reinterpret_cast<const char*>(data), static_cast<int>(size));
    // A whole layout file, or only its "Content".
    Json* content = Json_getItem(Json_getItem(root, "Content"), "Content");
    // Without a nested "Content" the root itself is read as the timeline's content, so both input
    // shapes reach the same parser.
    RZActionTimeline* timeline = RZActionTimeline::createActionTimeline(content ? content : root);
    if (timeline) {
        engine::Node* tree = makeTree();
        tree->retain();
        RZActionTimeline* play = timeline->clone();
        if (play) {
            play->gotoFrame(tree, 0);
            play->gotoFrameAndPlay(0, true);
            // Eight steps of 0.1 advance the looping playback by 0.8 in total.
            for (int i = 0; i < 8; ++i) play->step(0.1f);
            Json* list = Json_getItem(content ? content : root, "AnimationList");
            // Names come straight from the input, so they may be empty, repeated or unknown to the
            // timeline; a missing one becomes an empty string.
            for (Json* info = list ? list->child : nullptr; info; info = info->next) {
                const char* name = Json_getString(info, "Name", "");
                play->getAnimationDuration(name);
                play->removeOtherAnimationTimeline(name, true);
                if (play->play(name, false))
                    for (int i = 0; i < 4; ++i) play->step(0.1f);
            }
            play->stop();
        }
        tree->release();
    }
    // The tree is disposed of last because the loop above walks its items and uses strings read
    // from them.
    Json_dispose(root);
    fuzzhost::afterInput();
    return 0;
}

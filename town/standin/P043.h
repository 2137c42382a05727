#pragma once

#include "core/scene/PBase.h"

// A plain home page until the real one comes: a title and a play button that opens the town map.
class P043 : public PBase {
public:
    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    P043() = default;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    GameNumber getGameNumber() const override { return 15; }

private:
    void onPlayClick();
};

#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../FrameworkStage.h"
#include "engine/files/FileUtils.h"
#include "engine/label/Label.h"
#include "engine/node/Node.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "framework/buttons/RZButton.h"
#include "framework/layout/RZActionTimeline.h"
#include "framework/layout/RZLayerJson1x.h"
#include "framework/layout/RZLayerJson2x.h"
#include "framework/scroll/RZScrollLayer.h"
#include "framework/skeleton/RZSkeletonAnimation.h"
#include "framework/sprites/RZSpriteImageView.h"

// The stage with the layout fixtures (and the skeleton fixtures they name) on the search path and
// the few solid pictures they use.
class LayoutStage : public FrameworkStage {
protected:
    void SetUp() override {
        FrameworkStage::SetUp();
        if (IsSkipped()) return;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->addSearchPath(std::string(MIREL_FIXTURES_DIR) + "/layout/");
        files->addSearchPath(std::string(MIREL_FIXTURES_DIR) + "/");
        writeImages({{"img/red.png", 8, 8, {255, 0, 0, 255}},
                     {"img/blue.png", 6, 4, {0, 0, 255, 255}},
                     {"img/green.png", 16, 12, {0, 255, 0, 255}},
                     {"img/green_s.png", 16, 12, {0, 128, 0, 255}}});
    }

    // The layout on the running scene, so its actions step with the frames.
    template <typename T>
    T* show(T* layer) {
        if (layer) scene->addChild(layer);
        return layer;
    }
};

// One line per node of the tree under `node` (children only, in child order): kind, name, position,
// content size, local z-order, colour, opacity and visibility.
inline std::string kindOf(engine::Node* n) {
    if (dynamic_cast<RZLayerJson2x*>(n)) return "layout2x";
    if (dynamic_cast<RZLayerJson1x*>(n)) return "layout1x";
    if (dynamic_cast<RZButton*>(n)) return "button";
    if (dynamic_cast<RZSpriteImageView*>(n)) return "imageview";
    if (dynamic_cast<RZSprite*>(n)) return "sprite";
    if (auto* scroll = dynamic_cast<RZScrollLayer*>(n)) {
        if (scroll->isPageMode()) return scroll->isHScrollbox() ? "hpages" : "vpages";
        return scroll->isHScrollbox() ? "hscroll" : "vscroll";
    }
    if (dynamic_cast<RZLayer*>(n)) return "layer";
    if (dynamic_cast<engine::Label*>(n)) return "label";
    if (dynamic_cast<RZSkeletonAnimation*>(n)) return "skeleton";
    if (dynamic_cast<engine::ParticleSystemQuad*>(n)) return "particle";
    return "node";
}

inline void dumpInto(std::ostringstream& out, engine::Node* node, int depth) {
    for (engine::Node* n : node->getChildren()) {
        const engine::Color3B c = n->getColor();
        // A label's size comes from the font the machine has, not from the layout.
        char size[64] = "text";
        if (!dynamic_cast<engine::Label*>(n)) {
            std::snprintf(size, sizeof size, "(%.2f,%.2f)", n->getContentSize().width,
                          n->getContentSize().height);
        }
        char line[512];
        std::snprintf(line, sizeof line,
                      "%*s%s \"%s\" pos=(%.2f,%.2f) size=%s z=%d color=(%d,%d,%d) opacity=%d visible=%d\n",
                      depth * 2, "", kindOf(n).c_str(), n->getName().c_str(), n->getPositionX(),
                      n->getPositionY(), size, n->getLocalZOrder(), c.r, c.g, c.b, n->getOpacity(),
                      n->isVisible() ? 1 : 0);
        out << line;
        dumpInto(out, n, depth + 1);
    }
}

inline std::string dumpTree(engine::Node* root) {
    std::ostringstream out;
    dumpInto(out, root, 0);
    return out.str();
}

// The committed dump of that name; MIREL_UPDATE_DUMPS=1 rewrites it from `actual` instead.
inline std::string expectedDump(const std::string& name, const std::string& actual,
                                const std::string& folder = std::string(MIREL_SOURCE_DIR) +
                                                            "/tests/framework/layout/expected/") {
    const std::string path = folder + name;
    if (std::getenv("MIREL_UPDATE_DUMPS")) {
        std::ofstream(path) << actual;
        return actual;
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/*
 * Builds an animation from numbered image files and runs it on the sprite as an action. initAni
 * has to come before the playAni that takes flags, which otherwise only stops what is running.
 * Both playAni versions stop the previous animation first and mark the new action with
 * kAniActionTag, so stopAni can find it without touching the sprite's other actions.
 */
#include "framework/sprites/RZSpriteAni.h"

#include <vector>

#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/RepeatForever.h"
#include "engine/director/Director.h"
#include "engine/sprites/SpriteFrame.h"
#include "engine/textures/Texture2D.h"
#include "engine/textures/TextureCache.h"
#include "framework/utils/RZUtils.h"

RZSpriteAni* RZSpriteAni::create(const std::string& file) {
    auto* sprite = new RZSpriteAni();
    if (sprite->initWithFile(file, true)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

RZSpriteAni::~RZSpriteAni() {
    if (_animation) _animation->release();
}

void RZSpriteAni::initAni(const std::string& prefix, int count, float delayPerUnit, unsigned loops,
                          bool restoreOriginalFrame, int firstNumber, int digits) {
    // Comes before the release, so no action is still playing the old animation when it is let go.
    stopAllActions();
    if (_animation) {
        _animation->release();
        _animation = nullptr;
    }
    engine::TextureCache* cache = engine::Director::getInstance()->getTextureCache();
    char** names = RZUtils::createFileList(prefix.c_str(), count, firstNumber, digits);
    std::vector<engine::SpriteFrame*> frames;
    for (int i = 0; i < count; ++i) {
        engine::Texture2D* texture = cache->addImage(names[i]);
        // With a count of 5 and one unreadable file the animation gets 4 frames, and no gap marks
        // the missing one.
        if (!texture) continue;
        const engine::Rect whole(0.f, 0.f, static_cast<float>(texture->getPixelsWide()),
                                 static_cast<float>(texture->getPixelsHigh()));
        frames.push_back(engine::SpriteFrame::createWithTexture(texture, whole));
    }
    RZUtils::deleteFileList(names, count);
    _animation = engine::Animation::createWithSpriteFrames(frames, delayPerUnit, loops);
    _animation->setRestoreOriginalFrame(restoreOriginalFrame);
    // Keeps the animation for later playAni calls; the next initAni or the destructor gives the
    // hold back.
    _animation->retain();
}

void RZSpriteAni::playAni(bool loop, bool restore, bool reverse) {
    stopAni(restore);
    if (!_animation) return;
    engine::ActionInterval* animate = engine::Animate::create(_animation);
    if (!animate) return;
    // Reversed before the wrapping, so each round of the loop runs backwards.
    if (reverse) animate = animate->reverse();
    engine::Action* action =
        loop ? static_cast<engine::Action*>(engine::RepeatForever::create(animate)) : animate;
    // The tag goes on the outermost action, the one that is run, because stopActionByTag looks for
    // that one.
    action->setTag(kAniActionTag);
    runAction(action);
}

void RZSpriteAni::playAni(engine::Action* action, bool restore) {
    stopAni(restore);
    if (!action) return;
    // Overwrites any tag the caller had set.
    action->setTag(kAniActionTag);
    runAction(action);
}

void RZSpriteAni::stopAni(bool restore) {
    stopActionByTag(kAniActionTag);
    if (restore) restoreToOriginalFrame();
}

void RZSpriteAni::restoreToOriginalFrame() {
    // Loads whatever name is recorded now, which after a suffix swap is the variant.
    initWithFile(_spriteFileName, true);
}

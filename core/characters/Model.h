#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/layers/RZLayer.h"

class RZSkeletonAnimation;
class RZSprite;
class ThoughtBubble;

// A character of the town on its skeleton, taken from the shared character layout. Number 0 is the
// hero Vimsy, who walks, runs and dresses up; 1 to 13 are the customers whose buildings break.
// Each exists in a front view (type 0) and a side view (type 1).
//
// The class keeps the characters' idle and reaction rules, their voices ("<name>:<sound>" keys),
// the rate limit on calls for help, and the hero's dress-up choice, stored under
// "<name>_cloth_select_part" and put on the skeleton through the dress-up table.
class Model : public RZLayer {
public:
    enum ModelType { kFront = 0, kSide = 1 };
    // 0 no facing (front view), 1 natural, 2 mirrored.
    enum Towards { kNoTowards = 0, kNatural = 1, kMirrored = 2 };

    static constexpr const char* kLayoutFile = "game/json/Model.json";
    static constexpr int64_t kHelpIntervalMs = 7000;

    static Model* createVimsy(int modelType);
    static Model* createModel(int number, int modelType);
    ~Model() override;

    // False when the layer cannot be made, the number is not a character's, or the layout lacks
    // the character's layer or skeleton.
    bool initModel(int number, int modelType);

    virtual int getModelNo() const { return _number; }
    virtual const char* getModelName() const { return _name; }
    virtual RZSkeletonAnimation* getSkeleton() const { return _skeleton; }
    virtual ThoughtBubble* getBubble() const { return _bubble; }
    virtual bool isNoSpecial() const { return _noSpecial; }
    virtual void setNoSpecial(bool noSpecial) { _noSpecial = noSpecial; }
    virtual RZSprite* getClothBubble() const { return _clothBubble; }
    int getModelType() const { return _modelType; }
    int getTowards() const { return _towards; }
    RZSprite* getPaster() const { return _paster; }
    RZSprite* getMoney() const { return _money; }

    // The character's name, or null outside 0 to 13.
    static const char* nameOf(int number);

    void onEnter() override { RZLayer::onEnter(); }
    void onEnterTransitionDidFinish() override { RZLayer::onEnterTransitionDidFinish(); }

    // Side view: 1 natural, 2 mirrored (other values are kept and change nothing). The front view
    // always faces the player.
    void setTowards(int towards);

    // ---- Animations on track 0 and voices
    void playSkeletonAniRun();
    void playSkeletonAniWalk();
    void playSkeletonAniYummy();
    void playSkeletonAniIdle();
    // A call for help: false when help is already playing or the character has none. The voice
    // and the animation come at most once per 7,000 ms and only when the voice plays; true then
    // and also while waiting.
    bool playSkeletonAniHelp(bool alternative);
    void playSkeletonAniHappy(bool withVoice);
    // Plays "<name>:<sound>"; the seconds the played effect lasts, or the engine's unknown time.
    float playSkeletonSound(const char* sound);

    // ---- Marks of the side-view hero (nothing for anyone else)
    void showPaster(int sticker);
    // The sticker drops onto the hero; the seconds it takes, 0 when nothing runs.
    float runPasterAction();
    engine::Node* getClonePasterToNode(engine::Node* node);
    void showCost();
    void showClothBubble();
    void hideClothBubble();

    // ---- Dress-up (the hero: parts 0 cloth, 1 hat, 2 head, 3 item, items 0 to 8 or -1)
    int getClothPartCount() const;
    int getClothPartSubitemCount() const;
    int getClothSelectPartId(int part) const;
    const std::vector<int>& getSelectedItems() const { return _selectedItems; }
    const std::vector<std::string>& getClothPartNames() const { return _clothPartNames; }
    void getClothSelectPart();
    void saveClothSelectPart();
    void loadClothes();
    void changeCloth(int part, int item);
    void takeOffCloth(int part);
    static bool isChangedCloth(int number);
    void setClothNeedPart();
    // Puts on, or takes off, every dress-up row under the key prefix.
    void changeList(const std::string& prefix);
    void takeOffList(const std::string& prefix);
    static std::string getModelClothSaveString(int number);

private:
    Model() = default;

    bool isSideHero() const { return _number == 0 && _modelType == kSide; }
    void onAnimationComplete(int trackIndex);
    char viewLetter() const { return _modelType == kSide ? 'S' : 'F'; }
    std::string partPrefix(int part) const;

    int _modelType = kFront;
    int _towards = kNoTowards;
    int _number = 0;
    const char* _name = "";
    RZSkeletonAnimation* _skeleton = nullptr;
    ThoughtBubble* _bubble = nullptr;
    bool _noSpecial = false;
    int64_t _lastHelpTime = 0;
    bool _helpedOnce = false;
    std::vector<std::string> _clothPartNames;
    std::vector<int> _selectedItems;
    RZSprite* _paster = nullptr;
    RZSprite* _money = nullptr;
    RZSprite* _clothBubble = nullptr;
};

#pragma once

#include <vector>

#include "core/scene/PBase.h"
#include "engine/math/Vec2.h"
#include "games/p006/LightStroke.h"

namespace engine {
class Action;
class Touch;
class Node;
}  // namespace engine
class RZLayer;
class RZLayerJson;
class RZSkeletonAnimation;
class RZSprite;
class RZTouchEvent;
class TQModalDialogEx;

// One entry of the bag of belt pieces.
struct _TETRIS {
    int shape;   // 0 one cell, 1 two cells
    int colour;  // 0 to 4, the board row it belongs to
};

// The UFO repair game. The crashed UFO's circuit board has lost cells in every row: the player
// drags circuit chips off a conveyor belt onto the gaps of their colour's row. A screen then shows
// three pictures of four lights in turn; each one drawn in one stroke becomes a rune. Back at the
// UFO the runes fill its three holes, the mended UFO shows, and its button sends it home.
class P006 : public PBase {
public:
    static constexpr int kRows = 5;
    static constexpr int kColumns = 6;
    static constexpr int kBagSize = 40;
    // Between the centres of two board cells, so half of a two-cell chip.
    static constexpr float kCellHalfStep = 60.f;

    static engine::Node* createSceneNode(void* data);
    static void asyncLoadSceneResource();

    P006() = default;
    ~P006() override;

    GameNumber getGameNumber() const override { return 6; }
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void gameInsideTransitionFinish() override;

    // The chip code kept in a belt piece's user tag: colour + 10 x size.
    static int setData(int size, int colour) { return colour + size * 10; }
    static int getTetrisNumber(int code) { return code / 10; }
    static int getColorIndex(int code) { return code % 10; }

    // What a player can see the game is at, for tests.
    int getStep() const { return _step; }
    RZLayerJson* getPopupLayout() const { return _popupLayout; }
    TQModalDialogEx* getPopupDialog() const { return _popupDialog; }
    RZSprite* getBoardCell(int row, int column) const { return _cells[row][column]; }
    bool isGap(int row, int column) const;
    RZSprite* getLight(int row, int column) const { return _lights[row][column]; }
    const std::vector<RZSprite*>& getBeltPieces() const { return _beltPieces; }
    const std::vector<int>& getPictureList() const { return _pictureList; }
    const std::vector<int>& getChosenPictures() const { return _chosenPictures; }
    int getCurrentPicture() const { return _currentPicture; }
    bool getIsDrawLine() const { return _drawEnabled; }
    bool isHintRunning() const { return _hintAction != nullptr; }
    const std::vector<RZSprite*>& getDoneRunes() const { return _doneRunes; }
    size_t getLineCount() const { return _lineSprites.size(); }
    bool isTakeAllowed() const { return _mayTake; }

private:
    // ---- Set-up and entry (P006.cpp)
    void initSceneData();
    void initPopupData();
    void initChangeSkin();
    void initLight();
    void initRandomDownTetris();
    void initScreen();
    void initTransport();
    void playBrokenAni();
    void stopBrokenAni();
    void entryFade();
    static void shuffle(std::vector<int>& list);
    static void shuffle(std::vector<_TETRIS>& list);
    static RZSprite* _changeSprite(RZSprite* sprite, int colour);

    // ---- Board and belt (P006Belt.cpp)
    void screenTip(engine::Node* node);
    void startBelt();
    void startDownRandomTetris();
    void openBelt();
    void addOneTetrisToTransport();
    void cleanAllRandomTetris();
    bool isCurrentLessColor(int colour) const;
    void showColorTetris(int size, int colour);
    bool isTetrisNumber(int row, int column, int extra) const;
    bool isTetrisMatchRight(RZSprite* piece, int& outRow, int& outColumn, int& outExtra) const;
    void hideAllTipTetris();
    bool isTetrisCompleteMatch() const;
    bool onTetrisTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onTetrisWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onTetrisTouchEnded(engine::Node* node, RZTouchEvent* event);
    void placePiece(RZSprite* piece, int row, int column, int extra);
    void dropMissedPiece(RZSprite* piece);
    void forgetBeltPiece(RZSprite* piece);
    void boardFull();
    RZLayer* templateOf(int size) const { return _templates[size - 1]; }

    // ---- Light drawing (P006Drawing.cpp)
    void showScreen();
    void randomShowHintPic(int picture);
    void showLight(int picture);
    void gotoNextHintPic();
    void setIsDrawLine(bool flag);
    void threeMisTip();
    void stopTip();
    void playDrawLineTipParticle(int picture);
    bool isTouchLight(engine::Touch* touch, RZSprite*& light, int& index) const;
    RZSprite* addNewLine(RZSprite* light);
    void setLineLengthAndAngle(const engine::Vec2& from, const engine::Vec2& to, RZSprite* line) const;
    engine::Vec2 inPopup(const engine::Vec2& world) const;
    bool onPopSceneTouchAble(engine::Node* node, RZTouchEvent* event);
    bool onPopSceneWillMoveTo(engine::Node* node, RZTouchEvent* event);
    void onPopSceneTouchEnded(engine::Node* node, RZTouchEvent* event);
    void playLightReachedSounds();
    void reachLight(RZSprite* light);
    void errorLight();
    void completeLine();
    static void playNodeTip(engine::Node* node);

    // ---- Runes, homecoming and departure (P006Runes.cpp)
    void completePicMoveToVec();
    void runeToCup(RZSprite* rune);
    void ufoFly();
    void homecoming();
    void runeFlight(int index);
    void showMendedUfo();
    void onButtonClick(engine::Node* node, RZTouchEvent* event);

    int _step = 0;
    RZLayer* _brokenUfo = nullptr;
    RZSprite* _ufo = nullptr;
    RZSkeletonAnimation* _ufoFly = nullptr;
    RZLayerJson* _popupLayout = nullptr;
    TQModalDialogEx* _popupDialog = nullptr;
    RZSprite* _cells[kRows][kColumns] = {};
    RZSprite* _lights[kRows][kColumns] = {};
    std::vector<RZSprite*> _fallenCells;  // retained
    std::vector<RZSprite*> _pictureHints;
    RZSprite* _screen = nullptr;
    engine::Node* _beltArea = nullptr;
    RZSprite* _belt1 = nullptr;
    RZSprite* _belt2 = nullptr;
    RZLayer* _beltLayer = nullptr;
    RZLayer* _templates[2] = {};
    RZSprite* _templateParts[2][5][3] = {};
    std::vector<RZSprite*> _beltPieces;  // retained

    std::vector<RZSprite*> _currentLights;
    std::vector<RZSprite*> _lineSprites;
    RZSprite* _lineTemplate = nullptr;
    RZSprite* _currentLine = nullptr;
    engine::Vec2 _lastPoint;
    engine::Vec2 _touchPoint;
    bool _stroking = false;
    RZSprite* _startLight = nullptr;
    int _currentPicture = 0;

    int _bagIndex = 0;
    std::vector<_TETRIS> _bag;
    bool _mayTake = true;

    int _lastLightIndex = -1;
    std::vector<int> _pictureList;
    bool _drawEnabled = false;
    // Bumped whenever an attempt ends, so that a delayed wake-up asked for before it is dropped.
    int _drawWakeToken = 0;
    engine::Action* _hintAction = nullptr;
    RZSprite* _hintCarrier = nullptr;
    LightStroke _stroke;

    std::vector<RZLayer*> _runeIcons;  // retained
    std::vector<int> _chosenPictures;
    int _cupCounter = 0;
    std::vector<RZSprite*> _doneRunes;  // retained
    int _lightSoundCounter = 0;
    RZSprite* _button = nullptr;
};

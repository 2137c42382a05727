#pragma once

#include <functional>

#include "framework/layers/RZLayer.h"

namespace engine {
class Node;
}

class RZLayerJson;
class TQModalDialog;

// Asks the player once for a gender or an age and sends the answer to the platform as an analytics
// event ("genderCN,boy", "ageEN,7"). Once a question was answered it is never asked again: the
// entry points then only run the done callback.
class TQPlayerSurvey : public RZLayer {
public:
    using DoneCallback = std::function<void()>;

    enum TQSurveyType { kSurveyNone = 0, kSurveyGender = 1, kSurveyAgeGirls = 2, kSurveyAgeKids = 3 };

    // The analytics request of the platform.
    static constexpr int kEventAction = 43;

    // A null parent means the running scene.
    static void showGenderDialog(const DoneCallback& callback, engine::Node* parent, int z);
    static void showAgeDialogGirls(const DoneCallback& callback, engine::Node* parent, int z);
    static void showAgeDialogKids(const DoneCallback& callback, engine::Node* parent, int z);
    // Null (nothing shown) when the type has no layout or its layout cannot be made.
    static TQPlayerSurvey* showDialog(int type, const DoneCallback& callback, engine::Node* parent, int z);

    ~TQPlayerSurvey() override;

    using RZLayer::init;
    bool init(int type, const DoneCallback& callback);

    void show();
    void closeMe();

    void onGenderButtonClick(engine::Node* node, RZTouchEvent* event);
    void onAgeButtonClick(engine::Node* node, RZTouchEvent* event);

    RZLayerJson* getLayout() const { return _layout; }
    TQModalDialog* getDialog() const { return _dialog; }

protected:
    TQPlayerSurvey();

private:
    void initGender();
    void initAge();
    // "CN" names the event when the game speaks Chinese, "EN" otherwise.
    static const char* languageSuffix();

    int _type = kSurveyNone;
    DoneCallback _callback;
    RZLayerJson* _layout = nullptr;
    TQModalDialog* _dialog = nullptr;
};

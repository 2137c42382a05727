#pragma once

#include <string>
#include <vector>

#include "core/dialogs/TQModalDialog.h"

// The modal dialog with eight more show and close animations (3 to 10), the popup and close
// sounds, named buttons of a layout content that pop in one after another, and a callback when
// the close animation has finished.
//
// The mask waits the mask duration after a show (some animations shorten it) and then darkens over
// one second. A show or close type without an animation shows or closes nothing and never reports
// done.
class TQModalDialogEx : public TQModalDialog {
public:
    static TQModalDialogEx* create(RZBase* content, bool autoRemove);

    ~TQModalDialogEx() override;

    bool init(RZBase* content, bool autoRemove) override;
    using TQModalDialog::init;
    void show(int type) override;

    // A sprite of the content layout that pops in after the show starts; the content must then be
    // a layout layer. A name it lacks is skipped.
    void addAniButton(const std::string& name) { _aniButtonNames.push_back(name); }
    void setAddButtonInterval(float seconds) { _buttonInterval = seconds; }
    float getAddButtonInterval() const { return _buttonInterval; }
    // Runs when a close animation of type 1 to 10 has finished.
    void setOnDialogCloseDone(const DialogCallback& callback) { _closeDoneCallback = callback; }

protected:
    TQModalDialogEx();

    void doShowAnimation(int type) override;
    void doCloseAnimation(int type) override;
    void onDialogShown() override;
    virtual void onDialogClosedDone();

private:
    void playButtonShowAni();

    std::vector<std::string> _aniButtonNames;
    float _buttonInterval = 0.2f;
    bool _playSounds = true;
    DialogCallback _closeDoneCallback;
};

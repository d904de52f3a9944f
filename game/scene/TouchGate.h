#pragma once
#include <vector>

// What the player may touch now. The hub keeps the one gate and tells it when a covered switch
// starts and ends, when a stage has been judged, and when a dialog opens, starts to close and
// is gone; every tap handler (pins, the settings button, the colour buttons, dialog buttons,
// and keys, which go through the same handlers) asks it before it acts.
class TouchGate {
public:
    enum class Control {
        Pin,             // a stage pin on the map
        SettingsButton,  // the header's settings button
        ColourButton,    // a colour button of the board
    };

    // From the tap that starts a covered switch until its cover has faded out.
    void switchStarted() { _switching = true; }
    void switchEnded() { _switching = false; }
    bool isSwitching() const { return _switching; }

    // From the tap that asks for a stage's best line until the board that plays it has closed:
    // the board plays by itself and no control but the stop reacts.
    void bestLineStarted() { _showingBestLine = true; }
    void bestLineEnded() { _showingBestLine = false; }
    bool isShowingBestLine() const { return _showingBestLine; }

    // From the move that finishes the board until the result dialog opens or the board closes.
    void stageJudged() { _judged = true; }
    void judgementOver() { _judged = false; }

    // A dialog that will open after a delay counts as open from the moment it was asked for.
    void dialogComing() { ++_coming; }
    void dialogArrived();
    void dialogOpened(int tag);
    void dialogClosing(int tag);
    void dialogGone(int tag);

    // The dialog with this tag is open and not sliding out.
    bool isOpen(int tag) const;
    // A dialog is open, sliding out or coming.
    bool hasDialog() const { return !_dialogs.empty() || _coming > 0; }
    // Every dialog there is slides out, and none is coming.
    bool allDialogsClosing() const;
    bool mayTouch(Control control) const;
    // The buttons of the dialog with this tag: it is open, not sliding out, and no switch runs.
    bool mayUseDialog(int tag) const;

private:
    struct Dialog {
        int tag;
        bool closing;
    };

    bool _switching = false;
    bool _judged = false;
    bool _showingBestLine = false;
    int _coming = 0;
    std::vector<Dialog> _dialogs;
};

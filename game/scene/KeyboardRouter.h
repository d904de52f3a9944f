#pragma once
#include "engine/runtime/KeyCode.h"

class GameScene;

// Turns key presses into the taps they stand for. Each key presses a button through its menu
// (as a tap on it would, so a disabled or hidden button does nothing) or runs the step a tap
// outside a dialog runs; every rule about who may act when holds for keys as for taps.
//   1-5, or the first letter of a colour name where no other colour shares it: that colour's
//       button on the board (during the guided first moves only the guided one is pressable).
//   Esc: goes back (below), or else presses the settings button (locked, like a tap on it,
//       while a dialog or the guided first moves hold the header).
//   Esc, Enter, Space while a best line plays: stop it, as a tap does.
//   W: the target dialog's best line button.
//   Enter, Space: the front-most dialog's main button (Play, Resume, OK, the video, Next or
//       Back); with no dialog, on the map, the pin of the newest open stage.
//   Up, Down, Page Up, Page Down, Home (stage 1), End (stage 100): scroll the map.
class KeyboardRouter {
public:
    // Listens for keys on the hub, behind everything the hub shows (the app attaches it once).
    static void attachTo(GameScene* hub);
    // True when the key stood for something on the screen now.
    static bool keyPressed(engine::KeyCode key, bool repeat);
    // The colour button (1 red .. 5 purple) a letter stands for in the current language;
    // 0 when no colour name starts with it or more than one does.
    static int colourForLetter(char letter);
    // Whether going back (Esc; a browser's or phone's back) closes something now: the open
    // dialog that a tap outside it closes (not one already sliding out), or with no dialog the
    // best line that plays.
    static bool backWouldClose();
    // Closes it as a tap outside does; false, and nothing happens, when there is nothing to close.
    static bool goBack();

private:
    static bool pressColour(int colour);
    static bool pressMainButton();
    static bool pressBestLineButton();
    static bool scrollMap(engine::KeyCode key);
};

#pragma once
#include "engine/runtime/KeyCode.h"

class GameScene;

// Turns key presses into the taps they stand for. Each key presses a button through its menu
// (as a tap on it would, so a disabled or hidden button does nothing) or runs the step a tap
// outside a dialog runs; every rule about who may act when holds for keys as for taps.
//   1-5, or the first letter of a colour name where no other colour shares it: that colour's
//       button on the board (during the guided first moves only the guided one is pressable).
//   Esc: closes the open dialog as a tap outside it does, or presses the settings button.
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

private:
    static bool pressColour(int colour);
    static bool pressMainButton();
    static bool pressBestLineButton();
    static bool dismissOrOpenSettings();
    static bool scrollMap(engine::KeyCode key);
};

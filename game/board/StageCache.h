#pragma once
#include "engine/base/Value.h"

// The dictionaries of the stage files. The dialogs, the board and the header all ask for the
// stage being played, so the last stage asked for is kept and its file is read once.
class StageCache {
public:
    // The stage's dictionary from "%d.plist" (key "stage_%d"); empty when it cannot be read.
    engine::ValueMap get(int stage);

private:
    static engine::ValueMap read(int stage);

    int _stage = 0;  // the stage whose dictionary _data holds; 0: none
    engine::ValueMap _data;
};

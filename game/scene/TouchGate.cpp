/*
 * Decides who may act from the dialogs coming and listed, plus flags for the covered switch, the
 * best line and a judged stage. A dialog sliding out stays listed until dialogGone, but no longer
 * counts as open.
 */
#include "game/scene/TouchGate.h"

#include <algorithm>

void TouchGate::dialogArrived() {
    if (_coming > 0) --_coming;
}

void TouchGate::dialogOpened(int tag) { _dialogs.push_back({tag, false}); }

void TouchGate::dialogClosing(int tag) {
    for (Dialog& dialog : _dialogs) {
        if (dialog.tag == tag) dialog.closing = true;
    }
}

void TouchGate::dialogGone(int tag) {
    _dialogs.erase(std::remove_if(_dialogs.begin(), _dialogs.end(), [tag](const Dialog& d) { return d.tag == tag; }),
                   _dialogs.end());
}

bool TouchGate::allDialogsClosing() const {
    // An empty list passes too, so with none coming the answer is true when no dialog exists.
    return _coming == 0 && std::all_of(_dialogs.begin(), _dialogs.end(), [](const Dialog& d) { return d.closing; });
}

bool TouchGate::mayTouch(Control control) const {
    if (_switching || _showingBestLine || hasDialog()) return false;
    // A judged stage can be neither played on nor given up.
    return control == Control::Pin || !_judged;
}

bool TouchGate::isOpen(int tag) const {
    return std::any_of(_dialogs.begin(), _dialogs.end(), [tag](const Dialog& d) { return d.tag == tag && !d.closing; });
}

bool TouchGate::mayUseDialog(int tag) const { return !_switching && isOpen(tag); }

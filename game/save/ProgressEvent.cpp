#include "game/save/ProgressEvent.h"

#include "engine/platform/UserDefault.h"
#include "engine/plugin/HostActivity.h"

namespace {
// The player has been told about the changes kept aside now.
bool toldOfKeptAside = false;
}  // namespace

ProgressEvent::ProgressEvent() { _transaction.emplace(); }

ProgressEvent::~ProgressEvent() {
    _transaction.reset();  // the event's changes go to the store, or aside, here
    const bool keptAside = engine::UserDefault::getInstance()->isKeepingChangesAside();
    if (keptAside && !toldOfKeptAside) engine::HostActivity::getInstance()->tellProgressKeptAside();
    toldOfKeptAside = keptAside;
}

#pragma once
#include <optional>

#include "engine/platform/UserDefaultTransaction.h"

// One event of the player's progress (a play judged, a life spent, a tick of the life clock, a
// refill, a stage chosen): everything it stores while it lives is one transaction of the store.
// When it ends and the store could not take it, the player is told once, through the host, that
// progress is kept aside; told again only after the store has taken everything.
class ProgressEvent {
public:
    ProgressEvent();
    ~ProgressEvent();
    ProgressEvent(const ProgressEvent&) = delete;
    ProgressEvent& operator=(const ProgressEvent&) = delete;

private:
    std::optional<engine::UserDefaultTransaction> _transaction;
};

#pragma once
#include <deque>
#include <string>

#include "engine/platform/UserDefault.h"

namespace engine {

// The file beside a store ("<store>-aside") that keeps the changes the store could not take yet,
// so that a kill or a quit while another program holds the store's lock loses none of them. It is
// written whole and synced, then renamed over the previous one, so it always holds one complete
// list of changes, in order, one a line. Keys are percent-encoded where they hold a control
// character or "%".
class UserDefaultKeptAside {
public:
    UserDefaultKeptAside() = delete;

    static std::string pathFor(const std::string& storePath);
    // False when the file could not be written and synced (a full disk, a read-only folder).
    static bool write(const std::string& storePath, const std::deque<UserDefault::Change>& changes);
    // The changes kept aside; none when there is no such file. Lines that cannot be read are
    // skipped with a log line.
    static std::deque<UserDefault::Change> read(const std::string& storePath);
    static void remove(const std::string& storePath);
};

}  // namespace engine

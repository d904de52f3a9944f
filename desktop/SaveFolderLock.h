#pragma once
#include <string>

// One copy of the game per save folder: an advisory lock on the file "tessolin.lock" in it, held
// for the life of the object. The system lets it go however the process ends (a kill included),
// so no stale lock is ever left behind.
class SaveFolderLock {
public:
    enum class State {
        TAKEN,
        // Another process holds it: a copy of the game runs on this save.
        HELD_ELSEWHERE,
        // No lock file can be made (a read-only folder): no copy can write the save there either.
        UNAVAILABLE,
    };

    static constexpr const char* kFileName = "tessolin.lock";

    // Takes the lock without waiting, making the folder when it is missing.
    explicit SaveFolderLock(const std::string& folder);
    ~SaveFolderLock();
    SaveFolderLock(const SaveFolderLock&) = delete;
    SaveFolderLock& operator=(const SaveFolderLock&) = delete;

    State state() const { return _state; }

private:
    int _descriptor = -1;
    State _state = State::UNAVAILABLE;
};

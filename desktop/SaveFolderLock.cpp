/*
 * Creates the save folder if needed, opens a lock file in it and tries for an exclusive flock,
 * leaving the result in the state. The descriptor stays open only while the lock is held.
 */
#include "desktop/SaveFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/platform/Log.h"

SaveFolderLock::SaveFolderLock(const std::string& folder) {
    std::error_code error;
    // A failure here is not checked: the open below then fails too and logs the reason.
    std::filesystem::create_directories(folder, error);
    const std::string path = folder + "/" + kFileName;
    // Non-blocking and never followed: a FIFO or a link put in its place cannot stall the launch.
    _descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (_descriptor < 0) {
        engine::log("tessolin: cannot make the lock file %s: %s", path.c_str(), std::strerror(errno));
        return;
    }
    if (flock(_descriptor, LOCK_EX | LOCK_NB) == 0) {
        _state = State::TAKEN;
        return;
    }
    // Reads errno before logging or closing can change it.
    _state = errno == EWOULDBLOCK ? State::HELD_ELSEWHERE : State::UNAVAILABLE;
    if (_state == State::UNAVAILABLE) engine::log("tessolin: cannot lock %s: %s", path.c_str(), std::strerror(errno));
    close(_descriptor);
    _descriptor = -1;
}

SaveFolderLock::~SaveFolderLock() {
    // Closing the descriptor releases the lock; the file itself stays.
    if (_descriptor >= 0) close(_descriptor);
}

/*
 * Saves a queue of store changes to a text file beside the store and reads it back, one change per
 * line in queue order. Writing encodes the changes into one string, puts it in a temporary file,
 * syncs that and renames it over the kept file, so a crash part way leaves the earlier file whole.
 * Reading parses line by line and drops a line it cannot parse without losing the others. No state
 * is held between calls: the store path alone decides which files are touched.
 */
#include "engine/platform/UserDefaultKeptAside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "engine/platform/Log.h"

namespace engine {

namespace {

// The largest file read back: far beyond one change for every key the game has.
constexpr off_t MAX_BYTES = 1 << 20;

const char* keepName(UserDefault::Keep keep) {
    switch (keep) {
        case UserDefault::Keep::GREATER:
            return "greater";
        case UserDefault::Keep::LESSER:
            return "lesser";
        default:
            return "new";
    }
}

// Goes through keepName, so the written and the parsed words cannot drift apart; a value added to
// Keep must be added to both the switch and this list. On an unknown name keep stays untouched.
bool keepNamed(const std::string& name, UserDefault::Keep& keep) {
    for (UserDefault::Keep candidate : {UserDefault::Keep::NEW, UserDefault::Keep::GREATER, UserDefault::Keep::LESSER})
        if (name == keepName(candidate)) {
            keep = candidate;
            return true;
        }
    return false;
}

// Escapes control characters, so that a tab or newline in a key cannot split a field or a line,
// and '%' itself, so that decoding is unambiguous: "a<tab>b%" becomes "a%09b%25".
std::string encodeKey(const std::string& key) {
    std::string encoded;
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and fall below 0x20;
    // they are kept as they are.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f || c == '%') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            encoded += escaped;
        } else {
            encoded += static_cast<char>(c);
        }
    }
    return encoded;
}

bool decodeKey(const std::string& encoded, std::string& key) {
    key.clear();
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            key += encoded[i];
            continue;
        }
        unsigned value = 0;
        // Two characters must follow the '%': in "a%4" i is 1 and the size 3, so 3 >= 3 rejects
        // the key.
        if (i + 2 >= encoded.size() || std::sscanf(encoded.substr(i + 1, 2).c_str(), "%2x", &value) != 1) return false;
        key += static_cast<char>(value);
        i += 2;
    }
    return true;
}

// "set <keep> <type> <value> <key>" or "delete <key>", tab-separated; the key last, as it may
// hold spaces.
std::string lineFor(const UserDefault::Change& change) {
    if (!change.entry) return "delete\t" + encodeKey(change.key) + "\n";
    return std::string("set\t") + keepName(change.keep) + "\t" + change.entry->type + "\t" +
           std::to_string(change.entry->value) + "\t" + encodeKey(change.key) + "\n";
}

bool parseLine(const std::string& line, UserDefault::Change& change) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    // A deletion leaves entry empty, which is what marks it as one.
    if (fields.size() == 2 && fields[0] == "delete") return decodeKey(fields[1], change.key);
    if (fields.size() != 5 || fields[0] != "set" || !keepNamed(fields[1], change.keep)) return false;
    char* end = nullptr;
    // strtoll reports overflow only through errno and does not clear it on success, so an old
    // ERANGE would reject a good number.
    errno = 0;
    const long long value = std::strtoll(fields[3].c_str(), &end, 10);
    // end must reach the terminator: "12x" stops at 'x' and the line is refused.
    if (fields[3].empty() || *end != '\0' || errno == ERANGE) return false;
    change.entry = UserDefault::Entry{fields[2], value};
    return decodeKey(fields[4], change.key);
}

// write may take only part of the text, so the loop goes on from what is done; a call interrupted
// by a signal is repeated, and a result of 0 counts as failure, which keeps the loop from
// spinning.
bool writeWhole(int descriptor, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t wrote = ::write(descriptor, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// A rename or removal is durable once the folder holding it is synced.
void syncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare file name has an empty parent path, which means the current directory.
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

}  // namespace

// The same folder as the store, so the rename in write stays within one file system.
std::string UserDefaultKeptAside::pathFor(const std::string& storePath) { return storePath + "-aside"; }

bool UserDefaultKeptAside::write(const std::string& storePath, const std::deque<UserDefault::Change>& changes) {
    const std::string path = pathFor(storePath);
    const std::string temporary = path + ".new";
    std::string text;
    for (const UserDefault::Change& change : changes) text += lineFor(change);
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0) return false;
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    bool written = writeWhole(descriptor, text) && fsync(descriptor) == 0;
    // close stands first in the condition so that the descriptor is released even after a failed
    // write.
    written = close(descriptor) == 0 && written;
    written = written && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!written) {
        unlink(temporary.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

std::deque<UserDefault::Change> UserDefaultKeptAside::read(const std::string& storePath) {
    std::deque<UserDefault::Change> changes;
    const std::string path = pathFor(storePath);
    // Only a regular file of a sane size, opened without waiting (a FIFO in its place).
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    // No file is the usual case and gives an empty queue without a log line.
    if (descriptor < 0) return changes;
    struct stat status {};
    std::string text;
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= MAX_BYTES) {
        text.resize(static_cast<size_t>(status.st_size));
        const ssize_t got = ::read(descriptor, text.data(), text.size());
        // Cut to the bytes really read; a failed read (-1) gives empty text and so no changes.
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    } else {
        log("UserDefault: '%s' is not a file of kept changes; it is ignored", path.c_str());
    }
    close(descriptor);
    std::istringstream lines(text);
    int unreadable = 0;
    for (std::string line; std::getline(lines, line);) {
        UserDefault::Change change;
        if (parseLine(line, change))
            changes.push_back(std::move(change));
        else
            ++unreadable;
    }
    if (unreadable > 0) log("UserDefault: %d lines of '%s' cannot be read; they are skipped", unreadable, path.c_str());
    return changes;
}

void UserDefaultKeptAside::remove(const std::string& storePath) {
    const std::string path = pathFor(storePath);
    // A file that is already gone counts as removed.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        log("UserDefault: cannot remove '%s': %s", path.c_str(), std::strerror(errno));
        return;
    }
    syncFolderOf(path);
}

}  // namespace engine

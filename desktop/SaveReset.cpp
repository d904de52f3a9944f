/*
 * Sets a saved game aside by renaming its database and the files that belong to it, so nothing is
 * copied or deleted. A run checks that there is a save, asks if told to, picks an unused backup
 * name, then moves the database first and its companions after it. Each way out prints one line
 * and returns the matching outcome.
 */
#include "desktop/SaveReset.h"

#include <ctime>
#include <filesystem>
#include <istream>
#include <ostream>
#include <system_error>

#include "engine/platform/UserDefault.h"

namespace {

// Suffixes added to both the old and the new database name. SQLite looks for its log under the
// database's full name plus "-wal", so a backup opens with its latest writes only if the suffix
// stays last.
constexpr const char* COMPANIONS[] = {"-wal", "-shm", "-aside"};

// "UserDefault.sqlite.backup-20261223-153000", with -2, -3... when that name is taken.
std::string freeBackupPath(const std::string& database) {
    std::time_t now = std::time(nullptr);
    char stamp[32] = "";
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::string base = database + ".backup-" + stamp;
    std::string path = base;
    std::error_code error;
    // If the check itself fails, exists() returns false and the loop ends with the current name.
    for (int n = 2; std::filesystem::exists(path, error); ++n) path = base + "-" + std::to_string(n);
    return path;
}

bool confirmed(const std::string& database, std::istream& in, std::ostream& out) {
    out << "Start a fresh game? The saved game " << database << " is kept as a backup copy. [y/N] " << std::flush;
    // Stays empty at end of input, which counts as no, like every answer but the three below.
    std::string answer;
    std::getline(in, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

}  // namespace

std::string SaveReset::databasePath(const std::string& saveDirectory) {
    return saveDirectory + "/" + engine::UserDefault::kFileName;
}

SaveReset::Outcome SaveReset::run(const std::string& saveDirectory, bool ask, std::istream& in, std::ostream& out) {
    const std::string database = databasePath(saveDirectory);
    std::error_code error;
    if (!std::filesystem::exists(database, error)) {
        out << "tessolin: no saved game in " << saveDirectory << "; the game starts fresh\n";
        return Outcome::NOTHING_SAVED;
    }
    if (ask && !confirmed(database, in, out)) {
        out << "tessolin: nothing was reset\n";
        return Outcome::DECLINED;
    }
    const std::string backup = freeBackupPath(database);
    // If this first move fails, the companions have not been touched and the save stays as it was.
    std::filesystem::rename(database, backup, error);
    if (error) {
        out << "tessolin: cannot move " << database << " to " << backup << ": " << error.message() << "\n";
        return Outcome::FAILED;
    }
    // The log holds writes not yet in the database file: it goes with it, under the matching name.
    for (const char* companion : COMPANIONS) {
        std::error_code companionError;
        // A missing companion is normal and is passed over.
        if (!std::filesystem::exists(database + companion, companionError)) continue;
        std::filesystem::rename(database + companion, backup + companion, companionError);
        if (companionError) {
            out << "tessolin: cannot move " << database << companion << ": " << companionError.message() << "\n";
            return Outcome::FAILED;
        }
    }
    out << "tessolin: fresh game; the old one is kept in " << backup << "\n";
    return Outcome::RESET;
}

#pragma once
#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

// Finds files through ordered search paths below a resource root, and reads them.
// A name is looked up in each search path in order, then in the root itself; absolute
// paths are used as they are.
class FileUtils {
public:
    static FileUtils* getInstance();

    // Kept as an absolute path.
    void setResourceRoot(const std::string& directory);
    const std::string& getResourceRoot() const { return _root; }
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }
    // Where the save data lives (created when missing).
    void setWritablePath(const std::string& directory);
    const std::string& getWritablePath() const { return _writablePath; }

    // Full path of the first match, or "" when there is none.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;

    // Property lists, XML or binary, through libplist. A missing file or one that does not
    // parse (or whose root is of the other kind) gives an empty result and one log line
    // naming the file; so does one beyond PlistLimits (1 MiB, nested deeper than 32 levels, a
    // binary one whose shared objects expand to more than 250,000 nodes) or holding a NUL
    // character in a key or a string.
    ValueMap getValueMapFromFile(const std::string& name) const;
    ValueVector getValueVectorFromFile(const std::string& name) const;

private:
    std::string _root = ".";
    std::vector<std::string> _searchPaths;
    std::string _writablePath = ".";
};

}  // namespace engine

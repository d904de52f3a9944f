#pragma once
#include <cstddef>
#include <istream>
#include <string>

namespace engine {

// Reads a script a line at a time, each line at most kMaxLineBytes long, so that a script with
// no line ends (`--script /dev/zero`) costs a few megabytes before it is refused.
class ScriptLines {
public:
    static constexpr std::size_t kMaxLineBytes = 4 << 20;
    enum class Read { LINE, END, TOO_LONG };

    explicit ScriptLines(std::istream& script) : _script(script) {}
    // The next line without its end into `line`.
    Read next(std::string& line);

private:
    std::istream& _script;
};

}  // namespace engine

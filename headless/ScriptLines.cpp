/*
 * Builds a line character by character, testing the limit before each append, so exactly
 * kMaxLineBytes still fit.
 */
#include "headless/ScriptLines.h"

namespace engine {

ScriptLines::Read ScriptLines::next(std::string& line) {
    line.clear();
    for (char c = 0; _script.get(c);) {
        if (c == '\n') return Read::LINE;
        if (line.size() == kMaxLineBytes) return Read::TOO_LONG;
        line.push_back(c);
    }
    return line.empty() || _script.bad() ? Read::END : Read::LINE;
}

}  // namespace engine

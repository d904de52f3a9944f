#pragma once
#include <string>
#include <vector>

#include "engine/runtime/KeyCode.h"

namespace engine {

// One line of a headless script, parsed and checked before anything runs:
//   wait S | clock +S | tap X Y | drag X1 Y1 X2 Y2 S | key NAME | ad CODE | dump FILE|- |
//   shot FILE | quit
// Durations are limited so that a script's frames stay affordable and the wall clock cannot
// overflow.
class ScriptCommand {
public:
    // A wait runs every frame of it (a few microseconds each, far more with a board open), so
    // it is bounded by what a script can afford; longer absences are `clock +SECONDS`.
    static constexpr double kMaxSeconds = 3600;
    static constexpr long long kMaxClockStep = 1LL << 32;  // about 136 years

    // "" when the line parsed (a blank or '#' line gives an empty name), else what is wrong.
    static std::string parse(const std::string& line, ScriptCommand& command);

    std::string name;
    std::string path;             // dump, shot
    std::vector<float> numbers;   // wait, tap, drag
    long long integer = 0;        // clock, ad
    KeyCode key = KeyCode::NONE;  // key

private:
    std::string parseArguments(const std::vector<std::string>& arguments);
};

}  // namespace engine

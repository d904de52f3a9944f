/*
 * Stores one of several kinds of data in a variant and converts it on request. Each conversion
 * looks at the kind currently held and falls back to zero, false, empty text or an empty container
 * where nothing fits, so reading the wrong kind does not throw. Integer and float results are
 * clamped to their type's range.
 */
#include "engine/base/Value.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// The container getters return references to these when the value holds something else, so they
// must outlive every call.
const ValueMap kEmptyMap;
const ValueVector kEmptyVector;

// Merges several lambdas into one callable, so that std::visit picks the overload matching the
// stored kind.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// The nearest int; NaN gives 0.
int clampedToInt(double number) {
    // NaN compares false with both bounds and would otherwise reach the cast.
    if (std::isnan(number)) return 0;
    // The bounds come first because casting an out-of-range double to int is undefined behaviour.
    if (number <= INT_MIN) return INT_MIN;
    if (number >= INT_MAX) return INT_MAX;
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(number);
}

int clampedToInt(long long number) {
    if (number < INT_MIN) return INT_MIN;
    if (number > INT_MAX) return INT_MAX;
    return static_cast<int>(number);
}

// The shortest text that reads back as the same number (the browser's C++ library has no
// floating-point to_chars).
std::string shortestText(double number) {
    char buffer[32];
    // 17 significant digits are enough for any finite double to read back unchanged. 0.5 stops at
    // one digit, 0.25 at two; NaN never equals itself and runs through all 17.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, number);
        if (std::strtod(buffer, nullptr) == number) break;
    }
    return buffer;
}

}  // namespace

Value::Value(ValueMap v) : _data(std::make_shared<ValueMap>(std::move(v))) {}

Value::Value(ValueVector v) : _data(std::make_shared<ValueVector>(std::move(v))) {}

Value::Type Value::getType() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return Type::NONE; },
                          [](bool) { return Type::BOOLEAN; },
                          [](long long) { return Type::INTEGER; },
                          [](double) { return Type::DOUBLE; },
                          [](const std::string&) { return Type::STRING; },
                          [](const std::shared_ptr<ValueMap>&) { return Type::MAP; },
                          [](const std::shared_ptr<ValueVector>&) { return Type::VECTOR; },
                      },
                      _data);
}

int Value::asInt() const {
    // Text is read as a whole number and parsing stops at the first other character: "12abc" gives
    // 12, and "1e3" gives 1 although asDouble() gives 1000.
    if (auto* text = std::get_if<std::string>(&_data)) return clampedToInt(std::strtoll(text->c_str(), nullptr, 10));
    if (auto* number = std::get_if<long long>(&_data)) return clampedToInt(*number);
    return clampedToInt(asDouble());
}

float Value::asFloat() const {
    const double number = asDouble();
    if (std::isnan(number)) return static_cast<float>(number);
    // Infinities and doubles too large for a float end at plus or minus FLT_MAX.
    return static_cast<float>(std::clamp<double>(number, -FLT_MAX, FLT_MAX));
}

double Value::asDouble() const {
    return std::visit(Overloaded{
                          [](bool v) { return v ? 1.0 : 0.0; },
                          [](long long v) { return static_cast<double>(v); },
                          [](double v) { return v; },
                          [](const std::string& v) { return std::atof(v.c_str()); },
                          [](const auto&) { return 0.0; },
                      },
                      _data);
}

bool Value::asBool() const {
    // Other text counts as true, even "0.0", whose asDouble() is 0.
    if (auto* text = std::get_if<std::string>(&_data)) return !text->empty() && *text != "0" && *text != "false";
    // Maps and vectors read as 0 here, so they are false even when filled.
    return asDouble() != 0;
}

std::string Value::asString() const {
    return std::visit(Overloaded{
                          [](bool v) { return std::string(v ? "true" : "false"); },
                          [](long long v) { return std::to_string(v); },
                          [](double v) { return shortestText(v); },
                          [](const std::string& v) { return v; },
                          [](const auto&) { return std::string(); },
                      },
                      _data);
}

const ValueMap& Value::asValueMap() const {
    auto* map = std::get_if<std::shared_ptr<ValueMap>>(&_data);
    return map ? **map : kEmptyMap;
}

const ValueVector& Value::asValueVector() const {
    auto* vector = std::get_if<std::shared_ptr<ValueVector>>(&_data);
    return vector ? **vector : kEmptyVector;
}

}  // namespace engine

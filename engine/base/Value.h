#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueVector = std::vector<Value>;

// A property-list value: null, boolean, integer, real, text, dictionary or array.
class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, DOUBLE, STRING, MAP, VECTOR };

    Value() = default;
    explicit Value(bool v) : _data(v) {}
    explicit Value(int v) : _data(static_cast<long long>(v)) {}
    explicit Value(long long v) : _data(v) {}
    explicit Value(double v) : _data(v) {}
    explicit Value(const char* v) : _data(std::string(v)) {}
    explicit Value(std::string v) : _data(std::move(v)) {}
    explicit Value(ValueMap v);
    explicit Value(ValueVector v);

    Type getType() const;
    bool isNull() const { return getType() == Type::NONE; }

    // Conversions follow the engine's text rules: text is converted with
    // atoi/atof semantics ("12" -> 12, "1.5" -> 1 or 1.5, "abc" -> 0). A number out of
    // range gives the nearest int or float (NaN: 0 as an int).
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // Empty containers for values of another type.
    const ValueMap& asValueMap() const;
    const ValueVector& asValueVector() const;

private:
    std::variant<std::monostate, bool, long long, double, std::string, std::shared_ptr<ValueMap>,
                 std::shared_ptr<ValueVector>>
        _data;
};

}  // namespace engine

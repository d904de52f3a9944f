#pragma once

#include <stdexcept>

// A search met more distinct states than it may keep in memory; it proved nothing.
class SearchLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

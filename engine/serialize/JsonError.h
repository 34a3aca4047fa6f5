#pragma once

#include <stdexcept>
#include <string>

namespace engine {

/// Thrown by the JSON record mapping for malformed text, a top level that is not an object, or a
/// member of the wrong shape; what() names the member path where there is one.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace engine

#pragma once
// An error whose message is a fixed text that scripts rely on (they match it): the class binder
// hands it to scripts as it stands instead of naming the member that raised it.
#include <stdexcept>

namespace engine {

class ExactTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine

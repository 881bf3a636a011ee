#pragma once
#include <stdexcept>
#include <string>

namespace ax {

// The runtime's one exception type: it carries the text the user sees.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ax

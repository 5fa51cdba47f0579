// The hostile inputs kept under tests/cli/hostile/.
#pragma once

#include <string>

namespace pelvane::test {

// The bytes of the hostile input `name`; throws when it is missing.
std::string hostileInput(const std::string& name);

}  // namespace pelvane::test

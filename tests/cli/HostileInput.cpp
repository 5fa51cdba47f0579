/*
 * Reads the named file from the hostile directory under PELVANE_TEST_DATA as raw bytes, throwing
 * when it cannot be opened.
 */
#include "tests/cli/HostileInput.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pelvane::test {

std::string hostileInput(const std::string& name) {
  std::ifstream file(std::string(PELVANE_TEST_DATA) + "/hostile/" + name, std::ios::binary);
  if (!file) throw std::runtime_error("missing hostile input " + name);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace pelvane::test

// gSOAP's generated decoder reading a GetObjects answer: the peer the
// decoder's speed is set against.
#pragma once

#include <cstddef>
#include <string>

namespace pelvane::bench {

// The number of records read, 0 when gSOAP refuses the answer.
std::size_t GsoapDecodeObjects(const std::string& answer);

}  // namespace pelvane::bench

/*
 * Keeps a running count of answer bytes and throws a server fault once a count or a proposed size
 * exceeds the limit.
 */
#include "sim/AnswerSize.h"

#include <string>

#include "sim/SoapFault.h"

namespace pelvane::sim {

void AnswerSize::add(std::size_t bytes) {
  count_ += bytes;
  check(count_);
}

void AnswerSize::check(std::size_t bytes) const {
  // A size equal to the limit still passes.
  if (bytes > limit_)
    throw SoapFault::server("The answer would be larger than " + std::to_string(limit_) +
                            " bytes, the most this server sends");
}

}  // namespace pelvane::sim

// The answer side of a call: reads the result, the in-out parameters and the
// header entries, or raises the fault or the decoding error.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/soap/Arguments.h"
#include "api/soap/Registry.h"

namespace pelvane {

// `result` is the slot of the operation's result (null when it has none);
// in-out parameters are written back through their ArgRef. Nothing is written
// to the caller's places when the answer fails. The answer is parsed in place:
// hand it over with std::move unless it is needed afterwards.
void ReadAnswer(std::string answer, const ServiceRegistration& service, const OperationInfo& op,
                std::span<const ArgRef> args, void* result,
                std::vector<std::unique_ptr<TSOAPHeader>>& inboundHeaders);
// The same on a copy of `answer`.
void ReadAnswer(std::string_view answer, const ServiceRegistration& service,
                const OperationInfo& op, std::span<const ArgRef> args, void* result,
                std::vector<std::unique_ptr<TSOAPHeader>>& inboundHeaders);

}  // namespace pelvane

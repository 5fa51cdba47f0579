// The request side of a call: one SOAP 1.1 RPC/encoded request document.
#pragma once

#include <span>
#include <string>

#include "api/soap/Arguments.h"
#include "api/soap/Registry.h"

namespace pelvane {

// Builds the exact request bytes (UTF-8) of `op` with its arguments (one per
// declared parameter, in order) and the outbound headers, in list order.
std::string BuildRequest(const ServiceRegistration& service, const OperationInfo& op,
                         std::span<const ArgRef> args, std::span<TSOAPHeader* const> headers);

}  // namespace pelvane

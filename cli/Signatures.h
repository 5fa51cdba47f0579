// Operation signatures as `list` prints them and `call OP --help` shows them,
// read from the registration table.
#pragma once

#include <string>

#include "api/json/JsonValues.h"
#include "api/soap/Registry.h"

namespace pelvane::cli {

// {"name", "params": [{"name", "xmlName", "kind", "inout"}], "result": kind or null}
json::Json operationJson(const ServiceRegistration& s, const OperationInfo& op);

// "var Name_ [Name]: string": in-out marked as var, a different XML name in brackets.
std::string paramText(const json::Json& param);

// The result kind, or "void" for an operation that answers no value.
std::string resultText(const json::Json& operation);

// "TIPSObjects GetObjects(IDs: TIPSIDs)"
std::string signatureText(const json::Json& operation);

}  // namespace pelvane::cli

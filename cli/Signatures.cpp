#include "cli/Signatures.h"

namespace pelvane::cli {

using json::Json;

Json operationJson(const ServiceRegistration& s, const OperationInfo& op) {
  Json params = Json::array();
  for (const ParamInfo& p : op.params)
    params.push_back({{"name", p.name},
                      {"xmlName", Registry::paramXmlName(s, op.name, p.name)},
                      {"kind", p.type->name},
                      {"inout", p.inOut}});
  return {{"name", op.name},
          {"params", std::move(params)},
          {"result", op.result ? Json(op.result->name) : Json(nullptr)}};
}

std::string paramText(const Json& param) {
  std::string text = param["inout"].get<bool>() ? "var " : "";
  text += param["name"].get<std::string>();
  if (param["xmlName"] != param["name"]) text += " [" + param["xmlName"].get<std::string>() + "]";
  return text + ": " + param["kind"].get<std::string>();
}

std::string resultText(const Json& operation) {
  return operation["result"].is_null() ? "void" : operation["result"].get<std::string>();
}

std::string signatureText(const Json& operation) {
  std::string params;
  for (const Json& p : operation["params"]) params += (params.empty() ? "" : ", ") + paramText(p);
  return resultText(operation) + " " + operation["name"].get<std::string>() + "(" + params + ")";
}

}  // namespace pelvane::cli

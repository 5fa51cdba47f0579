// `types`: every remote type with its XML name and namespace and what it is
// made of, read from the registration table.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "api/json/JsonValues.h"
#include "api/soap/RecordProperties.h"
#include "api/soap/Registry.h"
#include "cli/Commands.h"

namespace pelvane::cli {

using namespace json;

namespace {

Json typeJson(const TypeRegistration& reg) {
  const TypeInfo& t = *reg.type;
  Json j = {{"name", t.name}, {"xmlName", reg.xml.name}, {"namespace", reg.xml.ns}};
  switch (t.kind) {
    case Kind::Record: {
      j["category"] = "record";
      Json properties = Json::array();
      forEachProperty(t, [&](const DeclaredProperty& p) {
        const std::string xmlName(xmlNameOf(p, Registry::instance().type(p.owner)));
        properties.push_back(
            {{"name", p.info.name}, {"xmlName", xmlName}, {"kind", p.type().name}});
      });
      j["properties"] = std::move(properties);
      break;
    }
    case Kind::Enum:
      j["category"] = "enum";
      j["members"] = std::vector<std::string>(t.members.begin(), t.members.end());
      break;
    case Kind::List:
      j["category"] = "list";
      j["element"] = t.element->name;
      break;
    default:
      throw std::logic_error(std::string("registered type of a simple kind: ") + t.name);
  }
  return j;
}

void printTypes(const Json& types) {
  for (const Json& t : types) {
    std::cout << t["name"].get<std::string>();
    if (t["xmlName"] != t["name"]) std::cout << " [" << t["xmlName"].get<std::string>() << "]";
    std::cout << " (" << t["namespace"].get<std::string>() << ") ";
    const std::string category = t["category"];
    if (category == "list") {
      std::cout << "list of " << t["element"].get<std::string>() << "\n";
    } else if (category == "enum") {
      std::string members;
      for (const Json& m : t["members"])
        members += (members.empty() ? "" : ", ") + m.get<std::string>();
      std::cout << "enumeration: " << members << "\n";
    } else {
      std::cout << "record\n";
      for (const Json& p : t["properties"]) {
        std::cout << "  " << p["name"].get<std::string>();
        if (p["xmlName"] != p["name"]) std::cout << " [" << p["xmlName"].get<std::string>() << "]";
        std::cout << ": " << p["kind"].get<std::string>() << "\n";
      }
    }
  }
}

}  // namespace

void addTypesCommand(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand(
      "types", "List every remote type (records, enumerations, lists) with its XML name.");
  auto json = std::make_shared<bool>(false);
  cmd->add_flag("--json", *json, "Print the listing as JSON");
  cmd->callback([json] {
    Json types = Json::array();
    for (const TypeRegistration* t : Registry::instance().types()) types.push_back(typeJson(*t));
    if (*json)
      std::cout << dumpJson(types) << "\n";
    else
      printTypes(types);
  });
}

}  // namespace pelvane::cli

// The registration table: the XML vocabulary of every service and remote type.
// Filled once when first used and only read afterwards; every lookup of the
// encoder, the decoder, the transport and the proxies goes through it.
#pragma once

#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "api/soap/RecordProperties.h"
#include "api/soap/TypeInfo.h"

namespace pelvane {

struct XmlName {
  std::string name;
  std::string ns;
  friend bool operator==(const XmlName&, const XmlName&) = default;
};

struct ParamRegistration {
  std::string operation;
  std::string param;
  std::string xmlName;
};

struct HeaderRegistration {
  const TypeInfo* type;
  XmlName xml;
};

struct ServiceRegistration {
  const ServiceInfo* service = nullptr;
  std::string ns;
  std::string soapAction;  // template with "%operationName%"
  std::string encoding = "utf-8";
  std::vector<ParamRegistration> paramNames;
  std::optional<std::string> returnNames;
  std::vector<HeaderRegistration> headers;
};

struct TypeRegistration {
  const TypeInfo* type = nullptr;
  XmlName xml;
  // XML name of every declared property, by property index (renames applied).
  std::vector<std::string> propertyXml;
};

// The name a property travels under: as registered for the class declaring it
// (`owner`, the registration of p.owner), or its declared name when that class
// is not registered (`owner` null).
inline std::string_view xmlNameOf(const DeclaredProperty& p, const TypeRegistration* owner) {
  return owner ? std::string_view(owner->propertyXml[p.index]) : std::string_view(p.info.name);
}

class Registry {
 public:
  // The table of the server API, filled on first use.
  static const Registry& instance();

  // ---- filling
  void registerService(ServiceRegistration registration);
  // A type registered again under the same name changes nothing. Its
  // properties travel under the names their declarations give.
  void registerType(const TypeInfo& type, std::string ns);

  // ---- lookups
  const ServiceRegistration* service(std::string_view guid) const;
  const ServiceRegistration* serviceByName(std::string_view name) const;
  // Every service, in registration order.
  std::vector<const ServiceRegistration*> services() const;
  // Every distinct type, in order of first registration.
  std::vector<const TypeRegistration*> types() const;

  static std::string soapAction(const ServiceRegistration& s, std::string_view operation);
  // Operation and parameter are matched without regard to letter case.
  static std::string paramXmlName(const ServiceRegistration& s, std::string_view operation,
                                  std::string_view param);
  static std::string returnNames(const ServiceRegistration& s);
  // The return names split at ";", ",", "/" and ":", empty entries dropped.
  static std::vector<std::string> splitReturnNames(std::string_view names);

  std::optional<XmlName> headerXml(const TypeInfo& headerClass) const;
  const TypeRegistration* type(const TypeInfo& type) const;
  std::optional<XmlName> typeXml(const TypeInfo& type) const;
  const TypeInfo* typeByName(std::string_view ns, std::string_view name) const;
  const PropertyInfo* propertyByXmlName(const TypeInfo& type, std::string_view xmlName) const;

 private:
  mutable std::shared_mutex servicesLock_;
  std::vector<std::unique_ptr<ServiceRegistration>> services_;

  mutable std::shared_mutex typesLock_;
  std::vector<std::unique_ptr<TypeRegistration>> types_;
  std::unordered_map<const TypeInfo*, TypeRegistration*> byType_;
};

// Registers every service and type of the server API, group by group.
void registerServerApi(Registry& registry);

}  // namespace pelvane

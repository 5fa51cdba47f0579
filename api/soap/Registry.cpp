/*
 * Fills and searches the registration table. Services and types sit in vectors of owned entries,
 * each guarded by its own shared mutex: filling takes a lock exclusively, and lookups take it
 * shared and hand out pointers to entries that stay put as the vectors grow. byType_ finds a
 * type's registration directly by its TypeInfo, while name lookups scan in registration order, so
 * the first match wins. instance builds the process-wide table once.
 */
#include "api/soap/Registry.h"

#include <mutex>

#include "api/soap/Text.h"

namespace pelvane {

const Registry& Registry::instance() {
  // The static local is initialised once, even when first calls race, so registerServerApi has
  // filled the table before any caller gets it.
  static const Registry* table = [] {
    auto* r = new Registry;  // lives for the whole process
    registerServerApi(*r);
    return r;
  }();
  return *table;
}

void Registry::registerService(ServiceRegistration registration) {
  std::unique_lock lock(servicesLock_);
  services_.push_back(std::make_unique<ServiceRegistration>(std::move(registration)));
}

void Registry::registerType(const TypeInfo& type, std::string ns) {
  std::unique_lock lock(typesLock_);
  // A repeated registration keeps the first namespace and names; the new ns is dropped.
  if (byType_.contains(&type)) return;
  auto reg = std::make_unique<TypeRegistration>();
  reg->type = &type;
  reg->xml = {type.name, std::move(ns)};
  for (const PropertyInfo& p : type.properties)
    reg->propertyXml.emplace_back(p.xmlName ? p.xmlName : p.name);
  byType_[&type] = reg.get();
  types_.push_back(std::move(reg));
}

const ServiceRegistration* Registry::service(std::string_view guid) const {
  std::shared_lock lock(servicesLock_);
  for (const auto& s : services_)
    if (guid == s->service->guid) return s.get();
  return nullptr;
}

const ServiceRegistration* Registry::serviceByName(std::string_view name) const {
  std::shared_lock lock(servicesLock_);
  for (const auto& s : services_)
    if (name == s->service->name) return s.get();
  return nullptr;
}

std::vector<const ServiceRegistration*> Registry::services() const {
  std::shared_lock lock(servicesLock_);
  std::vector<const ServiceRegistration*> out;
  for (const auto& s : services_) out.push_back(s.get());
  return out;
}

std::vector<const TypeRegistration*> Registry::types() const {
  std::shared_lock lock(typesLock_);
  std::vector<const TypeRegistration*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

std::string Registry::soapAction(const ServiceRegistration& s, std::string_view operation) {
  static constexpr std::string_view placeholder = "%operationName%";
  std::string action = s.soapAction;
  // Only the first placeholder is replaced: "urn:x#%operationName%" with "Login" gives
  // "urn:x#Login". A template without one comes back unchanged.
  if (auto at = action.find(placeholder); at != std::string::npos)
    action.replace(at, placeholder.size(), operation);
  return action;
}

std::string Registry::paramXmlName(const ServiceRegistration& s, std::string_view operation,
                                   std::string_view param) {
  for (const ParamRegistration& p : s.paramNames)
    if (EqualsIgnoreCase(p.operation, operation) && EqualsIgnoreCase(p.param, param))
      return p.xmlName;
  return std::string(param);
}

std::string Registry::returnNames(const ServiceRegistration& s) {
  return s.returnNames.value_or("Result;Return");
}

std::vector<std::string> Registry::splitReturnNames(std::string_view names) {
  std::vector<std::string> out;
  std::string current;
  for (char c : names) {
    // "Result;;Return" yields {"Result", "Return"}, because empty pieces between separators are
    // skipped.
    if (c == ';' || c == ',' || c == '/' || c == ':') {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

std::optional<XmlName> Registry::headerXml(const TypeInfo& headerClass) const {
  {
    std::shared_lock lock(servicesLock_);
    for (const auto& s : services_)
      for (const HeaderRegistration& h : s->headers)
        if (h.type == &headerClass) return h.xml;
  }
  return typeXml(headerClass);
}

const TypeRegistration* Registry::type(const TypeInfo& type) const {
  std::shared_lock lock(typesLock_);
  auto it = byType_.find(&type);
  return it == byType_.end() ? nullptr : it->second;
}

std::optional<XmlName> Registry::typeXml(const TypeInfo& t) const {
  if (const TypeRegistration* reg = type(t)) return reg->xml;
  return std::nullopt;
}

const TypeInfo* Registry::typeByName(std::string_view ns, std::string_view name) const {
  std::shared_lock lock(typesLock_);
  for (const auto& t : types_)
    if (t->xml.ns == ns && t->xml.name == name) return t->type;
  return nullptr;
}

const PropertyInfo* Registry::propertyByXmlName(const TypeInfo& t, std::string_view xmlName) const {
  const PropertyInfo* byXml = nullptr;
  const PropertyInfo* byName = nullptr;
  // Properties come base class first. A registered XML name that matches ends the walk. A match on
  // the declared name is only kept, the first one seen, as a fallback, so an XML-name match wins
  // even when it comes later.
  forEachProperty(t, [&](const DeclaredProperty& p) {
    if (const TypeRegistration* owner = type(p.owner); owner && xmlNameOf(p, owner) == xmlName)
      byXml = &p.info;
    if (!byName && xmlName == p.info.name) byName = &p.info;
    return !byXml;
  });
  return byXml ? byXml : byName;
}

}  // namespace pelvane

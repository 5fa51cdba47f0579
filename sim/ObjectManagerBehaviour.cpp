// IIPSObjectManager on the object tree.
#include <unordered_map>
#include "api/SessionMessages.h"
#include "api/soap/Text.h"

#include "sim/AnswerSize.h"
#include "sim/AnswerWriter.h"
#include "sim/Behaviour.h"
#include "sim/SoapFault.h"

namespace pelvane::sim {

namespace {

uint16_t id(const Call& c) {
  return c.in<uint16_t>("ID");
}

// The ID parameter, which may also name the root that objects hang under.
uint16_t objectOrRoot(const Call& c) {
  if (id(c) != ObjectTree::kRoot) c.tree().at(id(c));
  return id(c);
}

uint16_t registerObject(Call& c, uint16_t wanted, bool persistent) {
  const TIPSObjectType type = c.in<TIPSObjectType>("ObjectType");
  const uint16_t added = c.tree().add(
      {.id = wanted, .type = type, .name = "Unnamed Object", .persistent = persistent});
  c.changedBy(added, kMsgObjectCreated, Variant::integer(Variant::Type::Int, type));
  return added;
}

// The message names what changed by the parameter that set it, without the
// underscore that some parameter names carry.
void objectChanged(Call& c, std::string_view param) {
  if (param.ends_with('_')) param.remove_suffix(1);
  c.changedBy(id(c), kMsgObjectChanged, Variant::string(fromUtf8(param)));
}

template <std::string SimObject::*Field>
void setText(Call& c, std::string_view param) {
  c.tree().at(id(c)).*Field = toUtf8(c.in<std::u16string>(param));
  objectChanged(c, param);
}

template <class T, T SimObject::*Field>
void setValue(Call& c, std::string_view param) {
  c.tree().at(id(c)).*Field = c.in<T>(param);
  objectChanged(c, param);
}

// The first child of ParentID named Name_, of the given type if one is given.
uint16_t childByName(const Call& c, std::optional<TIPSObjectType> type) {
  const std::string name = toUtf8(c.in<std::u16string>("Name_"));
  const uint16_t parent = c.in<uint16_t>("ParentID");
  for (uint16_t child : c.tree().children(parent)) {
    const SimObject& o = c.tree().at(child);
    if (o.name == name && (!type || o.type == *type)) return child;
  }
  throw SoapFault::server("Object '" + name + "' does not exist below #" + std::to_string(parent));
}

// What one item adds to the answer of a `List`, written as the answer's
// writer writes it: a one-item answer less an empty one.
template <class List>
class ItemText {
 public:
  ItemText() { empty_ = written(List()); }
  std::size_t operator()(typename List::value_type item) const {
    List one;
    one.push_back(std::move(item));
    return written(std::move(one)) - empty_;
  }

 private:
  static std::size_t written(List list) {
    AnswerWriter writer("", "");
    writer.add("return", typeOf<List>(), &list);
    return writer.finish().size();
  }
  std::size_t empty_;
};

// The answer to a list of IDs, counted before any item is kept: one ID may be
// asked for many times, each time a copy of its item, so each ID is written
// once and counted as often as it is asked for. A server fault past the limit.
template <class List, class Ids, class Make>
void measureAnswer(const Ids& ids, Make make) {
  const ItemText<List> itemText;
  std::unordered_map<uint16_t, std::size_t> measured;
  AnswerSize size;
  for (uint16_t i : ids) {
    const auto [known, fresh] = measured.try_emplace(i);
    if (fresh) known->second = itemText(make(i));
    size.add(known->second);
  }
}

template <class List>
void assignIds(List& list, const std::vector<uint16_t>& ids) {
  list.assign(ids.begin(), ids.end());
}

const BehaviourEntry kObjectManagerEntries[] = {
    {"IIPSObjectManager", "RegisterNewObject",
     [](Call& c) { c.out<uint16_t>() = registerObject(c, 0, c.in<bool>("Persistent")); }},
    {"IIPSObjectManager", "RegisterObject", [](Call& c) { registerObject(c, 0, true); }},
    {"IIPSObjectManager", "RegisterObjectEx", [](Call& c) { registerObject(c, id(c), true); }},
    {"IIPSObjectManager", "UnregisterObject",
     [](Call& c) {
       c.tree().remove(id(c));
       c.state.modules().erase(id(c));
       c.changedBy(id(c), kMsgObjectRemoved);
     }},
    {"IIPSObjectManager", "SetParent",
     [](Call& c) {
       c.tree().setParent(id(c), c.in<uint16_t>("ParentID"));
       objectChanged(c, "ParentID");
     }},
    {"IIPSObjectManager", "SetName", [](Call& c) { setText<&SimObject::name>(c, "Name_"); }},
    {"IIPSObjectManager", "SetInfo", [](Call& c) { setText<&SimObject::info>(c, "Info"); }},
    {"IIPSObjectManager", "SetIcon", [](Call& c) { setText<&SimObject::icon>(c, "Icon"); }},
    {"IIPSObjectManager", "SetSummary",
     [](Call& c) { setText<&SimObject::summary>(c, "Summary"); }},
    {"IIPSObjectManager", "SetPosition",
     [](Call& c) { setValue<int32_t, &SimObject::position>(c, "Position"); }},
    {"IIPSObjectManager", "SetReadOnly",
     [](Call& c) { setValue<bool, &SimObject::readOnly>(c, "ReadOnly_"); }},
    {"IIPSObjectManager", "SetHidden",
     [](Call& c) { setValue<bool, &SimObject::hidden>(c, "Hidden"); }},
    {"IIPSObjectManager", "ObjectExists",
     [](Call& c) { c.out<bool>() = c.tree().find(id(c)) != nullptr; }},
    {"IIPSObjectManager", "CheckObject", [](Call& c) { c.tree().at(id(c)); }},
    {"IIPSObjectManager", "GetObject",
     [](Call& c) { c.result->setRecord(c.tree().record(id(c))); }},
    {"IIPSObjectManager", "GetObjects",
     [](Call& c) {
       // An empty list asks for every object.
       const TIPSIDs& wanted = c.in<TIPSIDs>("IDs");
       const std::vector<uint16_t> ids =
           wanted.empty() ? c.tree().ids() : std::vector<uint16_t>(wanted.begin(), wanted.end());
       measureAnswer<TIPSObjects>(ids, [&](uint16_t i) { return c.tree().record(i); });
       auto& out = c.out<TIPSObjects>();
       out.reserve(ids.size());
       for (uint16_t i : ids) out.push_back(c.tree().record(i));
     }},
    {"IIPSObjectManager", "GetObjectList",
     [](Call& c) { assignIds(c.out<TIPSIDs>(), c.tree().ids()); }},
    {"IIPSObjectManager", "GetObjectIDByName",
     [](Call& c) { c.out<uint16_t>() = childByName(c, std::nullopt); }},
    {"IIPSObjectManager", "GetObjectIDByNameEx",
     [](Call& c) { c.out<uint16_t>() = childByName(c, c.in<TIPSObjectType>("ObjectType")); }},
    {"IIPSObjectManager", "HasChildren",
     [](Call& c) { c.out<bool>() = !c.tree().children(objectOrRoot(c)).empty(); }},
    {"IIPSObjectManager", "IsChild",
     [](Call& c) {
       c.out<bool>() =
           c.tree().isChild(objectOrRoot(c), c.in<uint16_t>("Parent"), c.in<bool>("Recursive"));
     }},
    {"IIPSObjectManager", "GetChildrenIDs",
     [](Call& c) { assignIds(c.out<TIPSIDs>(), c.tree().children(objectOrRoot(c))); }},
    {"IIPSObjectManager", "IsPersistent",
     [](Call& c) { c.out<bool>() = c.tree().at(id(c)).persistent; }},
    {"IIPSObjectManager", "GetName",
     [](Call& c) { c.out<std::u16string>() = fromUtf8(c.tree().at(id(c)).name); }},
    {"IIPSObjectManager", "GetLocation",
     [](Call& c) { c.out<std::u16string>() = fromUtf8(c.tree().location(id(c))); }},
    {"IIPSObjectManager", "GetLocations",
     [](Call& c) {
       const TIPSIDs& ids = c.in<TIPSIDs>("IDs");
       measureAnswer<TStringArray>(ids, [&](uint16_t i) { return fromUtf8(c.tree().location(i)); });
       for (uint16_t i : ids) c.out<TStringArray>().push_back(fromUtf8(c.tree().location(i)));
     }},
};

}  // namespace

std::span<const BehaviourEntry> objectManagerBehaviour() {
  return kObjectManagerEntries;
}

}  // namespace pelvane::sim

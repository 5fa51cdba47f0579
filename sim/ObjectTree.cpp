/*
 * Holds objects in a map by ID and keeps their links twice, as a parent field in each object and
 * as ordered child lists in children_, which add, remove and setParent keep in step. lowestFree_
 * is where the search for a free ID starts: add only moves it up, and remove moves it down to the
 * freed ID. toJson writes parents before children, so fromJson can rebuild the tree through add
 * alone.
 */
#include "sim/ObjectTree.h"

#include <algorithm>
#include <utility>

#include "api/json/JsonValues.h"
#include "api/soap/Text.h"
#include "sim/SoapFault.h"

namespace pelvane {

// Object types by member name in the state file.
void to_json(nlohmann::json& json, TIPSObjectType type) {
  // Goes through the API's own description of the enum, so the state file and the SOAP side agree
  // on its values.
  json = json::writeJson(typeOf<TIPSObjectType>(), &type);
}
void from_json(const nlohmann::json& json, TIPSObjectType& type) {
  json::readJson(typeOf<TIPSObjectType>(), json, &type, "ObjectType");
}

}  // namespace pelvane

namespace pelvane::sim {

namespace {

// An empty list that children() can return by reference for an ID without an entry, so the lookup
// never adds to children_.
const std::vector<uint16_t> kNoChildren;

std::string objectText(uint16_t id) {
  return "Object #" + std::to_string(id);
}

}  // namespace

const SimObject* ObjectTree::find(uint16_t id) const {
  const auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : &it->second;
}

const SimObject& ObjectTree::at(uint16_t id) const {
  if (const SimObject* o = find(id)) return *o;
  throw SoapFault::server(objectText(id) + " does not exist");
}

SimObject& ObjectTree::at(uint16_t id) {
  // The non-const overload reuses the const lookup, so both fail with the same fault.
  return const_cast<SimObject&>(std::as_const(*this).at(id));
}

std::vector<uint16_t> ObjectTree::ids() const {
  std::vector<uint16_t> out;
  out.reserve(objects_.size());
  for (const auto& [id, o] : objects_) out.push_back(id);
  return out;
}

std::vector<uint16_t> ObjectTree::idsOfType(TIPSObjectType type) const {
  std::vector<uint16_t> out;
  for (const auto& [id, o] : objects_)
    if (o.type == type) out.push_back(id);
  return out;
}

const std::vector<uint16_t>& ObjectTree::children(uint16_t id) const {
  const auto it = children_.find(id);
  return it == children_.end() ? kNoChildren : it->second;
}

uint16_t ObjectTree::add(SimObject object) {
  // The parent is checked before any ID is taken, so a failed add changes nothing.
  if (object.parent != kRoot) at(object.parent);
  if (object.id == 0) {
    while (lowestFree_ != 0 && objects_.contains(lowestFree_)) ++lowestFree_;
    if (lowestFree_ == 0) throw SoapFault::server("No object ID is left");
    object.id = lowestFree_;
  } else if (objects_.contains(object.id)) {
    throw SoapFault::server(objectText(object.id) + " exists already");
  }
  const uint16_t id = object.id;
  // The parent's list is created with its first child.
  children_[object.parent].push_back(id);
  objects_.emplace(id, std::move(object));
  return id;
}

void ObjectTree::remove(uint16_t id) {
  const SimObject& o = at(id);
  // Only leaves go, so no child is left pointing at a missing parent.
  if (!children(id).empty()) throw SoapFault::server(objectText(id) + " still has children");
  auto& siblings = children_[o.parent];
  // The ID is in its parent's list, because add and setParent keep the two in step, so find does
  // not return end here.
  siblings.erase(std::find(siblings.begin(), siblings.end(), id));
  // Drops the object's own list, which may remain empty after its children were removed or moved.
  children_.erase(id);
  objects_.erase(id);
  // A freed ID below the scan start becomes the next one add hands out.
  lowestFree_ = std::min(lowestFree_, id);
}

void ObjectTree::setParent(uint16_t id, uint16_t parent) {
  SimObject& o = at(id);
  if (parent != kRoot) at(parent);
  // Also refuses a new parent anywhere below the object, which would form a cycle that location()
  // and isChild would follow without end.
  if (parent == id || isChild(parent, id, true))
    throw SoapFault::server(objectText(id) + " cannot be moved below itself");
  auto& from = children_[o.parent];
  from.erase(std::find(from.begin(), from.end(), id));
  children_[parent].push_back(id);
  o.parent = parent;
}

bool ObjectTree::isChild(uint16_t id, uint16_t parent, bool recursive) const {
  const SimObject* o = find(id);
  if (!o) return false;
  if (o->parent == parent) return true;
  // Climbs one parent per call up to the root. E.g. for 5 under 3 under 1, isChild(5, 1, true)
  // moves to 3 and finds 1 as its parent.
  return recursive && o->parent != kRoot && isChild(o->parent, parent, true);
}

std::string ObjectTree::location(uint16_t id) const {
  const SimObject& o = at(id);
  // E.g. 'Lamp' under the top-level 'Kitchen' gives Kitchen\Lamp.
  return o.parent == kRoot ? o.name : location(o.parent) + "\\" + o.name;
}

std::unique_ptr<TIPSObject> ObjectTree::record(uint16_t id) const {
  const SimObject& o = at(id);
  auto r = std::make_unique<TIPSObject>();
  r->ParentID = o.parent;
  r->ObjectID = o.id;
  r->ObjectType = o.type;
  r->ObjectName = fromUtf8(o.name);
  r->ObjectInfo = fromUtf8(o.info);
  r->ObjectIcon = fromUtf8(o.icon);
  r->ObjectSummary = fromUtf8(o.summary);
  r->ObjectPosition = o.position;
  r->ObjectIsReadOnly = o.readOnly;
  r->ObjectIsHidden = o.hidden;
  r->IsPersistent = o.persistent;
  const auto& kids = children(id);
  r->HasChildren = !kids.empty();
  // ChildrenIDs keep the order of children(), which is the order they came under this parent.
  r->ChildrenIDs.assign(kids.begin(), kids.end());
  return r;
}

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SimObject, id, parent, type, name, info, icon,
                                                summary, position, readOnly, hidden, persistent)

nlohmann::json ObjectTree::toJson() const {
  // Parents before children, so that reading the list back can add in order.
  nlohmann::json out = nlohmann::json::array();
  // The stack is filled in reverse so the first child pops first, giving a depth-first walk in
  // child order in which each parent comes before its children.
  std::vector<uint16_t> pending(children(kRoot).rbegin(), children(kRoot).rend());
  while (!pending.empty()) {
    const uint16_t id = pending.back();
    pending.pop_back();
    out.push_back(at(id));
    const auto& kids = children(id);
    pending.insert(pending.end(), kids.rbegin(), kids.rend());
  }
  return out;
}

ObjectTree ObjectTree::fromJson(const nlohmann::json& json) {
  ObjectTree tree;
  for (const nlohmann::json& entry : json) {
    // Fields missing from an entry keep SimObject's defaults.
    SimObject o = entry.get<SimObject>();
    // ID 0 would make add pick a free ID, so the tree read back would no longer match the file.
    if (o.id == 0) throw std::invalid_argument("object without ID in the state file");
    // add throws when an entry's parent has not come earlier or its ID repeats.
    tree.add(std::move(o));
  }
  return tree;
}

}  // namespace pelvane::sim

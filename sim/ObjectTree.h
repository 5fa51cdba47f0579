// The server's object tree: categories, instances, variables, scripts,
// events, media and links, each named by an ID from 1 to 65535. ID 0 is the
// root that top-level objects hang under; it is not an object itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/UIPSObjectManager.h"

namespace pelvane::sim {

struct SimObject {
  uint16_t id = 0;
  uint16_t parent = 0;
  TIPSObjectType type = otCategory;
  std::string name;  // texts in UTF-8
  std::string info;
  std::string icon;
  std::string summary;
  int32_t position = 0;
  bool readOnly = false;
  bool hidden = false;
  bool persistent = true;
};

class ObjectTree {
 public:
  static constexpr uint16_t kRoot = 0;

  const SimObject* find(uint16_t id) const;
  // Fail with a server fault when the object does not exist.
  const SimObject& at(uint16_t id) const;
  SimObject& at(uint16_t id);

  std::size_t size() const { return objects_.size(); }
  // Every ID in ascending order.
  std::vector<uint16_t> ids() const;
  std::vector<uint16_t> idsOfType(TIPSObjectType type) const;
  // In the order they were added; kRoot gives the top-level objects.
  const std::vector<uint16_t>& children(uint16_t id) const;

  // Adds the object under its `parent`. An `id` of 0 takes the lowest free ID.
  // Fails when the ID is taken, the parent is missing or no ID is left.
  uint16_t add(SimObject object);
  // Fails when the object has children.
  void remove(uint16_t id);
  // Fails when the new parent is missing or lies below the object.
  void setParent(uint16_t id, uint16_t parent);
  bool isChild(uint16_t id, uint16_t parent, bool recursive) const;
  // The names from the top down, joined by "\".
  std::string location(uint16_t id) const;

  std::unique_ptr<TIPSObject> record(uint16_t id) const;

  nlohmann::json toJson() const;
  // Objects are added in the order given, so parents must come first.
  static ObjectTree fromJson(const nlohmann::json& json);

 private:
  std::map<uint16_t, SimObject> objects_;
  std::map<uint16_t, std::vector<uint16_t>> children_;
  uint16_t lowestFree_ = 1;
};

}  // namespace pelvane::sim

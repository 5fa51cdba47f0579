// The stand-in's whole state: object tree and module data. Seeded with the
// demo, or loaded from a state file that is written back after every change.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "sim/ModuleState.h"
#include "sim/ObjectTree.h"

namespace pelvane::sim {

class StateStore {
 public:
  // Loads `file` when it exists, otherwise seeds the demo; then grows the tree
  // to `objects` objects. Fails with std::runtime_error on a broken file.
  StateStore(std::optional<std::filesystem::path> file, std::size_t objects);

  ObjectTree& tree() { return tree_; }
  ModuleState& modules() { return modules_; }

  // Writes the state file, if there is one. Fails with std::runtime_error.
  void save() const;

 private:
  std::optional<std::filesystem::path> file_;
  ObjectTree tree_;
  ModuleState modules_;
};

}  // namespace pelvane::sim

#include "api/soap/TreeBudget.h"

#include <cstdlib>
#include <pugixml.hpp>

namespace pelvane {

namespace {

thread_local BuildBudget* charged = nullptr;
thread_local bool refusedHere = false;

void* allocate(std::size_t bytes) {
  if (charged && !charged->take(BuildBudget::heapBytes(bytes))) {
    refusedHere = true;
    return nullptr;
  }
  return std::malloc(bytes);
}

// Installed while the program starts, before any thread parses: the parser
// reads these functions without a lock. A program that makes a TreeBudget
// links this file and so runs this.
const bool installed = [] {
  pugi::set_memory_management_functions(&allocate, &std::free);
  return true;
}();

}  // namespace

TreeBudget::TreeBudget(BuildBudget& budget) {
  charged = &budget;
  refusedHere = false;
}

TreeBudget::~TreeBudget() {
  charged = nullptr;
}

bool TreeBudget::refused() const {
  return refusedHere;
}

}  // namespace pelvane

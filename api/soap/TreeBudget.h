// Charges what the XML parser allocates against a BuildBudget. The tree of a
// document of small elements takes several times its bytes (and its node
// table more when siblings are many), so a reader that charged only its
// values could still be driven far past its budget by the tree alone.
#pragma once

#include "api/soap/BuildBudget.h"

namespace pelvane {

// While alive, every block the parser allocates on this thread is taken from
// `budget` first; a block the budget refuses is not allocated, and the
// parser reports that it ran out of memory. Scopes do not nest.
class TreeBudget {
 public:
  explicit TreeBudget(BuildBudget& budget);
  ~TreeBudget();
  TreeBudget(const TreeBudget&) = delete;
  TreeBudget& operator=(const TreeBudget&) = delete;

  // Whether an allocation was refused.
  bool refused() const;
};

}  // namespace pelvane

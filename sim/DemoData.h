// The demo that a fresh stand-in starts with, and the filler objects that
// grow its tree for benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/ModuleState.h"
#include "sim/ObjectTree.h"

namespace pelvane::sim {

// The Quillfern instance of the demo.
inline constexpr uint16_t kDemoInstance = 23456;

void seedDemo(ObjectTree& tree, ModuleState& modules);
// Adds plain objects until the tree holds `total` objects.
void growTo(ObjectTree& tree, std::size_t total);

}  // namespace pelvane::sim

/*
 * Fills a simulated object tree with a fixed demo and gives the demo instance's module its
 * settings and client entries. It can also pad the tree with generated categories and variables.
 * seedDemo adds the objects in array order, so each parent is already in the tree when its
 * children arrive.
 */
#include "sim/DemoData.h"

namespace pelvane::sim {

namespace {

// Parents before children. Scripts 12 and 112 share the digits "12"; one
// script name holds " - ", the separator of the console's script entries.
const SimObject kDemoObjects[] = {
    {.id = 10001, .type = otCategory, .name = "Home"},
    {.id = kDemoInstance,
     .parent = 10001,
     .type = otInstance,
     .name = "Quillfern",
     .info = "Quillfern"},
    {.id = 23500,
     .parent = 10001,
     .type = otInstance,
     .name = "Serial Port",
     .info = "Serial Port"},
    {.id = 30001, .parent = 10001, .type = otCategory, .name = "Scripts"},
    {.id = 12, .parent = 30001, .type = otScript, .name = "Power saving"},
    {.id = 112, .parent = 30001, .type = otScript, .name = "Wake up"},
    {.id = 113, .parent = 30001, .type = otScript, .name = "Lights - Living room"},
    {.id = 40001, .parent = 10001, .type = otVariable, .name = "Outdoor temperature"},
    {.id = 40002, .parent = 10001, .type = otVariable, .name = "Presence"},
    {.id = 41001, .parent = 10001, .type = otEvent, .name = "Every morning"},
    {.id = 42001, .parent = 10001, .type = otMedia, .name = "Floor plan"},
    {.id = 43001, .parent = 10001, .type = otLink, .name = "Office PC"},
};

// Filler objects come in areas of this many, each area a category.
constexpr std::size_t kAreaSize = 100;

}  // namespace

void seedDemo(ObjectTree& tree, ModuleState& modules) {
  for (const SimObject& o : kDemoObjects) tree.add(o);
  ModuleData& quillfern = modules.of(kDemoInstance);
  // The settings hold mixed value types: PSScript names script 12 as text, SMTPPort and PSTime are
  // numbers, and POP3Auth is a boolean.
  quillfern.settings = {{"Sender", "pelvane@example.com"},
                        {"SMTPHost", "smtp.example.com"},
                        {"SMTPPort", 25},
                        {"User", "pelvane"},
                        {"Pass", "secret"},
                        {"POP3Auth", false},
                        {"POP3Host", "pop3.example.com"},
                        {"PSScript", "12"},
                        {"PSTime", 300}};
  // Client entries use the same "address - name" form, split on " - ".
  quillfern.clients = {"192.168.1.31 - Office PC", "192.168.1.32 - Living Room",
                       "192.168.1.40 - Kitchen Tablet"};
}

// inArea starts at kAreaSize, so the first pass opens a new area before any variable is added.
// Each pass adds exactly one object, so the loop stops at `total` exactly and adds nothing when
// the tree is already that large. Example: from 13 objects to 215, it adds an area (14), 100
// variables (114), a second area (115) and 100 more variables (215).
void growTo(ObjectTree& tree, std::size_t total) {
  uint16_t area = ObjectTree::kRoot;
  std::size_t inArea = kAreaSize;
  while (tree.size() < total) {
    if (inArea == kAreaSize) {
      // An area gets no parent and is named after it is added, because its id is only known once
      // add returns it.
      area = tree.add({.type = otCategory, .name = "Area"});
      tree.at(area).name = "Area " + std::to_string(area);
      inArea = 0;
      continue;
    }
    const uint16_t id = tree.add({.parent = area, .type = otVariable});
    tree.at(id).name = "Variable " + std::to_string(id);
    ++inArea;
  }
}

}  // namespace pelvane::sim

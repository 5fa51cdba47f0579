// A server list kept in a vector, for checking what the discovery rules do to
// the list without a combo box.
#pragma once

#include <string>
#include <vector>

#include "discovery/DiscoveryProtocol.h"

namespace pelvane::test {

class VectorServerList : public ServerList {
 public:
  std::vector<std::string> items;
  int selected = -1;

  int Count() const override { return static_cast<int>(items.size()); }
  std::string Item(int index) const override { return items.at(index); }
  void Append(const std::string& entry) override { items.push_back(entry); }
  int Selected() const override { return selected; }
  void Select(int index) override { selected = index; }
};

}  // namespace pelvane::test

// consumer HOST:PORT HOST:PORT: asks two servers at once, each through a
// connection of its own, for their kernel version and their objects, and
// prints one line per server in the order given.
#include <cstdio>
#include <exception>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "api/Connection.h"
#include "api/Version.h"

namespace {

std::string Ask(const pelvane::TConnection& server) {
  const std::shared_ptr<pelvane::IIPSKernel> kernel = server.Kernel();
  const uint16_t version = kernel->GetSimpleKernel()->GetKernelVersion();
  const pelvane::TIPSIDs objects = kernel->GetObjectManager()->GetObjectList();
  return server.Target().HostPort() + ": kernel version " + std::to_string(version) + ", " +
         std::to_string(objects.size()) + " objects";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: consumer HOST:PORT HOST:PORT (Pelvane %s)\n",
                 PELVANE_VERSION_TEXT);
    return 2;
  }
  std::vector<pelvane::TConnection> servers;
  try {
    for (int i = 1; i < argc; ++i) servers.emplace_back(pelvane::ParseServerTarget(argv[i]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "consumer: %s\n", e.what());
    return 2;
  }

  // Each server's calls run on a thread of their own, side by side.
  std::vector<std::future<std::string>> answers;
  for (const pelvane::TConnection& server : servers)
    answers.push_back(std::async(std::launch::async, Ask, std::cref(server)));

  int status = 0;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    try {
      std::printf("%s\n", answers[i].get().c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", servers[i].Target().HostPort().c_str(), e.what());
      status = 1;
    }
  }
  return status;
}

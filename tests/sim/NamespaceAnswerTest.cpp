// Searches from another machine: the stand-in in network namespace A, a
// console's socket in namespace B, joined by a veth pair. Whether the search
// is answered, and from which address, follows the HTTP bind address.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "tests/sim/SoapCall.h"
#include "tests/support/UdpProbe.h"

using namespace pelvane::test;

namespace {

constexpr const char* kAddressA = "10.213.9.1";
constexpr const char* kAddressB = "10.213.9.2";
// An address of A that lives on its loopback interface, not on the link to B.
constexpr const char* kInnerAddressA = "10.213.10.1";
constexpr uint16_t kDiscoveryPort = 3775;

int run(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Namespaces A and B on one /24, removed again whatever happens to the test.
class NamespacePair {
 public:
  NamespacePair()
      : a_("pvsim-a-" + pid()),
        b_("pvsim-b-" + pid()),
        vethA_("psA" + pid()),
        vethB_("psB" + pid()) {
    for (const std::string& step : {
             "ip netns add " + a_,
             "ip netns add " + b_,
             "ip link add " + vethA_ + " netns " + a_ + " type veth peer name " + vethB_ +
                 " netns " + b_,
             "ip -n " + a_ + " addr add " + kAddressA + "/24 dev " + vethA_,
             "ip -n " + a_ + " addr add " + kInnerAddressA + "/32 dev lo",
             "ip -n " + b_ + " addr add " + kAddressB + "/24 dev " + vethB_,
             "ip -n " + a_ + " link set lo up",
             "ip -n " + b_ + " link set lo up",
             "ip -n " + a_ + " link set " + vethA_ + " up",
             "ip -n " + b_ + " link set " + vethB_ + " up",
         })
      if (run(step) != 0) {
        error_ = step;
        return;
      }
  }
  ~NamespacePair() {
    run("ip netns del " + a_);
    run("ip netns del " + b_);
  }
  const std::string& error() const { return error_; }
  const std::string& a() const { return a_; }
  const std::string& b() const { return b_; }
  // B's end of the link.
  const std::string& linkB() const { return vethB_; }

 private:
  static std::string pid() { return std::to_string(getpid()); }
  std::string a_, b_, vethA_, vethB_, error_;
};

// Moves the calling thread into a named network namespace until destroyed:
// sockets made and processes started meanwhile stay in it.
class Inside {
 public:
  explicit Inside(const std::string& name)
      : home_(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
    const int target = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (home_ < 0 || target < 0 || setns(target, CLONE_NEWNET) != 0)
      throw std::runtime_error("cannot enter network namespace " + name);
    close(target);
  }
  ~Inside() {
    setns(home_, CLONE_NEWNET);
    close(home_);
  }
  Inside(const Inside&) = delete;
  Inside& operator=(const Inside&) = delete;

 private:
  int home_;
};

// The first server answer to a search broadcast from B; the search is
// repeated a few times in case the link is not up yet. B's socket hears its
// own search too, which is skipped.
std::optional<Datagram> searchFromB(const NamespacePair& net) {
  const Inside inB(net.b());
  UdpProbe console("0.0.0.0", kDiscoveryPort, true);
  for (int attempt = 0; attempt < 3; ++attempt) {
    console.broadcast(net.linkB().c_str(), kDiscoveryPort, "IPSSOAP:FND:");
    while (const auto datagram = console.receiveFrom(1000))
      if (datagram->text.starts_with("IPSSOAP:SRV:")) return datagram;
  }
  return std::nullopt;
}

TEST(SimNamespaceDiscovery, AnswersOnlyWhereTheHttpSideCanBeReached) {
  if (geteuid() != 0) GTEST_SKIP() << "making network namespaces needs root";
  const NamespacePair net;
  if (!net.error().empty()) GTEST_SKIP() << "cannot make network namespaces: " << net.error();

  // The answered cases come first: they show that the link carries searches
  // before the silence of the others is taken to mean anything.
  const struct {
    const char* bind;
    const char* answeredFrom;  // null: no answer
  } cases[] = {
      {"0.0.0.0", kAddressA},
      {kAddressA, kAddressA},
      {"127.0.0.1", nullptr},
      {kInnerAddressA, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("--bind ") + c.bind);
    std::optional<SimProcess> sim;
    {
      const Inside inA(net.a());
      sim.emplace(std::vector<std::string>{"--bind", c.bind, "--discovery-port",
                                           std::to_string(kDiscoveryPort)});
    }
    const auto answer = searchFromB(net);
    if (!c.answeredFrom) {
      EXPECT_EQ(answer, std::nullopt) << "answered from " << answer->sender;
      continue;
    }
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->sender, c.answeredFrom);
    EXPECT_EQ(answer->text, "IPSSOAP:SRV:" + std::to_string(sim->port()) + ":");

    const Inside inB(net.b());
    const Answer called =
        SoapClient(answer->sender, sim->port())
            .call("IIPSSimpleKernel", "GetKernelVersion",
                  R"(<NS1:GetKernelVersion xmlns:NS1="urn:UIPSTypes-IIPSSimpleKernel"/>)");
    EXPECT_EQ(called.status, 200);
    EXPECT_FALSE(called.isFault()) << called.text;
  }
}

}  // namespace

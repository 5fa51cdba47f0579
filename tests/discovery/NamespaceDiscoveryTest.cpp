// Real broadcasts between network namespaces joined by veth pairs: the
// stand-in's responder on one side, `pelvane-cli discover` (and the wizard)
// on the other.
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/SimProcess.h"

namespace pelvane {
namespace {

using ::testing::UnorderedElementsAre;

// Runs a shell command and returns its exit status and standard output.
std::pair<int, std::string> run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, output};
  std::array<char, 512> buffer;
  while (std::fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// Network namespaces joined by veth pairs, named after this process so that
// runs side by side do not meet, and removed again whatever happens to the
// test (a veth pair goes with its namespaces).
class TestNetwork {
 public:
  ~TestNetwork() {
    for (const std::string& name : namespaces_) run("ip netns del " + name + " 2>/dev/null");
  }

  // A namespace with its loopback up.
  std::string AddNamespace(const std::string& role) {
    const std::string name = "pvdisc-" + role + "-" + std::to_string(getpid());
    if (Step("ip netns add " + name)) namespaces_.push_back(name);
    Step("ip -n " + name + " link set lo up");
    return name;
  }

  // A veth pair from `a` to `b` on one /24, with the addresses given;
  // returns the name of its end in `b`.
  std::string Link(const std::string& a, const std::string& addressA, const std::string& b,
                   const std::string& addressB) {
    const std::string stem = "pv" + std::to_string(getpid()) + "l" + std::to_string(++links_);
    const std::string endA = stem + "a", endB = stem + "b";
    Step("ip link add " + endA + " netns " + a + " type veth peer name " + endB + " netns " + b);
    Step("ip -n " + a + " addr add " + addressA + "/24 dev " + endA);
    Step("ip -n " + b + " addr add " + addressB + "/24 dev " + endB);
    Step("ip -n " + a + " link set " + endA + " up");
    Step("ip -n " + b + " link set " + endB + " up");
    return endB;
  }

  // Runs one set-up command unless an earlier one failed; false if it fails.
  bool Step(const std::string& command) {
    if (!error_.empty()) return false;
    const auto [status, output] = run(command + " 2>&1");
    if (status != 0) error_ = command + ": " + output;
    return status == 0;
  }

  const std::string& error() const { return error_; }

  static std::string In(const std::string& name, const std::string& command) {
    return "ip netns exec " + name + " " + command;
  }

 private:
  std::vector<std::string> namespaces_;
  int links_ = 0;
  std::string error_;
};

// The stand-in in namespace `name`, bound to every address there, on the
// default ports. `ip netns exec` becomes the stand-in, so SimProcess sees its
// output and stops it; every option SimProcess would add is given.
std::unique_ptr<test::SimProcess> simIn(const std::string& name) {
  const std::string ip = lines(run("command -v ip").second).at(0);
  return std::make_unique<test::SimProcess>(
      std::vector<std::string>{"netns", "exec", name, PELVANE_SIM, "--bind", "0.0.0.0", "--port",
                               "3774", "--discovery-port", "3775"},
      ip);
}

std::pair<int, std::string> discoverIn(const std::string& name) {
  return run(TestNetwork::In(name, std::string(PELVANE_CLI) + " discover --wait 2"));
}

TEST(NamespaceDiscoveryTest, AnswerFromAnotherMachineArrives) {
  if (geteuid() != 0) GTEST_SKIP() << "making network namespaces needs root";
  TestNetwork net;
  const std::string server = net.AddNamespace("a"), client = net.AddNamespace("b");
  const std::string clientEnd = net.Link(server, "10.213.7.1", client, "10.213.7.2");
  // The search leaves by the default route and by the LAN's broadcast
  // address; the two answers make one entry.
  net.Step("ip -n " + client + " route add default dev " + clientEnd);
  ASSERT_TRUE(net.error().empty()) << net.error();
  const auto sim = simIn(server);

  const auto [status, output] = discoverIn(client);
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output, "10.213.7.1:3774\n");
}

// A client on two LANs without a default route, where the limited broadcast
// cannot be sent at all: a stand-in on each LAN is found, by the command line
// and by the wizard, which also connects to one of them.
TEST(NamespaceDiscoveryTest, ClientOnTwoLansWithoutDefaultRouteFindsBoth) {
  if (geteuid() != 0) GTEST_SKIP() << "making network namespaces needs root";
  TestNetwork net;
  const std::string client = net.AddNamespace("c");
  const std::string left = net.AddNamespace("l"), right = net.AddNamespace("r");
  net.Link(left, "10.213.8.2", client, "10.213.8.1");
  net.Link(right, "10.213.9.2", client, "10.213.9.1");
  ASSERT_TRUE(net.error().empty()) << net.error();
  ASSERT_EQ(run("ip -n " + client + " route show default").second, "");
  const auto leftSim = simIn(left), rightSim = simIn(right);

  const auto [status, output] = discoverIn(client);
  ASSERT_EQ(status, 0) << output;
  EXPECT_THAT(lines(output), UnorderedElementsAre("10.213.8.2:3774", "10.213.9.2:3774"));

#ifdef WIZARD_TESTS
  // The namespace has no way to a proxy.
  const auto [wizardStatus, wizardOutput] =
      run(TestNetwork::In(client,
                          "env no_proxy='*' QT_QPA_PLATFORM=offscreen "
                          "PELVANE_NETNS_SERVERS='10.213.8.2:3774 10.213.9.2:3774' " WIZARD_TESTS
                          " --gtest_filter=WizardOnTwoLans.* 2>&1"));
  EXPECT_EQ(wizardStatus, 0) << wizardOutput;
  // Ran rather than skipped.
  EXPECT_NE(wizardOutput.find("[  PASSED  ] 1 test."), std::string::npos) << wizardOutput;
#endif
}

}  // namespace
}  // namespace pelvane

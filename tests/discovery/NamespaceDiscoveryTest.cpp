// A real broadcast between two network namespaces joined by a veth pair: the
// stand-in's responder in one, `pelvane-cli discover` in the other.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace pelvane {
namespace {

using namespace std::chrono_literals;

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

// Two namespaces A (10.213.7.1) and B (10.213.7.2) on one /24, removed again
// whatever happens to the test.
class NamespacePair {
 public:
  NamespacePair()
      : a_("pvdisc-a-" + std::to_string(getpid())), b_("pvdisc-b-" + std::to_string(getpid())) {
    const std::string vethA = "pvA" + std::to_string(getpid());
    const std::string vethB = "pvB" + std::to_string(getpid());
    const std::vector<std::string> setup = {
        "ip netns add " + a_,
        "ip netns add " + b_,
        "ip link add " + vethA + " netns " + a_ + " type veth peer name " + vethB + " netns " + b_,
        "ip -n " + a_ + " addr add " + kAddressA + "/24 dev " + vethA,
        "ip -n " + b_ + " addr add " + kAddressB + "/24 dev " + vethB,
        "ip -n " + a_ + " link set lo up",
        "ip -n " + b_ + " link set lo up",
        "ip -n " + a_ + " link set " + vethA + " up",
        "ip -n " + b_ + " link set " + vethB + " up",
        // The limited broadcast needs a route to leave by.
        "ip -n " + b_ + " route add default dev " + vethB,
    };
    for (const std::string& step : setup) {
      const auto [status, output] = run(step + " 2>&1");
      if (status != 0) {
        error_ = step + ": " + output;
        return;
      }
    }
  }
  ~NamespacePair() {
    run("ip netns del " + a_ + " 2>/dev/null");
    run("ip netns del " + b_ + " 2>/dev/null");
  }

  const std::string& error() const { return error_; }
  std::string inA(const std::string& command) const {
    return "ip netns exec " + a_ + " " + command;
  }
  std::string inB(const std::string& command) const {
    return "ip netns exec " + b_ + " " + command;
  }

  static constexpr const char* kAddressA = "10.213.7.1";
  static constexpr const char* kAddressB = "10.213.7.2";

 private:
  std::string a_, b_, error_;
};

// A background process, ended with SIGTERM when the test leaves.
class Background {
 public:
  explicit Background(const std::string& command) {
    pid_ = fork();
    if (pid_ == 0) {
      execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Background() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_;
};

TEST(NamespaceDiscoveryTest, AnswerFromAnotherMachineArrives) {
  if (geteuid() != 0) GTEST_SKIP() << "making network namespaces needs root";
  const NamespacePair net;
  ASSERT_TRUE(net.error().empty()) << net.error();

  const Background sim(net.inA(std::string(PELVANE_SIM) + " --port 3774"));
  const std::string expected = std::string(NamespacePair::kAddressA) + ":3774\n";

  // The responder needs a moment to start; a search that finds nothing is
  // repeated a few times.
  std::string found;
  for (int attempt = 0; attempt < 10 && found.find(expected) == std::string::npos; ++attempt) {
    const auto [status, output] = run(net.inB(std::string(PELVANE_CLI) + " discover --wait 1"));
    ASSERT_EQ(status, 0) << output;
    found = output;
  }
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace pelvane

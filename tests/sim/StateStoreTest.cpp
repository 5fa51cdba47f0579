// The state file survives a stand-in killed while writing it: whatever moment
// the kill hits, the file holds the old state or the new one, whole.
#include "sim/StateStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/TestDirectory.h"

namespace pelvane::sim {
namespace {

namespace fs = std::filesystem;

// Settings large enough that a write takes a while, in one letter throughout,
// so that a mix of two writes shows.
constexpr std::size_t kSenderSize = 4 << 20;

std::string SenderOf(const fs::path& file) {
  StateStore store(file, 0);
  return store.modules().of(1).settings.at("Sender").get<std::string>();
}

class StateStoreTest : public ::testing::Test {
 protected:
  const test::TestDirectory tmp_{"pelvane-state"};
  const fs::path& dir_ = tmp_.path();
  const fs::path file_ = dir_ / "state.json";
};

TEST_F(StateStoreTest, AKilledWriteLeavesTheOldOrTheNewStateWhole) {
  {
    StateStore store(file_, 0);
    store.modules().of(1).settings["Sender"] = std::string(kSenderSize, 'a');
    store.save();
  }
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Writes again and again until killed, each time in the next letter.
      StateStore store(file_, 0);
      for (char letter = 'b';; letter = letter == 'z' ? 'b' : char(letter + 1)) {
        store.modules().of(1).settings["Sender"] = std::string(kSenderSize, letter);
        store.save();
      }
    }
    // Kills at a different point of a write each round.
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + 37 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    std::string sender;
    ASSERT_NO_THROW(sender = SenderOf(file_));
    ASSERT_EQ(sender.size(), kSenderSize);
    EXPECT_EQ(sender.find_first_not_of(sender[0]), std::string::npos);
  }
}

TEST_F(StateStoreTest, ASavedStateLoadsAgainAndLeavesNoTemporaryFile) {
  {
    StateStore store(file_, 0);
    store.modules().of(7).settings["Sender"] = "me@example.com";
    store.save();
    store.modules().of(7).settings["Sender"] = "you@example.com";
    store.save();
  }
  StateStore loaded(file_, 0);
  EXPECT_EQ(loaded.modules().of(7).settings.at("Sender"), "you@example.com");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The state holds the module's password: a new file is its owner's alone, and
// a save never opens an existing file further than it was.
TEST_F(StateStoreTest, TheFileIsTheOwnersAloneAndNeverWidened) {
  constexpr fs::perms kOwner = fs::perms::owner_read | fs::perms::owner_write;
  struct Case {
    std::optional<fs::perms> before;  // none: no file yet
    fs::perms after;
  } cases[] = {
      {std::nullopt, kOwner},    {fs::perms(0644), kOwner},
      {fs::perms(0640), kOwner}, {fs::perms(0666), kOwner},
      {fs::perms(0600), kOwner}, {fs::perms(0400), fs::perms::owner_read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before ? std::to_string(int(*c.before)) : "no file");
    fs::remove(file_);
    if (c.before) {
      StateStore(file_, 0).save();
      fs::permissions(file_, *c.before);
    }
    StateStore store(file_, 0);
    store.modules().of(7).settings["Pass"] = "secret";
    store.save();
    EXPECT_EQ(fs::status(file_).permissions(), c.after);
    EXPECT_EQ(StateStore(file_, 0).modules().of(7).settings.at("Pass"), "secret");
  }
}

}  // namespace
}  // namespace pelvane::sim

/*
 * Checks the trusted-servers file through its public calls: TrustServer stores a host:port with
 * its pin, TrustedPin reads a pin back, UseTrustedPin puts it into a server access, and
 * KeyChangedWarning builds the text shown when a key has changed. Each test uses a file in its own
 * temporary directory, so the tests share no state.
 */
#include "api/TrustedServers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "api/soap/Errors.h"
#include "tests/support/TestDirectory.h"

namespace pelvane {
namespace {

// Both pins have the accepted shape: the prefix, then 43 characters and one padding sign, the
// length of a base64 SHA-256 digest. The shorter pin tried at the end of AnUnreadableLineIsNamed
// is refused.
const std::string kPinA = "sha256//" + std::string(43, 'A') + "=";
const std::string kPinB = "sha256//" + std::string(43, 'B') + "=";

// Gives only the permission bits. A failed stat is reported with its path and then yields the bits
// of the zeroed struct.
mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST(TrustedServers, KeptForItsOwnerAndReadBack) {
  const test::TestDirectory dir("trusted");
  // The parent directories do not exist yet, so the first TrustServer has to create them; the mode
  // checks at the end see what it created.
  const std::string path = (dir.path() / "new" / "pelvane" / "trusted-servers").string();
  EXPECT_FALSE(TrustedPin("localhost:3774", path));
  TrustServer("localhost:3774", kPinA, path);
  TrustServer("[::1]:3774", kPinB, path);
  EXPECT_EQ(TrustedPin("localhost:3774", path), kPinA);
  EXPECT_EQ(TrustedPin("[::1]:3774", path), kPinB);
  EXPECT_FALSE(TrustedPin("localhost:3775", path));
  // The file is kept readable and writable by its owner alone, and so is the directory made for
  // it.
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Mode((dir.path() / "new" / "pelvane").string()), 0700u);
}

TEST(TrustedServers, APinIsNeverReplacedByAProgram) {
  const test::TestDirectory dir("trusted");
  const std::string path = (dir.path() / "trusted-servers").string();
  TrustServer("host:1", kPinA, path);
  // A second pin for a host:port that is already known throws, and the file keeps the first pin.
  EXPECT_THROW(TrustServer("host:1", kPinB, path), EConvertError);
  EXPECT_EQ(TrustedPin("host:1", path), kPinA);
}

TEST(TrustedServers, AnUnreadableLineIsNamed) {
  const test::TestDirectory dir("trusted");
  const std::string path = (dir.path() / "trusted-servers").string();
  std::ofstream(path) << "# servers\n\nhost:1 " << kPinA << "\nhost:2 not-a-pin\n";
  try {
    // Looking up any host reads the whole file, so an unrelated lookup still reaches the bad line
    // and names it.
    TrustedPin("host:9", path);
    FAIL() << "the broken line was passed over";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find(path + ", line 4"), std::string::npos) << e.what();
  }
  EXPECT_THROW(TrustServer("host:3", "sha256//short", path), EConvertError);
}

TEST(TrustedServers, UseTrustedPinSetsOnlyItsServer) {
  const test::TestDirectory dir("trusted");
  const std::string path = (dir.path() / "trusted-servers").string();
  TrustServer("pinned.example:443", kPinA, path);
  TServerAccess pinned(ParseServerTarget("https://pinned.example"));
  TServerAccess other(ParseServerTarget("https://other.example"));
  UseTrustedPin(pinned, path);
  UseTrustedPin(other, path);
  // Only the entry whose host:port matches the target gets its pin: the https target without a
  // port matches the stored port 443, and the other server keeps an empty pinnedKey.
  EXPECT_EQ(pinned.Get().pinnedKey, kPinA);
  EXPECT_EQ(other.Get().pinnedKey, "");
}

TEST(TrustedServers, WarningNamesBothKeysAndTheWayOut) {
  const std::string text = KeyChangedWarning("srv:1", kPinA, kPinB, "/x/trusted-servers");
  for (const std::string& part :
       {kPinA, kPinB, std::string("/x/trusted-servers"), std::string("srv:1")})
    EXPECT_NE(text.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace pelvane

/*
 * Tests the discovery parsing helpers against a server list held in memory. DiscoveryUDPRead is
 * fed datagrams, each with a sender address, and must leave the expected list items and selection.
 * ReadPort, CutToken and IsNewServer are each checked on their own. Each ReadCase sets up the
 * list, replays its datagrams in order, then compares the final items and selected index.
 */
#include "discovery/DiscoveryProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/VectorServerList.h"

namespace pelvane {
namespace {

using test::VectorServerList;

// Raw payload bytes and the address the datagram arrived from.
struct Datagram {
  std::string bytes;
  std::string sender;
};

// A selection of -1 means nothing is selected, as with an empty list.
struct ReadCase {
  const char* name;
  std::vector<std::string> before;
  int selectedBefore;
  std::vector<Datagram> datagrams;
  std::vector<std::string> after;
  int selectedAfter;
};

using namespace std::string_literals;

const ReadCase kReadCases[] = {
    {"AnswerAddsSenderAndPort",
     {},
     -1,
     {{"IPSSOAP:SRV:3773:", "192.168.1.20"}},
     {"192.168.1.20:3773"},
     0},
    {"SameAnswerTwiceAddsOne",
     {},
     -1,
     {{"IPSSOAP:SRV:3773:", "192.168.1.20"}, {"IPSSOAP:SRV:3773:", "192.168.1.20"}},
     {"192.168.1.20:3773"},
     0},
    {"LeadingZerosNameTheSamePort",
     {"192.168.1.20:3773"},
     0,
     {{"IPSSOAP:SRV:003773:", "192.168.1.20"}},
     {"192.168.1.20:3773"},
     0},
    {"MissingLastColonIsIgnored", {}, -1, {{"IPSSOAP:SRV:3773", "192.168.1.20"}}, {}, -1},
    // An answer whose port is not one is ignored whole: no entry, no selection.
    {"PortOtherThanDecimal1To65535IsIgnored",
     {"10.0.0.1:3773"},
     -1,
     {{"IPSSOAP:SRV:\x1b]0;owned\x07\x1b[2J3774\n10.6.6.6:6666:", "10.0.0.2"},
      {"IPSSOAP:SRV:0:", "10.0.0.2"},
      {"IPSSOAP:SRV:65536:", "10.0.0.2"},
      {"IPSSOAP:SRV:+80:", "10.0.0.2"},
      {"IPSSOAP:SRV:-80:", "10.0.0.2"},
      {"IPSSOAP:SRV: 80:", "10.0.0.2"},
      {"IPSSOAP:SRV:80 :", "10.0.0.2"},
      {"IPSSOAP:SRV:0x50:", "10.0.0.2"},
      {"IPSSOAP:SRV:1000000:", "10.0.0.2"},
      {"IPSSOAP:SRV::", "10.0.0.2"}},
     {"10.0.0.1:3773"},
     -1},
    {"TextAfterThirdColonIgnored",
     {},
     -1,
     {{"IPSSOAP:SRV:3773:junk:more", "10.0.0.7"}},
     {"10.0.0.7:3773"},
     0},
    {"ZeroBytesAreSkipped",
     {},
     -1,
     {{"\0IP\0SSOAP:\0SRV\0:37\0\0"
       "73:\0"s,
       "192.168.1.20"}},
     {"192.168.1.20:3773"},
     0},
    {"SmallLetterPrefixChangesNothing",
     {"10.0.0.1:3773"},
     -1,
     {{"ipssoap:SRV:3774:", "10.0.0.2"}},
     {"10.0.0.1:3773"},
     -1},
    {"SmallLetterKindAddsNothingButSelects",
     {"10.0.0.1:3773"},
     -1,
     {{"IPSSOAP:srv:3774:", "10.0.0.2"}},
     {"10.0.0.1:3773"},
     0},
    {"OwnSearchRequestSelectsFirst",
     {"10.0.0.1:3773", "10.0.0.2:3773"},
     -1,
     {{"IPSSOAP:FND:", "10.0.0.9"}},
     {"10.0.0.1:3773", "10.0.0.2:3773"},
     0},
    {"OwnSearchRequestOnEmptyList", {}, -1, {{"IPSSOAP:FND:", "10.0.0.9"}}, {}, -1},
    {"TwoPortsFromOneAddress",
     {},
     -1,
     {{"IPSSOAP:SRV:3773:", "192.168.1.20"}, {"IPSSOAP:SRV:3774:", "192.168.1.20"}},
     {"192.168.1.20:3773", "192.168.1.20:3774"},
     0},
    {"PrefixWithoutColonIsIgnored",
     {"10.0.0.1:3773"},
     -1,
     {{"IPSSOAP", "10.0.0.2"}},
     {"10.0.0.1:3773"},
     -1},
    // The user's choice survives any later datagram.
    {"UserSelectionSurvivesAnswer",
     {"10.0.0.1:3773", "10.0.0.2:3773"},
     1,
     {{"IPSSOAP:SRV:3773:", "10.0.0.3"}, {"IPSSOAP:FND:", "10.0.0.4"}},
     {"10.0.0.1:3773", "10.0.0.2:3773", "10.0.0.3:3773"},
     1},
};

class DiscoveryUDPReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(DiscoveryUDPReadTest, UpdatesList) {
  const ReadCase& c = GetParam();
  VectorServerList list;
  list.items = c.before;
  list.selected = c.selectedBefore;
  // The datagrams are applied one by one to the same list, so duplicates and the selection carry
  // over from one to the next.
  for (const Datagram& d : c.datagrams) DiscoveryUDPRead(list, d.bytes, d.sender);
  EXPECT_EQ(list.items, c.after);
  EXPECT_EQ(list.selected, c.selectedAfter);
}

INSTANTIATE_TEST_SUITE_P(Datagrams, DiscoveryUDPReadTest, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ReadPort returns 0 for anything it rejects, which also covers "0" itself. Five digits at most
// are read, so "00080" gives 80 but "000080" gives 0. Signs, exponents and non-ASCII bytes are
// rejected.
TEST(ReadPortTest, TakesDecimalPortsOnly) {
  const std::pair<std::string, uint16_t> cases[] = {
      {"1", 1}, {"3774", 3774}, {"65535", 65535}, {"00080", 80},
      {"0", 0}, {"65536", 0},   {"99999", 0},     {"000080", 0},
      {"", 0},  {"+1", 0},      {"1e3", 0},       {"\xef\xbc\x91", 0},
  };
  for (const auto& [text, port] : cases) EXPECT_EQ(ReadPort(text), port) << text;
}

struct CutCase {
  std::string text;
  std::string separator;
  std::string token;
  std::string rest;
};

// CutToken returns the text before the first separator and leaves the rest in its argument. With
// no separator the token is empty and the whole text stays: "3773" gives "" and keeps "3773".
TEST(CutTokenTest, CutsAtFirstSeparator) {
  const CutCase cases[] = {
      {"192.168.1.20:3773", ":", "192.168.1.20", "3773"},
      {"host:3773:extra", ":", "host", "3773:extra"},
      {":3773", ":", "", "3773"},
      {"3773", ":", "", "3773"},
      {"", ":", "", ""},
      {"12 - Script", " - ", "12", "Script"},
  };
  for (const CutCase& c : cases) {
    // The text is copied because CutToken changes its argument.
    std::string text = c.text;
    EXPECT_EQ(CutToken(text, c.separator), c.token) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

// Duplicates are found with ASCII letters folded: "server.LOCAL:3773" matches "Server.Local:3773",
// but port 3774 makes a new entry.
TEST(IsNewServerTest, IgnoresOnlyAsciiCase) {
  VectorServerList list;
  list.items = {"Server.Local:3773", "\xC3\x84rger:1"};
  EXPECT_FALSE(IsNewServer(list, "server.LOCAL:3773"));
  EXPECT_TRUE(IsNewServer(list, "server.local:3774"));
  // Letters outside ASCII keep their case.
  EXPECT_TRUE(IsNewServer(list, "\xC3\xA4rger:1"));
  // Folding only the ASCII letters still matches the stored entry, since the non-ASCII bytes are
  // the same.
  EXPECT_FALSE(IsNewServer(list, "\xC3\x84RGER:1"));
}

}  // namespace
}  // namespace pelvane

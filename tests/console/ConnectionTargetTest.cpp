// Which command lines mean the server on this machine.
#include <gtest/gtest.h>

#include "api/UIPSKernel.h"
#include "console/ConnectionTarget.h"

using namespace pelvane;

namespace {

struct ArgumentsCase {
  QStringList arguments;  // after the program
  bool local;
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) {
  *os << '[';
  for (const QString& a : c.arguments) *os << " \"" << a.toStdString() << '"';
  *os << " ]";
}

class ConnectionTargetTest : public ::testing::TestWithParam<ArgumentsCase> {};

}  // namespace

TEST_P(ConnectionTargetTest, OnlyAFirstArgumentOfExactlySlashLocalhostSkipsTheChoice) {
  ServerHost = "untouched";
  ServerPort = 1;
  int asked = 0;
  const bool chosen = ChooseConnectionTarget(QStringList{"pelvane"} + GetParam().arguments, [&] {
    ++asked;
    return false;
  });
  if (GetParam().local) {
    EXPECT_TRUE(chosen);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(ServerHost, "localhost");
    EXPECT_EQ(ServerPort, 3774);
  } else {
    EXPECT_FALSE(chosen);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ServerHost, "untouched");
    EXPECT_EQ(ServerPort, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ConnectionTargetTest,
    ::testing::Values(ArgumentsCase{{"/localhost"}, true},
                      ArgumentsCase{{"/localhost", "--whatever"}, true}, ArgumentsCase{{}, false},
                      ArgumentsCase{{"/LOCALHOST"}, false}, ArgumentsCase{{"/Localhost"}, false},
                      ArgumentsCase{{"localhost"}, false}, ArgumentsCase{{"-localhost"}, false},
                      ArgumentsCase{{"/localhost "}, false},
                      ArgumentsCase{{"x", "/localhost"}, false}, ArgumentsCase{{""}, false}));

TEST(ConnectionTargetTest, TheChoiceDecides) {
  EXPECT_TRUE(ChooseConnectionTarget({"pelvane"}, [] { return true; }));
}

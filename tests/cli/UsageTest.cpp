// Bad command lines exit 2 with a message saying what is wrong, before any
// request is made; --help works on every verb.
#include <gtest/gtest.h>

#include "CliProcess.h"

using pelvane::test::runCli;

TEST(Usage, BadCommandLinesExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::string call = "call";
  const std::string log = "IIPSSimpleKernel.LogMessage";
  const Case cases[] = {
      {{}, "A verb is required"},
      {{"frobnicate"}, "not expected: frobnicate"},
      {{"list", "--bogus"}, "--bogus"},
      {{call}, "operation is required"},
      {{call, "IIPSSimpleKernel"}, "Expected SERVICE.OPERATION, got \"IIPSSimpleKernel\""},
      {{call, "IIPSNothing.GetKernelVersion"}, "Unknown service \"IIPSNothing\""},
      {{call, "IIPSSimpleKernel.Frobnicate"},
       "Unknown operation \"Frobnicate\" of IIPSSimpleKernel"},
      {{call, log, "LType"}, "Expected NAME=JSON, got \"LType\""},
      {{call, log, "Nope=1"},
       "Unknown parameter \"Nope\" of LogMessage (parameters: LType, LSenderID, LSender, "
       "LMessage)"},
      {{call, log, "LType={"}, "Parameter LType: not valid JSON"},
      {{call, log, "LSender=hello"}, "Parameter LSender: not valid JSON"},
      {{call, log, "LType=\"x\""}, "Parameter LType: expected int, got \"x\""},
      {{call, log, "LSenderID=70000"}, "Parameter LSenderID: 70000 is out of range"},
      {{call, log, "LType=1", "LType=2"}, "Parameter LType given twice"},
      {{call, "IIPSObjectManager.RegisterNewObject", "ObjectType=\"otNothing\""},
       "is not a member of TIPSObjectType"},
      {{call, "IIPSQuillfern.SetSettings", R"(Settings={"SMTPPort": "25"})"},
       "Parameter Settings.SMTPPort: expected int"},
      {{call, "IIPSQuillfern.SetSettings", R"(Settings={"Port": 25})"},
       "TQuillfernSettings has no property \"Port\""},
      {{call, "IIPSSimpleKernel.GetKernelVersion", "--port", "0"}, "--port"},
      {{call, "IIPSSimpleKernel.GetKernelVersion", "--port", "abc"}, "--port"},
      {{call, "IIPSQuillfern.GetSettings", "--instance", "70000"}, "--instance"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const auto run = runCli(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(Usage, HelpOnEveryVerb) {
  const std::vector<std::pair<std::string, std::string>> verbs{
      {"list", "--json"}, {"types", "--json"}, {"call", "NAME=JSON"}};
  for (const auto& [verb, mentions] : verbs) {
    SCOPED_TRACE(verb);
    const auto run = runCli({verb, "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find(mentions), std::string::npos) << run.out;
  }
  const auto top = runCli({"--help"});
  EXPECT_EQ(top.exitCode, 0);
  for (const auto& [verb, mentions] : verbs) EXPECT_NE(top.out.find(verb), std::string::npos);
}

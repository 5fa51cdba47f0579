// Bad command lines exit 2 with a message saying what is wrong, before any
// request is made; --help works on every verb.
#include <gtest/gtest.h>

#include "tests/support/CliProcess.h"

using pelvane::test::runCli;

// Every case must exit with 2, show its message on standard error and leave standard output empty.
TEST(Usage, BadCommandLinesExitWithTwo) {
  struct Case {
    // Connection options may come before the verb; after it, only call accepts them, and the same
    // option given on both sides is refused.
    std::vector<std::string> args;
    // Matched as a substring of standard error, so a case may check only part of the message, such
    // as an option's name.
    const char* message;
    // Fed to the program as standard input; only the @- case gives any.
    std::string input = {};  // standard input
  };
  // Most cases call LogMessage, whose parameters are LType: int, LSenderID: unsignedShort,
  // LSender: string and LMessage: string.
  const std::string call = "call";
  const std::string log = "IIPSSimpleKernel.LogMessage";
  // 70000 is past the largest unsignedShort, 65535; 1e400 and -1e400 overflow a double, and 1e-400
  // becomes 0.0, which then fails as not an int. A parameter's value is JSON, so a bare hello is
  // refused. @FILE reads the value from a file and @- from standard input, which can serve only
  // one parameter. Characters XML cannot carry are refused even inside a record property or a list
  // element, with the path shown as Settings.Pass or LibraryIDs[1]. Timeouts must be seconds from
  // 0.001 to 86400, so nan, inf and -inf are refused.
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
      {{call, log, "LType=1e400"}, "Parameter LType: number 1e400 is beyond the range of a double"},
      {{call, log, "LType=-1e400"}, "Parameter LType: number -1e400 is beyond the range"},
      {{call, log, "LType=1e-400"}, "Parameter LType: expected int, got 0.0"},
      {{call, log, "LType=\"NaN\""}, "Parameter LType: expected int, got \"NaN\""},
      // Texts XML cannot carry would make the request not well-formed.
      {{call, log, R"(LSender="red\u001b[31m")"},
       "Parameter LSender: character U+001B cannot be sent in XML"},
      {{call, log, R"(LMessage="a\u0000b")"},
       "Parameter LMessage: character U+0000 cannot be sent in XML"},
      {{call, log, "LMessage=\"\xef\xbf\xbf\""},
       "Parameter LMessage: character U+FFFF cannot be sent in XML"},
      {{call, "IIPSQuillfern.SetSettings", R"(Settings={"User": "jo", "Pass": "\ufffe"})"},
       "Parameter Settings.Pass: character U+FFFE cannot be sent in XML"},
      {{call, "IIPSModuleLoader.GetLibraries", R"(LibraryIDs=["a", "\u0007"])"},
       "Parameter LibraryIDs[1]: character U+0007 cannot be sent in XML"},
      {{call, "IIPSObjectManager.RegisterNewObject", "ObjectType=\"otNothing\""},
       "is not a member of TIPSObjectType"},
      {{call, "IIPSQuillfern.SetSettings", R"(Settings={"SMTPPort": "25"})"},
       "Parameter Settings.SMTPPort: expected int"},
      {{call, "IIPSQuillfern.SetSettings", R"(Settings={"Port": 25})"},
       "TQuillfernSettings has no property \"Port\""},
      {{call, "IIPSSimpleKernel.GetKernelVersion", "--port", "0"}, "--port"},
      {{call, "IIPSSimpleKernel.GetKernelVersion", "--port", "abc"}, "--port"},
      {{call, "IIPSQuillfern.GetSettings", "--instance", "70000"}, "--instance"},
      {{"--port", "0", call, "IIPSSimpleKernel.GetKernelVersion"}, "--port"},
      {{"--port", "1", call, "IIPSSimpleKernel.GetKernelVersion", "--port", "2"}, "--port"},
      // Only `call` takes the connection options after its name.
      {{"list", "--host", "h"}, "--host"},
      {{call, log, "LType=@/nonexistent/pelvane.json"},
       "Parameter LType: cannot read /nonexistent/pelvane.json: No such file or directory"},
      {{call, log, "LSender=@/dev/zero"},
       "Parameter LSender: /dev/zero is larger than 256 MiB, the most an argument may have"},
      {{call, log, "LType=@-", "LSenderID=@-"},
       "Parameter LSenderID: standard input is already read for another parameter",
       "1"},
      {{"discover", "--discovery-port", "0"}, "--discovery-port"},
      {{call, "IIPSSimpleKernel.GetKernelVersion", "--timeout", "0"}, "--timeout"},
      {{"--timeout", "soon", call, "IIPSSimpleKernel.GetKernelVersion"}, "--timeout"},
      {{call, "IIPSSimpleKernel.GetKernelVersion", "--connect-timeout", "-1"}, "--connect-timeout"},
      {{call, "IIPSSimpleKernel.GetKernelVersion", "--timeout", "nan"},
       "--timeout: nan is not a number of seconds from 0.001 to 86400"},
      {{"--timeout", "inf", call, "IIPSSimpleKernel.GetKernelVersion"}, "--timeout: inf is not"},
      {{call, "IIPSSimpleKernel.GetKernelVersion", "--connect-timeout", "-inf"},
       "--connect-timeout: -inf is not"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += a + " ";
    // The joined command line labels any failure with the case that caused it.
    SCOPED_TRACE(joined);
    const auto run = runCli(c.args, c.input);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Nothing on standard output shows that the refusal came before any result was printed.
    EXPECT_EQ(run.out, "");
  }
}

// Each pair is a verb and a fragment its own help must contain; the top-level help only has to
// name each verb.
TEST(Usage, HelpOnEveryVerb) {
  const std::vector<std::pair<std::string, std::string>> verbs{
      {"list", "--json"}, {"types", "--json"}, {"call", "NAME=JSON"}};
  for (const auto& [verb, mentions] : verbs) {
    SCOPED_TRACE(verb);
    const auto run = runCli({verb, "--help"});
    // Help is a normal outcome, so it exits with 0, unlike the refusals above.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find(mentions), std::string::npos) << run.out;
  }
  const auto top = runCli({"--help"});
  EXPECT_EQ(top.exitCode, 0);
  for (const auto& [verb, mentions] : verbs) EXPECT_NE(top.out.find(verb), std::string::npos);
}

TEST(Usage, VersionOfEveryProgram) {
  const std::pair<std::string, std::string> programs[] = {{PELVANE_CLI, "pelvane-cli"},
                                                          {PELVANE_SIM, "pelvane-sim"}};
  for (const auto& [binary, name] : programs) {
    SCOPED_TRACE(name);
    // runProgram takes the binary to start, so the same check covers both programs.
    const auto run = pelvane::test::runProgram(binary, {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The whole output is compared: the name, one space, the version and a newline, with nothing
    // else.
    EXPECT_EQ(run.out, name + " " + PELVANE_VERSION + "\n");
  }
}

// `call SERVICE.OPERATION --help` shows that operation rather than the verb.
TEST(Usage, HelpOnAnOperation) {
  // Each operation is paired with fragments its help must contain.
  struct Case {
    std::string operation;
    std::vector<std::string> lines;
  };
  // The fragments cover a signature with its result type, "Parameters: none" for an operation
  // without any, an XML name in brackets where it differs, a var parameter marked as in and out,
  // and the NAME=@FILE form.
  const Case cases[] = {
      {"IIPSSimpleKernel.GetKernelVersion",
       {"Usage: ", " call IIPSSimpleKernel.GetKernelVersion [NAME=JSON...]",
        "  unsignedShort GetKernelVersion()\n", "Parameters: none\n", "Result: unsignedShort\n"}},
      {"IIPSSimpleKernel.LogMessage",
       {"  void LogMessage(LType: int, LSenderID: unsignedShort, LSender: string, LMessage: "
        "string)\n",
        "\n  LType: int\n  LSenderID: unsignedShort\n  LSender: string\n  LMessage: string\n",
        "NAME=@FILE", "Result: void\n"}},
      {"IIPSObjectManager.GetObjects", {"\n  IDs: TIPSIDs\n", "Result: TIPSObjects\n"}},
      {"IIPSObjectManager.SetName", {"\n  Name_ [Name]: string\n"}},
      {"IIPSScriptEngine.ExecuteScriptEx",
       {"\n  ScriptID: unsignedShort\n", "\n  var ExecuteInfo: TIPSExecuteInfo\n",
        "var: in and out", "Result: void\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    const auto run = runCli({"call", c.operation, "--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const std::string& line : c.lines)
      EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
    // Not the verb's own help.
    EXPECT_EQ(run.out.find("Call one operation"), std::string::npos) << run.out;
  }
}

// End-to-end tests of the command line and the ways a run ends, on the built binary.
#include <gtest/gtest.h>

#include "process.h"
#include "support/dated_log.h"

namespace {

TEST(CommandLineEndToEnd, NoArgumentEndsWith81AndTheBell) {
  ProcessResult r = RunProcess({QuiboBinary()});
  EXPECT_EQ(r.exit_code, 81);
  std::string middle;
  ASSERT_TRUE(DatedLog(r.output, "(none)", 81, &middle)) << r.output;
  EXPECT_EQ(middle,
            "\aError...Config File not specified!\n"
            "Program Ended abnormally... Error code 81 returned.\n");
}

TEST(CommandLineEndToEnd, VersionAndHelpExitZero) {
  ProcessResult version = RunProcess({QuiboBinary(), "--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.output,
            "QUIBO Ver " QUIBO_VERSION_STRING "\xC3\x9F\n");  // E1h is the sharp s glyph

  ProcessResult help = RunProcess({QuiboBinary(), "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.output.find("Usage: quibo CONFIG-FILE"), std::string::npos);
  // The manual is installed as a man page; README.md is not installed.
  EXPECT_NE(help.output.find("man quibo"), std::string::npos);
  EXPECT_EQ(help.output.find("README"), std::string::npos);
}

TEST(CommandLineEndToEnd, HelpWithOtherArgumentsIsAConfigurationPath) {
  // "--help" only means help when it stands alone; otherwise it is the path.
  ProcessResult r = RunProcess({QuiboBinary(), "--help", "/NEW"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(r.output.find("Usage:"), std::string::npos);
}

TEST(CommandLineEndToEnd, PlainOutputHoldsNoEscapeByte) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {QuiboBinary()}, {QuiboBinary(), "--version"}, {QuiboBinary(), "/nonexistent.cfg"}}) {
    ProcessResult r = RunProcess(args);
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
  }
}

}  // namespace

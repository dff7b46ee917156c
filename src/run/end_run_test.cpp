#include "run/end_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_fixture.h"
#include "fileio/runtime_error.h"
#include "run/exit_codes.h"
#include "run/run_state.h"
#include "support/run_end.h"

namespace {

// Each step notes its name in the concise log, so the log shows the order of
// the steps among the lines the end itself writes.
void DiscardA(int) {
  ConsoleLog("discard A");
}
void DiscardB(int) {
  ConsoleLog("discard B");
}
void FinishLogs(int) {
  ConsoleLog("finish logs");
}
void FinishFiles(int code) {
  ConsoleLog("finish files " + std::to_string(code));
}
void Report(int) {
  ConsoleLog("report");
}
void FailingLogs(int) {
  ConsoleLog("finish logs fails");
  RunTimeError(101, "");
}

class EndRunTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ResetRunState();
  }
  void TearDown() override {
    ResetRunState();
    ConsoleTest::TearDown();
  }
  // Registers every kind out of order, so that only the kinds give the order.
  static void RegisterAll() {
    RegisterEndStep(EndStepKind::kReport, Report);
    RegisterEndStep(EndStepKind::kFinishFiles, FinishFiles);
    RegisterEndStep(EndStepKind::kDiscardWork, DiscardA);
    RegisterEndStep(EndStepKind::kFinishLogs, FinishLogs);
    RegisterEndStep(EndStepKind::kDiscardWork, DiscardB);
    RegisterEndStep(EndStepKind::kDiscardWork, DiscardA);  // once is enough
  }
  static std::vector<std::string> Log() { return ConsoleLogLines(); }
};

TEST_F(EndRunTest, CompletedEndsRunEveryKindInOrderAroundTheClosingLine) {
  struct Case {
    int code;
    int exit_code;
    std::string closing;
  };
  const Case cases[] = {
      {kExitCompleted, 0, "Program Completed Normally"},
      {kExitDirFileKept, 91, AbnormalEndText(91)},
  };
  for (const Case& c : cases) {
    ResetRunState();
    ResetScreen();
    RegisterAll();
    EXPECT_EQ(CatchRunEnd([&] { EndRun(c.code); }), c.exit_code);
    const std::vector<std::string> expected = {"discard A",
                                               "discard B",
                                               c.closing,
                                               "finish logs",
                                               "finish files " + std::to_string(c.code),
                                               "report"};
    EXPECT_EQ(Log(), expected) << c.code;
  }
}

TEST_F(EndRunTest, OtherEndsRunOnlyTheDiscardSteps) {
  struct Case {
    int code;
    int exit_code;
  };
  // A code whose low byte is 0 must not end the process as a success.
  const Case cases[] = {{kExitAbortInDownloadPass, 86}, {kExitBadKeyword, 99}, {512, 255}};
  for (const Case& c : cases) {
    ResetRunState();
    ResetScreen();
    RegisterAll();
    EXPECT_EQ(CatchRunEnd([&] { EndRun(c.code); }), c.exit_code);
    const std::vector<std::string> expected = {"discard A", "discard B", AbnormalEndText(c.code)};
    EXPECT_EQ(Log(), expected) << c.code;
  }
}

TEST_F(EndRunTest, RunTimeErrorShowsItsBoxThenRunsTheDiscardStepsOnly) {
  RegisterAll();
  EXPECT_EQ(CatchRunEnd([] { RunTimeError(2, ""); }), 2);
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 6u);  // the four lines of the box, then the steps
  EXPECT_NE(log[1].find("Runtime error"), std::string::npos) << log[1];
  EXPECT_EQ(log[4], "discard A");
  EXPECT_EQ(log[5], "discard B");
}

TEST_F(EndRunTest, SilentEndRunsTheDiscardStepsWithoutAClosingLine) {
  RegisterAll();
  EXPECT_EQ(CatchRunEnd([] { EndRunSilently(0); }), 0);
  const std::vector<std::string> expected = {"discard A", "discard B"};
  EXPECT_EQ(Log(), expected);
}

// A step that fails ends the run with its own error; no step runs twice and
// the steps after it do not run.
TEST_F(EndRunTest, StepThatEndsTheRunIsTheLastStep) {
  RegisterEndStep(EndStepKind::kDiscardWork, DiscardA);
  RegisterEndStep(EndStepKind::kFinishLogs, FailingLogs);
  RegisterEndStep(EndStepKind::kReport, Report);
  EXPECT_EQ(CatchRunEnd([] { EndRun(kExitCompleted); }), 101);
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 7u) << testing::PrintToString(log);
  EXPECT_EQ(log[0], "discard A");
  EXPECT_EQ(log[1], "Program Completed Normally");
  EXPECT_EQ(log[2], "finish logs fails");
  EXPECT_NE(log[4].find("Runtime error 101"), std::string::npos) << log[4];
}

// A new run forgets the steps of the last one.
TEST_F(EndRunTest, ResetForgetsTheSteps) {
  RegisterAll();
  ResetRunState();
  EXPECT_EQ(CatchRunEnd([] { EndRun(kExitCompleted); }), 0);
  const std::vector<std::string> expected = {"Program Completed Normally"};
  EXPECT_EQ(Log(), expected);
}

}  // namespace

// Whole runs of the built quibo binary as cron runs them: the plain log
// appended to one file night after night, standard error apart (cron mails
// it). Each night's log starts and ends with a dated line; a good night says
// nothing on standard error, a failing one says why there.
#include <gtest/gtest.h>
#include <unistd.h>

#include "board_fixture.h"
#include "support/dated_log.h"

namespace {

// Runs quibo on `board` with standard output appended to `log` and standard
// error into `errors`.
ProcessResult CronRun(const TestBoard& board, const std::string& log, const std::string& errors) {
  return RunProcess({"/bin/sh", "-c", "exec \"$0\" \"$1\" >>\"$2\" 2>\"$3\"", QuiboBinary(),
                     board.config_arg, log, errors},
                    board.env);
}

TEST(CronLogTest, NightsAppendedToOneLogAreDatedAndErrorsGoToStandardError) {
  TestBoards boards;
  TestBoard board;
  ModelBoard model;
  ASSERT_TRUE(boards.Make({"--size", "small", "--seed", "191"}, &board, &model));
  const std::string log = board.root + "/quibo.log";
  const std::string errors = board.root + "/errors.txt";

  const ProcessResult good = CronRun(board, log, errors);
  ASSERT_EQ(good.exit_code, 0);
  EXPECT_EQ(ReadFileBytes(errors), "");
  const std::string first_night = ReadFileBytes(log);
  std::string middle;
  ASSERT_TRUE(DatedLog(first_night, board.config_arg, 0, &middle)) << first_night;
  EXPECT_NE(middle.find("Program Completed Normally\n"), std::string::npos) << middle;

  // The next night the database file is gone.
  const std::string database = board.Host(model.config.outfile);
  ASSERT_EQ(unlink(database.c_str()), 0);
  const ProcessResult bad = CronRun(board, log, errors);
  EXPECT_EQ(bad.exit_code, 2);
  const std::string both = ReadFileBytes(log);
  ASSERT_EQ(both.compare(0, first_night.size(), first_night), 0);
  const std::string second_night = both.substr(first_night.size());
  ASSERT_TRUE(DatedLog(second_night, board.config_arg, 2, &middle)) << second_night;
  const std::string missing = "The database file " + model.config.outfile +
                              " does not exist: create it as an empty file (touch " +
                              model.config.outfile + ")";
  EXPECT_NE(middle.find(missing + "\n"), std::string::npos) << middle;
  EXPECT_EQ(ReadFileBytes(errors), "quibo: " + missing +
                                       "\nquibo: Program Ended abnormally... Error code 2 "
                                       "returned.\n");
}

}  // namespace

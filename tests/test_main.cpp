// Test entry point. Tests run with the in-memory console and the real clock
// unless they install the fake one.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

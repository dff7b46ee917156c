// Test fixture for the host layer: a fresh temporary folder per test, drive
// mappings that are undone afterwards, and the fault seam reset around it.
#pragma once

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/host_fault.h"

class HostScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostResetFaults();
    char tmpl[] = "/tmp/quibo-host-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // The real path, so that it matches what getcwd reports.
    char* real = realpath(tmpl, nullptr);
    ASSERT_NE(real, nullptr);
    root_ = real;
    free(real);
    char* cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    saved_cwd_ = cwd;
    free(cwd);
  }

  void TearDown() override {
    HostResetFaults();
    for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
      if (it->second.first) {
        setenv(it->first.c_str(), it->second.second.c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
    EXPECT_EQ(chdir(saved_cwd_.c_str()), 0);
    nftw(root_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  // Full path of `rel` inside the scratch folder.
  std::string Path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }

  void Write(const std::string& rel, const std::string& content) {
    FILE* f = fopen(Path(rel).c_str(), "wb");
    ASSERT_NE(f, nullptr) << rel;
    if (!content.empty()) {
      ASSERT_EQ(fwrite(content.data(), 1, content.size(), f), content.size());
    }
    ASSERT_EQ(fclose(f), 0);
  }

  std::string Read(const std::string& rel) const {
    std::string out;
    FILE* f = fopen(Path(rel).c_str(), "rb");
    if (f == nullptr) return "<missing>";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
  }

  void Mkdir(const std::string& rel) { ASSERT_EQ(mkdir(Path(rel).c_str(), 0777), 0) << rel; }

  bool Exists(const std::string& rel) const {
    struct stat st;
    return lstat(Path(rel).c_str(), &st) == 0;
  }

  // Sets an environment variable for this test only.
  void SetEnv(const std::string& var, const std::string& value) {
    Remember(var);
    setenv(var.c_str(), value.c_str(), 1);
  }
  void UnsetEnv(const std::string& var) {
    Remember(var);
    unsetenv(var.c_str());
  }
  // Maps drive `letter` to the scratch folder `rel`.
  void MapDrive(char letter, const std::string& rel) {
    SetEnv(std::string("QUIBO_DRIVE_") + letter, Path(rel));
  }

  std::string root_;

 private:
  // Removes one entry of the scratch tree (contents before their folder).
  static int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_DP) {
      rmdir(path);
    } else {
      unlink(path);
    }
    return 0;
  }

  void Remember(const std::string& var) {
    for (const auto& e : saved_env_) {
      if (e.first == var) return;
    }
    const char* old = getenv(var.c_str());
    saved_env_.push_back({var, {old != nullptr, old != nullptr ? old : ""}});
  }

  std::string saved_cwd_;
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_env_;
};

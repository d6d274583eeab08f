// The fixture of tests on generated user files (local and domain accounts,
// every hash the fixed one of "fixture") installed in a throwaway appliance
// root, whose bodies run inside that root.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "store_body.h"

class GeneratedUserFiles : public testing::Test {
 protected:
  GeneratedUserFiles(int localUsers, int domainUsers) : localUsers_(localUsers), domainUsers_(domainUsers) {}

  void SetUp() override {
    files_ = userfixture::Generate(localUsers_, domainUsers_, false);
    InstallUserFiles(root_, files_);
  }
  // Runs body in the root; it must end with 0 (its standard error is shown
  // when it does not).
  void ExpectBody(const std::function<int()> &body) {
    auto result = root_.runBody(body);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
  }

  approot::ApplianceRoot root_;
  userfixture::Files files_;

 private:
  int localUsers_, domainUsers_;
};

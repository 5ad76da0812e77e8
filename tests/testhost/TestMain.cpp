#include <gtest/gtest.h>

#include <memory>

#include "sandbox/base/ScratchRegistry.h"
#include "tests/testhost/TestHost.h"

namespace {

// HKEY_CURRENT_USER is a key of this process's own for the whole run, so that no test reads or
// writes the settings of whoever runs it.
class ScratchRegistryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { scratch_ = std::make_unique<ScratchCurrentUser>(); }
  void TearDown() override { scratch_.reset(); }

 private:
  std::unique_ptr<ScratchCurrentUser> scratch_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ScratchRegistryEnvironment);
  return RUN_ALL_TESTS();
}

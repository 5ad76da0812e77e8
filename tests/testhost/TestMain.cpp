#include <gtest/gtest.h>

#include "tests/testhost/ScratchRegistry.h"
#include "tests/testhost/TestHost.h"

namespace {

class ScratchRegistryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { RedirectCurrentUserToScratchKey(); }
  void TearDown() override { RestoreCurrentUserAndDeleteScratchKey(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ScratchRegistryEnvironment);
  return RUN_ALL_TESTS();
}

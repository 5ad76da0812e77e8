// Binding against a host that exports only the 54 required functions: the version decides.
#include <gtest/gtest.h>

#include "host/HostApi.h"
#include "tests/testhost/TestHost.h"

// Without ZVA_SetStatus the version text decides. The cases follow a text comparison against
// "2.00.06", not a numeric one, plus the eight-byte rule. Each case calls ZVA_GetVersion exactly
// once, and IsBound agrees with the result.
TEST(BindingRequiredOnly, VersionsBeforeTheGateAreAcceptedAsText) {
  struct Case {
    const char* version;
    int accepted;
  };
  const Case cases[] = {
      {"2.00.05", 1},
      {"2.00.06", 0},
      {"2.00.10", 0},
      {"2.1", 0},
      {"10.0", 1},       // sorts before "2.00.06" as text
      {"1.99", 1},
      {"2.00.05.1", 0},  // eight bytes or more always needs ZVA_SetStatus
      {"1.0.0.0", 1},    // seven bytes
  };
  for (const Case& c : cases) {
    TestHost::Instance().Reset();
    TestHost::Instance().version = c.version;
    HostApi api;
    EXPECT_EQ(c.accepted, api.Bind()) << c.version;
    EXPECT_EQ(c.accepted == 1, api.IsBound()) << c.version;
    EXPECT_EQ(std::vector<std::string>{"ZVA_GetVersion()"}, TestHost::Instance().calls);
  }
}

// A refused bind clears the module but keeps every required entry point it found. The optional
// ones stay null because this host does not export them.
TEST(BindingRequiredOnly, ARefusedHostKeepsWhatWasLookedUp) {
  TestHost::Instance().Reset();
  TestHost::Instance().version = "2.00.06";
  HostApi api;
  ASSERT_EQ(0, api.Bind());
  EXPECT_EQ(nullptr, api.Module());
  for (int field = 0; field < kHostFunctionCount; ++field) {
    EXPECT_EQ(kHostFunctions[field].required, api.EntryPoint(field) != nullptr)
        << kHostFunctions[field].name;
  }
}

// A refusal leaves nothing behind that blocks a retry: after the version changes, binding again on
// the same object succeeds.
TEST(BindingRequiredOnly, ARefusedBindStartsAgainNextTime) {
  TestHost::Instance().Reset();
  TestHost::Instance().version = "2.00.06";
  HostApi api;
  ASSERT_EQ(0, api.Bind());
  TestHost::Instance().version = "2.00.05";
  EXPECT_EQ(1, api.Bind());
}

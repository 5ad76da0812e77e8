// Binding against a host that lacks ZVA_Command, the second name looked up.
#include <gtest/gtest.h>

#include "host/HostApi.h"
#include "tests/testhost/TestHost.h"

// Bind looks names up in field order and stops at the first missing export. Only field 0 is
// filled, the module stays null and ZVA_GetVersion is never called.
TEST(BindingNoCommand, TheLookupStopsAtTheMissingName) {
  TestHost::Instance().Reset();
  TestHost::Instance().version = "2.00.05";
  HostApi api;
  EXPECT_EQ(0, api.Bind());
  EXPECT_EQ(nullptr, api.Module());
  EXPECT_NE(nullptr, api.EntryPoint(0)) << "ZVA_GetVersion was found first";
  for (int field = 1; field < kHostFunctionCount; ++field) {
    EXPECT_EQ(nullptr, api.EntryPoint(field)) << kHostFunctions[field].name << " was looked up";
  }
  EXPECT_TRUE(TestHost::Instance().calls.empty()) << "the version is never asked for";
}

// Binding against a host that exports all 58 functions.
#include <gtest/gtest.h>

#include "host/HostApi.h"
#include "tests/testhost/TestHost.h"

// The list mixes versions on both sides of "2.00.06", an eight-byte version and an empty one. With
// ZVA_SetStatus exported, Bind returns 1 for each, so the version text never decides here. Reset
// runs on every pass so that one case's version cannot reach the next.
TEST(BindingAllExports, EveryVersionIsAcceptedWithSetStatus) {
  for (const char* version : {"2.00.05", "2.00.06", "2.00.10", "2.1", "10.0", "2.00.05.1", ""}) {
    TestHost::Instance().Reset();
    TestHost::Instance().version = version;
    HostApi api;
    EXPECT_EQ(1, api.Bind()) << version;
    // A successful bind records the handle of the test executable itself, because the host's
    // exports live in this process.
    EXPECT_EQ(GetModuleHandleA(nullptr), api.Module());
  }
}

TEST(BindingAllExports, EveryEntryPointIsTheHostsExportOfThatName) {
  TestHost::Instance().Reset();
  HostApi api;
  ASSERT_EQ(1, api.Bind());
  // Fields 0 to 2 are the first three names Bind looks up, in that order.
  const char* const inFieldOrder[] = {"ZVA_GetVersion", "ZVA_Command", "ZVA_GetWindowHandles"};
  for (int field = 0; field < 3; ++field) {
    EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), inFieldOrder[field]), api.EntryPoint(field));
  }
  // These indices are the table slots of ZVA_SetStatus, ZVA_GetSize and ZVA_ProcessMail, checked
  // against the host's own exports.
  EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), "ZVA_SetStatus"), api.EntryPoint(21));
  EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), "ZVA_GetSize"), api.EntryPoint(26));
  EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), "ZVA_ProcessMail"), api.EntryPoint(57));
  for (int field = 0; field < kHostFunctionCount; ++field) {
    EXPECT_NE(nullptr, api.EntryPoint(field)) << kHostFunctions[field].name;
  }
}

TEST(BindingAllExports, ASecondBindAnswersAtOnce) {
  TestHost& host = TestHost::Instance();
  host.Reset();
  HostApi api;
  ASSERT_EQ(1, api.Bind());
  EXPECT_EQ(std::vector<std::string>{"ZVA_GetVersion()"}, host.calls);
  // Taking the version away means a second query would find none. The call log still holding one
  // entry afterwards shows the second Bind reuses the bound state without calling the host.
  host.version.reset();
  EXPECT_EQ(1, api.Bind());
  EXPECT_EQ(std::vector<std::string>{"ZVA_GetVersion()"}, host.calls) << "nothing asked again";
}

TEST(BindingAllExports, CallsReachTheHostThroughTheBoundEntryPoints) {
  TestHost& host = TestHost::Instance();
  host.Reset();
  host.currentMailbox = "Box\\";
  host.moveResult = 7;
  HostApi api;
  ASSERT_EQ(1, api.Bind());
  // Clearing the log after binding leaves only the calls under test, in the order they were made.
  host.calls.clear();
  EXPECT_STREQ("Box\\", api.GetCurrentMailBox());
  EXPECT_EQ(7, api.MoveSelectedMessages("Box\\x", 0));
  EXPECT_EQ((std::vector<std::string>{"ZVA_GetCurrentMailBox()",
                                      "ZVA_MoveSelectedMessages(\"Box\\x\", 0)"}),
            host.calls);
}

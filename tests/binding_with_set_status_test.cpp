// Binding against a host that exports the required functions and ZVA_SetStatus, but none of the
// other optional ones: they never decide acceptance.
#include <gtest/gtest.h>

#include "host/HostApi.h"
#include "tests/testhost/TestHost.h"

TEST(BindingWithSetStatus, EveryVersionIsAccepted) {
  for (const char* version : {"2.00.05", "2.00.06", "2.00.10", "2.1", "10.0", "2.00.05.1"}) {
    TestHost::Instance().Reset();
    TestHost::Instance().version = version;
    HostApi api;
    EXPECT_EQ(1, api.Bind()) << version;
  }
}

TEST(BindingWithSetStatus, MissingOptionalFunctionsStayNull) {
  TestHost::Instance().Reset();
  HostApi api;
  ASSERT_EQ(1, api.Bind());
  for (const char* name : {"ZVA_NextUnread", "ZVA_ProcessMail", "ZVA_GetSize"}) {
    for (int field = 0; field < kHostFunctionCount; ++field) {
      if (lstrcmpA(kHostFunctions[field].name, name) == 0) {
        EXPECT_EQ(nullptr, api.EntryPoint(field)) << name;
      }
    }
  }
  EXPECT_NE(nullptr, api.EntryPoint(21)) << "ZVA_SetStatus";
}

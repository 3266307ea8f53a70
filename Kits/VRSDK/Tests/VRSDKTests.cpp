// The SDK stand-in: no integration class exists until one is registered, and a registered one is
// found by its exact name and fills the table it is given.
#include <gtest/gtest.h>

#include "Kits/VRSDK/VRSDK.h"

namespace
{
void* FixedContext()
{
    static int context;
    return &context;
}

TEST(VRSDK, OnlyARegisteredIntegrationIsFoundAndItFillsTheTable)
{
    EXPECT_EQ(VRSDKLookUpClass("VexraGoogleVRCardboardIntegration"), nullptr);
    static const VRSDKIntegrationClass integration = {
        [](VRSDKTable* table, const char* name) {
            table->entries[kVRSDKCreateContext] = reinterpret_cast<void*>(&FixedContext);
            reinterpret_cast<uint8_t*>(table)[kVRSDKShutdownFlagOffset] = 1;
            return std::string(name) == "gvr";
        },
        nullptr, nullptr};
    VRSDKRegisterClass("VexraGoogleVRCardboardIntegration", &integration);
    EXPECT_EQ(VRSDKLookUpClass("vexragooglevrcardboardintegration"), nullptr);
    const VRSDKIntegrationClass* found = VRSDKLookUpClass("VexraGoogleVRCardboardIntegration");
    ASSERT_EQ(found, &integration);
    VRSDKTable table{};
    EXPECT_TRUE(found->loadPluginWithName(&table, "gvr"));
    EXPECT_EQ(VRSDKShutdownFlag(table), 1);
    EXPECT_EQ(reinterpret_cast<void* (*)()>(table.entries[kVRSDKCreateContext])(), FixedContext());
    VRSDKRegisterClass("VexraGoogleVRCardboardIntegration", nullptr);
    EXPECT_EQ(VRSDKLookUpClass("VexraGoogleVRCardboardIntegration"), nullptr);
}
}  // namespace

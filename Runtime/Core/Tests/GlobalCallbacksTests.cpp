// The engine-wide callback block: one static block, typed arrays that pass user data first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Startup/GlobalCallbacks.h"

namespace
{
// Both callbacks append to this one vector and the test compares it whole, so a missing call, an
// extra call or a changed order each fails the comparison.
std::vector<std::string> gCalls;

void OnUnloadedPlain(int32_t handle) { gCalls.push_back("plain " + std::to_string(handle)); }
void OnUnloadedWithData(const void* userData, int32_t handle)
{
    gCalls.push_back(std::string(static_cast<const char*>(userData)) + " " + std::to_string(handle));
}

TEST(GlobalCallbacks, StaticBlockStartsEmptyAndTypedArraysPassUserDataFirst)
{
    // The block is static, so a registration would outlive the test; both callbacks are
    // unregistered below to leave it empty.
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    EXPECT_EQ(&callbacks, &GetGlobalCallbackArrays());
    EXPECT_EQ(0u, callbacks.sceneUnloaded.GetNumRegistered());
    EXPECT_EQ(0u, callbacks.renderStage[9].GetNumRegistered());

    gCalls.clear();
    static const char kTag[] = "textures";
    callbacks.sceneUnloaded.Register(&OnUnloadedPlain);
    callbacks.sceneUnloaded.Register(&OnUnloadedWithData, kTag);
    callbacks.sceneUnloaded.Invoke(7);
    callbacks.sceneUnloaded.Unregister(&OnUnloadedPlain);
    // Only the user-data callback is still registered, so this adds "textures 8" and no "plain 8".
    callbacks.sceneUnloaded.Invoke(8);
    // Removal names the same function and user data that were registered.
    callbacks.sceneUnloaded.Unregister(&OnUnloadedWithData, kTag);
    EXPECT_EQ((std::vector<std::string>{"plain 7", "textures 7", "textures 8"}), gCalls);
    EXPECT_EQ(0u, callbacks.sceneUnloaded.GetNumRegistered());
}
}  // namespace

// The engine's graphics start-up and clean-up: the global shader property sheet, the
// display-surface texture and the built-in textures exist once the device exists, a second
// start-up makes nothing new, and the clean-up releases them before the objects are swept.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/PlayerInitialization.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
// Runs the engine's graphics start-up and clean-up against a spy device, so no real graphics API
// is needed. SetUp brings up the classes, then the message system, the device and the texture
// lookup map; TearDown takes the map and the device away before the classes stop.
class PlayerGraphicsStartupTest : public PlayerClassesTest
{
protected:
    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        CleanupMessageSystem();
        InitializeMessageSystem(GetTypeRegistry());
        SetGfxDevice(&m_Device);
        CreateTextureLookupMap();
    }
    void TearDown() override
    {
        DestroyTextureLookupMap();
        // The global device pointer refers to a member of this fixture, so it is cleared before
        // the fixture is destroyed.
        SetGfxDevice(nullptr);
        PlayerClassesTest::TearDown();
    }
    SpyGfxDevice m_Device;
};

TEST_F(PlayerGraphicsStartupTest, GraphicsStartupMakesTheBuiltinTexturesOnceAndCleanupReleasesThem)
{
    // Checked first so that the sheet found below must come from this start-up and not from an
    // earlier test.
    ASSERT_EQ(GetGlobalShaderProperties(), nullptr);
    ASSERT_TRUE(InitializeEngineGraphics());
    ShaderPropertySheet* global = GetGlobalShaderProperties();
    ASSERT_NE(global, nullptr);
    Texture2D* white = GetWhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(TextureObjectMap::Find(white->GetTextureID()), white);
    EXPECT_NE(GetDefaultTextureID(kTexDim2D), 0);
    EXPECT_EQ(m_Device.GetBuiltinParamValues().textures[0].textureID, white->GetTextureID());  // "white"
    LowerResBlitTexture& blit = GetScreenManager().GetLowerResBlitTexture();
    EXPECT_EQ(blit.GetHideFlags(), LowerResBlitTexture::kHideFlags);

    // A second start-up changes nothing.
    ASSERT_TRUE(InitializeEngineGraphics());
    // Equal addresses show that the second call kept the existing objects instead of replacing
    // them.
    EXPECT_EQ(GetWhiteTexture(), white);
    EXPECT_EQ(GetGlobalShaderProperties(), global);
    EXPECT_EQ(&GetScreenManager().GetLowerResBlitTexture(), &blit);

    // The ID is copied because the texture must not be read through its pointer once the clean-up
    // has released it.
    const TextureID whiteID = white->GetTextureID();
    CleanupEngine();
    EXPECT_FALSE(IsEngineGraphicsInitialized());
    EXPECT_EQ(GetWhiteTexture(), nullptr);
    EXPECT_EQ(TextureObjectMap::Find(whiteID), nullptr);
    // Slot 0 held the white texture's ID above; zero shows the device no longer refers to the
    // released texture.
    EXPECT_EQ(m_Device.GetBuiltinParamValues().textures[0].textureID, 0);
    EXPECT_EQ(GetGlobalShaderProperties(), nullptr);
}
}  // namespace

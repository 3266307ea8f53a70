/*
 * One test walks through the map's whole life, since Set and Find answer differently depending on
 * whether the shared map exists.
 */
#include <gtest/gtest.h>

#include "Runtime/Textures/TextureObjectMap.h"

TEST(TextureObjectMap, LivesBetweenCreateAndDestroy)
{
    // A made-up address, compared but not dereferenced here.
    auto* texture = reinterpret_cast<Texture*>(uintptr_t{0x1000});
    EXPECT_FALSE(TextureObjectMap::Set(11, texture));  // no map yet
    CreateTextureLookupMap();
    EXPECT_TRUE(TextureLookupMapExists());
    EXPECT_TRUE(TextureObjectMap::Set(11, texture));
    EXPECT_FALSE(TextureObjectMap::Set(0xFFFFFFFFu, texture));
    EXPECT_EQ(texture, TextureObjectMap::Find(11));
    TextureObjectMap::Remove(11);
    EXPECT_EQ(nullptr, TextureObjectMap::Find(11));
    DestroyTextureLookupMap();
    EXPECT_FALSE(TextureLookupMapExists());
    // Looking up after destruction yields null.
    EXPECT_EQ(nullptr, TextureObjectMap::Find(11));
}

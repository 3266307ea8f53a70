#pragma once
// What a frame test of the immediate-mode GUI needs over the frame tests' fixture
// (PlayerFrameTest.h): the GUI's built-in shaders (VEXRA_BUILT_SHADERS_DIR) in the script mapper
// under their names, the text module, and a dynamic DejaVu Sans font at size 12 whose glyph
// texture is filled on demand.
//
//     std::vector<Object*> made;                             // deleted front to back
//     TextRendering::Font* font = guiframe::Start(made);     // after PlayerFrameTest::SetUp
//     ...
//     guiframe::Stop(made);                                  // in ReleaseScene, after the GUI manager's cleanup
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGeneratorCache.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/TextRendering/Tests/TextTestFixture.h"

namespace guiframe
{
// Maps the shaders (making the mapper when there is none) and makes the font; what it made goes
// into made in the order to delete. Null (with a test failure) when a shader is missing.
inline TextRendering::Font* Start(std::vector<Object*>& made)
{
    ScriptMapper* mapper = GetScriptMapper();
    if (mapper == nullptr)
    {
        mapper = Object::Produce<ScriptMapper>();
        SetGameManager(kScriptMapper, mapper);
        made.push_back(mapper);
    }
    for (const char* file : {"Internal-GUITexture", "Internal-GUITextureClip", "Internal-GUITextureBlit",
                             "Internal-GUITextureClipText"})
    {
        Shader* shader = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/" + file + ".bin");
        EXPECT_NE(shader, nullptr) << file;
        if (shader == nullptr)
            return nullptr;
        shader->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(shader->GetIsSupported()) << file;
        mapper->Insert(PPtr<Shader>(shader), core::string(shader->GetName()));
        made.insert(made.begin(), shader);
    }
    TextRendering::TextRenderingModuleInitialize();
    Texture2D* glyphs = nullptr;
    TextRendering::Font* font = NewDynamicFont("DejaVuSans.ttf", 12, "DejaVu Sans", glyphs);
    made.insert(made.begin(), glyphs);
    made.insert(made.begin(), font);
    return font;
}

// Lets the GUI's materials, the cached text meshes and the text module go, then what Start made
// (and whatever the test put into made).
inline void Stop(std::vector<Object*>& made)
{
    ReleaseGUIMaterials();
    TextRendering::TextMeshGeneratorCache::Flush();
    TextRendering::TextRenderingModuleCleanup();
    for (Object* object : made)
        Object::Delete(object);
    made.clear();
    DeleteFixtureBuiltinShaders();
}
}  // namespace guiframe

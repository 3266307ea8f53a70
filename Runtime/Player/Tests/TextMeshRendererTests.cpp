// Text meshes drawn by mesh renderers in the player's object model: the text module's start-up
// sets the renderer hook (its clean-up clears it), a text mesh hands its mesh and, into an empty
// first slot, its font's material to the game object's mesh renderer, which then makes a render
// node of that mesh; a material already set is kept, a renderer added later gets the mesh, and a
// game object without a mesh renderer answers false.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Player/TextMeshRendererHook.h"
#include "Runtime/Player/Tests/PlayerObjectModel.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/TextRendering/Tests/TextTestFixture.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"

using TextRenderingPrivate::TextMesh;

namespace
{
class TextMeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartPlayerObjectModel();
        SetGfxDevice(&m_Device);
        CreateTextureLookupMap();
        CreateJobQueue(2);
        SetIsWorldPlaying(true);
        MarkBuilt(*Material::GetDefaultMaterial());
        // The built-in resources (none registered) and the text module as the player starts them.
        CreateBuiltinResourceManager();
        for (const PlayerModuleEntry* entry = GetPlayerModuleEntries(); entry->name[0] != '\0'; ++entry)
            if (std::strcmp(entry->name, "TextRendering") == 0)
                entry->registration(m_Modules);
        m_Modules.moduleInitialize.Invoke();
        m_Font = MakeFont();
    }
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        m_Modules.moduleCleanup.Invoke();
        DestroyBuiltinResourceManager();
        for (Object* object : m_Made)
            Object::Delete(object);
        Object::Delete(Material::GetDefaultMaterial());
        SetIsWorldPlaying(false);
        DestroyJobQueue();
        DestroyTextureLookupMap();
        SetGfxDevice(nullptr);
        StopPlayerObjectModel();
    }
    static void MarkBuilt(Material& material)
    {
        SharedMaterialData* data = material.GetSharedMaterialData();
        data->m_PropertiesValid = true;
        data->Release();
    }
    // A dynamic font of DejaVu Sans at size 16 with its own texture and a built material.
    TextRendering::Font* MakeFont()
    {
        auto* font = Object::Produce<TextRendering::Font>(MemLabel::Font);
        font->Reset();
        font->m_FontSize = 16;
        font->GetImpl().m_ConvertCase = -2;
        font->GetImpl().m_FontNames.assign(1, core::string("DejaVu Sans"));
        font->GetImpl().m_FontData = ReadFontBytes("DejaVuSans.ttf");
        auto* texture = Object::Produce<Texture2D>();
        texture->Reset();
        font->m_Texture = PPtr<Texture>(texture);
        m_Material = Object::Produce<Material>(MemLabel::Material);
        m_Material->Reset();
        MarkBuilt(*m_Material);
        font->m_DefaultMaterial = PPtr<Object>(m_Material);
        font->AwakeFromLoad(kDidLoadFromDisk);
        m_Made.insert(m_Made.end(), {font, m_Material, texture});
        return font;
    }
    GameObject& Make(std::initializer_list<const char*> components)
    {
        GameObject* go = CreateGameObjectWithComponents("Text", components);
        m_Objects.push_back(go);
        return *go;
    }
    // A text mesh of the test's font, applied to the renderer as a loaded one is (its font set).
    TextMesh& AddText(GameObject& go, const char* text)
    {
        auto* mesh = static_cast<TextMesh*>(AddComponentUnchecked(go, TextMesh::GetClassTypeStatic()));
        mesh->m_Font = PPtr<TextRendering::Font>(m_Font);
        mesh->ApplyToMeshRenderer();
        mesh->SetText(text);
        return *mesh;
    }

    SpyGfxDevice m_Device;
    ModuleCallbacks m_Modules;
    TextRendering::Font* m_Font = nullptr;
    Material* m_Material = nullptr;
    std::vector<Object*> m_Made;
    std::vector<GameObject*> m_Objects;
};

TEST_F(TextMeshRendererTest, TheMeshRendererGetsTheTextsMeshAndFontMaterialAndMakesItsNode)
{
    GameObject& go = Make({"Transform", "MeshRenderer"});
    MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
    ASSERT_EQ(renderer.GetMaterialCount(), 1);   // a new renderer has one empty slot
    TextMesh& text = AddText(go, "Vexra 1.0");
    Mesh* mesh = text.GetMesh();
    ASSERT_GT(mesh->GetVertexCount(), 0u);
    EXPECT_EQ(renderer.GetSharedMeshID(), mesh->GetInstanceID());
    EXPECT_EQ(renderer.GetCachedMesh(), mesh);
    EXPECT_EQ(renderer.GetTransformCache().localAABB.GetExtent(), mesh->GetBounds().GetExtent());
    // Applied to the renderer: the font's material is in the empty slot.
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), m_Material->GetInstanceID());

    // A longer text rebuilds the same mesh; the renderer follows its new bounds.
    text.SetText("Vexra 1.0 and more");
    EXPECT_EQ(renderer.GetCachedMesh(), mesh);
    EXPECT_EQ(renderer.GetTransformCache().localAABB.GetExtent(), mesh->GetBounds().GetExtent());

    // The renderer, visible, becomes one mesh node holding the text's mesh and the font material.
    SceneNode entry;
    entry.renderer = &renderer;
    AABB bounds;
    int32_t index = 0;
    RenderNodePrepareInput input;
    input.sources[kRendererSourceDynamic] = RendererCullingSource{&bounds, &entry, 1};
    input.lists[kRendererSourceDynamic] = VisibleRendererList{&index, 1, 0};
    const int32_t dataRefs = mesh->GetSharedMeshData().GetRefCount();
    {
        RenderNodeQueue queue;
        RenderNodeQueue::PrepareFromCullResults(input, 0, queue);
        ASSERT_EQ(queue.GetNodeCount(), 1u);
        const RenderNode& node = queue.GetNode(0);
        EXPECT_EQ(node.GetRendererType(), kRendererMesh);
        EXPECT_EQ(node.instanceID, renderer.GetInstanceID());
        EXPECT_EQ(node.typeWord, mesh->GetUniqueID());
        ASSERT_NE(node.typeData, nullptr);
        EXPECT_EQ(static_cast<const MeshNodeData*>(node.typeData)->rendererInstanceID, node.instanceID);
        EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), dataRefs + 1);
        ASSERT_EQ(node.materialCount, 1);
        SharedMaterialData* fontMaterial = m_Material->GetSharedMaterialData();
        EXPECT_EQ(node.materials[0].sharedMaterialData, fontMaterial);
        fontMaterial->Release();
    }
    EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), dataRefs);
}

TEST_F(TextMeshRendererTest, ASetMaterialIsKeptAndARendererAddedLaterGetsTheMesh)
{
    // A material already in the first slot stays.
    GameObject& go = Make({"Transform", "MeshRenderer"});
    MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
    renderer.SetMaterial(PPtr<Material>(Material::GetDefaultMaterial()), 0);
    TextMesh& text = AddText(go, "kept");
    EXPECT_EQ(renderer.GetCachedMesh(), text.GetMesh());
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), Material::GetDefaultMaterial()->GetInstanceID());

    // A slot whose material is gone counts as empty.
    Material* gone = Object::Produce<Material>(MemLabel::Material);
    renderer.SetMaterial(PPtr<Material>(gone), 0);
    Object::Delete(gone);
    text.ApplyToMeshRenderer();
    EXPECT_EQ(renderer.GetMaterial(0).GetInstanceID(), m_Material->GetInstanceID());

    // A renderer without material slots gets the mesh and no material.
    renderer.SetMaterialCount(0);
    text.ApplyToMeshRenderer();
    EXPECT_EQ(renderer.GetMaterialCount(), 0);
    EXPECT_EQ(renderer.GetCachedMesh(), text.GetMesh());

    // A renderer added after the text gets its mesh and, in its empty slot, the font's material.
    GameObject& late = Make({"Transform"});
    TextMesh& lateText = AddText(late, "late");
    auto* added = static_cast<MeshRenderer*>(AddComponent(late, MeshRenderer::GetClassTypeStatic()));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetCachedMesh(), lateText.GetMesh());
    ASSERT_EQ(added->GetMaterialCount(), 1);
    EXPECT_EQ(added->GetMaterial(0).GetInstanceID(), m_Material->GetInstanceID());
}

TEST_F(TextMeshRendererTest, WithoutAMeshRendererTheHookAnswersFalseAndTheCleanUpClearsIt)
{
    GameObject& go = Make({"Transform"});
    TextMesh& text = AddText(go, "alone");
    EXPECT_FALSE(HandTextMeshToMeshRenderer(go, *text.GetMesh(), m_Material));
    EXPECT_GT(text.GetMesh()->GetVertexCount(), 0u);   // the text still builds its mesh

    // After the module's clean-up a text mesh no longer reaches the renderer.
    m_Modules.moduleCleanup.Invoke();
    GameObject& other = Make({"Transform", "MeshRenderer"});
    TextMesh& unhooked = AddText(other, "unhooked");
    EXPECT_EQ(other.QueryComponent<MeshRenderer>()->GetCachedMesh(), nullptr);
    EXPECT_GT(unhooked.GetMesh()->GetVertexCount(), 0u);
    m_Modules.moduleInitialize.Invoke();
}
}  // namespace

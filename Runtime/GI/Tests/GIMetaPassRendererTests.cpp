// Drawing a GI system's renderers with their "META" passes: which pass of a shader is the meta
// pass, which material a slot draws with (its own, the default material's, none), the emissive
// pass's flag filter, and the walk over the renderer records on the recording device.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// A null lightMode leaves the pass with no LightMode tag at all, which is the case of a pass that
// can never match META. The tag value is stored as the id from GetShaderTagID, so a lookup
// compares ids rather than strings.
Lumaform::Pass* MakePass(const char* lightMode)
{
    Lumaform::Pass* pass = new Lumaform::Pass(Lumaform::kPassNormal);
    if (lightMode != nullptr)
        pass->m_Tags[kShaderTagLightMode.id] = GetShaderTagID(lightMode).id;
    return pass;
}
}  // namespace

TEST(MetaPassSelection, TheLastPassWithTheMetaLightModeIsTheMetaPass)
{
    GetShaderTagID("META");  // the light-mode table is filled on first use
    struct Case
    {
        std::vector<const char*> passes;
        int32_t expected;
    };
    // Expected values are pass indices in the order of AddPass, with -1 for no match. In the
    // fourth row META sits at 0 and 2 and the answer is 2, so a search that stops at the first
    // match from the front would fail there.
    const Case cases[] = {
        {{}, -1},
        {{"FORWARDBASE", "SHADOWCASTER", nullptr}, -1},
        {{"FORWARDBASE", "META", "SHADOWCASTER"}, 1},
        {{"META", "FORWARDBASE", "META", "ALWAYS"}, 2},
        {{"meta"}, 0},  // tag values are not case sensitive
    };
    for (const Case& c : cases)
    {
        Lumaform::SubShader subShader;
        for (const char* mode : c.passes)
            subShader.AddPass(MakePass(mode));
        EXPECT_EQ(FindMetaPass(subShader), c.expected) << c.passes.size() << " passes";
    }
    // The cast picks the Material overload, as a bare nullptr would not name a pointer type. A
    // null material gives the same -1 as a shader without a meta pass.
    EXPECT_EQ(FindMetaPass(static_cast<Material*>(nullptr)), -1);
}

// Runs each test against a live object model with a recording device in place of a real one.
// Objects made through the helpers are noted in two lists and destroyed in TearDown, so tests
// don't delete them unless they also take them off the list.
class MetaPassRendererDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartRendererObjectModel({}, true);
        CreateJobQueue(2);
        SetIsWorldPlaying(true);
        SharedMaterialData* data = Material::GetDefaultMaterial()->GetSharedMaterialData();
        data->m_PropertiesValid = true;
        // The reference is given back here, so data must not be used after this line.
        data->Release();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // Game objects go first because their renderers and mesh filters refer to the materials
        // and meshes deleted next. The device and the object model are taken down only after the
        // last delete, so every object is destroyed while both are still there.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        for (Object* object : m_Owned)
            Object::Delete(object);
        Object::Delete(Material::GetDefaultMaterial());
        SetGfxDevice(nullptr);
        SetIsWorldPlaying(false);
        DestroyJobQueue();
        StopObjectModel();
    }
    Material* MakeMaterial(const char* name, uint32_t lightmapFlags)
    {
        Material* material = Object::Produce<Material>(MemLabel::Material);
        material->SetName(name);
        material->SetLightmapFlags(lightmapFlags);
        m_Owned.push_back(material);
        return material;
    }
    // Gives the renderer exactly one material slot, so a drawn record can print at most one line
    // for it. With withMesh false the MeshFilter stays but has no mesh, which makes the renderer
    // loaded yet not drawable.
    MeshRenderer& MakeRenderer(const char* name, Material* material, bool withMesh)
    {
        GameObject* go = CreateGameObjectWithComponents(name, {"Transform", "MeshFilter", "MeshRenderer"});
        m_Objects.push_back(go);
        if (withMesh)
        {
            Mesh* mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
            m_Owned.push_back(mesh);
            go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        }
        MeshRenderer& renderer = *go->QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        return renderer;
    }

    SpyGfxDevice m_Device;
    std::vector<GameObject*> m_Objects;
    // Materials and meshes, deleted one by one. A test that deletes one itself must also remove
    // its entry, or TearDown would delete it twice.
    std::vector<Object*> m_Owned;
};

TEST_F(MetaPassRendererDraw, ASlotDrawsItsOwnPassElseTheDefaultsAndTheEmissivePassFollowsTheFlags)
{
    Material* own = MakeMaterial("Wall", kMaterialRealtimeEmissive);
    Material* fallback = MakeMaterial("Default", kMaterialRealtimeEmissive);
    Material* plain = MakeMaterial("Plain", 0);
    Material* black = MakeMaterial("Black", kMaterialRealtimeEmissive | kMaterialEmissiveIsBlack);
    // The first five fields are the arguments of ChooseMetaPass and the last three are the
    // expected choice. A filtered material is still reported: plain with pass 0 in the emissive
    // kind gives plain, 0 and drawn false, so the flags stop the draw but do not send the slot to
    // the fallback. Only a pass of -1 or a null material does that.
    struct Case
    {
        MetaPassKind kind;
        Material* own;
        int32_t ownPass;
        Material* fallback;
        int32_t fallbackPass;
        Material* material;
        int32_t pass;
        bool drawn;
    };
    const Case cases[] = {
        {MetaPassKind::kAlbedo, own, 2, fallback, 0, own, 2, true},
        {MetaPassKind::kAlbedo, own, -1, fallback, 0, fallback, 0, true},  // no META: the default's
        {MetaPassKind::kAlbedo, nullptr, -1, fallback, 1, fallback, 1, true},
        {MetaPassKind::kAlbedo, own, -1, fallback, -1, nullptr, -1, false},  // the console line
        {MetaPassKind::kAlbedo, own, -1, nullptr, -1, nullptr, -1, false},
        {MetaPassKind::kAlbedo, plain, 0, fallback, 0, plain, 0, true},  // albedo ignores the flags
        {MetaPassKind::kEmissive, own, 0, fallback, 0, own, 0, true},
        {MetaPassKind::kEmissive, plain, 0, fallback, 0, plain, 0, false},
        {MetaPassKind::kEmissive, black, 0, fallback, 0, black, 0, false},
        // The flags of the material drawn count: the default's when falling back.
        {MetaPassKind::kEmissive, plain, -1, fallback, 0, fallback, 0, true},
        {MetaPassKind::kEmissive, own, -1, black, 0, black, 0, false},
    };
    for (const Case& c : cases)
    {
        const MetaPassChoice choice = ChooseMetaPass(c.kind, c.own, c.ownPass, c.fallback, c.fallbackPass);
        // The name only labels a failure, and the own material is null in one row.
        const char* name = c.own != nullptr ? c.own->GetName() : "null";
        EXPECT_EQ(choice.material, c.material) << name << " " << c.ownPass << " " << c.fallbackPass;
        EXPECT_EQ(choice.pass, c.pass) << name << " " << c.ownPass << " " << c.fallbackPass;
        EXPECT_EQ(choice.drawn, c.drawn) << name << " " << c.ownPass << " " << c.fallbackPass;
    }
}

TEST_F(MetaPassRendererDraw, OnlyLoadedMeshRenderersAreDrawnAndASlotWithoutAnyMetaPassPrintsItsLine)
{
    // No shader has a META pass here (the default material has only the error shader).
    Material* wall = MakeMaterial("RedWall", kMaterialRealtimeEmissive);
    MeshRenderer& drawn = MakeRenderer("Wall", wall, true);
    MeshRenderer& meshless = MakeRenderer("Empty", wall, false);
    // Makes an instance id that once belonged to a real object but no longer resolves.
    // MakeMaterial appends to m_Owned, so back() is this material as long as nothing else is
    // created in between.
    const int32_t gone = MakeMaterial("Gone", 0)->GetInstanceID();
    Object::Delete(m_Owned.back());
    m_Owned.pop_back();

    int32_t slot = -1;
    ASSERT_TRUE(GetBuiltinVectorParamIndex("vexra_LightmapST", slot));
    // A recognisable value that differs from the lightmapST of every record, so that any write to
    // the parameter during the walk shows up in the comparison below.
    const Vector4f before(7, 6, 5, 4);
    m_Device.GetBuiltinParamValues().SetVector(slot, before);

    std::vector<MetaPassRendererRecord> records(4);
    records[0].renderer = gone;                   // not loaded
    records[1].renderer = wall->GetInstanceID();  // not a renderer
    records[2].renderer = meshless.GetInstanceID();
    records[3].renderer = drawn.GetInstanceID();
    // Gives the one drawable record a scale of its own, which would replace the 7 in x if the
    // record's values reached the device.
    records[3].lightmapST[0] = 0.5f;
    LogCapture log;
    DrawMetaPass(MetaPassKind::kAlbedo, records.data(), static_cast<int32_t>(records.size()));

    // The whole console is compared, so this also proves that the first three records are skipped
    // silently and that the walk goes on past them to the fourth.
    EXPECT_EQ(log.Console(), "GI: material 'RedWall' does not have Meta pass, and could not find default material. "
                             "Object 'Wall' will not be affecting GI.\n");
    EXPECT_TRUE(m_Device.GetBufferDraws().empty());
    // A slot without a pass must leave the device's lightmap parameter as it was, not just skip
    // the draw.
    EXPECT_EQ(m_Device.GetBuiltinParamValues().vectors[slot], before);

    // The slot's material gone: the line names it "N/A".
    drawn.SetMaterial(PPtr<Material>(), 0);
    // Without the clear, the comparison below would also see the line of the first call.
    log.Clear();
    // Passes the last record alone. The emissive kind prints the line too, so a missing pass is
    // reported before any flag could filter the slot out.
    DrawMetaPass(MetaPassKind::kEmissive, &records[3], 1);
    EXPECT_EQ(log.Console(), "GI: material 'N/A' does not have Meta pass, and could not find default material. "
                             "Object 'Wall' will not be affecting GI.\n");
}

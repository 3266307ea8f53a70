// The mesh emitter effect on a figure made of game objects (a mesh renderer body, a skinned
// renderer skin already carrying two effect materials, a light and a particle system) and an
// effect object with two emitters: the shape setup ending on the skinned renderer, the overlay
// appended after the unmarked materials or in place of them, the fade and the light on a switch,
// and the put-back of the earlier materials on switch-off with the renderer count kept or changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Scene/Support/DecorationNames.h"
#include "Game/Scene/Support/MeshEmitterEffect.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
using Game::MeshEmitterEffect;

// Puts an emitter effect on a figure with two renderers, a light and particles, and follows the
// figure's materials, light and playback as the effect is attached, toggled and removed. SetTarget
// does the attaching: it points the enabled shapes at the figure's renderers, saves the materials
// and adds the effect's own. After that, wantActive is a request that Update carries out, while
// Deactivate or Restore takes the materials off again. Material lists are compared as joined
// names, so a wrong order fails as well as a wrong member.
class MeshEmitterEffectTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Figure = MakeGameObject("Figure");
        AddComponentByName(*m_Figure, "Light", nullptr);
        m_FigureSparks = Particles(MakeGameObject("Sparks", &TransformOf(m_Figure)));
        m_Body = Renderer(MakeGameObject("Body", &TransformOf(m_Figure)), "MeshRenderer", {"Skin", "Cloth"});
        // The skin already wears two marked materials before the effect arrives. They show that
        // marked materials are replaced and not stacked, and that they are missing from what is
        // put back later.
        m_Skin = Renderer(MakeGameObject("Skin", &TransformOf(m_Figure)), "SkinnedMeshRenderer",
                          {"Hair", "Old (MeshFx)", "Older (MeshFx)"});
        m_Effect = MakeGameObject("Effect");
        m_Shaped = Particles(MakeGameObject("Shaped", &TransformOf(m_Effect)));
        m_Shaped->GetModules().shape.enabled = true;
        m_Unshaped = Particles(MakeGameObject("Unshaped", &TransformOf(m_Effect)));
        // The disabled shape gets a known type, so that a write to it by the setup would show.
        m_Unshaped->GetModules().shape.enabled = false;
        m_Unshaped->GetModules().shape.type = 0;
        m_Settings = AddScript<Game::EffectMaterialSettings>(m_Effect);
        m_Settings->material = NewMaterial("Glow (MeshFx)");
        // Three different colour parts and a full alpha make it visible that the fade moves the
        // alpha and leaves the rest.
        m_Settings->material->SetColor(cv::Str(Game::DecorationNames::kFadeColourProperty), ColorRGBAf(0.5f, 0.25f, 0.125f, 1.0f));
        m_Emitter = AddScript<MeshEmitterEffect>(m_Effect);
    }
    ::ParticleSystem* Particles(GameObject* object)
    {
        auto* system = static_cast<::ParticleSystem*>(AddComponent(*object, ::ParticleSystem::GetClassTypeStatic()));
        // Playing on awake is off, so particles that play in these tests were started by the
        // effect.
        system->SetPlayOnAwakeRecursive(false);
        return system;
    }
    VexraEngine::Renderer* Renderer(GameObject* object, const char* kind, std::vector<const char*> names)
    {
        AddComponentByName(*object, kind, nullptr);
        // Looks the component up by the base type, which lets one helper serve both the mesh and
        // the skinned kind.
        auto* renderer = static_cast<VexraEngine::GameObject*>(Wrap(object))->GetComponent<VexraEngine::Renderer>();
        auto* materials = MeshEmitterEffect::MaterialArray::New(static_cast<int32_t>(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            (*materials)[static_cast<int32_t>(i)] = NewMaterial(names[i]);
        renderer->set_sharedMaterials(materials);
        return renderer;
    }
    static std::string Names(VexraEngine::Renderer* renderer)
    {
        std::string text;
        for (VexraEngine::Material* material : *renderer->get_sharedMaterials())
            text += (text.empty() ? "" : ", ") + Utf8Of(material->get_name());
        return text;
    }
    VexraEngine::GameObject* Figure() { return static_cast<VexraEngine::GameObject*>(Wrap(m_Figure)); }
    VexraEngine::Light* Light() { return Figure()->GetComponent<VexraEngine::Light>(); }
    float FadeAlpha() const
    {
        return m_Settings->material->GetColor(cv::Str(Game::DecorationNames::kFadeColourProperty)).a;
    }
    bool SparksPlaying() const { return m_FigureSparks->IsPlaying(); }

    GameObject* m_Figure = nullptr;
    GameObject* m_Effect = nullptr;
    ::ParticleSystem* m_FigureSparks = nullptr;
    ::ParticleSystem* m_Shaped = nullptr;
    ::ParticleSystem* m_Unshaped = nullptr;
    VexraEngine::Renderer* m_Body = nullptr;
    VexraEngine::Renderer* m_Skin = nullptr;
    Game::EffectMaterialSettings* m_Settings = nullptr;
    MeshEmitterEffect* m_Emitter = nullptr;
};

TEST_F(MeshEmitterEffectTest, TheTargetEmitsFromItsSkinAndWearsTheEffectMaterialUntilSwitchedOff)
{
    m_Emitter->SetTarget(Figure());
    const ShapeModule& shape = m_Shaped->GetModules().shape;
    EXPECT_EQ(shape.type, 14) << "the skinned renderer wins over the mesh renderer";
    EXPECT_EQ(shape.skinnedMeshRenderer.GetInstanceID(), Native(m_Skin)->GetInstanceID());
    // Both renderers are recorded in the shape; its type decides which one is used.
    EXPECT_EQ(shape.meshRenderer.GetInstanceID(), Native(m_Body)->GetInstanceID());
    EXPECT_EQ(m_Unshaped->GetModules().shape.type, 0) << "a disabled shape is left alone";
    EXPECT_TRUE(m_Shaped->GetGameObject().IsActive()) << "the emitter is active again";
    EXPECT_EQ(Names(m_Body), "Skin, Cloth, Glow (MeshFx)");
    EXPECT_EQ(Names(m_Skin), "Hair, Glow (MeshFx)") << "marked materials give way to one effect material";
    // One saved entry for each renderer of its kind, the body in one list and the skin in the
    // other.
    EXPECT_EQ(m_Emitter->savedMeshMaterials->get_Count(), 1);
    EXPECT_EQ(m_Emitter->savedSkinnedMaterials->get_Count(), 1);

    // Switching off: particles stop, the light goes out, the fade reaches 0, on the next frame.
    m_Emitter->wantActive = false;
    EXPECT_EQ(FadeAlpha(), 1.0f);
    m_Emitter->Update();
    EXPECT_FALSE(m_Emitter->isActive);
    EXPECT_FALSE(SparksPlaying());
    EXPECT_FALSE(Light()->get_enabled());
    EXPECT_EQ(FadeAlpha(), 0.0f);
    // Only the alpha was faded; red is still the 0.5 from the setup.
    EXPECT_EQ(m_Settings->material->GetColor(cv::Str(Game::DecorationNames::kFadeColourProperty)).r, 0.5f);
    m_Emitter->Update();  // applied once
    m_Emitter->wantActive = true;
    m_Emitter->Update();
    EXPECT_TRUE(SparksPlaying());
    EXPECT_TRUE(Light()->get_enabled());
    EXPECT_EQ(FadeAlpha(), 1.0f);

    // Switched off, the earlier materials come back; the skin's marked ones are stripped too.
    m_Effect->Deactivate();
    EXPECT_EQ(Names(m_Body), "Skin, Cloth");
    EXPECT_EQ(Names(m_Skin), "Hair");
    EXPECT_EQ(m_Emitter->savedMeshMaterials->get_Count(), 0);
}

TEST_F(MeshEmitterEffectTest, ReplacingAllAndAChangedRendererCountStillStripTheEffect)
{
    // Has to be set before the target, because the materials are exchanged while the target is
    // being set.
    m_Settings->replaceAll = true;
    m_Emitter->SetTarget(Figure());
    EXPECT_EQ(Names(m_Body), "Glow (MeshFx)");
    EXPECT_EQ(Names(m_Skin), "Glow (MeshFx)");
    // Added after the materials were saved, so the figure now has two mesh renderers against one
    // saved entry, and the entries can no longer be matched to renderers by position.
    VexraEngine::Renderer* extra = Renderer(MakeGameObject("Extra", &TransformOf(m_Figure)), "MeshRenderer",
                                            {"Cape", "Mark (MeshFx)"});
    m_Emitter->Restore();
    // The body wore nothing but the effect material, so stripping it leaves an empty list; Skin
    // and Cloth are not recovered in this case.
    EXPECT_EQ(Names(m_Body), "") << "with another renderer count the saved arrays are not put back";
    EXPECT_EQ(Names(extra), "Cape") << "but the effect materials are stripped";

    m_Emitter->SetTarget(nullptr);
    EXPECT_EQ(m_Emitter->target, Figure()) << "a null target changes nothing but the saved lists";
    // An effect without a target, settings or emitters must get through its whole cycle; Start is
    // called by hand, with no scene step.
    auto* idle = AddScript<MeshEmitterEffect>(MakeGameObject("Idle"));
    idle->Start();
    idle->wantActive = false;
    idle->Update();
    idle->Restore();  // no target: nothing
    EXPECT_EQ(idle->savedMeshMaterials->get_Count(), 0);
}
}  // namespace

// The panel registry of unit figures on engine objects: the weapon a unit holds on a model's weapon
// points (its worn piece's model, else its family's default; a copy in the second point for the
// dual family), replaced when attached again; the overlay copy of a model part; a model made by
// name with the event relay on its body.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/EngineTests/Tests/PrefabResourceTest.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Scene/SceneBehaviour03.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/UI/Popups/CutInEffect.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace UiPanelRegistryTests
{
using Game::UiPanelRegistry;

class UiPanelRegistryTest : public PrefabResourceTest
{
protected:
    void TearDown() override
    {
        for (AnimationClip* clip : m_Clips)
            Object::Delete(clip);
        m_Clips.clear();
        PrefabResourceTest::TearDown();
    }
    // A unit of the class family, wearing a piece of the name key in slot 0 when one is given.
    Game::CharacterUnitModel* MakeUnit(const char16_t* family, const char16_t* pieceName = nullptr)
    {
        auto* unit = Keep(cv::New<Game::CharacterUnitModel>());
        unit->data = cv::New<Game::UserUnitData>();
        auto* classRow = cv::New<Game::CharacterClassRecord>();
        classRow->familyKey = cv::Str(cv::NewString(family, static_cast<int32_t>(std::char_traits<char16_t>::length(family))));
        unit->classRow = classRow;
        unit->linkedSet = cv::New<Game::EquipmentSet>(7);
        if (pieceName != nullptr)
        {
            auto* piece = cv::New<Game::DataEntry>();
            piece->value = cv::New<Game::DataEntryValue>();
            piece->value->uid = 41;
            piece->value->equipmentId = 210001;
            piece->equipment = cv::New<Game::EquipmentRecord>();
            piece->equipment->nameKey =
                cv::Str(cv::NewString(pieceName, static_cast<int32_t>(std::char_traits<char16_t>::length(pieceName))));
            piece->category = cv::New<Game::EquipmentCategoryRecord>();
            piece->slot = 0;
            (*unit->linkedSet->slots)[0] = piece;
        }
        return unit;
    }
    // A model whose body holds the main weapon point, and the second one when asked.
    VexraEngine::Transform* MakeModel(bool secondPoint)
    {
        VexraEngine::Transform* model = MakeSceneChild(nullptr, "Model")->get_transform();
        VexraEngine::Transform* body = MakeSceneChild(model, "Body")->get_transform();
        MakeSceneChild(body, "WeaponPoint");
        if (secondPoint)
            MakeSceneChild(body, "WeaponPoint2");
        return model;
    }
    static std::string NameOf(VexraEngine::Transform* t) { return t == nullptr ? "-" : Utf8Of(t->get_gameObject()->get_name()); }
    static std::string ParentOf(VexraEngine::Transform* t)
    {
        return t == nullptr || t->get_parent() == nullptr ? "-" : Utf8Of(t->get_parent()->get_gameObject()->get_name());
    }

public:
    VexraEngine::GameObject* AddPrefabFor(const char* path, const char* name) { return AddPrefab(path, name); }
    VexraEngine::AnimationClip* NewClip(const char* name)
    {
        AnimationClip* clip = Object::Produce<AnimationClip>();
        clip->SetName(name);
        m_Clips.push_back(clip);
        return static_cast<VexraEngine::AnimationClip*>(Wrap(clip));
    }

protected:
    std::vector<AnimationClip*> m_Clips;
};

// The dual family holds its weapon in both points; attaching again for another unit replaces what
// each point held at once; a unit of another family holds one weapon, the second point emptied; a
// piece without a model falls back to the family's default; no weapon at all leaves both null.
TEST_F(UiPanelRegistryTest, TheWeaponGoesOnTheModelsPointsAndReplacesTheLastOne)
{
    AddPrefab("units/weapons/family_blade_weapon", "BladeDefault");
    AddPrefab("units/weapons/family_arcane_weapon", "ArcaneDefault");
    AddPrefab("units/weapons/equip_piece_0001", "PieceSword");
    VexraEngine::Transform* model = MakeModel(true);

    cv::Array<VexraEngine::Transform*>* held = UiPanelRegistry::OpenPanel(MakeUnit(u"family_blade", u"equip_piece_0001"), model);
    ASSERT_EQ(held->Length(), 2);
    EXPECT_EQ(NameOf((*held)[0]), "PieceSword(Clone)");
    EXPECT_EQ(ParentOf((*held)[0]), "WeaponPoint");
    EXPECT_EQ(ParentOf((*held)[1]), "WeaponPoint2") << "the dual family's copy";
    EXPECT_NE((*held)[0], (*held)[1]);
    const Vector3f at = (*held)[1]->get_localPosition();
    EXPECT_EQ((std::vector<float>{at.x, at.y, at.z}), (std::vector<float>{0, 0, 0}));
    cv::Array<VexraEngine::Transform*>* panels = UiPanelRegistry::GetPanelsFor(model);
    EXPECT_EQ((*panels)[0], (*held)[0]);
    EXPECT_EQ((*panels)[1], (*held)[1]);

    VexraEngine::Transform* oldMain = (*held)[0];
    held = UiPanelRegistry::OpenPanel(MakeUnit(u"family_arcane"), model);
    EXPECT_EQ(NameOf((*held)[0]), "ArcaneDefault(Clone)");
    EXPECT_EQ((*held)[1], nullptr);
    panels = UiPanelRegistry::GetPanelsFor(model);
    EXPECT_EQ((*panels)[0], (*held)[0]) << "the point holds the new weapon alone";
    EXPECT_EQ((*panels)[1], nullptr) << "the copy went with the last unit";
    EXPECT_EQ(ParentOf(oldMain), "-");

    held = UiPanelRegistry::OpenPanel(MakeUnit(u"family_blade", u"no_such_model"), model);
    EXPECT_EQ(NameOf((*held)[0]), "BladeDefault(Clone)") << "the family's default";

    held = UiPanelRegistry::OpenPanel(MakeUnit(u"family_wild"), model);
    EXPECT_EQ((*held)[0], nullptr);
    EXPECT_EQ((*UiPanelRegistry::GetPanelsFor(model))[0], nullptr) << "the last weapon removed all the same";

    // A model without points, a null unit or model: two nulls.
    EXPECT_EQ((*UiPanelRegistry::OpenPanel(MakeUnit(u"family_blade"), MakeSceneChild(nullptr, "Bare")->get_transform()))[0], nullptr);
    EXPECT_EQ(UiPanelRegistry::OpenPanel(nullptr, model)->Length(), 2);
    EXPECT_EQ((*UiPanelRegistry::OpenPanel(MakeUnit(u"family_blade"), nullptr))[0], nullptr);
}

// The overlay copy stands under the part's parent, 0.1 up, with the overlay material; a part
// without a renderer gives no renderer; the registry is one object.
TEST_F(UiPanelRegistryTest, TheOverlayCopyStandsOverItsPartWithTheOverlayMaterial)
{
    VexraEngine::Material* overlay = NewMaterial("Overlay");
    m_Resources->AddEntry("units/overlay", Native(overlay)->GetInstanceID());
    VexraEngine::Transform* body = MakeSceneChild(nullptr, "Body")->get_transform();
    VexraEngine::GameObject* part = MakeSceneChild(body, "Skin");
    part->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(NewMaterial("Skin"));
    part->get_transform()->set_localPosition(Vector3f(0.0f, 1.0f, 0.0f));

    UiPanelRegistry* registry = UiPanelRegistry::GetInstance();
    EXPECT_EQ(UiPanelRegistry::GetInstance(), registry);
    VexraEngine::Renderer* copy = registry->CloneWithOverlayMaterial(part->get_transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(body->get_childCount(), 2);
    EXPECT_EQ(copy->get_transform()->get_parent(), body);
    EXPECT_NEAR(copy->get_transform()->get_localPosition().y, 0.1f, 1e-6);
    EXPECT_EQ(copy->get_sharedMaterial(), overlay);
    EXPECT_EQ(part->GetComponent<VexraEngine::Renderer>()->get_sharedMaterial()->get_name(), cv::Str("Skin")) << "the original kept";

    EXPECT_EQ(registry->CloneWithOverlayMaterial(MakeSceneChild(body, "Empty")->get_transform()), nullptr);
    EXPECT_EQ(registry->CloneWithOverlayMaterial(nullptr), nullptr);
}

// A model made by name keeps the prefab's place and gets the event relay on its body once.
TEST_F(UiPanelRegistryTest, AModelMadeByNameCarriesTheEventRelay)
{
    VexraEngine::GameObject* prefab = AddPrefab("units/models/chara_model_7", "Figure");
    MakeSceneChild(prefab->get_transform(), "Body");
    prefab->get_transform()->set_localPosition(Vector3f(1.0f, 2.0f, 3.0f));
    VexraEngine::Transform* model = UiPanelRegistry::CreateUnitModel(cv::Str("chara_model_7"));
    ASSERT_NE(model, nullptr);
    EXPECT_NEAR(model->get_position().y, 2.0f, 1e-6);
    EXPECT_EQ(model->GetChild(0)->get_gameObject()->GetComponents(
                  cv::TypeObjectForClass(Game::SceneBehaviour03::StaticClass()))->Length(), 1);
    EXPECT_EQ(UiPanelRegistry::CreateUnitModel(cv::Str("missing")), nullptr);
}

// A clip library prefab at the path holding clips of the names.
VexraEngine::GameObject* AddLibrary(UiPanelRegistryTest& test, const char* path, std::initializer_list<const char*> names);

// The grade effect sits on the effect point 0.2 up, rotated (-90, 0, 90), scaled grade x 0.4 + 0.7;
// a unit of grade 0 or below, or a figure without the point, gets none. A figure spawned by name
// waits at y = -100.
TEST_F(UiPanelRegistryTest, TheGradeEffectScalesWithTheGradeOnTheEffectPoint)
{
    VexraEngine::GameObject* effectPrefab = AddPrefab("units/effects/grade", "Grade");
    effectPrefab->AddComponent<VexraEngine::ParticleSystem>();
    VexraEngine::GameObject* figurePrefab = AddPrefab("units/models/chara_model_3", "Figure3");
    figurePrefab->get_transform()->set_localPosition(Vector3f(4.0f, 5.0f, 6.0f));
    MakeSceneChild(MakeSceneChild(figurePrefab->get_transform(), "Body")->get_transform(), "EffectPoint");

    VexraEngine::Transform* figure = UiPanelRegistry::SpawnFigure(cv::Str("chara_model_3"));
    ASSERT_NE(figure, nullptr);
    const Vector3f at = figure->get_position();
    EXPECT_EQ((std::vector<float>{at.x, at.y, at.z}), (std::vector<float>{0, -100, 0}));
    EXPECT_EQ(UiPanelRegistry::SpawnFigure(cv::Str("missing")), nullptr);

    Game::CharacterUnitModel* unit = MakeUnit(u"family_arcane");
    for (auto [grade, scale] : {std::pair{1, 1.1f}, std::pair{2, 1.5f}, std::pair{3, 1.9f}})
    {
        unit->data->set_State(grade);
        VexraEngine::ParticleSystem* effect = UiPanelRegistry::AttachGradeEffect(unit, figure);
        ASSERT_NE(effect, nullptr) << grade;
        VexraEngine::Transform* placed = effect->get_transform();
        EXPECT_EQ(ParentOf(placed), "EffectPoint");
        EXPECT_NEAR(placed->get_localScale().x, scale, 1e-5) << grade;
        EXPECT_NEAR(placed->get_localScale().z, scale, 1e-5) << grade;
        EXPECT_NEAR(placed->get_localPosition().y, 0.2f, 1e-6);
        const Quaternionf turned = placed->get_localRotation();
        const Quaternionf wanted = VexraEngine::Quaternion::Euler(-90.0f, 0.0f, 90.0f);
        EXPECT_NEAR(std::abs(turned.x * wanted.x + turned.y * wanted.y + turned.z * wanted.z + turned.w * wanted.w), 1.0f, 1e-5);
        EXPECT_GT(std::abs(wanted.z), 0.1f) << "the roll is part of the turn";
    }
    for (int grade : {0, -1})
    {
        unit->data->set_State(grade);
        EXPECT_EQ(UiPanelRegistry::AttachGradeEffect(unit, figure), nullptr) << grade;
    }
    unit->data->set_State(2);
    EXPECT_EQ(UiPanelRegistry::AttachGradeEffect(unit, MakeModel(false)), nullptr) << "no effect point";
    EXPECT_EQ(UiPanelRegistry::AttachGradeEffect(nullptr, figure), nullptr);
}

// The first library is the registry's child 0 from the start; the second is made on the first
// alternative look-up and reused; clips are found by prefix + name, ordinally.
TEST_F(UiPanelRegistryTest, ClipsComeFromTheTwoLibrariesTheSecondMadeOnFirstNeed)
{
    AddLibrary(*this, "units/clips/library", {"figure_idle1", "figure_idle2"});
    AddLibrary(*this, "units/clips/library_alt", {"figure_cutin"});
    UiPanelRegistry* registry = UiPanelRegistry::GetInstance();
    EXPECT_EQ(registry->get_transform()->get_childCount(), 1);
    ASSERT_NE(registry->FindClip(cv::Str("idle2")), nullptr);
    EXPECT_EQ(registry->FindClip(cv::Str("idle2"))->get_name(), cv::Str("figure_idle2"));
    EXPECT_EQ(registry->FindClip(cv::Str("IDLE2")), nullptr);
    EXPECT_EQ(registry->FindClip(cv::Str("cutin")), nullptr) << "the second library's clip";
    EXPECT_EQ(registry->get_transform()->get_childCount(), 1);

    VexraEngine::AnimationClip* cutIn = registry->FindAltClip(cv::Str("cutin"));
    ASSERT_NE(cutIn, nullptr);
    EXPECT_EQ(registry->get_transform()->get_childCount(), 2);
    EXPECT_EQ(registry->FindAltClip(cv::Str("cutin")), cutIn);
    EXPECT_EQ(registry->FindAltClip(cv::Str("idle1")), nullptr);
    EXPECT_EQ(registry->get_transform()->get_childCount(), 2) << "made once";
}

// Hiding a handle's equipment and grade effect and showing them again (null pieces skipped); the
// cut-in is made once, re-activated after, and started each time.
TEST_F(UiPanelRegistryTest, EquipmentHidesAndShowsAndTheCutInIsMadeOnce)
{
    UiPanelRegistry* registry = UiPanelRegistry::GetInstance();
    auto* handle = Keep(cv::New<Game::SceneObjectHandle>());
    handle->equipment = cv::Array<VexraEngine::Transform*>::New(2);
    (*handle->equipment)[0] = MakeSceneChild(nullptr, "Sword")->get_transform();
    handle->gradeEffect = MakeSceneChild(nullptr, "Glow")->get_transform();
    registry->SetEquipmentHidden(handle, true);
    registry->SetGradeEffectHidden(handle, true);
    EXPECT_FALSE((*handle->equipment)[0]->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(handle->gradeEffect->get_gameObject()->get_activeSelf());
    registry->SetEquipmentHidden(handle, false);
    registry->SetGradeEffectHidden(handle, false);
    EXPECT_TRUE((*handle->equipment)[0]->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(handle->gradeEffect->get_gameObject()->get_activeSelf());
    registry->SetEquipmentHidden(nullptr, true);

    registry->ShowCutIn();
    EXPECT_EQ(registry->cutIn, nullptr) << "no cut-in prefab: nothing";
    VexraEngine::GameObject* prefab = AddPrefab("ui/cutin/cutineffect", "CutIn");
    prefab->AddComponent<Game::CutInEffect>();
    registry->ShowCutIn();
    ASSERT_NE(registry->cutIn, nullptr);
    VexraEngine::Transform* made = registry->cutIn;
    made->get_gameObject()->SetActive(false);
    registry->ShowCutIn();
    EXPECT_EQ(registry->cutIn, made);
    EXPECT_TRUE(made->get_gameObject()->get_activeSelf());
    EXPECT_EQ(made->GetComponent<Game::CutInEffect>()->sequencesStarted, 2);
}

VexraEngine::GameObject* AddLibrary(UiPanelRegistryTest& test, const char* path, std::initializer_list<const char*> names)
{
    VexraEngine::GameObject* prefab = test.AddPrefabFor(path, "Library");
    auto* library = prefab->AddComponent<Game::FigureClipLibrary>();
    library->clips = cv::Array<VexraEngine::AnimationClip*>::New(static_cast<int32_t>(names.size()));
    int32_t index = 0;
    for (const char* name : names)
        (*library->clips)[index++] = test.NewClip(name);
    return prefab;
}
}  // namespace UiPanelRegistryTests

// The panel registry of unit figures on engine objects: the weapon a unit holds on a model's weapon
// points (its worn piece's model, else its family's default; a copy in the second point for the
// dual family), replaced when attached again; the overlay copy of a model part; a model made by
// name with the event relay on its body.
#include <gtest/gtest.h>

#include <string>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Scene/SceneBehaviour03.h"
#include "Game/Scene/UiPanelRegistry.h"
#include "Game/Server/UserUnitData.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace UiPanelRegistryTests
{
using Game::UiPanelRegistry;

class UiPanelRegistryTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
    }
    void TearDown() override
    {
        for (uint32_t handle : m_Kept)
            cv::FreeHandle(handle);
        m_Kept.clear();
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        GameClockSceneTest::TearDown();
    }
    template <class T>
    T* Keep(T* object)
    {
        m_Kept.push_back(cv::NewStrongHandle(object));
        return object;
    }
    // A prefab resource under the (lower-case) path.
    VexraEngine::GameObject* AddPrefab(const char* path, const char* name)
    {
        VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, name);
        m_Resources->AddEntry(path, Native(prefab)->GetInstanceID());
        return prefab;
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

    ResourceManager* m_Resources = nullptr;
    std::vector<uint32_t> m_Kept;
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
}  // namespace UiPanelRegistryTests

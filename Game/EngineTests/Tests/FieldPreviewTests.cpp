// The battle field's character previews and the entrance group's roster members over the unit
// figure registry: the player-model part takes the profile's model name, a preview's handle holds
// the model under a root of its name with the preview controller and the owner, the highlight at
// the root's height, a name without a model gives none; the entrance shows the roster's members of
// list 11 whose entries are open around its spawn point, and no group without open entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Singleton.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/Field/FieldFacility.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Player/ResourceManager.h"

namespace FieldPreviewTests
{
using Game::SceneBehaviour07;

std::vector<bool>& OpenEntries()
{
    static std::vector<bool> open;
    return open;
}

class FieldPreviewTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        OpenEntries().clear();
        Game::FieldLink link;
        link.entranceMemberOpen = [](int32_t i) { return i < static_cast<int32_t>(OpenEntries().size()) && OpenEntries()[i]; };
        SceneBehaviour07::SetLink(link);
        m_Overlay = NewMaterial("Overlay");
        m_Resources->AddEntry("units/overlay", Native(m_Overlay)->GetInstanceID());
    }
    void TearDown() override
    {
        SceneBehaviour07::SetLink(Game::FieldLink{});
        for (uint32_t handle : m_Kept)
            cv::FreeHandle(handle);
        m_Kept.clear();
        Game::ResetSingletonsForTests();
        for (Object* object : m_Owned)
            Object::Delete(object);
        m_Owned.clear();
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        FieldSceneTest::TearDown();
    }
    template <class T>
    T* Keep(T* object)
    {
        m_Kept.push_back(cv::NewStrongHandle(object));
        return object;
    }
    // A unit model prefab "Units/Models/<name>": a root whose body (child 0) has the animator and
    // the renderer.
    void AddModel(const std::string& name)
    {
        VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, "Figure");
        VexraEngine::GameObject* body = MakeSceneChild(prefab->get_transform(), "Body");
        body->AddComponent<VexraEngine::Animator>();
        body->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(NewMaterial("Skin"));
        std::string path = "units/models/" + name;
        for (char& c : path)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_Resources->AddEntry(path.c_str(), Native(prefab)->GetInstanceID());
    }
    SceneBehaviour07* Field()
    {
        return Keep(MakeSceneChild(nullptr, "Field")->AddComponent<SceneBehaviour07>());
    }
    static void SetProfileNumber(int32_t number)
    {
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->Reset();
        profile->loaded = true;
        profile->levelInfo->record->ProfileNumber = number;
    }
    ResourceManager* m_Resources = nullptr;
    VexraEngine::Material* m_Overlay = nullptr;
    std::vector<uint32_t> m_Kept;
    std::vector<Object*> m_Owned;
};

TEST_F(FieldPreviewTest, ThePlayerModelPartTakesTheProfilesModelName)
{
    struct Case
    {
        int32_t profile;
        const char* name;
        const char* expected;
    };
    for (const Case c : {Case{1, "chara_model_player", "chara_model_100004"}, Case{0, "chara_model_player", "chara_model_100058"},
                         Case{2, "player", "100058"}, Case{1, "chara_model_100058", "chara_model_100058"}, Case{1, "", ""}})
    {
        SCOPED_TRACE(std::string(c.name) + " with profile " + std::to_string(c.profile));
        SetProfileNumber(c.profile);
        EXPECT_EQ(Utf8Of(SceneBehaviour07::ResolvePreviewName(cv::Str(c.name))), c.expected);
    }
}

// A preview: its root named after the resolved model, the model as the root's child 0, the preview
// controller on the body's animator, the owner component holding the handle; with a value, the
// highlight copy of the body at the root's height + 0.01, shown; a name without a model, or an
// empty name, gives no handle and leaves nothing behind.
TEST_F(FieldPreviewTest, APreviewHoldsItsModelWithThePreviewControllerAndTheHighlight)
{
    SetProfileNumber(1);
    AddModel("chara_model_100004");
    AnimatorController* native = Object::Produce<AnimatorController>();
    native->AwakeFromLoad(kDefaultAwakeFromLoad);
    m_Owned.push_back(native);
    m_Resources->AddEntry("units/controllers/preview", native->GetInstanceID());
    auto* controller = static_cast<VexraEngine::RuntimeAnimatorController*>(Wrap(native));
    SceneBehaviour07* field = Field();

    Game::SceneObjectHandle* handle = field->CreateCharacterPreviewAt(7, cv::Str("chara_model_player"));
    ASSERT_NE(handle, nullptr);
    Keep(handle);
    VexraEngine::Transform* root = handle->GetGameObject()->get_transform();
    EXPECT_EQ(Utf8Of(root->get_gameObject()->get_name()), "chara_model_100004");
    ASSERT_EQ(root->get_childCount(), 1);
    VexraEngine::Transform* body = root->GetChild(0)->GetChild(0);
    EXPECT_EQ(Utf8Of(body->get_gameObject()->get_name()), "Body");
    EXPECT_EQ(body->GetComponent<VexraEngine::Animator>()->get_runtimeAnimatorController(), controller);
    auto* owner = body->GetComponent<Game::FieldModelOwner>();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->owner, handle);
    EXPECT_EQ(Utf8Of(field->previewName), "chara_model_player");
    EXPECT_EQ(field->previewValue, 7);
    ASSERT_NE(field->previewHighlight, nullptr);
    EXPECT_TRUE(field->previewHighlight->get_activeSelf());
    VexraEngine::Renderer* highlight = field->previewHighlight->GetComponent<VexraEngine::Renderer>();
    EXPECT_NEAR(highlight->get_material()->GetFloat(cv::Str(Game::FieldNames::kHighlightHeightProperty)),
                root->get_position().y + 0.01f, 1e-5f);
    EXPECT_EQ(field->previewHighlight->get_transform()->get_parent(), root->GetChild(0)) << "beside the body";

    EXPECT_NE(field->CreateCharacterPreview(cv::Str("chara_model_100004")), nullptr) << "without a value: no highlight";
    EXPECT_EQ(field->CreateCharacterPreview(cv::Str("chara_model_missing")), nullptr);
    EXPECT_EQ(field->CreateCharacterPreviewAt(3, cv::Str("")), nullptr);
    EXPECT_EQ(field->previewValue, 7) << "an empty name stores nothing";
}

// The entrance's group: members 0 and 2 open, the roster's characters 0 and 2 of list 11 stand at
// -forward and +forward times 0.8 of the spawn point, face its centre, are named after their
// character and carry their owner and highlight; the group stands under the entrance on the spawn
// point. With no open entry the entrance is built without a group.
TEST_F(FieldPreviewTest, TheEntranceShowsTheRosterMembersOfItsOpenEntries)
{
    Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
    cv::ScannedVector<Game::CharacterUnitModel*> members;
    for (int32_t i = 0; i < 3; ++i)
    {
        Game::CharacterUnitModel* unit = Keep(Game::CharacterUnitModel::Create(900 + i, 100004, 11, 0, 1, 0));
        ASSERT_NE(unit, nullptr);
        roster->GetList(11)->Add(unit);
        members.push_back(unit);
    }
    const std::string modelName = Utf8Of(members[0]->GetDisplayName());
    ASSERT_FALSE(modelName.empty());
    AddModel(modelName);
    m_Resources->AddEntry("field/facilities/entrancea", Native(MakeSceneChild(nullptr, "Entrance"))->GetInstanceID());
    SceneBehaviour07* field = Field();
    VexraEngine::Transform* spawn = MakeSceneChild(nullptr, "Spawn")->get_transform();
    spawn->set_position(Vector3f(2.0f, 1.0f, 3.0f));

    OpenEntries() = {true, false, true};
    VexraEngine::Transform* entrance = field->BuildStageObject(cv::Str("EntranceA"), spawn);
    ASSERT_NE(entrance, nullptr);
    VexraEngine::Transform* group = entrance->Find(cv::Str(Game::FieldNames::kEntranceGroupObject));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->get_childCount(), 2) << "entry 1 is not open";
    const Vector3f expected[] = {Vector3f(2.0f, 1.0f, 2.2f), Vector3f(2.0f, 1.0f, 3.8f)};
    for (int32_t k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        VexraEngine::Transform* model = group->GetChild(k);
        EXPECT_EQ(Utf8Of(model->get_gameObject()->get_name()), modelName);
        const Vector3f at = model->get_position();
        EXPECT_NEAR(at.x, expected[k].x, 1e-4f);
        EXPECT_NEAR(at.y, expected[k].y, 1e-4f);
        EXPECT_NEAR(at.z, expected[k].z, 1e-4f);
        const Vector3f facing = model->get_forward();
        EXPECT_NEAR(facing.z, k == 0 ? 1.0f : -1.0f, 1e-4f) << "towards the centre";
        auto* owner = model->GetChild(0)->GetComponent<Game::FieldModelOwner>();
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->owner, members[k == 0 ? 0 : 2]);
        EXPECT_EQ(model->get_childCount(), 2) << "the body and its highlight";
    }

    OpenEntries() = {false, false, false};
    VexraEngine::Transform* bare = field->BuildStageObject(cv::Str("EntranceA"), spawn);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->Find(cv::Str(Game::FieldNames::kEntranceGroupObject)), nullptr);
}
// The openers a facility may be handed, one a kind, each recording the kind and the value it ran with.
struct OpenerRun
{
    int32_t kind = -1;
    int32_t value = 0;
};
OpenerRun& LastRun()
{
    static OpenerRun run;
    return run;
}
template <int32_t Kind>
void RecordOpener(int32_t value)
{
    LastRun() = {Kind, value};
}
Game::FieldFacilityOpener OpenerOf(Game::FieldOpenerKind kind)
{
    static const Game::FieldFacilityOpener openers[] = {&RecordOpener<0>, &RecordOpener<1>, &RecordOpener<2>,
                                                        &RecordOpener<3>, &RecordOpener<4>, &RecordOpener<5>};
    return openers[static_cast<int32_t>(kind)];
}
struct StageState
{
    Game::FieldEntranceRecord records[2];
    int32_t specialKind = 0;
    int32_t entranceValue = 0;
};
StageState& Stage()
{
    static StageState state;
    return state;
}

// A facility by the name of its spawn point: entrance A runs the entrance opener with the first
// entrance record's value, entrance B the opener of its record's kind (1 or 2, none for another
// kind or without a record), any other facility the opener of the stage's special kind 1 to 3
// (none for 0) with the stage's entrance value. Each stands named on its spawn point under the
// map, with its body's highlight at its height + 0.01, is kept in the facilities, and its
// component holds the opener, the value and the field.
TEST_F(FieldPreviewTest, AFacilityTakesTheOpenerAndValueOfItsNameAndStandsOnItsSpawnPoint)
{
    Game::FieldLink link;
    link.entranceRecord = [](int32_t i) { return Stage().records[i]; };
    link.opener = &OpenerOf;
    link.stageInfo = [] {
        Game::FieldStageInfo info;
        info.specialKind = Stage().specialKind;
        info.entranceValue = Stage().entranceValue;
        return info;
    };
    SceneBehaviour07::SetLink(link);
    for (const char* name : {"entrancea", "entranceb", "shrine"})
    {
        VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, "Prefab");
        prefab->AddComponent<Game::FieldFacility>();
        MakeSceneChild(prefab->get_transform(), "Body")->AddComponent<VexraEngine::MeshRenderer>()->set_sharedMaterial(NewMaterial("Stone"));
        m_Resources->AddEntry((std::string("field/facilities/") + name).c_str(), Native(prefab)->GetInstanceID());
    }
    struct Case
    {
        const char* label;
        const char* name;
        StageState stage;
        int32_t openerKind;  // -1: none
        int32_t value;
    };
    const Game::FieldEntranceRecord none{};
    const Case cases[] = {
        {"entrance A", "EntranceA", {{{true, 0, 41}, none}, 2, 9}, 0, 41},
        {"entrance A without a record", "EntranceA", {{none, none}, 2, 9}, -1, 0},
        {"entrance B of kind 1", "EntranceB", {{none, {true, 1, 5}}, 0, 9}, 1, 0},
        {"entrance B of kind 2", "EntranceB", {{none, {true, 2, 5}}, 0, 9}, 2, 0},
        {"entrance B of kind 3", "EntranceB", {{none, {true, 3, 5}}, 0, 9}, -1, 0},
        {"special kind 1", "Shrine", {{none, none}, 1, 12}, 3, 12},
        {"special kind 3", "Shrine", {{none, none}, 3, 13}, 5, 13},
        {"no special kind", "Shrine", {{{true, 0, 41}, none}, 0, 14}, -1, 14},
    };
    SceneBehaviour07* field = Field();
    field->mapRoot = MakeSceneChild(nullptr, "Map")->get_transform();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Stage() = c.stage;
        VexraEngine::Transform* spawn = MakeSceneChild(field->mapRoot, "Spawn")->get_transform();
        spawn->set_position(Vector3f(4.0f, 2.5f, -1.0f));
        const int32_t kept = field->facilities->get_Count();
        VexraEngine::Transform* placed = field->BuildStageObject(cv::Str(c.name), spawn);
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->get_parent(), spawn);
        EXPECT_EQ(Utf8Of(placed->get_gameObject()->get_name()), c.name);
        const Vector3f at = placed->get_position();
        EXPECT_NEAR(at.x, 4.0f, 1e-5f);
        EXPECT_NEAR(at.y, 2.5f, 1e-5f);
        EXPECT_NEAR(at.z, -1.0f, 1e-5f);
        ASSERT_EQ(field->facilities->get_Count(), kept + 1);
        EXPECT_EQ(field->facilities->get_Item(kept), placed);
        ASSERT_EQ(placed->get_childCount(), 2) << "the body and its highlight";
        auto* highlight = placed->GetChild(1)->GetComponent<VexraEngine::Renderer>();
        ASSERT_NE(highlight, nullptr);
        EXPECT_NEAR(highlight->get_material()->GetFloat(cv::Str(Game::FieldNames::kHighlightHeightProperty)), 2.51f, 1e-5f);
        auto* facility = placed->GetComponent<Game::FieldFacility>();
        ASSERT_NE(facility, nullptr);
        EXPECT_TRUE(facility->initialised);
        EXPECT_EQ(facility->field, field);
        EXPECT_EQ(facility->value, c.value);
        LastRun() = {};
        EXPECT_EQ(facility->Open(), c.openerKind >= 0);
        EXPECT_EQ(LastRun().kind, c.openerKind);
        if (c.openerKind >= 0)
        {
            EXPECT_EQ(LastRun().value, c.value);
        }
    }
}

// A facility's named part goes only from the main facility; without that facility, or without
// the part, nothing is removed.
TEST_F(FieldPreviewTest, AFacilityPartIsRemovedOnlyFromTheMainFacility)
{
    SceneBehaviour07* field = Field();
    field->DestroyFacilityPart(cv::Str("Roof"));
    VexraEngine::Transform* other = MakeSceneChild(nullptr, "Gate")->get_transform();
    MakeSceneChild(MakeSceneChild(other, "Parts")->get_transform(), "Roof");
    field->facilities->Add(other);
    field->DestroyFacilityPart(cv::Str("Roof"));
    VexraEngine::Transform* main = MakeSceneChild(nullptr, Game::FieldNames::kMainFacilityName)->get_transform();
    VexraEngine::Transform* parts = MakeSceneChild(main, "Parts")->get_transform();
    MakeSceneChild(parts, "Roof");
    MakeSceneChild(parts, "Door");
    field->facilities->Add(main);
    field->DestroyFacilityPart(cv::Str("Window"));
    field->DestroyFacilityPart(cv::Str("Roof"));
    Frame();
    EXPECT_EQ(other->Find(cv::Str("Parts/Roof")) != nullptr, true) << "not the main facility";
    ASSERT_EQ(parts->get_childCount(), 1);
    EXPECT_EQ(Utf8Of(parts->GetChild(0)->get_gameObject()->get_name()), "Door");
}
}  // namespace FieldPreviewTests

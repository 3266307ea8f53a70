// The play controller's effect routines and the skill effects shown on units, in the engine: the
// skill effect table on one unit (take hold, leave, the fade look on and off, the pooled effect's
// steady state, the lighting switch during a texture flash) and each routine's effects in their
// order (the projectile straight and in an arc, the impact, the vanish, the appear), at 60 frames a
// second and at uneven frame times, with the routines' ends when they are disposed.
#include <algorithm>
#include <string>
#include <vector>

#include "Game/Battle/BattleEffects.h"
#include "Game/Battle/BattleHit.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/Field/FieldMessages.h"
#include "Game/Flow/Play/PlayBattleLink.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/Effects/ResourceObjectPool.h"
#include "Game/Scene/Effects/UnitEffectParts.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Stores/ObjectMover.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace EffectProbe
{
CV_NAMESPACE("EffectProbe");
// The field messages as the display shows them: each floating text with its colour, in order.
class TextLog final : public System::Object, public Game::IFieldMessages
{
public:
    // A managed list, so the texts live as long as the log does; the fixture pins the log with a
    // strong handle.
    cv::List<cv::Str>* texts = cv::New<cv::List<cv::Str>>();
    void BuildPartySlots(cv::List<Game::CharacterUnitModel*>*) override {}
    void ShowBattleState() override {}
    void SetTurnHud(bool) override {}
    void ShowTurnBanner(int64_t, cv::Str, cv::Str) override {}
    void HideTurnBanner() override {}
    void ShowUnitInfo(Game::BattleUnit*) override {}
    void RefreshEffectIcons() override {}
    void ShowFloatingText(int64_t, VexraEngine::Transform*, cv::Str text, ColorRGBAf colour) override
    {
        // The colour is reduced to a prefix by its red channel alone: 0 becomes "cyan:", anything
        // else "white:". The unit and the transform are not recorded, so a test that needs to know
        // whose text it was has to use a single unit.
        texts->Add(cv::Str((std::string(colour.r == 0.0f ? "cyan:" : "white:") + Utf8Of(text)).c_str()));
    }
    void SetBossGauge(int64_t, cv::Str, int32_t, int32_t) override {}
    void ShowSkillInfo(cv::Str, cv::Str, cv::Str, bool) override {}
    VexraEngine::GameObject* CreateGauge(VexraEngine::Transform*, ColorRGBAf) override { return nullptr; }
    void SetProgress(int32_t, float) override {}
    void HideEventPointer() override {}
    System::Object* CvObject() noexcept override { return this; }
        // Copies the managed strings into native ones, so that a whole sequence can be compared
        // with one expected vector.
        std::vector<std::string> Texts() const
    {
        std::vector<std::string> all;
        for (int32_t i = 0; i < texts->get_Count(); ++i)
            all.push_back(Utf8Of((*texts)[i]));
        return all;
    }
    CV_CLASS(TextLog, System::Object, CV_INTERFACES(Game::IFieldMessages), CV_NONSERIALIZED(texts));
};
}  // namespace EffectProbe

// Registers the script class with the image. The fixture creates a TextLog in SetUp, so the
// registration has to come before these tests run.
void RegisterEffectTestScripts(cv::Image* image) { cv::RegisterClass<EffectProbe::TextLog>(image); }

namespace
{
using Game::BattleUnit;
using Game::GridCell;
using Game::PlayController;

// The shared log of the effect link's calls, in the order they were made. It is reached through a
// function because the link's lambdas capture nothing, and SetUp empties it for each test.
std::vector<std::string>& Marks()
{
    static std::vector<std::string> marks;
    return marks;
}

// Drives the controller's routines on a clock that moves when Step is called, so waits and fades
// end at exact, repeatable times. The effect link and the field messages are replaced by
// recorders.
class PlayControllerEffectTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Time.Make(0.0);
        s_Frames = 0;
        // Waiting routines read their time through this source, so it has to be in place, with the
        // clock and the frame count at 0, before a test starts a routine.
        SetDelayedCallClockSource(&EffectClock);
        m_Resources = Object::Produce<ResourceManager>();
        // The tests' own resource manager takes the manager slot, so that the pool's lookups can
        // find the prefabs that PoolPrefab enters.
        SetGameManager(kResourceManager, m_Resources);
        // The unit list is a singleton; units left in it would shift the party's indices and share
        // in field-wide changes such as the lighting.
        Game::BattleUnitList::get_Instance()->Clear();
        m_Controller = AddScript<PlayController>(MakeGameObject("CameraRig"));
        // Set by hand here; the vanish test uses the same id to read the dissolve's progress from
        // the material.
        m_Controller->fadePropertyId = VexraEngine::Shader::PropertyToID(cv::Str(CV_LIT(Game::PlayEffects::kFadeProperty)));
        m_Log = cv::New<EffectProbe::TextLog>();
        // m_Log is a raw pointer in a native object, so a strong handle keeps the log alive until
        // TearDown.
        m_Handles.push_back(cv::NewStrongHandle(m_Log));
        m_Controller->fieldMessages = m_Log;
        Marks().clear();
        Game::PlayEffectLink link;
        // Notes the unit and the effect as "mark unit:effect", so a test can see for which unit a
        // status mark was hidden.
        link.hideStatusMark = [](int64_t unit, int32_t effect) {
            Marks().push_back("mark " + std::to_string(unit) + ":" + std::to_string(effect));
        };
        link.showUnitHud = [](BattleUnit*, bool shown) { Marks().push_back(shown ? "hud on" : "hud off"); };
        link.addUnitPanel = [](BattleUnit*) { Marks().push_back("panel"); };
        link.refreshPartyPanel = [] { Marks().push_back("party"); };
        Game::PlayEffectLink::Set(link);
    }
    void TearDown() override
    {
        Game::PlayEffectLink::Set({});
        Game::PlayStageLink::Set({});
        Game::BattleUnitList::get_Instance()->Clear();
        Game::BattleHitCalculator::Set({});
        for (uint32_t handle : m_Handles)
            cv::FreeHandle(handle);
        // The slot is emptied before the manager is deleted, so that it does not point to a
        // destroyed object while the base fixture tears the scene down. The time managers go last
        // for the same reason.
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        FieldSceneTest::TearDown();
        m_Time.Destroy();
    }
    // A unit with a body, its model (the body's first child) and a renderer on the model, at a
    // world point on a cell; its material is the one it was set up with.
    BattleUnit* Unit(const char* name, GridCell cell, Vector3f at, bool enemy = false)
    {
        GameObject* body = MakeGameObject(name);
        GameObject* model = MakeGameObject("Model", &TransformOf(body));
        TransformOf(body).SetPosition(at);
        BattleUnit* unit = Game::BattleUnitList::get_Instance()->Add(nullptr, enemy ? BattleUnit::kOpposingSide : 0, cell);
        // The key counts up with each unit, so that no two units of a test share one.
        auto* controller = GameTests::TestUnitController::Make(enemy ? 2 : 1, ++m_Keys, 100, 100);
        controller->team = enemy;
        unit->SetController(controller);
        unit->IsEnemy = enemy;
        unit->root = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(body)));
        unit->NameText = cv::Str(name);
        auto* renderer = static_cast<VexraEngine::Renderer*>(Wrap(AddComponent(*model, MeshRenderer::GetClassTypeStatic())));
        // The unit's material carries its name and is also kept as BaseMaterial. Tests compare the
        // renderer's shared material with it by identity to see whether a look was put on or taken
        // off again.
        unit->BaseMaterial = NewMaterial(name);
        // The unit texture's property, as a unit shader declares it (a material keeps the textures
        // of the properties it has).
        static_cast<Material*>(Native(unit->BaseMaterial))
            ->GetSavedProperties()
            .m_TexEnvs[Game::HashedNames::Get(Game::HashedNames::kMainTex)];
        renderer->set_sharedMaterial(unit->BaseMaterial);
        unit->bodyRenderer = renderer;
        return unit;
    }
    // With a null parent the object is made at the root of the scene; otherwise the parent's
    // native object is looked up first, since MakeGameObject wants a native transform.
    VexraEngine::Transform* Child(VexraEngine::Transform* parent, const char* name)
    {
        GameObject* object = MakeGameObject(name, parent == nullptr ? nullptr : &TransformOf(static_cast<GameObject*>(Native(parent->get_gameObject()))));
        return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(object)));
    }
    static VexraEngine::Material* MaterialOf(BattleUnit* unit) { return PlayController::UnitMaterial(unit); }
    // Puts the animator on the model, the body's first child. Units are made without one, and a
    // test that needs the animation speed has to call this first.
    void Animate(BattleUnit* unit)
    {
        GameObject* model = static_cast<GameObject*>(Native(unit->field.GetModel()->get_gameObject()));
        unit->animator = static_cast<VexraEngine::Animator*>(Wrap(AddComponent(*model, Animator::GetClassTypeStatic())));
    }
    // A pooled effect's prefab under the pool's resource path.
    void PoolPrefab(const char* name)
    {
        GameObject* prefab = MakeGameObject(name);
        std::string key = std::string("effects/pool/") + name;
        // The entry's key is in lower case: "Shield" is entered as "effects/pool/shield". The
        // character is taken as unsigned because tolower is undefined for negative values.
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        m_Resources->AddEntry(key.c_str(), prefab->GetInstanceID());
    }
    // Five separate textures whose position in the array is their meaning to the tests: 0 is shown
    // in a lit field, 4 in an unlit one and 2 during a hit flash.
    void Textures()
    {
        auto* textures = cv::Array<System::Object*>::New(5);
        for (int i = 0; i < 5; ++i)
        {
            Texture2D* texture = Object::Produce<Texture2D>();
            texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0);
            m_Made.push_back(texture->GetInstanceID());
            (*textures)[i] = Wrap(texture);
        }
        m_Controller->unitTextures = textures;
    }
    // Finds the texture the unit shows by identity and returns its index, or -1 when it is none of
    // the five. Textures() has to have run, as the array is read without a check.
    int TextureOf(BattleUnit* unit)
    {
        VexraEngine::Texture* shown = MaterialOf(unit)->GetTexture(Game::HashedNames::Get(Game::HashedNames::kMainTex));
        for (int i = 0; i < 5; ++i)
            if ((*m_Controller->unitTextures)[i] == shown)
                return i;
        return -1;
    }
    // A frame of the seconds: the clock, then the routines waiting on it.
    void Step(double seconds = 1.0 / 60.0, int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The order matters: the time moves first, then the time manager and the frame count
            // follow, and the waiting routines run last, so that they see the new frame's time and
            // number. With count above 1 each round is a full frame of its own.
            TestTimeAndInputManagers::now += seconds;
            m_Time.time->Update();
            ++s_Frames;
            GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        }
    }
    // All three times of the clock are the same, so the kind of time a routine waits on makes no
    // difference here.
    static DelayedCallClock EffectClock()
    {
        const double now = TestTimeAndInputManagers::now;
        return DelayedCallClock{now, now, now, s_Frames};
    }
    // Static because the clock source is a plain function without access to the fixture; SetUp
    // sets it back to 0.
    static inline int32_t s_Frames = 0;
    int64_t m_Keys = 0;
    TestTimeAndInputManagers m_Time;
    ResourceManager* m_Resources = nullptr;
    PlayController* m_Controller = nullptr;
    EffectProbe::TextLog* m_Log = nullptr;
    std::vector<uint32_t> m_Handles;
};

// Enters a skill row whose asset name is the name of its pooled effect. AddOrReplace lets a test
// enter the same id again without a clash.
Game::SkillRecord* Skill(int32_t id, const char* effect)
{
    auto* row = cv::New<Game::SkillRecord>();
    row->id = id;
    row->assetName = cv::Str(effect);
    Game::MasterDataRegistry::get_Instance()->get_SkillTable()->AddOrReplace(id, 0, 0, row);
    return row;
}

// A null pointer becomes a null string, which is kept apart from the empty one, so that a test can
// pass both kinds of blank key.
cv::List<cv::Str>* Keys(std::initializer_list<const char*> keys)
{
    auto* list = cv::New<cv::List<cv::Str>>();
    for (const char* key : keys)
        list->Add(key == nullptr ? cv::Str() : cv::Str(key));
    return list;
}

TEST_F(PlayControllerEffectTest, ASkillEffectTakesHoldAndLeavesOneUnitWithItsTextsPooledEffectFadeLookAndStatusIcon)
{
    PoolPrefab("Shield");
    PoolPrefab("fade");
    BattleUnit* unit = Unit("Knight", {10, 10}, Vector3f(-20, 0, -20));
    Game::SkillRecord* shield = Skill(990501, "Shield");
    Game::SkillRecord* fade = Skill(990502, "fade");
    Skill(990503, "none");
    // The unit's controller data, as text, is the name its pooled instances go by; the lambda
    // below and HideByName both look for it.
    const std::string id = std::to_string(unit->GetControllerData());
    Game::ResourceObjectPool* pool = Game::ResourceObjectPool::get_Instance();
    // Finds the effect shown for this unit. It returns null when the pool has not been set up, has
    // no list for the name, or holds just hidden instances or those of other names, so null means
    // "not shown" whatever the cause.
    auto instance = [&](const char* effect) -> VexraEngine::Transform* {
        Game::ResourceObjectPool::InstanceList* list = nullptr;
        if (pool->pools == nullptr || !pool->Pools()->TryGetValue(cv::Str(effect), list) || list == nullptr)
            return nullptr;
        // Hidden instances stay in the pool's list, so the active flag has to be tested along with
        // the name.
        for (VexraEngine::Transform* made : *list)
            if (made->get_gameObject()->get_activeSelf() && Utf8Of(made->get_name()) == id)
                return made;
        return nullptr;
    };
    // The fade look's attachments and the unit's status icons (slot 1 shows the shield).
    unit->weaponModelA = Child(nullptr, "Sword");
    unit->levelBadge = Child(nullptr, "Badge")->get_gameObject();
    unit->statusIcons = cv::Array<System::Object*>::New(2);
    for (int i = 0; i < 2; ++i)
    {
        VexraEngine::GameObject* icon = Child(nullptr, "Icon")->get_gameObject();
        // Slot 0 shows effect 7 and slot 1 the shield, which lets the test clear with a matching
        // and with a foreign icon.
        icon->AddComponent<Game::UnitStatusIcon>()->Show(i == 1 ? 990501 : 7);
        (*unit->statusIcons)[i] = icon;
    }
    m_Controller->fadeMaterial = NewMaterial("Fade");
    // The effect entry handed to ClearSkillEffect; its id and row are switched to the fade and
    // back as the test goes on.
    auto* entry = cv::New<Game::UnitEffect>();
    entry->SkillId = 990501;
    entry->SkillRecord = shield;

    // Each row lists the message keys, the expected texts in order and whether the pooled effect
    // appears. The call passes 5 and 20, and both {0} and {1} are filled with 20, so "Guard {0} /
    // {1}" reads "Guard 20 / 20". The null, empty and "-" keys give no line. The skill's name
    // comes first, in cyan.
    const struct
    {
        const char* name;
        bool shown;
        int32_t skill;
        std::initializer_list<const char*> keys;
        std::vector<std::string> texts;
        bool effect;
    } holds[] = {
        {"not shown: nothing at all", false, 990501, {"Attack up {0}"}, {}, false},
        {"the name, the keys in order and the effect", true, 990501,
         {"Attack up {0}", nullptr, "", "-", "Guard {0} / {1}", "Plain"},
         {"cyan:990501_skill_name", "white:Attack up 20", "white:Guard 20 / 20", "white:Plain"}, true},
        {"no skill row: the name only", true, 424242, {"Attack up {0}"}, {"cyan:424242_skill_name"}, false},
        {"the unset effect name: texts, no effect", true, 990503, {"Plain"}, {"cyan:990503_skill_name", "white:Plain"}, false},
    };
    for (const auto& c : holds)
    {
        // Hides the shield left by the row before, so that the effect found afterwards belongs to
        // this call.
        pool->HideByName(cv::Str("Shield"), cv::Str(id.c_str()));
        unit->onField = c.shown;
        m_Log->texts->Clear();
        m_Controller->ShowSkillEffect(unit, c.skill, Keys(c.keys), 5, 20);
        EXPECT_EQ(m_Log->Texts(), c.texts) << c.name;
        EXPECT_EQ(instance("Shield") != nullptr, c.effect) << c.name;
    }
    // A null key list is allowed and still shows the effect.
    m_Controller->ShowSkillEffect(unit, 990501, nullptr, 0, 0);
    VexraEngine::Transform* shown = instance("Shield");
    ASSERT_NE(shown, nullptr);
    // The mover's target is the model and not the body, so the effect goes along with the animated
    // part.
    EXPECT_EQ(shown->GetComponent<Game::ObjectMover>()->target, unit->field.GetModel()) << "follows the model";
    EXPECT_EQ(cv::As<VexraEngine::Renderer>(unit->get_BodyRenderer())->get_sharedMaterial(), unit->BaseMaterial)
        << "no fade look for another effect";

    // Leaving: a slot past the icons stops the effect but leaves the status mark; the icon's own
    // slot clears the icon and hides the mark; an icon of another effect stays.
    m_Controller->ClearSkillEffect(unit, 990501, 5, entry);
    EXPECT_EQ(instance("Shield"), nullptr);
    EXPECT_TRUE(Marks().empty());
    m_Controller->ShowSkillEffect(unit, 990501, nullptr, 0, 0);
    // Slot 0 holds effect 7, so its icon has to survive the removal of the shield.
    m_Controller->ClearSkillEffect(unit, 990501, 0, entry);
    EXPECT_EQ((*unit->statusIcons)[0] == nullptr, false);
    EXPECT_EQ(cv::As<VexraEngine::GameObject>((*unit->statusIcons)[0])->GetComponent<Game::UnitStatusIcon>()->effectId, 7);
    m_Controller->ClearSkillEffect(unit, 990501, 1, entry);
    auto* icon = cv::As<VexraEngine::GameObject>((*unit->statusIcons)[1]);
    EXPECT_EQ(icon->GetComponent<Game::UnitStatusIcon>()->effectId, 0);
    EXPECT_FALSE(icon->get_activeSelf());
    // Two entries, one from the call for slot 0 and one from that for slot 1: the mark is hidden
    // whenever the slot lies within the icons, even if the icon there shows another effect and
    // stays. The call with slot 5 added none.
    EXPECT_EQ(Marks(), (std::vector<std::string>{"mark " + id + ":990501", "mark " + id + ":990501"}));

    // The fade look: its material on, the weapon and the badge hidden; off: the material the unit
    // was set up with and the attachments back.
    m_Controller->ShowSkillEffect(unit, 990502, nullptr, 0, 0);
    ASSERT_NE(instance("fade"), nullptr);
    auto* renderer = cv::As<VexraEngine::Renderer>(unit->get_BodyRenderer());
    EXPECT_EQ(renderer->get_sharedMaterial(), m_Controller->fadeMaterial);
    EXPECT_FALSE(unit->weaponModelA->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(unit->levelBadge->get_activeSelf());
    // The row has to be the fade's before the clearing, as this entry still describes the shield
    // from above.
    entry->SkillRecord = fade;
    entry->SkillId = 990502;
    // Slot 9 lies past the two icons, and the fade look is still taken off: the material and the
    // attachments do not depend on the icon slot.
    m_Controller->ClearSkillEffect(unit, 990502, 9, entry);
    EXPECT_EQ(instance("fade"), nullptr);
    EXPECT_EQ(renderer->get_sharedMaterial(), unit->BaseMaterial);
    EXPECT_TRUE(unit->weaponModelA->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(unit->levelBadge->get_activeSelf());

    // The pool's steady state: once warm, taking hold and leaving again make no instance.
    entry->SkillRecord = shield;
    // Counted after both effects have been shown and hidden, so there is an idle shield to hand
    // out; 20 rounds may not raise the number.
    const int32_t made = pool->Spawned()->get_Count();
    for (int i = 0; i < 20; ++i)
    {
        m_Controller->ShowSkillEffect(unit, 990501, nullptr, 0, 0);
        m_Controller->ClearSkillEffect(unit, 990501, 9, entry);
    }
    EXPECT_EQ(pool->Spawned()->get_Count(), made) << "every effect handed out again, none instantiated";
}

TEST_F(PlayControllerEffectTest, ATextureFlashEndsOnTheTextureOfTheFieldsLightingAtItsEnd)
{
    BattleUnit* unit = Unit("Knight", {10, 10}, Vector3f(-20, 0, -20));
    Textures();
    // All four pairs of lighting at the start and halfway. The end texture follows the halfway
    // value alone, so a flash that put back the texture it had found at its start would fail the
    // second and the third row.
    const struct
    {
        bool litAtStart, litMidway;
        int endTexture;
    } cases[] = {{true, true, 0}, {true, false, 4}, {false, true, 0}, {false, false, 4}};
    for (const auto& c : cases)
    {
        m_Controller->SetFieldLit(c.litAtStart);
        EXPECT_EQ(TextureOf(unit), c.litAtStart ? 0 : 4) << "the field's lighting switches the unit's texture";
        Game::PlayRoutine* flash = m_Controller->attacks.CreateTextureFlash(unit, Game::PlayAttacks::kHitFlashTexture);
        // The flash texture shows as soon as the coroutine starts, before a frame has passed.
        m_Controller->StartCoroutine(flash);
        EXPECT_EQ(TextureOf(unit), 2) << "flashing";
        Step(0.1);
        // The lighting changes 0.1 s into the flash. The next step brings the time to 0.25 s, by
        // which the flash has to be over.
        m_Controller->SetFieldLit(c.litMidway);
        Step(0.15);
        EXPECT_TRUE(flash->completed);
        EXPECT_EQ(TextureOf(unit), c.endTexture) << c.litAtStart << " then " << c.litMidway;
    }
    // An enemy, or a unit off the field, keeps its texture when the lighting changes.
    unit->onField = false;
    m_Controller->SetFieldLit(true);
    // The last row ended unlit with texture 4, so a 4 here shows that switching the light on
    // passed over the unit that is off the field.
    EXPECT_EQ(TextureOf(unit), 4);
    // The shader value reset of every enemy.
    MaterialOf(unit)->SetFloat(Game::HashedNames::Get(Game::HashedNames::kEmission), 3.0f);
    PlayController::ResetUnitShaderValue(unit);
    EXPECT_EQ(MaterialOf(unit)->GetFloat(Game::HashedNames::Get(Game::HashedNames::kEmission)), 0.0f);
}

TEST_F(PlayControllerEffectTest, TheMaterialEffectManagersFlashLightsTheBodyAndRunsOut)
{
    BattleUnit* unit = Unit("Knight", {10, 10}, Vector3f(-20, 0, -20));
    Game::MaterialEffectManager* effects = Game::MaterialEffectManager::get_Instance();
    const int32_t fade = Game::HashedNames::Get(Game::HashedNames::kFade);
    Game::FlashBattleUnit(unit);
    effects->Start(nullptr, 5);
    EXPECT_TRUE(effects->busy);
    // The flash sets the body's fade value to 8 at once, before time has advanced.
    EXPECT_EQ(MaterialOf(unit)->GetFloat(fade), 8.0f);
    effects->Advance(0.1f);
    // After 0.1 s both entries are still running, and after 0.15 s both are gone, so the flash
    // ends between the two. An emptied list also clears busy.
    EXPECT_EQ(effects->renderers->get_Count(), 2);
    effects->Advance(0.05f);
    EXPECT_EQ(effects->renderers->get_Count(), 0);
    EXPECT_FALSE(effects->busy);
    EXPECT_EQ(MaterialOf(unit)->GetFloat(fade), 1.0f) << "back at its end";
}

TEST_F(PlayControllerEffectTest, AStraightProjectileFliesToTheTargetsBodyThenHitsAndMarksTheShooter)
{
    BattleUnit* shooter = Unit("Archer", {10, 10}, Vector3f(-20, 0, -20));
    BattleUnit* target = Unit("Wolf", {14, 10}, Vector3f(-16, 0, -20), true);
    // Aimed at the target's position (a body without a mesh has no bounds to aim at).
    target->bodyRenderer = nullptr;
    shooter->projectile = Child(nullptr, "Arrow");
    // Hidden at first, so that finding it active after the start shows that the routine turned it
    // on.
    shooter->projectile->get_gameObject()->SetActive(false);
    shooter->projectileSpeed = 8.0f;
    Game::BattleHitCalculator::Set({});
    // The same shot at 60 frames a second and at 20; the flight time in seconds has to agree apart
    // from the frame rounding.
    for (double frame : {1.0 / 60.0, 0.05})
    {
        // Both traces of a hit are set up afresh: the mark is cleared and the counter is compared
        // by difference.
        shooter->doneMark = false;
        const int before = m_Controller->projectileHits;
        Game::PlayRoutine* shot = m_Controller->effects.CreateProjectileRoutine(shooter, target);
        m_Controller->StartCoroutine(shot);
        EXPECT_TRUE(shooter->projectile->get_gameObject()->get_activeSelf()) << "shown at the start";
        const Vector3f start = shooter->projectile->get_position();
        // The routine has already moved the projectile once by the time StartCoroutine returns, so
        // the height is compared with a tolerance.
        EXPECT_NEAR(start.y, Game::PlayEffects::kProjectileLift, 0.05f) << "over the shooter, after its first move";
        EXPECT_GT(shooter->projectile->get_forward().x, 0.98f) << "facing the target";
        int frames = 0;
        // The limit of 400 frames ends the loop if the projectile does not arrive; the check of
        // completed then fails instead of the test hanging.
        while (!shot->IsFinished() && frames < 400)
        {
            Step(frame);
            ++frames;
        }
        EXPECT_TRUE(shot->completed);
        // 4 units at 8 a second, to within 0.5: 3.5 / 8 s of flight, then the frame of the hit.
        EXPECT_NEAR(frames * frame, 3.5 / 8.0, 2.5 * frame) << frame;
        EXPECT_FALSE(shooter->projectile->get_gameObject()->get_activeSelf());
        EXPECT_EQ(m_Controller->projectileHits, before + 1);
        EXPECT_TRUE(shooter->doneMark);
    }
    // Already within reach: it still moves for a frame, then hits.
    shooter->projectileSpeed = 0.0f;
    // The shooter stands 0.2 from the target along x and 0.6 lower, which takes off part of the
    // height the projectile starts with. At speed 0 it cannot close a gap, so completing shows
    // that it was within reach from the start.
    shooter->root->set_position(Vector3f(-16.2f, -0.6f, -20));
    Game::PlayRoutine* close = m_Controller->effects.CreateProjectileRoutine(shooter, target);
    m_Controller->StartCoroutine(close);
    EXPECT_FALSE(close->IsFinished());
    Step();
    EXPECT_TRUE(close->completed);
    // No target, no projectile: it ends at once.
    EXPECT_FALSE(m_Controller->effects.CreateProjectileRoutine(shooter, nullptr)->MoveNext());
    shooter->projectile = nullptr;
    EXPECT_FALSE(m_Controller->effects.CreateProjectileRoutine(shooter, target)->MoveNext());
}

TEST_F(PlayControllerEffectTest, AnArcProjectileRisesForHalfASecondThenLandsWithTheLandingEffect)
{
    BattleUnit* shooter = Unit("Mage", {10, 10}, Vector3f(-20, 0, -20));
    BattleUnit* target = Unit("Wolf", {14, 10}, Vector3f(-16, 0, -20), true);
    target->bodyRenderer = nullptr;
    shooter->projectile = Child(nullptr, "Bomb");
    // The component on the projectile picks the arc; the straight shot's projectile has none.
    shooter->projectile->get_gameObject()->AddComponent<Game::ProjectileKind>()->kind = Game::ProjectileKind::kArc;
    // Raised beforehand, so that finding it down at the end shows that the landing cleared it.
    Game::EffectManager::GetInstance()->set_Flag(true);
    Game::PlayRoutine* shot = m_Controller->effects.CreateProjectileRoutine(shooter, target);
    m_Controller->StartCoroutine(shot);
    float highest = 0.0f;
    int highestFrame = 0, frames = 0;
    while (!shot->IsFinished() && frames < 300)
    {
        Step();
        ++frames;
        // Strictly greater, so highestFrame is the first frame at the top height and not a later
        // one that equals it.
        if (shooter->projectile->get_position().y > highest)
        {
            highest = shooter->projectile->get_position().y;
            highestFrame = frames;
        }
    }
    EXPECT_TRUE(shot->completed);
    // Half a second is 30 frames, and the tolerance of 0.05 s allows three frames either way.
    EXPECT_NEAR(highestFrame / 60.0, 0.5, 0.05) << "climbing while the climb lasts (20 / 40 s)";
    // The product is 5; the bound of 4.5 leaves room for the climb being cut into whole frames.
    EXPECT_GT(highest, 4.5f) << "20 / 2 x 0.5 s over the start";
    EXPECT_FALSE(Game::EffectManager::GetInstance()->get_Flag()) << "cleared on landing";
    EXPECT_TRUE(shooter->doneMark);
}

TEST_F(PlayControllerEffectTest, AnImpactFreezesTheUnitWithItsSweepTrailThenNarrowsTheViewAndRunsItAgain)
{
    BattleUnit* unit = Unit("Knight", {10, 10}, Vector3f(-20, 0, -20));
    // The impact freezes the unit through its animator, so without this call the routine would end
    // at once, as the last check of this test shows.
    Animate(unit);
    m_Controller->arrowTransform = Child(nullptr, "Arrow");
    Game::SweepTrail* sweep = Child(m_Controller->arrowTransform, "Sweep")->get_gameObject()->AddComponent<Game::SweepTrail>();
    m_Controller->impactEffectObject = Child(nullptr, "Impact");
    Child(m_Controller->impactEffectObject, "Particles");
    // A short and a long frame, to show that the freeze is measured in seconds and not in frames.
    for (double frame : {1.0 / 60.0, 0.07})
    {
        Game::PlayRoutine* impact = m_Controller->effects.CreateImpactRoutine(unit, Vector3f(-19, 1, -20));
        m_Controller->StartCoroutine(impact);
        EXPECT_EQ(m_Controller->impactEffectObject->get_position(), Vector3f(-19, 1, -20));
        EXPECT_EQ(unit->GetAnimatorSpeed(), 0.0f) << "frozen";
        EXPECT_TRUE(sweep->active);
        // The cast rounds down to the last whole frame before 0.19 s: 11 frames (0.183 s) at 60 a
        // second and 2 frames (0.14 s) at 0.07 s. Two more frames reach 0.217 s and 0.28 s, so the
        // end has to fall in between for both.
        Step(frame, static_cast<int>(0.19 / frame));
        EXPECT_FALSE(impact->IsFinished()) << frame;
        Step(frame, 2);
        EXPECT_TRUE(impact->completed) << frame;
        EXPECT_FALSE(sweep->active);
        EXPECT_EQ(unit->GetAnimatorSpeed(), 1.0f);
    }
    // Disposed while frozen: the unit runs again and the trail goes off.
    Game::PlayRoutine* impact = m_Controller->effects.CreateImpactRoutine(unit, Vector3f::zero);
    // One step by hand runs the routine up to its first wait, with the unit frozen and the trail
    // on. Dispose then has to undo both although the rest of the routine does not run.
    impact->MoveNext();
    impact->Dispose();
    EXPECT_EQ(unit->GetAnimatorSpeed(), 1.0f);
    EXPECT_FALSE(sweep->active);
    // A unit without an animator shows nothing.
    unit->animator = nullptr;
    EXPECT_FALSE(m_Controller->effects.CreateImpactRoutine(unit, Vector3f::zero)->MoveNext());
}

TEST_F(PlayControllerEffectTest, AVanishFlashesBurstsDissolvesThenRemovesTheBodyEvenWhenDisposed)
{
    BattleUnit* unit = Unit("Wolf", {12, 10}, Vector3f(-18, 0, -20), true);
    // Makes a particle system on an object of its own at the origin, so that a later position
    // shows that the routine has moved it to the body.
    auto particles = [&](const char* name) {
        VexraEngine::Transform* holder = Child(nullptr, name);
        auto* system = static_cast<::ParticleSystem*>(
            AddComponent(*static_cast<GameObject*>(Native(holder->get_gameObject())), ::ParticleSystem::GetClassTypeStatic()));
        // Without play on awake, get_isPlaying turns true because the routine started the system
        // and for no other reason.
        system->SetPlayOnAwakeRecursive(false);
        return cv::As<VexraEngine::ParticleSystem>(Wrap(system));
    };
    m_Controller->vanishFlash = particles("Flash");
    m_Controller->vanishBurst = particles("Burst");
    m_Controller->dissolveMaterial = NewMaterial("Dissolve");
    m_Controller->dissolveMaterialA = NewMaterial("DissolveA");
    auto* renderer = cv::As<VexraEngine::Renderer>(unit->get_BodyRenderer());
    VexraEngine::GameObject* shadow = Child(nullptr, "Shadow")->get_gameObject();
    // The first argument picks the dissolve material: 0 gives dissolveMaterial here, and 1 gives
    // dissolveMaterialA further down.
    Game::PlayRoutine* vanish = m_Controller->effects.CreateVanishRoutine(0, unit->root, renderer, shadow, false);
    m_Controller->StartCoroutine(vanish);
    EXPECT_EQ(m_Controller->vanishFlash->get_transform()->get_position(), Vector3f(-18, 0, -20));
    EXPECT_TRUE(m_Controller->vanishFlash->get_isPlaying());
    // Three steps of 0.25 s make 0.75 s, still short of the burst, and the fourth reaches 1 s.
    // Quarters are exact in binary, so no rounding shifts the frame.
    Step(0.25, 3);
    EXPECT_EQ(m_Controller->vanishBurst->get_transform()->get_position(), Vector3f::zero) << "not yet";
    EXPECT_TRUE(shadow->get_activeSelf());
    Step(0.25);
    EXPECT_EQ(m_Controller->vanishBurst->get_transform()->get_position(), Vector3f(-18, 0, -20)) << "after 1 s";
    EXPECT_TRUE(m_Controller->vanishBurst->get_isPlaying());
    // rfind with position 0 asks whether the name starts with the text, which leaves room for a
    // suffix on the name of an instanced material.
    EXPECT_EQ(Utf8Of(renderer->get_sharedMaterial()->get_name()).rfind("Dissolve", 0), 0u);
    EXPECT_FALSE(shadow->get_activeSelf());
    Step(0.25, 4);
    // The burst's own frame counts too: 5 frames of 0.25 s are 1.25 s, and at 0.5 a second that
    // makes 0.625.
    EXPECT_NEAR(renderer->get_material()->GetFloat(m_Controller->fadePropertyId), 0.625f, 0.01f)
        << "from the burst's frame on, 0.5 a second";
    EXPECT_TRUE(unit->root->get_gameObject()->get_activeSelf());
    // Five more frames would bring the fade to 1.25, past its full value of 1, so the routine has
    // to have ended by then.
    Step(0.25, 5);
    EXPECT_TRUE(vanish->completed);
    EXPECT_FALSE(unit->root->get_gameObject()->get_activeSelf()) << "hidden, not destroyed";
    // The transform still has to be alive, as the second half of the test shows the same body
    // again.
    EXPECT_FALSE(unit->root->CvEqualsNull());

    // Disposed half way: the body is removed all the same.
    unit->root->get_gameObject()->SetActive(true);
    Game::PlayRoutine* stopped = m_Controller->effects.CreateVanishRoutine(1, unit->root, renderer, nullptr, false);
    m_Controller->StartCoroutine(stopped);
    // 1.25 s is past the burst, so the dissolve is running when the routine is disposed.
    Step(0.25, 5);
    EXPECT_EQ(Utf8Of(renderer->get_sharedMaterial()->get_name()).rfind("DissolveA", 0), 0u);
    stopped->Dispose();
    EXPECT_FALSE(unit->root->get_gameObject()->get_activeSelf());
    // No body: it ends at once.
    EXPECT_FALSE(m_Controller->effects.CreateVanishRoutine(0, nullptr, renderer, nullptr, true)->MoveNext());
}

TEST_F(PlayControllerEffectTest, AnAppearTakesAFreeCellByTheLeaderDissolvesInAndTwoAppearsRunOneAfterTheOther)
{
    Game::GameSceneManager* manager = Game::GameSceneManager::GetExisting();
    ASSERT_NE(manager, nullptr);
    // Tiles around the leader's cell (10, 10); the cell to its right holds the second unit.
    for (int x = 8; x <= 12; ++x)
        for (int y = 8; y <= 12; ++y)
        {
            GameObject* tile = MakeGameObject("Tile");
            // A cell's world position is its index less 30, so cell (10, 10) lies at (-20, -20),
            // where the leader stands.
            TransformOf(tile).SetPosition(Vector3f(x - 30.0f, 0.0f, y - 30.0f));
            AddComponent(*tile, BoxCollider::GetClassTypeStatic());
            manager->PlaceObject({x, y}, static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(tile))));
        }
    BattleUnit* leader = Unit("Leader", {10, 10}, Vector3f(-20, 0, -20));
    Unit("Second", {11, 10}, Vector3f(-19, 0, -20));
    Game::BattleUnitList* list = Game::BattleUnitList::get_Instance();
    // Unit() enters each unit in the list, so the two newcomers are taken out of the party again
    // below; joining it is the routine's work.
    BattleUnit* first = Unit("New1", {0, 0}, Vector3f(0, 0, 0));
    BattleUnit* second = Unit("New2", {0, 0}, Vector3f(0, 0, 0));
    list->PlayerUnits->Remove(first);
    list->PlayerUnits->Remove(second);
    first->Appeared = second->Appeared = false;
    m_Controller->dissolveMaterial = NewMaterial("Dissolve");
    // Static so that the captureless lambda can read it; it is assigned on a line of its own
    // because a static's initialiser would run just once.
    static int popups;
    popups = 1;
    Game::PlayStageLink stage;
    stage.openPopupCount = [] { return popups; };
    Game::PlayStageLink::Set(stage);

    // The battle mode is on when both routines start, which holds them at their first wait.
    m_Controller->battleMode = true;
    Game::PlayRoutine* a = m_Controller->effects.CreateAppearRoutine(first);
    Game::PlayRoutine* b = m_Controller->effects.CreateAppearRoutine(second);
    m_Controller->StartCoroutine(a);
    m_Controller->StartCoroutine(b);
    Step(1.0 / 60.0, 3);
    EXPECT_FALSE(m_Controller->walkHalted) << "waiting out the battle";
    m_Controller->battleMode = false;
    Step(1.0 / 60.0, 3);
    // The order of the waits shows here: with the battle over, the walk is halted and the appear
    // claimed, but the input stays open until the popup has closed.
    EXPECT_TRUE(m_Controller->walkHalted);
    EXPECT_TRUE(m_Controller->appearInProgress);
    EXPECT_FALSE(m_Controller->inputLocked) << "a popup is open";
    // With no popup left, a single frame locks the input, adds the unit to the party and starts
    // the fade.
    popups = 0;
    Step();
    EXPECT_TRUE(m_Controller->inputLocked);
    // The leader and the second unit hold 0 and 1, so the newcomer is appended at the end.
    EXPECT_EQ(list->IndexOf(first), 2) << "joined the party";
    EXPECT_FALSE(list->PlayerUnits->Contains(second)) << "the second waits";
    const GridCell cell = first->GetCell();
    EXPECT_TRUE(cell.x != 11 || cell.y != 10) << "not the occupied cell";
    // The distance is counted in steps along x and y. A corner of the 5 by 5 tiles would be 4 away
    // and is ruled out.
    EXPECT_LE(std::abs(cell.x - 10) + std::abs(cell.y - 10), 3);
    EXPECT_EQ(Utf8Of(cv::As<VexraEngine::Renderer>(first->get_BodyRenderer())->get_sharedMaterial()->get_name()).rfind("Dissolve", 0), 0u);
    EXPECT_EQ(Marks(), std::vector<std::string>{"hud on"});
    // 1.25 s of fading in at 0.8 a second, at uneven frames.
    for (int i = 0; i < 40 && !a->IsFinished(); ++i)
        Step(i % 2 ? 0.02 : 0.05);
    EXPECT_TRUE(a->completed);
    EXPECT_TRUE(first->Appeared);
    EXPECT_EQ(cv::As<VexraEngine::Renderer>(first->get_BodyRenderer())->get_sharedMaterial(), first->BaseMaterial);
    // "hud on" opens an appear, and "hud off", "panel" and "party" close it. The last "hud on"
    // belongs to the second unit and comes after the first one's whole closing sequence, so the
    // two did not overlap.
    EXPECT_EQ(Marks(), (std::vector<std::string>{"hud on", "hud off", "panel", "party", "hud on"}))
        << "the second began once the first cleared its flag";
    EXPECT_TRUE(list->PlayerUnits->Contains(second));
    // Packs a cell into one number for the comparison: (9, 10) gives 910. The first unit now
    // occupies its cell, so the second has to take another.
    EXPECT_NE(second->GetCell().x * 100 + second->GetCell().y, first->GetCell().x * 100 + first->GetCell().y);
    // Disposed half way: the flags and the input lock are released, the unit's own look is back.
    Step();
    // One frame into its fade the second unit still wears the dissolve material, which makes the
    // return to BaseMaterial after Dispose a visible change.
    EXPECT_NE(cv::As<VexraEngine::Renderer>(second->get_BodyRenderer())->get_sharedMaterial(), second->BaseMaterial);
    // Disposing has to give back all that the routine claimed; an appear flag left set would keep
    // a later appear waiting, just as the second one waited here for the first.
    b->Dispose();
    EXPECT_EQ(cv::As<VexraEngine::Renderer>(second->get_BodyRenderer())->get_sharedMaterial(), second->BaseMaterial);
    EXPECT_FALSE(m_Controller->appearInProgress);
    EXPECT_FALSE(m_Controller->walkHalted);
    EXPECT_FALSE(m_Controller->inputLocked);
    EXPECT_EQ(leader->GetCell().x, 10);
}
}  // namespace

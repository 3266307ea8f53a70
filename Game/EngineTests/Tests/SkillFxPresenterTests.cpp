// The skill effect presenters on a small field over a recording effect link, on the hand-moved
// clock (frames of 0.1 s): each presenter's hits and end against its expected call text, with the
// empty-target cases that now end at once; each presenter's edge cases with the hit effects the
// manager shows and where; the level message and the waits made once; the actor parts across
// uses and on disposal; the volleys' side factor across uses; the hide and
// dispose ends; the clone strike's callback called once; the unit homing effect's flight; and a
// thousand seeded uses under forced collections.
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Scene/Effects/EffectManager.h"
#include "Game/Scene/Effects/EffectNames.h"
#include "Game/Scene/Effects/ParticleMotion.h"
#include "Game/Scene/Effects/UnitHomingEffect.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/SkillFx/SkillFxActorParts.h"
#include "Game/Scene/SkillFx/SkillFxCloneStrike.h"
#include "Game/Scene/SkillFx/SkillFxShots.h"
#include "Game/Scene/SkillFx/SkillFxVolleys.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace SkillFxPresenterTests
{
using Game::GridCell;

// What the link heard, each line prefixed with the frame it came in.
inline std::vector<std::string> gCalls;
inline int gFrame = 0;
inline std::set<std::pair<int, int>> gOccupied;
inline VexraEngine::GameObject* gActor = nullptr;
inline int gContinues = 0;

void Note(const std::string& line) { gCalls.push_back("f" + std::to_string(gFrame) + " " + line); }

std::string Calls()
{
    std::string text;
    for (const std::string& call : gCalls)
        text += call + "; ";
    gCalls.clear();
    return text;
}

cv::List<GridCell>* Cells(std::initializer_list<GridCell> cells)
{
    auto* list = cv::New<cv::List<GridCell>>();
    for (GridCell cell : cells)
        list->Add(cell);
    return list;
}

class SkillFxTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        gCalls.clear();
        gFrame = 0;
        gOccupied = {{1, 1}, {2, 1}, {3, 1}};
        gContinues = 0;
        gActor = MakeSceneChild(nullptr, "Actor");
        VexraEngine::Transform* model = MakeSceneChild(gActor->get_transform(), "Model")->get_transform();
        model->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
        MakeSceneChild(model, Game::SkillFxAttachProp::kAttachPointName);
        Game::EffectLink link;
        link.applyCellAction = [](int32_t count, GridCell cell, int32_t hit) {
            Note("hit " + std::to_string(cell.x) + "," + std::to_string(cell.y) + " " + std::to_string(hit) + "/" +
                 std::to_string(count));
        };
        link.actionDone = [](bool, VexraEngine::GameObject*) { Note("end"); };
        link.stageActor = []() -> VexraEngine::GameObject* { return gActor; };
        link.cellTop = [](GridCell cell) { return Vector3f(float(cell.x), 0.0f, float(cell.y)); };
        link.cellObject = [](GridCell cell) -> VexraEngine::GameObject* {
            return gOccupied.count({cell.x, cell.y}) != 0 ? gActor : nullptr;
        };
        link.continueActor = [] { ++gContinues; };
        Game::EffectManager::SetLink(link);
    }
    void TearDown() override
    {
        Game::EffectManager::SetLink({});
        m_Volley = nullptr;
        gActor = nullptr;
        GameClockSceneTest::TearDown();
    }
    void OnFrame() override
    {
        ++gFrame;
        if (m_Volley != nullptr && m_Volley->get_gameObject()->get_activeInHierarchy())
            m_Volley->Update();
    }
    // A presenter on a new inactive marker with its settings; `setUp` sets its fields before the
    // marker is activated (which starts it up).
    template <class Presenter, class SetUp>
    Presenter* Make(SetUp setUp)
    {
        VexraEngine::GameObject* marker = MakeSceneChild(nullptr, "Marker");
        marker->SetActive(false);
        marker->AddComponent<Game::SkillFxSettings>()->HitEffectIndex = -1;
        auto* presenter = marker->AddComponent<Presenter>();
        setUp(presenter);
        marker->SetActive(true);
        if constexpr (std::is_base_of_v<Game::SkillFxVolley, Presenter>)
            m_Volley = presenter;
        return presenter;
    }
    static void Send(VexraEngine::MonoBehaviour* presenter, cv::List<GridCell>* cells)
    {
        presenter->get_gameObject()->SendMessage(cv::Str(Game::EffectNames::kTargetsMessage), cells,
                                                 static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    }
    // Runs frames until the effect ended (or the limit), then a few more to see nothing follows.
    void RunToEnd(int limit = 200)
    {
        for (int i = 0; i < limit; ++i)
        {
            Step();
            if (!gCalls.empty() && gCalls.back().find(" end") != std::string::npos)
                break;
        }
        Step(20);
    }

    Game::SkillFxVolley* m_Volley = nullptr;
};

struct PresenterCase
{
    const char* name;
    std::vector<GridCell> targets;
    std::string expected;
    size_t warnings = 0;
};

// Each presenter's hits (cell, hit number of hit count) and end, by frame.
TEST_F(SkillFxTest, EachPresenterHitsItsTargetsOnItsTimingAndEnds)
{
    const PresenterCase cases[] = {
        // Volley size 2, one target, 4 shots: groups 0, 0, 1, 1; a volley wait after shots 1 and 3.
        {"homing volley", {{1, 1}}, "f1 hit 1,1 1/4; f3 hit 1,1 2/4; f4 hit 1,1 3/4; f6 hit 1,1 4/4; f16 end; "},
        // No occupied target: no shot, the end 0.5 s after the launch.
        {"homing volley, no target occupied", {{9, 9}}, "f8 end; "},
        // The skipped target still counts in the groups; three hits with a volley wait after each.
        {"drop volley, three hits", {{1, 1}, {9, 9}, {2, 1}},
         "f0 hit 1,1 1/3; f2 hit 1,1 2/3; f2 hit 2,1 1/3; f4 hit 1,1 3/3; f4 hit 2,1 2/3; f6 hit 2,1 3/3; f17 end; "},
        // The first cell only: four frames of flight, two hits 0.12 s apart, the end 1 s later.
        {"straight shot", {{3, 1}, {1, 1}}, "f5 hit 3,1 1/2; f7 hit 3,1 2/2; f20 end; "},
        // Every cell at each hit, 0.12 s before each of the three.
        {"area burst, three hits", {{1, 1}, {2, 1}},
         "f2 hit 1,1 1/3; f2 hit 2,1 1/3; f4 hit 1,1 2/3; f4 hit 2,1 2/3; f6 hit 1,1 3/3; f6 hit 2,1 3/3; f16 end; "},
        // Nothing to strike ends at once (the battle would wait forever), with one warning.
        {"area burst, no targets", {}, "f0 end; ", 1},
        // The Part's fixed pair for a single strike: hit number 1 of 1, handed on as 2.
        {"clone strike", {{2, 1}}, "f0 hit 2,1 2/1; f10 end; "},
        {"clone strike, empty first cell", {{9, 9}, {1, 1}}, "f0 end; ", 1},
        // Hit 0 of 1 after 0.5 s, the end 0.5 s later.
        {"texture swap", {{1, 1}}, "f5 hit 1,1 1/1; f10 end; "},
        // No part to replace: the end at once, nothing hit.
        {"prop without a part", {{1, 1}}, "f0 end; "},
    };
    for (const PresenterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        gFrame = 0;
        gCalls.clear();
        VexraEngine::MonoBehaviour* presenter = nullptr;
        if (name.rfind("homing", 0) == 0)
            presenter = Make<Game::SkillFxHomingVolley>([](Game::SkillFxHomingVolley* p) {
                p->VolleySize = 2;
                p->ShotsPerTarget = 4;
                p->HitHold = 0.2f;
            });
        else if (name.rfind("drop", 0) == 0)
            presenter = Make<Game::SkillFxDropVolley>([](Game::SkillFxDropVolley* p) { p->HitCount = 3; });
        else if (name.rfind("straight", 0) == 0)
            presenter = Make<Game::SkillFxStraightShot>([](Game::SkillFxStraightShot* p) {
                p->Projectile = MakeSceneChild(nullptr, "Shot")->get_transform();
                p->FromEffectPoint = false;
                p->HitCount = 2;
            });
        else if (name.rfind("area", 0) == 0)
            presenter = Make<Game::SkillFxAreaBurst>([](Game::SkillFxAreaBurst* p) { p->HitCount = 3; });
        else if (name.rfind("clone", 0) == 0)
            presenter = Make<Game::SkillFxCloneStrike>([](Game::SkillFxCloneStrike* p) {
                p->Clone = MakeSceneChild(nullptr, "Clone")->get_transform();
            });
        else if (name.rfind("texture", 0) == 0)
            presenter = Make<Game::SkillFxTextureSwap>([](Game::SkillFxTextureSwap*) {});
        else
            presenter = Make<Game::SkillFxAttachProp>([](Game::SkillFxAttachProp* p) {
                p->Prop = MakeSceneChild(nullptr, "Prop")->get_transform();
            });
        if (name == "prop without a part")
            VexraEngine::Object::DestroyImmediate(gActor->get_transform()->GetChild(0)->GetChild(0)->get_gameObject());
        auto* targets = cv::New<cv::List<GridCell>>();
        for (GridCell cell : c.targets)
            targets->Add(cell);
        LogCapture log;
        Send(presenter, targets);
        RunToEnd();
        EXPECT_EQ(Calls(), c.expected);
        EXPECT_EQ(log.CountOf("Skill effect Marker: no target cell; ended at once"), c.warnings);
        VexraEngine::Object::Destroy(presenter->get_gameObject());
        m_Volley = nullptr;
        Step();
    }
}
}  // namespace SkillFxPresenterTests

namespace SkillFxPresenterTests
{
// The side factor alternates over the presenter's life and is never reset; the pooled shots come
// back to the pool after each use and are reused by the next.
TEST_F(SkillFxTest, AHomingVolleysSideAlternatesAcrossUsesAndItsShotsReturnToThePool)
{
    VexraEngine::GameObject* shotPrefab = MakeSceneChild(nullptr, "ShotPrefab");
    MakeSceneChild(shotPrefab->get_transform(), "Trail");  // a child without particles is skipped
    auto* volley = Make<Game::SkillFxHomingVolley>([shotPrefab](Game::SkillFxHomingVolley* p) {
        p->ShotPrefab = shotPrefab;
        p->ShotsPerTarget = 2;
        p->HitHold = 0.0f;
        p->ShotSpeed = 20;
    });
    VexraEngine::Transform* pool = volley->get_transform();
    Send(volley, Cells({{3, 1}}));
    RunToEnd();
    EXPECT_FLOAT_EQ(volley->SideSign, 0.64f);
    EXPECT_EQ(Calls(), "f6 hit 3,1 1/2; f10 hit 3,1 2/2; f17 end; ") << "the shots fly before they hit";
    ASSERT_EQ(pool->get_childCount(), 2);
    EXPECT_FALSE(pool->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(pool->GetChild(1)->get_gameObject()->get_activeSelf());
    volley->get_gameObject()->SetActive(true);  // the battle activates it for the next use
    volley->ShotsPerTarget = 1;
    Send(volley, Cells({{3, 1}}));
    RunToEnd();
    EXPECT_FLOAT_EQ(volley->SideSign, -0.512f);
    EXPECT_EQ(pool->get_childCount(), 2) << "the free shot is reused, none is made";
    EXPECT_EQ(volley->ActiveShots, 0);
}

// An effect object with a particle spline emitter below it launches its particles' homing when its
// presenter plays it (the cast at the start, the burst, impact or hit at a hit): the emitter's
// target leaves its parent for the actor's model's first child, and the particles fly toward it.
TEST_F(SkillFxTest, EffectsWithASplineEmitterLaunchTheirParticlesAtTheActor)
{
    const Vector3f point(0.0f, 1.5f, 0.0f);
    gActor->get_transform()->GetChild(0)->GetChild(0)->set_position(point);
    enum Presenter
    {
        kHoming,
        kStraight,
        kArea
    };
    struct Case
    {
        const char* name;
        Presenter presenter;
        const char* fx;
    };
    const Case cases[] = {
        {"homing volley, cast", kHoming, "CastFx"},  {"homing volley, burst", kHoming, "BurstFx"},
        {"straight shot, cast", kStraight, "CastFx"}, {"straight shot, impact", kStraight, "ImpactFx"},
        {"area burst, cast", kArea, "CastFx"},        {"area burst, hit", kArea, "HitFx"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::ParticleSplineEmitter* emitter = nullptr;
        VexraEngine::Transform* target = nullptr;
        // The effect object under the presenter: a particle child with the emitter, its target under it.
        auto effect = [&](VexraEngine::MonoBehaviour* p) {
            VexraEngine::Transform* fx = MakeSceneChild(p->get_transform(), c.fx)->get_transform();
            fx->set_localPosition(Vector3f(2.0f, 0.0f, 0.0f));
            VexraEngine::GameObject* sparks = MakeSceneChild(fx, "Sparks");
            sparks->AddComponent<VexraEngine::ParticleSystem>();
            emitter = sparks->AddComponent<Game::ParticleSplineEmitter>();
            target = MakeSceneChild(sparks->get_transform(), "HomingTarget")->get_transform();
            emitter->target = target;
            emitter->speed = -1.0f;
            return fx;
        };
        const bool cast = std::string(c.fx) == "CastFx";
        VexraEngine::MonoBehaviour* presenter = nullptr;
        if (c.presenter == kHoming)
            presenter = Make<Game::SkillFxHomingVolley>([&](Game::SkillFxHomingVolley* p) {
                (cast ? p->CastFx : p->BurstFx) = effect(p);
                p->HitHold = 0.0f;
            });
        else if (c.presenter == kStraight)
            presenter = Make<Game::SkillFxStraightShot>([&](Game::SkillFxStraightShot* p) {
                (cast ? p->CastFx : p->ImpactFx) = effect(p);
                p->Projectile = MakeSceneChild(nullptr, "Shot")->get_transform();
                p->FromEffectPoint = false;
            });
        else
            presenter = Make<Game::SkillFxAreaBurst>([&](Game::SkillFxAreaBurst* p) {
                (cast ? p->CastFx : p->HitFx) = effect(p);
            });
        Send(presenter, Cells({{1, 1}}));
        RunToEnd();
        EXPECT_EQ(target->get_parent(), nullptr) << "the target left the effect";
        EXPECT_LT(VexraEngine::Vector3::Distance(target->get_position(), point), 1e-5f);
        EXPECT_GT(emitter->speed, 0.0f) << "launched: 3.3 x the distance a second";
        VexraEngine::Object::Destroy(presenter->get_gameObject());
        VexraEngine::Object::Destroy(target->get_gameObject());
        m_Volley = nullptr;
        Step();
    }
}

// Battle: the end hides the object and keeps its detached effects; preview: the end destroys
// them (the cast effect a second later) and the object; an inactive object hears nothing.
TEST_F(SkillFxTest, TheEndHidesInBattleAndDisposesInThePreview)
{
    for (const bool preview : {false, true})
    {
        SCOPED_TRACE(preview ? "preview" : "battle");
        Game::EffectManager::GetInstance()->SetFieldMode(preview);
        VexraEngine::Transform* castFx = nullptr;
        auto* burst = Make<Game::SkillFxAreaBurst>([&castFx](Game::SkillFxAreaBurst* p) {
            castFx = MakeSceneChild(p->get_transform(), "CastFx")->get_transform();
            p->CastFx = castFx;
            p->EndDelay = 0.0f;
        });
        EXPECT_EQ(castFx->get_parent(), nullptr) << "detached at start-up";
        Send(burst, Cells({{1, 1}}));
        Step();
        if (!preview)
        {
            EXPECT_FALSE(burst->get_gameObject()->get_activeSelf());
            EXPECT_TRUE(Game::IsLiveObject(castFx));
            burst->TargetsMessage(Cells({}));  // ending an inactive object sends it nothing
            EXPECT_FALSE(burst->get_gameObject()->get_activeSelf());
            VexraEngine::Object::Destroy(burst->get_gameObject());
            VexraEngine::Object::Destroy(castFx->get_gameObject());
        }
        else
        {
            EXPECT_FALSE(Game::IsLiveObject(burst));
            EXPECT_TRUE(Game::IsLiveObject(castFx)) << "the cast effect lives one more second";
            Step(11);
            EXPECT_FALSE(Game::IsLiveObject(castFx));
        }
        Step();
    }
    Game::EffectManager::GetInstance()->SetFieldMode(false);
}

// A second targets message while the first choreography runs starts a second one on the object;
// both strike the cells the object holds now, and the first end hides the object, which stops
// the second: the battle hears one end.
TEST_F(SkillFxTest, ASecondTargetsMessageStartsASecondChoreography)
{
    auto* burst = Make<Game::SkillFxAreaBurst>([](Game::SkillFxAreaBurst* p) { p->HitCount = 2; });
    Send(burst, Cells({{1, 1}}));
    Step();
    Send(burst, Cells({{2, 1}}));
    RunToEnd();
    RunToEnd();
    EXPECT_EQ(Calls(), "f2 hit 2,1 1/2; f3 hit 2,1 1/2; f4 hit 2,1 2/2; f5 hit 2,1 2/2; f15 end; ");
    EXPECT_FALSE(burst->get_gameObject()->get_activeSelf());
}

// The clone walks to one unit short of the unit at 5 units a second, strikes, and calls back once:
// a later Finish does not call the callback again.
TEST_F(SkillFxTest, TheClonesApproachStopsOneUnitShortAndCallsBackOnce)
{
    static VexraEngine::Transform* s_Unit = nullptr;
    s_Unit = MakeSceneChild(nullptr, "Unit")->get_transform();
    s_Unit->set_position(Vector3f(0.0f, 0.0f, 3.0f));
    Game::SkillFxUnitLink link;
    link.alive = [](System::Object*) { return true; };
    link.transform = [](System::Object*) { return s_Unit; };
    Game::SkillFxUnitLink::Set(link);
    auto* clone = Make<Game::SkillFxCloneStrike>([](Game::SkillFxCloneStrike* p) {
        p->Clone = MakeSceneChild(nullptr, "Clone")->get_transform();
    });
    static int s_Calls = 0;
    s_Calls = 0;
    auto* units = cv::New<cv::List<System::Object*>>();
    units->Add(s_Unit);
    clone->Approach(nullptr, units, cv::Delegate<void()>::FromLambda([] { ++s_Calls; }));
    EXPECT_NEAR(clone->Clone->get_position().z, 0.5f, 1e-4f) << "the first step in the call's frame";
    Step();
    EXPECT_NEAR(clone->Clone->get_position().z, 1.0f, 1e-4f) << "5 units a second";
    Step(3);
    EXPECT_NEAR(clone->Clone->get_position().z, 2.0f, 1e-4f) << "one unit short of the unit";
    Step(3);  // no legacy animation: 0.15 s, then the callback
    EXPECT_EQ(s_Calls, 1);
    clone->Finish();
    EXPECT_EQ(s_Calls, 1) << "the callback was cleared after its call";
    EXPECT_FALSE(clone->get_gameObject()->get_activeSelf());
    Game::SkillFxUnitLink::Set({});
}

struct HomingCase
{
    const char* name;
    float height;
    float linger;
    int continueFrame;  // frames after the launch until the controller continues
    int hiddenFrame;    // frames after the launch until the object hides
};

// The unit homing effect: the continuation at arrival, before the linger; the hiding after it.
TEST_F(SkillFxTest, TheUnitHomingEffectContinuesOnArrivalAndHidesAfterItsLinger)
{
    Game::EffectLink link = Game::EffectManager::Link();
    link.unitPosition = [](System::Object* unit) { return cv::As<VexraEngine::Transform>(unit)->get_position(); };
    Game::EffectManager::SetLink(link);
    VexraEngine::Transform* unit = MakeSceneChild(nullptr, "Unit")->get_transform();
    unit->set_position(Vector3f(2.0f, 0.0f, 1.0f));
    const HomingCase cases[] = {
        {"height 0: on the unit at once", 0.0f, 0.0f, 0, 0},
        {"height 5 at 10 a second: half a second", 5.0f, 0.0f, 5, 5},
        {"linger 1.5 s at zero scale (due just after frame 20)", 5.0f, 1.5f, 5, 21},
    };
    for (const HomingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        VexraEngine::GameObject* object = MakeSceneChild(nullptr, "Homing");
        object->SetActive(false);
        auto* homing = object->AddComponent<Game::UnitHomingEffect>();
        homing->height = c.height;
        homing->lingerTime = c.linger;
        gContinues = 0;
        homing->Launch(unit);
        int continued = gContinues > 0 ? 0 : -1;
        int hidden = object->get_activeSelf() ? -1 : 0;
        if (c.height > 0.0f)
        {
            EXPECT_NEAR(homing->get_transform()->get_forward().y, -1.0f, 1e-5f) << "it faces straight down";
        }
        for (int frame = 1; frame <= 30 && hidden < 0; ++frame)
        {
            Step();
            if (continued < 0 && gContinues > 0)
                continued = frame;
            if (hidden < 0 && !object->get_activeSelf())
                hidden = frame;
            if (continued >= 0 && hidden < 0 && c.linger > 0.0f)
            {
                EXPECT_EQ(homing->get_transform()->get_localScale(), Vector3f(0.0f, 0.0f, 0.0f));
            }
        }
        EXPECT_EQ(continued, c.continueFrame);
        EXPECT_EQ(hidden, c.hiddenFrame);
        EXPECT_EQ(gContinues, 1);
        EXPECT_EQ(homing->get_transform()->get_position(), unit->get_position());
        VexraEngine::Object::Destroy(object);
        Step();
    }
}
}  // namespace SkillFxPresenterTests

namespace SkillFxPresenterTests
{
size_t LiveGameObjects()
{
    cv::Array<VexraEngine::Object*>* found =
        VexraEngine::Object::FindObjectsOfType(cv::TypeObjectForClass(VexraEngine::GameObject::StaticClass()));
    return found != nullptr ? static_cast<size_t>(found->Length()) : 0;
}

// A thousand seeded uses of random presenters on random targets (free and occupied cells, none,
// repeats), with collections forced every few allocations: every use ends, no pooled shot stays
// out of its pool, and once the presenters go the scene holds as many objects as before.
TEST_F(SkillFxTest, AThousandSeededUsesAllEndWithoutLeakingShotsOrObjects)
{
    Game::EffectManager::GetInstance();  // the manager's own object stays
    const size_t before = LiveGameObjects();
    VexraEngine::GameObject* shotPrefab = MakeSceneChild(nullptr, "ShotPrefab");
    shotPrefab->SetActive(false);
    std::vector<VexraEngine::MonoBehaviour*> presenters = {
        Make<Game::SkillFxHomingVolley>([shotPrefab](Game::SkillFxHomingVolley* p) {
            p->ShotPrefab = shotPrefab;
            p->ShotsPerTarget = 3;
            p->VolleySize = 2;
            p->ShotSpeed = 30;
        }),
        Make<Game::SkillFxDropVolley>([shotPrefab](Game::SkillFxDropVolley* p) {
            p->ShotPrefab = shotPrefab;
            p->HitCount = 2;
            p->ShotSpeed = 40;
        }),
        Make<Game::SkillFxStraightShot>([](Game::SkillFxStraightShot* p) {
            p->Projectile = MakeSceneChild(p->get_transform(), "Shot")->get_transform();
            p->ShotSpeed = 40;
            p->EndDelay = 0.2f;
        }),
        Make<Game::SkillFxAreaBurst>([](Game::SkillFxAreaBurst* p) {
            p->HitCount = 2;
            p->EndDelay = 0.2f;
        }),
        Make<Game::SkillFxCloneStrike>([](Game::SkillFxCloneStrike* p) {
            p->Clone = MakeSceneChild(p->get_transform(), "Clone")->get_transform();
            p->EndDelay = 0.2f;
        }),
        Make<Game::SkillFxTextureSwap>([](Game::SkillFxTextureSwap*) {}),
        Make<Game::SkillFxAttachProp>([](Game::SkillFxAttachProp* p) {
            p->Prop = MakeSceneChild(nullptr, "Prop")->get_transform();
            p->EndDelay = 0.2f;
        }),
    };
    m_Volley = nullptr;
    const uint32_t stress = cv::GetGCStress();
    cv::SetGCStress(97);
    uint32_t seed = 20270103u;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % bound;
    };
    int ended = 0;
    for (int use = 0; use < 1000; ++use)
    {
        VexraEngine::MonoBehaviour* presenter = presenters[next(uint32_t(presenters.size()))];
        presenter->get_gameObject()->SetActive(true);
        m_Volley = cv::As<Game::SkillFxVolley>(presenter);
        auto* targets = cv::New<cv::List<GridCell>>();
        for (uint32_t n = next(4); n > 0; --n)
            targets->Add(GridCell{int32_t(next(5)), 1});
        gCalls.clear();
        Send(presenter, targets);
        for (int frame = 0; frame < 100 && gCalls.empty(); ++frame)
        {
            Step();
            std::erase_if(gCalls, [](const std::string& call) { return call.find(" end") == std::string::npos; });
        }
        ended += gCalls.empty() ? 0 : 1;
        ASSERT_FALSE(gCalls.empty()) << "use " << use << " of " << Utf8Of(presenter->GetClass()->name) << " never ended";
        Step(3);
    }
    cv::SetGCStress(stress);
    EXPECT_EQ(ended, 1000);
    for (VexraEngine::MonoBehaviour* presenter : presenters)
    {
        VexraEngine::Transform* pool = presenter->get_transform();
        if (auto* volley = cv::As<Game::SkillFxVolley>(presenter))
        {
            EXPECT_LE(pool->get_childCount(), 12) << "shots are reused, not made anew each use";
            EXPECT_EQ(volley->ActiveShots, 0);
            for (int32_t i = 0; i < pool->get_childCount(); ++i)
            {
                EXPECT_FALSE(pool->GetChild(i)->get_gameObject()->get_activeSelf()) << "a shot left out of its pool";
            }
        }
        presenter->get_gameObject()->SetActive(true);
        presenter->get_gameObject()->SendMessage(cv::Str(Game::EffectNames::kDisposeMessage), nullptr,
                                                 static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
    }
    m_Volley = nullptr;
    VexraEngine::Object::Destroy(shotPrefab);
    Step(15);
    EXPECT_EQ(LiveGameObjects(), before);
}
}  // namespace SkillFxPresenterTests

namespace SkillFxPresenterTests
{
std::string PointText(const Vector3f& p)
{
    auto number = [](float v) {
        std::string text = std::to_string(std::round(v * 1000.0f) / 1000.0f);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text == "-0" ? std::string("0") : text;
    };
    return number(p.x) + "," + number(p.y) + "," + number(p.z);
}

// The link of SkillFxTest that also hears the hit effects 0 and 3 the manager shows (where they
// stand), whether the actor's model is hidden at a hit, and the actor's animation resumed.
void RecordEffectsToo()
{
    Game::EffectLink link = Game::EffectManager::Link();
    link.instantiate = [](cv::Str path) { return MakeSceneChild(nullptr, Utf8Of(path).c_str()); };
    link.kickStage = [](bool) {
        cv::Array<VexraEngine::Transform*>* slots = Game::EffectManager::GetInstance()->EffectSlots();
        for (int32_t i : {0, 3})
            if (VexraEngine::Transform* slot = slots->Elements()[i]; Game::IsLiveObject(slot))
                Note("fx" + std::to_string(i) + " at " + PointText(slot->get_position()));
    };
    link.applyCellAction = [](int32_t count, GridCell cell, int32_t hit) {
        const bool hidden = !gActor->get_transform()->GetChild(0)->get_gameObject()->get_activeSelf();
        Note("hit " + std::to_string(cell.x) + "," + std::to_string(cell.y) + " " + std::to_string(hit) + "/" +
             std::to_string(count) + (hidden ? " hidden" : ""));
    };
    link.restartStageAnimation = [](bool) { Note("resume"); };
    Game::EffectManager::SetLink(link);
}

void DropEffectSlots()
{
    cv::Array<VexraEngine::Transform*>* slots = Game::EffectManager::GetInstance()->EffectSlots();
    for (int32_t i = 0; i < slots->Length(); ++i)
        if (VexraEngine::Transform*& slot = slots->Elements()[i]; Game::IsLiveObject(slot))
        {
            VexraEngine::Object::DestroyImmediate(slot->get_gameObject());
            slot = nullptr;
        }
}

struct EdgeCase
{
    const char* name;
    // Makes the presenter (its settings' hit effect is 0 unless the case changes it).
    std::function<VexraEngine::MonoBehaviour*()> make;
    std::vector<GridCell> targets;
    std::string expected;
    // What the case checks once the effect ended (may be empty).
    std::function<void(VexraEngine::MonoBehaviour*)> check;
};

// The edge lists of the presenters: what the effect manager is asked to show and hit, by frame,
// and the state a use leaves. Without a projectile prefab a volley's shot hits in the frame it
// leaves, so the hit frames give the volley groups.
TEST_F(SkillFxTest, EachPresentersEdgeCasesShowAndHitAsTheyShould)
{
    RecordEffectsToo();
    auto withEffect = [](VexraEngine::MonoBehaviour* p) {
        p->GetComponent<Game::SkillFxSettings>()->HitEffectIndex = 0;
        return p;
    };
    static VexraEngine::Transform* s_Part = nullptr;  // a case's effect object or prop, made at set-up
    const EdgeCase cases[] = {
        // Groups 0, 1 for the first target and 1, 3 for the second: the second target's first shot
        // is followed by one frame only. Each hit shows the effect at its aim, 0.3 above the cell.
        {"homing volley, two targets of two shots in volleys of one",
         [&] {
             return withEffect(Make<Game::SkillFxHomingVolley>([](Game::SkillFxHomingVolley* p) {
                 p->ShotsPerTarget = 2;
                 p->HitHold = 0.0f;
             }));
         },
         {{1, 1}, {2, 1}},
         "f1 fx0 at 1,0.3,1; f1 hit 1,1 1/2; f3 fx0 at 1,0.3,1; f3 hit 1,1 2/2; f5 fx0 at 2,0.3,1; f5 hit 2,1 1/2; "
         "f6 fx0 at 2,0.3,1; f6 hit 2,1 2/2; f15 end; ",
         {}},
        // The first target only, each hit striking every target cell (the free one too).
        {"homing volley, first target only",
         [&] {
             return Make<Game::SkillFxHomingVolley>([](Game::SkillFxHomingVolley* p) {
                 p->ShotsPerTarget = 2;
                 p->FirstTargetOnly = true;
                 p->HitHold = 0.0f;
             });
         },
         {{1, 1}, {9, 9}},
         "f1 hit 1,1 1/2; f1 hit 9,9 1/2; f3 hit 1,1 2/2; f3 hit 9,9 2/2; f12 end; ",
         {}},
        {"homing volley, first target only and free",
         [&] {
             return Make<Game::SkillFxHomingVolley>([](Game::SkillFxHomingVolley* p) { p->FirstTargetOnly = true; });
         },
         {{9, 9}, {1, 1}},
         "f7 end; ",
         {}},
        // Volleys of three over four targets, the free one still counted: the cast sound's wait
        // follows the first drop and the fourth target's.
        {"drop volley, volleys of three with a free target",
         [&] { return Make<Game::SkillFxDropVolley>([](Game::SkillFxDropVolley* p) { p->VolleySize = 3; }); },
         {{1, 1}, {9, 9}, {2, 1}, {3, 1}},
         "f0 hit 1,1 1/1; f2 hit 2,1 1/1; f3 hit 3,1 1/1; f12 end; ",
         {}},
        // Direct mode: the one object stands on each target in turn and stays shown at the last.
        {"drop volley, direct mode",
         [&] {
             return Make<Game::SkillFxDropVolley>([](Game::SkillFxDropVolley* p) {
                 s_Part = MakeSceneChild(p->get_transform(), "Direct")->get_transform();
                 p->ShotPrefab = s_Part->get_gameObject();
                 p->DirectMode = true;
             });
         },
         {{1, 1}, {2, 1}},
         "f0 hit 1,1 1/1; f2 hit 2,1 1/1; f11 end; ",
         [](VexraEngine::MonoBehaviour*) {
             EXPECT_TRUE(s_Part->get_gameObject()->get_activeSelf()) << "never shrunk or hidden";
             EXPECT_EQ(s_Part->get_parent(), nullptr);
             EXPECT_EQ(PointText(s_Part->get_position()), "2,0,1");
         }},
        // Random spawn points: x and z in -3 ... 2 at height 7, the last one kept.
        {"drop volley, random spawn",
         [&] { return Make<Game::SkillFxDropVolley>([](Game::SkillFxDropVolley* p) { p->RandomSpawn = true; }); },
         {{1, 1}},
         "f0 hit 1,1 1/1; f9 end; ",
         [](VexraEngine::MonoBehaviour* p) {
             const Vector3f offset = cv::As<Game::SkillFxDropVolley>(p)->SpawnOffset;
             EXPECT_EQ(offset.y, 7.0f);
             EXPECT_TRUE(offset.x >= -3.0f && offset.x <= 2.0f && offset.z >= -3.0f && offset.z <= 2.0f)
                 << PointText(offset);
         }},
        // The hits at the cell, the flight ending 0.5 above it.
        {"straight shot, where it flies and hits",
         [&] {
             return withEffect(Make<Game::SkillFxStraightShot>([](Game::SkillFxStraightShot* p) {
                 s_Part = MakeSceneChild(nullptr, "Shot")->get_transform();
                 p->Projectile = s_Part;
                 p->FromEffectPoint = false;
             }));
         },
         {{3, 1}},
         "f5 fx0 at 3,0,1; f5 hit 3,1 1/1; f18 end; ",
         [](VexraEngine::MonoBehaviour*) {
             EXPECT_EQ(PointText(s_Part->get_position()), "3,0.5,1");
             EXPECT_FALSE(s_Part->get_gameObject()->get_activeSelf());
         }},
        // No hit at all, the impact still shown, the end after the waits.
        {"straight shot, no hits",
         [&] {
             return Make<Game::SkillFxStraightShot>([](Game::SkillFxStraightShot* p) {
                 p->Projectile = MakeSceneChild(nullptr, "Shot")->get_transform();
                 s_Part = MakeSceneChild(p->get_transform(), "ImpactFx")->get_transform();
                 p->ImpactFx = s_Part;
                 p->FromEffectPoint = false;
                 p->HitCount = 0;
             });
         },
         {{3, 1}},
         "f16 end; ",
         [](VexraEngine::MonoBehaviour*) {
             EXPECT_TRUE(s_Part->get_gameObject()->get_activeSelf());
             EXPECT_EQ(PointText(s_Part->get_position()), "3,0,1");
         }},
        // One hit at once, one effect at the presenter for every cell.
        {"area burst, one hit",
         [&] { return withEffect(Make<Game::SkillFxAreaBurst>([](Game::SkillFxAreaBurst*) {})); },
         {{1, 1}, {2, 1}},
         "f0 fx0 at 0,0,0; f0 hit 1,1 1/1; f0 hit 2,1 1/1; f10 end; ",
         {}},
        // The model is hidden from before the first hit until after the last, then the actor's
        // animation resumes.
        {"area burst, model hidden",
         [&] {
             return Make<Game::SkillFxAreaBurst>([](Game::SkillFxAreaBurst* p) {
                 p->HitCount = 2;
                 p->ActorModelHidden = true;
             });
         },
         {{1, 1}},
         "f2 hit 1,1 1/2 hidden; f4 hit 1,1 2/2 hidden; f4 resume; f14 end; ",
         [](VexraEngine::MonoBehaviour*) { EXPECT_TRUE(gActor->get_transform()->GetChild(0)->get_gameObject()->get_activeSelf()); }},
        // Effect 3 without a sound, hit 0, whatever the settings say.
        {"texture swap, its own effect",
         [&] { return withEffect(Make<Game::SkillFxTextureSwap>([](Game::SkillFxTextureSwap*) {})); },
         {{1, 1}},
         "f5 fx3 at 0,0,0; f5 hit 1,1 1/1; f10 end; ",
         {}},
        // The settings' effect with hit 1; the prop in place of the part under the model.
        {"prop, the settings' effect",
         [&] {
             return withEffect(Make<Game::SkillFxAttachProp>([](Game::SkillFxAttachProp* p) {
                 s_Part = MakeSceneChild(nullptr, "Prop")->get_transform();
                 p->Prop = s_Part;
             }));
         },
         {{1, 1}},
         "f0 fx0 at 0,0,0; f0 hit 1,1 2/1; f10 end; ",
         [](VexraEngine::MonoBehaviour* p) {
             auto* prop = cv::As<Game::SkillFxAttachProp>(p);
             VexraEngine::Transform* model = gActor->get_transform()->GetChild(0);
             EXPECT_EQ(s_Part->get_parent(), model);
             EXPECT_TRUE(s_Part->get_gameObject()->get_activeSelf()) << "the change stays after the end";
             ASSERT_EQ(prop->ReplacedPart, model->Find(cv::Str(Game::SkillFxAttachProp::kAttachPointName)));
             EXPECT_FALSE(prop->ReplacedPart->get_gameObject()->get_activeSelf());
             prop->Restore();
             EXPECT_FALSE(s_Part->get_gameObject()->get_activeSelf());
             EXPECT_TRUE(prop->ReplacedPart->get_gameObject()->get_activeSelf());
         }},
    };
    for (const EdgeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        gFrame = 0;
        gCalls.clear();
        s_Part = nullptr;
        VexraEngine::MonoBehaviour* presenter = c.make();
        auto* targets = cv::New<cv::List<GridCell>>();
        for (GridCell cell : c.targets)
            targets->Add(cell);
        Send(presenter, targets);
        RunToEnd();
        EXPECT_EQ(Calls(), c.expected);
        if (c.check)
            c.check(presenter);
        VexraEngine::Object::Destroy(presenter->get_gameObject());
        m_Volley = nullptr;
        DropEffectSlots();
        Step();
    }
}
}  // namespace SkillFxPresenterTests

namespace SkillFxPresenterTests
{
// The level message reaches the three presenters that keep it and no other; a delay changed after
// start-up keeps the wait made from it.
TEST_F(SkillFxTest, TheLevelIsKeptByItsThreePresentersAndWaitsAreMadeOnce)
{
    struct Case
    {
        const char* name;
        std::function<VexraEngine::MonoBehaviour*()> make;
        std::function<int32_t(VexraEngine::MonoBehaviour*)> level;  // null: no level kept
    };
    const Case cases[] = {
        {"prop", [&] { return Make<Game::SkillFxAttachProp>([](Game::SkillFxAttachProp*) {}); },
         [](VexraEngine::MonoBehaviour* p) { return cv::As<Game::SkillFxAttachProp>(p)->Level; }},
        {"texture swap", [&] { return Make<Game::SkillFxTextureSwap>([](Game::SkillFxTextureSwap*) {}); },
         [](VexraEngine::MonoBehaviour* p) { return cv::As<Game::SkillFxTextureSwap>(p)->Level; }},
        {"clone strike", [&] { return Make<Game::SkillFxCloneStrike>([](Game::SkillFxCloneStrike*) {}); },
         [](VexraEngine::MonoBehaviour* p) { return cv::As<Game::SkillFxCloneStrike>(p)->Level; }},
        {"homing volley", [&] { return Make<Game::SkillFxHomingVolley>([](Game::SkillFxHomingVolley*) {}); }, {}},
        {"drop volley", [&] { return Make<Game::SkillFxDropVolley>([](Game::SkillFxDropVolley*) {}); }, {}},
        {"straight shot", [&] { return Make<Game::SkillFxStraightShot>([](Game::SkillFxStraightShot*) {}); }, {}},
        {"area burst", [&] { return Make<Game::SkillFxAreaBurst>([](Game::SkillFxAreaBurst*) {}); }, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VexraEngine::MonoBehaviour* presenter = c.make();
        LogCapture log;
        presenter->get_gameObject()->SendMessage(cv::Str(Game::EffectNames::kLevelMessage), cv::BoxValue(int32_t(7)),
                                                 static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
        if (c.level)
        {
            EXPECT_EQ(c.level(presenter), 7);
        }
        EXPECT_EQ(log.Count(), 0u) << "no receiver needed";
        EXPECT_TRUE(presenter->get_gameObject()->get_activeSelf());
        VexraEngine::Object::Destroy(presenter->get_gameObject());
        m_Volley = nullptr;
        Step();
    }
    // The end wait was made from the 1 s of start-up: the later 3 s do not count.
    auto* burst = Make<Game::SkillFxAreaBurst>([](Game::SkillFxAreaBurst*) {});
    burst->EndDelay = 3.0f;
    burst->HitInterval = 2.0f;
    gFrame = 0;
    gCalls.clear();
    Send(burst, Cells({{1, 1}}));
    RunToEnd();
    EXPECT_EQ(Calls(), "f0 hit 1,1 1/1; f11 end; ") << "1 s from start-up (11 frames of this clock), not 3 s";
}

// The texture swap and the prop across uses and after them: a part found before serves a use
// without an actor; the prop's disposal shows the replaced part again; ShowThen calls back only
// while the prop lives.
TEST_F(SkillFxTest, TheActorPartsPresentersKeepTheirPartAcrossUsesAndShowItAgainOnDisposal)
{
    VexraEngine::Transform* part = gActor->get_transform()->GetChild(0)->GetChild(0);
    auto* swap = Make<Game::SkillFxTextureSwap>([](Game::SkillFxTextureSwap*) {});
    Send(swap, Cells({{1, 1}}));
    RunToEnd();
    EXPECT_EQ(swap->ReplacedPart, part);
    Game::EffectLink link = Game::EffectManager::Link();
    link.stageActor = []() -> VexraEngine::GameObject* { return nullptr; };
    Game::EffectManager::SetLink(link);
    EXPECT_EQ(Calls(), "f6 hit 1,1 1/1; f12 end; ");
    swap->get_gameObject()->SetActive(true);
    gFrame = 0;
    Send(swap, Cells({{2, 1}}));
    RunToEnd();
    EXPECT_EQ(Calls(), "f6 hit 2,1 1/1; f12 end; ") << "the earlier part serves again";
    link.stageActor = []() -> VexraEngine::GameObject* { return gActor; };
    Game::EffectManager::SetLink(link);

    auto* prop = Make<Game::SkillFxAttachProp>([](Game::SkillFxAttachProp* p) {
        p->Prop = MakeSceneChild(nullptr, "Prop")->get_transform();
        p->EndDelay = 0.0f;
    });
    VexraEngine::Transform* propPart = prop->Prop;
    Send(prop, Cells({{1, 1}}));
    RunToEnd();
    EXPECT_FALSE(part->get_gameObject()->get_activeSelf()) << "the prop stands in for the part";
    static int s_Calls = 0;
    s_Calls = 0;
    auto callback = cv::Delegate<void()>::FromLambda([] { ++s_Calls; });
    prop->ShowThen(nullptr, nullptr, callback);
    EXPECT_EQ(s_Calls, 1);
    EXPECT_TRUE(prop->get_gameObject()->get_activeSelf());
    prop->DisposeMessage();
    Step();
    EXPECT_TRUE(part->get_gameObject()->get_activeSelf()) << "disposal shows the part again";
    EXPECT_FALSE(Game::IsLiveObject(propPart));

    auto* second = Make<Game::SkillFxAttachProp>([](Game::SkillFxAttachProp* p) {
        p->Prop = MakeSceneChild(nullptr, "Prop")->get_transform();
    });
    VexraEngine::Object::DestroyImmediate(second->Prop->get_gameObject());
    second->get_gameObject()->SetActive(false);
    second->ShowThen(nullptr, nullptr, callback);
    EXPECT_EQ(s_Calls, 1) << "no prop: not even the callback";
    EXPECT_FALSE(second->get_gameObject()->get_activeSelf());
}

// The clone's approach on the actor (no walk) and to a unit that no longer acts (the callback at
// once, the clone where it was).
TEST_F(SkillFxTest, TheClonesApproachStaysOnTheActorOrCallsBackAtOnceForAUnitThatNoLongerActs)
{
    static VexraEngine::Transform* s_Unit = nullptr;
    static bool s_Alive = true;
    s_Unit = MakeSceneChild(nullptr, "Unit")->get_transform();
    s_Unit->set_position(Vector3f(0.0f, 0.0f, 3.0f));
    Game::SkillFxUnitLink link;
    link.alive = [](System::Object*) { return s_Alive; };
    link.transform = [](System::Object*) { return s_Unit; };
    Game::SkillFxUnitLink::Set(link);
    struct Case
    {
        const char* name;
        bool attach;
        bool alive;
        int callbackFrame;
    };
    const Case cases[] = {
        {"on the actor: clips only, no walk", true, true, 2},
        {"a unit that no longer acts", false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Alive = c.alive;
        const bool attach = c.attach;
        auto* clone = Make<Game::SkillFxCloneStrike>([attach](Game::SkillFxCloneStrike* p) {
            p->Clone = MakeSceneChild(nullptr, "Clone")->get_transform();
            p->AttachToActor = attach;
        });
        static int s_Calls = 0;
        s_Calls = 0;
        auto* units = cv::New<cv::List<System::Object*>>();
        units->Add(s_Unit);
        clone->Approach(nullptr, units, cv::Delegate<void()>::FromLambda([] { ++s_Calls; }));
        int called = s_Calls > 0 ? 0 : -1;
        for (int frame = 1; frame <= 10 && called < 0; ++frame)
        {
            Step();
            if (s_Calls > 0)
                called = frame;
        }
        EXPECT_EQ(called, c.callbackFrame);
        EXPECT_EQ(s_Calls, 1);
        EXPECT_EQ(PointText(clone->Clone->get_position()), "0,0,0") << "the clone did not walk";
        VexraEngine::Object::Destroy(clone->get_gameObject());
        Step();
    }
    Game::SkillFxUnitLink::Set({});
}
}  // namespace SkillFxPresenterTests

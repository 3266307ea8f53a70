// The field display's items over the world on scene objects, frames stepped at 0.1 s: floating
// messages of one unit 0.4 s apart, each routine touching only its own item; hit numbers by kind
// with the older number of a unit lifted; an item hidden from outside ending its routine at the
// next frame; pooled health bars, world labels with their relocalisation, target markers, the
// cut-ins' hold on the controls and the delayed popup 47; the battle's floating texts and gauges
// on those items.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/EngineTests/Tests/SteppedFrames.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/UI/Field/FieldMessageDisplay.h"
#include "Game/UI/PlayHud/FollowTargetHud.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Runtime/TextRendering/TextMesh.h"

namespace FieldWorldItemTests
{
using Game::FieldMessageDisplay;
using Game::UIFollowTargetHud;
using VexraEngine::Transform;

class FieldWorldItemTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        SteppedFrames::Begin(m_Time);
        // The clock's first frames are short; every frame after them takes 0.1 s.
        Frames(3);
        VexraEngine::GameObject* hud = Made(MakeSceneChild(nullptr, "FieldHud"));
        m_Display = AddScript<FieldMessageDisplay>(static_cast<GameObject*>(Native(hud)));
        Transform* at = hud->get_transform();
        m_Display->floatingTextRoot = MakeSceneChild(at, "Floating")->get_transform();
        m_Display->hitNumberRoot = MakeSceneChild(at, "HitNumbers")->get_transform();
        m_Display->healthBarRoot = MakeSceneChild(at, "HealthBars")->get_transform();
        m_Display->worldLabelRoot = MakeSceneChild(at, "WorldLabels")->get_transform();
        m_Display->markerRoot = MakeSceneChild(at, "Markers")->get_transform();
        m_Display->controlsPanel = MakeSceneChild(at, "Controls")->get_transform();

        VexraEngine::GameObject* floating = Made(MakeSceneChild(nullptr, "FloatingPrefab"));
        floating->AddComponent<UIFollowTargetHud>();
        MakeSceneChild(floating->get_transform(), "Holder")->AddComponent<NGUI::UILabel>();
        m_Display->floatingTextPrefab = floating;

        VexraEngine::GameObject* number = Made(MakeSceneChild(nullptr, "HitNumberPrefab"));
        number->AddComponent<UIFollowTargetHud>();
        number->AddComponent<NGUI::UIPanel>();
        Transform* holder = MakeSceneChild(number->get_transform(), "Holder")->get_transform();
        MakeSceneChild(holder, "Number")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(holder, "Word")->AddComponent<NGUI::UILabel>();
        m_Display->hitNumberPrefab = number->get_transform();

        VexraEngine::GameObject* bar = Made(MakeSceneChild(nullptr, "HealthBarPrefab"));
        bar->AddComponent<UIFollowTargetHud>();
        VexraEngine::GameObject* progress = MakeSceneChild(MakeSceneChild(bar->get_transform(), "Frame")->get_transform(), "Bar");
        progress->AddComponent<NGUI::UIProgressBar>();
        MakeSceneChild(progress->get_transform(), "Fill")->AddComponent<NGUI::UISprite>();
        m_Display->healthBarPrefab = bar;

        VexraEngine::GameObject* label = Made(MakeSceneChild(nullptr, "WorldLabelPrefab"));
        MakeSceneChild(label->get_transform(), "Main")->AddComponent<VexraEngine::TextMesh>();
        MakeSceneChild(label->get_transform(), "Sub")->AddComponent<VexraEngine::TextMesh>();
        m_Display->worldLabelPrefab = label->get_transform();
        m_Display->markerPrefab = Made(MakeSceneChild(nullptr, "MarkerPrefab"))->get_transform();
    }
    void TearDown() override
    {
        for (VexraEngine::GameObject* made : m_Made)
            if (VexraEngine::Object::op_Implicit(made))
                VexraEngine::Object::DestroyImmediate(made);
        for (uint32_t handle : m_Kept)
            cv::FreeHandle(handle);
        FieldSceneTest::TearDown();
        SteppedFrames::End(m_Time);
    }
    VexraEngine::GameObject* Made(VexraEngine::GameObject* object)
    {
        m_Made.push_back(object);
        return object;
    }
    Game::BattleUnit* Unit(int64_t key)
    {
        auto* model = cv::New<Game::CharacterUnitModel>();
        model->unitKey = key;
        auto* unit = cv::New<Game::BattleUnit>();
        m_Kept.push_back(cv::NewStrongHandle(unit));
        unit->key = key;
        unit->SetController(model);
        m_Kept.push_back(cv::NewStrongHandle(model));
        return unit;
    }
    void Frames(int count) { SteppedFrames::Step(m_Time, count); }
    static cv::ScannedVector<Transform*> Shown(Transform* root)
    {
        cv::ScannedVector<Transform*> shown;
        for (int32_t i = 0; i < root->get_childCount(); ++i)
            if (root->GetChild(i)->get_gameObject()->get_activeSelf())
                shown.push_back(root->GetChild(i));
        return shown;
    }
    static NGUI::UILabel* LabelAt(Transform* item, int32_t holderChild)
    {
        Transform* holder = item->GetChild(0);
        return (holderChild < 0 ? holder : holder->GetChild(holderChild))->GetComponent<NGUI::UILabel>();
    }
    static std::string MeshText(Transform* label, int32_t child)
    {
        auto* mesh = label->GetChild(child)->GetComponent<VexraEngine::TextMesh>();
        return static_cast<TextRenderingPrivate::TextMesh*>(Native(mesh))->GetText().c_str();
    }
    static std::multiset<std::string> Texts(Transform* root)
    {
        std::multiset<std::string> texts;
        for (Transform* item : Shown(root))
            texts.insert(Utf8Of(LabelAt(item, -1)->get_text()));
        return texts;
    }
    int32_t Pending(int64_t key) const
    {
        int32_t n = 0;
        for (int64_t entry : *m_Display->pendingMessageUnits)
            n += entry == key ? 1 : 0;
        return n;
    }

    TestTimeAndInputManagers m_Time;
    FieldMessageDisplay* m_Display = nullptr;
    cv::ScannedVector<VexraEngine::GameObject*> m_Made;
    std::vector<uint32_t> m_Kept;
};

TEST_F(FieldWorldItemTest, FloatingMessagesOfOneUnitFollow04SecondsApartEachOnItsOwnItem)
{
    const ColorRGBAf white(1, 1, 1, 1);
    for (const char* text : {"A1", "A2", "A3"})
        m_Display->ShowFloatingMessage(7, nullptr, cv::Str(text), white);
    m_Display->ShowFloatingMessage(8, nullptr, CV_LIT(u"B"), white);
    EXPECT_EQ(Texts(m_Display->floatingTextRoot), (std::multiset<std::string>{"A1", "B"}));
    EXPECT_EQ(Pending(7), 3);
    // Each frame adds 0.1 s; the first step ran at the call.
    Frames(3);
    Transform* first = Shown(m_Display->floatingTextRoot).front();
    EXPECT_FLOAT_EQ(LabelAt(first, -1)->get_alpha(), 1.0f) << "opaque for the first half second";
    Frames(3);
    EXPECT_EQ(Texts(m_Display->floatingTextRoot), (std::multiset<std::string>{"A1", "A2", "B"}));
    EXPECT_NEAR(LabelAt(first, -1)->get_alpha(), 0.6f, 1e-3f) << "fading in the second half";
    EXPECT_GT(first->GetChild(0)->get_localPosition().y, 40.0f) << "rising";
    Frames(3);
    EXPECT_EQ(Texts(m_Display->floatingTextRoot), (std::multiset<std::string>{"A1", "A2", "A3", "B"}));
    Frames(2);
    EXPECT_EQ(Texts(m_Display->floatingTextRoot), (std::multiset<std::string>{"A2", "A3"}));
    EXPECT_EQ(Pending(7), 2);
    EXPECT_EQ(Pending(8), 0);
    EXPECT_EQ(first->GetChild(0)->get_localPosition(), Vector3f(0, 0, 0));
    // Four messages, four items: the finished ones are reused from the pool.
    EXPECT_EQ(m_Display->floatingTextRoot->get_childCount(), 4);
    m_Display->ShowFloatingMessage(8, nullptr, CV_LIT(u"C"), white);
    EXPECT_EQ(m_Display->floatingTextRoot->get_childCount(), 4);
    Frames(12);
    EXPECT_TRUE(Shown(m_Display->floatingTextRoot).empty());
    EXPECT_EQ(m_Display->pendingMessageUnits->get_Count(), 0);
}

TEST_F(FieldWorldItemTest, HitNumbersShowTheirKindsWordsAndColoursAndLiftTheUnitsOlderNumber)
{
    Game::Localization::SetOverride(CV_LIT(u"hit_word_critical"), CV_LIT(u"CRIT"));
    Game::Localization::SetOverride(CV_LIT(u"hit_word_miss"), CV_LIT(u"MISS"));
    Game::Localization::SetOverride(CV_LIT(u"hit_word_absorb"), CV_LIT(u"ABSORB"));
    struct Case
    {
        int32_t kind;
        const char* number;
        const char* word;
        ColorRGBAf colour;
        int32_t frames;  // frames until hidden
    };
    const ColorRGBAf yellow(1.0f, 0.92156863f, 0.015686275f, 1.0f), grey(0.7f, 0.7f, 0.7f, 1.0f);
    const Case cases[] = {
        {0, "12", "", yellow, 10},      {1, "", "MISS", grey, 10}, {2, "12", "CRIT", ColorRGBAf(1, 0, 0, 1), 10},
        {3, "12", "", yellow, 4},       {4, "", "ABSORB", grey, 10}, {9, "12", "", yellow, 10},
    };
    Game::BattleUnit* unit = Unit(31);
    for (const Case& c : cases)
    {
        m_Display->ShowHitNumberOfKind(unit, 12, c.kind, Vector3f(1, 2, 3));
        cv::ScannedVector<Transform*> shown = Shown(m_Display->hitNumberRoot);
        ASSERT_EQ(shown.size(), 1u) << c.kind;
        Transform* item = shown.front();
        EXPECT_EQ(Utf8Of(LabelAt(item, 0)->get_text()), c.number) << c.kind;
        EXPECT_EQ(Utf8Of(LabelAt(item, 1)->get_text()), c.word) << c.kind;
        EXPECT_EQ(LabelAt(item, 0)->get_color(), c.colour) << c.kind;
        EXPECT_EQ(Utf8Of(item->get_name()), "31");
        EXPECT_EQ(item->GetComponent<UIFollowTargetHud>()->lastWorldPosition, Vector3f(1, 2.5f, 3));
        Frames(c.frames - 1);
        EXPECT_TRUE(item->get_gameObject()->get_activeSelf()) << c.kind;
        EXPECT_EQ(item->get_localScale(), Vector3f(1, 1, 1)) << c.kind << ": shrunk from 3";
        Frames(1);
        EXPECT_FALSE(item->get_gameObject()->get_activeSelf()) << c.kind << ": hidden at its end";
    }
    EXPECT_EQ(m_Display->hitNumberRoot->get_childCount(), 1) << "one item reused";

    // Two numbers of one unit: the older is lifted by 0.2, the newer draws on top; a fast one
    // lifts nothing; another unit's number leaves it.
    m_Display->ShowHitNumberOfKind(unit, 5, 0, Vector3f(0, 0, 0));
    Frames(1);
    m_Display->ShowHitNumberOfKind(unit, 6, 0, Vector3f(0, 0, 0));
    m_Display->ShowHitNumberOfKind(unit, 7, 3, Vector3f(0, 0, 0));
    m_Display->ShowHitNumberOfKind(Unit(32), 8, 0, Vector3f(0, 0, 0));
    cv::ScannedVector<Transform*> shown = Shown(m_Display->hitNumberRoot);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_NEAR(shown[0]->GetComponent<UIFollowTargetHud>()->lastWorldPosition.y, 0.7f, 1e-5f);
    EXPECT_NEAR(shown[1]->GetComponent<UIFollowTargetHud>()->lastWorldPosition.y, 0.5f, 1e-5f);
    EXPECT_LT(shown[0]->GetComponent<NGUI::UIPanel>()->get_depth(), shown[1]->GetComponent<NGUI::UIPanel>()->get_depth());
}

TEST_F(FieldWorldItemTest, AnItemHiddenFromOutsideEndsItsRoutineAtTheNextFrameAndOthersRunOn)
{
    Game::BattleUnit* unit = Unit(41);
    m_Display->ShowHitNumberOfKind(unit, 1, 0, Vector3f(0, 0, 0));
    m_Display->ShowHitNumberOfKind(Unit(42), 2, 0, Vector3f(0, 0, 0));
    m_Display->ShowFloatingMessage(41, nullptr, CV_LIT(u"up"), ColorRGBAf(1, 1, 1, 1));
    Frames(1);
    cv::ScannedVector<Transform*> numbers = Shown(m_Display->hitNumberRoot);
    ASSERT_EQ(numbers.size(), 2u);
    // The whole container hidden (the menu opening) ends both numbers; shown again, they stay
    // hidden.
    m_Display->hitNumberRoot->get_gameObject()->SetActive(false);
    Frames(1);
    m_Display->hitNumberRoot->get_gameObject()->SetActive(true);
    EXPECT_TRUE(Shown(m_Display->hitNumberRoot).empty());
    // The floating message runs on; hidden itself, it ends and leaves the pending list.
    ASSERT_EQ(Shown(m_Display->floatingTextRoot).size(), 1u);
    Shown(m_Display->floatingTextRoot).front()->get_gameObject()->SetActive(false);
    Frames(1);
    EXPECT_EQ(Pending(41), 0);

    // One number hidden from outside stays its routine's until that routine ends at the next
    // frame: a number shown meanwhile takes another item, so no item runs two routines.
    m_Display->ShowHitNumberOfKind(unit, 3, 0, Vector3f(0, 0, 0));
    Transform* hidden = Shown(m_Display->hitNumberRoot).front();
    hidden->get_gameObject()->SetActive(false);
    m_Display->ShowHitNumberOfKind(unit, 4, 0, Vector3f(0, 0, 0));
    ASSERT_EQ(Shown(m_Display->hitNumberRoot).size(), 1u);
    EXPECT_NE(Shown(m_Display->hitNumberRoot).front(), hidden);
    Frames(1);
    EXPECT_FALSE(hidden->get_gameObject()->get_activeSelf()) << "its routine ended without showing it again";
    m_Display->ShowHitNumberOfKind(unit, 5, 0, Vector3f(0, 0, 0));
    EXPECT_TRUE(hidden->get_gameObject()->get_activeSelf()) << "free once its routine ended";
    Frames(10);
}

// A flood of 10,000 numbers in one frame: each takes its item, depth and the unit's previous
// number from the container's index (no walk of the container), the newest draws on top, all end
// and every item returns to the pool, so a second flood makes no item; a container given later
// is read afresh. The collector's stress run meets the first numbers of each flood; the rest
// repeat their pattern, and the frames over 10,000 routines, with its collections held off.
TEST_F(FieldWorldItemTest, AFloodOfTenThousandHitNumbersEndsAndReusesEveryItem)
{
    Game::BattleUnit* unit = Unit(51);
    constexpr int kFlood = 10000;
    constexpr int kStressed = 40;
    auto flood = [&](bool mixed) {
        for (int i = 0; i < kStressed; ++i)
            m_Display->ShowHitNumberOfKind(unit, i, !mixed || i % 2 == 0 ? 3 : 0, Vector3f(0, 0, 0));
        cv::GCStressPause pause;
        for (int i = kStressed; i < kFlood; ++i)
            m_Display->ShowHitNumberOfKind(unit, i, !mixed || i % 2 == 0 ? 3 : 0, Vector3f(0, 0, 0));
    };
    auto frames = [&](int count) {
        cv::GCStressPause pause;
        Frames(count);
    };
    flood(true);
    Transform* root = m_Display->hitNumberRoot;
    ASSERT_EQ(root->get_childCount(), kFlood);
    EXPECT_EQ(root->GetChild(kFlood - 1)->GetComponent<NGUI::UIPanel>()->get_depth(), kFlood);
    EXPECT_NEAR(root->GetChild(0)->GetComponent<UIFollowTargetHud>()->lastWorldPosition.y, 0.5f + 0.2f * kFlood / 2,
                0.05f)
        << "each slow number lifts the unit's first number on screen";
    EXPECT_FLOAT_EQ(root->GetChild(1)->GetComponent<UIFollowTargetHud>()->lastWorldPosition.y, 0.5f);
    frames(12);
    EXPECT_TRUE(Shown(root).empty());
    EXPECT_EQ(m_Display->hitNumbers->inUse, 0);
    flood(false);
    EXPECT_EQ(root->get_childCount(), kFlood) << "every pooled item reused";
    EXPECT_EQ(Shown(root).size(), size_t(kFlood));
    frames(5);
    EXPECT_TRUE(Shown(root).empty());

    // Another container: its inactive children are the pool.
    Transform* other = Made(MakeSceneChild(nullptr, "OtherNumbers"))->get_transform();
    Transform* spare = VexraEngine::Object::Instantiate(m_Display->hitNumberPrefab, other);
    spare->get_gameObject()->SetActive(false);
    m_Display->hitNumberRoot = other;
    m_Display->ShowHitNumberOfKind(unit, 1, 0, Vector3f(0, 0, 0));
    EXPECT_EQ(other->get_childCount(), 1);
    EXPECT_TRUE(spare->get_gameObject()->get_activeSelf());
    Frames(12);
}

TEST_F(FieldWorldItemTest, HealthBarsLabelsAndMarkersComeFromTheirPools)
{
    Transform* target = Made(MakeSceneChild(nullptr, "Target"))->get_transform();
    Transform* bar = m_Display->AttachHealthBar(target, false);
    ASSERT_NE(bar, nullptr);
    NGUI::UIProgressBar* progress = bar->GetChild(0)->GetChild(0)->GetComponent<NGUI::UIProgressBar>();
    EXPECT_EQ(bar->GetComponent<UIFollowTargetHud>()->target, target);
    EXPECT_EQ(bar->GetChild(0)->GetChild(0)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_color(), ColorRGBAf(1, 0, 0, 1));
    progress->set_value(0.25f);
    m_Display->ReleaseHealthBar(bar);
    EXPECT_FALSE(bar->get_gameObject()->get_activeSelf());
    EXPECT_EQ(m_Display->AttachHealthBar(target, true), bar) << "the released bar is reused";
    EXPECT_FLOAT_EQ(progress->get_value(), 1.0f);
    EXPECT_EQ(bar->GetChild(0)->GetChild(0)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_color(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_NE(m_Display->AttachHealthBar(target, true), bar) << "a bar in use is not";

    Game::Localization::SetOverride(CV_LIT(u"label_gate"), CV_LIT(u"Gate"));
    Transform* label = m_Display->ShowWorldLabel(CV_LIT(u"label_gate"), cv::Str(), Vector3f(1, 2, 3),
                                                 ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Utf8Of(label->get_name()), "label_gate");
    EXPECT_FALSE(label->GetChild(1)->get_gameObject()->get_activeSelf()) << "no sub-text";
    EXPECT_LT(VexraEngine::Vector3::get_magnitude(label->get_position() - Vector3f(1, 2, 3)), 1e-4f);
    Transform* other = m_Display->ShowWorldLabel(CV_LIT(u"label_gate"), CV_LIT(u"x2"), Vector3f(0, 0, 0),
                                                 ColorRGBAf(1, 1, 1, 1), ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(other->GetChild(1)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(MeshText(label, 0), "Gate");
    EXPECT_EQ(MeshText(other, 1), "x2") << "the sub-text as given";
    m_Display->HideWorldLabels();
    EXPECT_TRUE(Shown(m_Display->worldLabelRoot).empty());
    // Another language: every label, hidden ones too, reads its key again.
    Game::Localization::SetOverride(CV_LIT(u"label_gate"), CV_LIT(u"Tor"));
    m_Display->RelocaliseWorldLabels();
    EXPECT_EQ(MeshText(label, 0), "Tor");
    EXPECT_EQ(MeshText(other, 0), "Tor");

    EXPECT_FALSE(m_Display->markerShown);
    m_Display->HideTargetMarkers();
    m_Display->ShowTargetMarker(nullptr, 1.0f);
    EXPECT_EQ(m_Display->markerRoot->get_childCount(), 0);
    target->set_position(Vector3f(4, 0, 4));
    m_Display->ShowTargetMarker(target, 1.5f);
    m_Display->ShowTargetMarker(target, 2.0f);
    ASSERT_EQ(Shown(m_Display->markerRoot).size(), 2u);
    EXPECT_LT(VexraEngine::Vector3::get_magnitude(Shown(m_Display->markerRoot)[0]->get_position() - Vector3f(4, 1.5f, 4)), 1e-4f);
    m_Display->HideTargetMarkers();
    EXPECT_TRUE(Shown(m_Display->markerRoot).empty());
    EXPECT_FALSE(m_Display->markerShown);
}

// What the battle asks through IFieldMessages is drawn: a floating text rises on a floating item
// of the pool (the unit's data its key, staggered as any message) and a gauge is a pooled health
// bar in the colour asked for, following the transform, its object what the unit keeps; the
// recording fields still count both.
TEST_F(FieldWorldItemTest, TheBattlesFloatingTextsAndGaugesAreFloatingItemsAndHealthBars)
{
    Game::IFieldMessages* messages = m_Display;
    Transform* target = Made(MakeSceneChild(nullptr, "Target"))->get_transform();
    const ColorRGBAf cyan(0, 1, 1, 1), green(0.2f, 0.85f, 0.3f, 1);
    messages->ShowFloatingText(5, target, CV_LIT(u"+12"), cyan);
    messages->ShowFloatingText(5, target, CV_LIT(u"+3"), cyan);
    ASSERT_EQ(Shown(m_Display->floatingTextRoot).size(), 1u) << "the unit's second text waits 0.4 s";
    Transform* item = Shown(m_Display->floatingTextRoot).front();
    EXPECT_EQ(Utf8Of(LabelAt(item, -1)->get_text()), "+12");
    EXPECT_EQ(LabelAt(item, -1)->get_color(), cyan);
    EXPECT_EQ(item->GetComponent<UIFollowTargetHud>()->target, target);
    EXPECT_EQ(m_Display->floatingTexts, 2);
    EXPECT_EQ(Utf8Of(m_Display->floatingText), "+3");
    Frames(5);
    EXPECT_EQ(Texts(m_Display->floatingTextRoot), (std::multiset<std::string>{"+12", "+3"}));

    VexraEngine::GameObject* gauge = messages->CreateGauge(target, green);
    ASSERT_NE(gauge, nullptr);
    Transform* bar = gauge->get_transform();
    EXPECT_EQ(bar->get_parent(), m_Display->healthBarRoot);
    EXPECT_EQ(bar->GetComponent<UIFollowTargetHud>()->target, target);
    EXPECT_EQ(bar->GetChild(0)->GetChild(0)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_color(), green);
    EXPECT_EQ(m_Display->gaugeRequests, 1);
    EXPECT_EQ(m_Display->gaugeFollow, target);
    m_Display->ReleaseHealthBar(bar);
    EXPECT_EQ(messages->CreateGauge(target, cyan), gauge) << "a released bar serves the next gauge";
    m_Display->healthBarRoot = nullptr;
    EXPECT_EQ(messages->CreateGauge(target, cyan), nullptr) << "no root: no gauge";
    EXPECT_EQ(m_Display->gaugeRequests, 3);
}

// A cut-in whose picture loads nothing does nothing: the controls stay and no routine starts.
TEST_F(FieldWorldItemTest, ACutInWithoutItsPictureLeavesTheControlsAlone)
{
    VexraEngine::GameObject* single = Made(MakeSceneChild(nullptr, "SingleCutIn"));
    MakeSceneChild(single->get_transform(), "Picture")->AddComponent<VexraEngine::MeshRenderer>();
    single->SetActive(false);
    m_Display->singleCutIn = single->get_transform();
    m_Display->PlaySingleCutIn(CV_LIT(u"no_such_picture"));
    m_Display->PlayDuoCutIn(CV_LIT(u"no_such_picture"), CV_LIT(u"nor_this"));
    EXPECT_EQ(m_Display->singleCutInRoutine, nullptr);
    EXPECT_EQ(m_Display->duoCutInRoutine, nullptr);
    EXPECT_TRUE(m_Display->controlsPanel->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(single->get_activeSelf());
}
}  // namespace FieldWorldItemTests

// The view sequence binder with a recording view factory on scene objects, the width-sampled
// Bezier path and its editor gizmos, the scene overlay closer and the hashed animator and shader
// names.
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GameEngineTestScripts.h"
#include "Game/Field/PathWidthGizmo.h"
#include "Game/Player/Links/UserViewBinder.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Game/Server/Records/PlayProgress.h"
#include "Game/Flow/SmallBehaviours.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace FieldViews
{
CV_NAMESPACE("FieldViews");

// Makes a view per item (a scene object with an animated first child and a badge second child)
// and records what it is asked, in order; a playback ends when the test says so.
class RecordingFactory final : public System::Object, public Game::IUserViewFactory
{
public:
    // Calls are kept as "what:item" text in the order they arrive, so one comparison checks both
    // the calls and their sequence.
    cv::List<cv::Str>* calls = cv::New<cv::List<cv::Str>>();
    // The single completion slot for the current playback. A further PlayView overwrites it, and
    // the earlier callback can then no longer be invoked from here.
    cv::Delegate<void()>* pending = nullptr;

    // Returns the view's transform rather than another component, which ViewObject and the badge
    // check rely on when they cast the native object to Transform. The parts are parented in a
    // fixed order: "Animated" becomes child 0 and "Badge" child 1.
    VexraEngine::Component* MakeView(int64_t item) override
    {
        Record("make", item);
        auto* view = NewObject(("View" + std::to_string(item)).c_str());
        auto* animated = NewObject("Animated");
        animated->Internal_AddComponentWithType(cv::TypeObjectForClass(VexraEngine::Animation::StaticClass()));
        animated->get_transform()->SetParent(view->get_transform(), false);
        NewObject("Badge")->get_transform()->SetParent(view->get_transform(), false);
        return view->get_transform();
    }
    void PrepareView(int64_t item) override { Record("prepare", item); }
    System::Object* CvObject() noexcept override { return this; }
    void PlayView(int64_t item, cv::Delegate<void()>* onDone) override
    {
        Record("play", item);
        pending = onDone;
    }
    // Finishes the running playback as if the view's animation had ended. The slot is emptied
    // before the callback runs, so a playback started from inside the callback keeps its own
    // completion, and a second call without a new playback does nothing.
    void EndPlayback()
    {
        cv::Delegate<void()>* done = pending;
        pending = nullptr;
        if (done != nullptr)
            done->Invoke();
    }
    // Copies the managed strings into standard ones, so that a test can compare the whole log with
    // a vector literal.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < calls->get_Count(); ++i)
            out.push_back(Utf8Of(calls->get_Item(i)));
        return out;
    }
    // Instance ids of the native objects this factory made. They are held statically, outside any
    // factory instance, so the fixture can collect them at tear-down without going through the
    // factory object.
    static std::vector<int32_t>& Made()
    {
        static std::vector<int32_t> ids;
        return ids;
    }
    CV_CLASS(RecordingFactory, System::Object, CV_INTERFACES(Game::IUserViewFactory), CV_NONSERIALIZED(calls, pending));

private:
    // Writes the item as one decimal number: kind 1 with number 11 is logged as "make:4294967307".
    void Record(const char* what, int64_t item)
    {
        calls->Add(cv::Str((std::string(what) + ":" + std::to_string(item)).c_str()));
    }
    static VexraEngine::GameObject* NewObject(const char* name)
    {
        auto* object = cv::New<VexraEngine::GameObject>();
        VexraEngine::GameObject::Internal_CreateGameObject(object, cv::Str(name));
        // The id is read from the native object behind the managed wrapper, which exists only
        // after Internal_CreateGameObject has run.
        Made().push_back(static_cast<::Object*>(Scripting::NativePointerOfWrapper(object))->GetInstanceID());
        return object;
    }
};
}  // namespace FieldViews

// Stands outside the unnamed namespace, so the test scripts' registration can call it from another
// source file.
void RegisterFieldTestScripts(cv::Image* image) { cv::RegisterClass<FieldViews::RecordingFactory>(image); }

namespace
{
using Game::UserViewBinder;
using Game::UserViewEntry;

// Items are two 32-bit halves: (kind << 32) | number.
constexpr int64_t Item(int32_t high, int32_t low)
{
    // The low half goes through uint32_t so that a negative number is not sign-extended over the
    // kind: a low of -1 fills the lower 32 bits and leaves the upper ones alone. Item(1, 11) is
    // 4294967296 + 11 = 4294967307.
    return (static_cast<int64_t>(high) << 32) | static_cast<uint32_t>(low);
}

// Runs each test with the binder singleton wired to a fresh recording factory.
class FieldSequenceTest : public FieldSceneTest
{
protected:
    // The base set-up comes first because it resets the singletons; a binder fetched before that
    // could be one the reset has dropped.
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        // Kept at once: fetching the binder may make it, and that allocation may collect.
        m_Factory = Keep(cv::New<FieldViews::RecordingFactory>());
        m_Binder = UserViewBinder::get_Instance();
        m_Binder->SetViewFactory(m_Factory);
    }
    // The factory's object ids are handed to m_Made before the base tear-down runs. The id list
    // and the gizmo recorder are both static, so they are emptied here; otherwise one test's
    // objects and draw calls would be counted in the next.
    void TearDown() override
    {
        for (int32_t id : FieldViews::RecordingFactory::Made())
            m_Made.push_back(id);
        FieldViews::RecordingFactory::Made().clear();
        Game::GizmoRecorder::Clear();
        FieldSceneTest::TearDown();
    }
    cv::List<int64_t>* Items(std::initializer_list<int64_t> items)
    {
        auto* list = cv::New<cv::List<int64_t>>();
        for (int64_t item : items)
            list->Add(item);
        return list;
    }
    // Valid only for views made by RecordingFactory, since the cast takes the component to be a
    // transform.
    static GameObject* ViewObject(VexraEngine::Component* view)
    {
        return static_cast<Transform*>(Native(view))->GetGameObjectPtr();
    }
    // Snapshot of the entries' states in list order. In these tests 0 is a built but hidden entry
    // and 1 a shown one; kFinished follows a completed playback.
    std::vector<int32_t> States()
    {
        std::vector<int32_t> states;
        for (int32_t i = 0; i < m_Binder->Count(); ++i)
            states.push_back(m_Binder->entries->get_Item(i)->state);
        return states;
    }

    FieldViews::RecordingFactory* m_Factory = nullptr;
    UserViewBinder* m_Binder = nullptr;
};
}  // namespace

// Takes three entries through the full cycle of show, activate and complete, then checks the
// totals, the factory's log and the state after Clear.
TEST_F(FieldSequenceTest, ASequencePlaysItsEntriesInOrderUntilAllAreFinished)
{
    const int64_t a = Item(1, 11), b = Item(1, 12), c = Item(2, 13);
    m_Binder->Build(Items({a, b, c}));
    ASSERT_EQ(m_Binder->Count(), 3);
    EXPECT_EQ(States(), (std::vector<int32_t>{0, 0, 0}));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(ViewObject(m_Binder->entries->get_Item(i)->view.Get())->IsActive()) << "built views are hidden";
    EXPECT_FALSE(m_Binder->AllFinished());

    // The progress counter lives in a singleton, so the test compares the difference and not an
    // absolute value.
    const int32_t playedBefore = Game::PlayProgress::get_Instance()->playedItems;
    int32_t index = 0;
    for (int64_t item : {a, b, c})
    {
        m_Binder->ShowAt(index);
        EXPECT_TRUE(ViewObject(m_Binder->GetCurrentView())->IsActive());
        // Activate takes the item, not the index. It succeeds here because ShowAt has just made
        // this entry visible.
        ASSERT_TRUE(m_Binder->Activate(item));
        EXPECT_EQ(m_Binder->current, index);
        m_Factory->EndPlayback();  // the factory's completion finishes the entry
        // The entry is read again from the list after the callback, which changed its state
        // without any call to Finish by the test.
        UserViewEntry* finished = m_Binder->entries->get_Item(index);
        EXPECT_EQ(finished->state, UserViewEntry::kFinished);
        EXPECT_FALSE(static_cast<Transform*>(Native(finished->view.Get()))->GetChild(1).GetGameObject().IsActive())
            << "the finished view's badge is hidden";
        EXPECT_EQ(m_Binder->Finish(), nullptr) << "nothing plays any more";
        ++index;
    }
    EXPECT_TRUE(m_Binder->AllFinished());
    EXPECT_EQ(Game::PlayProgress::get_Instance()->playedItems, playedBefore + 3);
    // All views are made during Build, before anything plays. After that each item is prepared
    // right before its own playback, and the next item's prepare follows the previous play. The
    // last number is 2 * 4294967296 + 13 = 8589934605.
    const std::vector<std::string> expected = {
        "make:4294967307", "make:4294967308", "make:8589934605",
        "prepare:4294967307", "play:4294967307", "prepare:4294967308", "play:4294967308",
        "prepare:8589934605", "play:8589934605"};
    EXPECT_EQ(m_Factory->Calls(), expected);

    m_Binder->Clear();
    EXPECT_EQ(m_Binder->Count(), 0);
    // An empty sequence counts as finished, so a caller waiting for the end does not hang on a
    // binder without entries.
    EXPECT_TRUE(m_Binder->AllFinished());
    EXPECT_FALSE(m_Binder->Activate(a)) << "the factory is forgotten";
}

// Covers the refusals and the edge indexes: hidden, finished and half-zero items, positions
// outside the list, and lists with and without a flagged entry.
TEST_F(FieldSequenceTest, ShowingAndActivatingFollowTheEntryStates)
{
    // halfZero has kind 0, so its whole value is just 4. It is a non-zero item that must still be
    // refused.
    const int64_t a = Item(1, 1), b = Item(1, 2), c = Item(1, 3), halfZero = Item(0, 4), added = Item(3, 5);
    m_Binder->Build(Items({a, b, c, halfZero}));
    EXPECT_FALSE(m_Binder->Activate(a)) << "a hidden entry does not play";
    m_Binder->ShowAt(3);
    EXPECT_FALSE(m_Binder->Activate(halfZero)) << "an item with a zero half does not play";
    m_Binder->ShowAt(40);  // past the end: the last
    EXPECT_EQ(States(), (std::vector<int32_t>{0, 0, 0, 1}));
    // A negative index is ignored, unlike one past the end, which is clamped to the last entry.
    m_Binder->ShowAt(-1);
    EXPECT_EQ(States(), (std::vector<int32_t>{0, 0, 0, 1}));
    m_Binder->ShowFirstFlagged();
    EXPECT_EQ(States(), (std::vector<int32_t>{0, 0, 0, 1})) << "no flagged entry";
    EXPECT_EQ(m_Binder->GetFlaggedView(), m_Binder->entries->get_Item(3)->view.Get()) << "none flagged: the last";

    m_Binder->Add(added);
    // Add appends behind the four built entries, at index 4, and flags the new one. The entries
    // from Build carry no flag, which is why ShowFirstFlagged changed nothing before.
    EXPECT_TRUE(m_Binder->entries->get_Item(4)->flag);
    m_Binder->ShowFirstFlagged();
    EXPECT_EQ(States(), (std::vector<int32_t>{0, 0, 0, 1, 1}));
    EXPECT_EQ(m_Binder->GetFlaggedView(), m_Binder->entries->get_Item(4)->view.Get());
    // Entries 3 and 4 are both shown now. The current view is the earlier of them, while the
    // flagged view is the later one.
    EXPECT_EQ(m_Binder->GetCurrentView(), m_Binder->entries->get_Item(3)->view.Get()) << "the first shown";
    EXPECT_TRUE(m_Binder->Activate(added));
    // Finish is called directly here, without the factory's completion, and returns the entry that
    // was playing.
    EXPECT_EQ(m_Binder->Finish(), m_Binder->entries->get_Item(4));
    // Finishing puts the index back to 0, although the entry that played was at index 4.
    EXPECT_EQ(m_Binder->current, 0);
    EXPECT_FALSE(m_Binder->Activate(added)) << "a finished entry does not play again";

    m_Binder->Clear();
    EXPECT_EQ(m_Binder->GetCurrentView(), nullptr);
    EXPECT_EQ(m_Binder->GetFlaggedView(), nullptr);
    // Showing on an empty binder must be harmless: there is no last entry to clamp to and no
    // flagged one to find.
    m_Binder->ShowAt(0);
    m_Binder->ShowFirstFlagged();
}

namespace
{
// The path's four control objects moved to world positions (the handles, children of their end
// points, after them).
void Place(Game::BezierPathBehaviour* path, const Vector3f& start, const Vector3f& startHandle, const Vector3f& endHandle,
           const Vector3f& end)
{
    // These are world positions, so the end points go first: moving a parent afterwards would
    // carry its already placed handle away with it.
    path->StartPoint->get_transform()->set_position(start);
    path->EndPoint->get_transform()->set_position(end);
    path->StartHandle->get_transform()->set_position(startHandle);
    path->EndHandle->get_transform()->set_position(endHandle);
}
}  // namespace

// A path from (0, 0, 0) to (24, 0, 0) with its controls on the line: 24 equal steps.
TEST_F(FieldSequenceTest, APathRebuildsIntoSegmentsWithWidthsFromItsCurve)
{
    GameObject* holder = MakeGameObject("Path");
    auto* path = AddScript<Game::PathWidthGizmo>(holder);
    NativeOf(path).CallStart();  // the start-up makes the four control objects and rebuilds
    ASSERT_TRUE(path->HasControlPoints());
    // Controls at even thirds make the cubic Bezier linear in its parameter, x = 24t. With 24
    // segments, sample i therefore starts exactly at x = i.
    Place(path, Vector3f(0, 0, 0), Vector3f(8, 0, 0), Vector3f(16, 0, 0), Vector3f(24, 0, 0));
    path->Rebuild();
    ASSERT_EQ(path->Samples->get_Count(), 24);
    // A segment's point is taken at its start but its width at its end, (index + 1) / 24. Index 11
    // starts at x = 11 and takes the curve's value at 12 / 24 = 0.5; index 23 takes it at 1.
    const struct
    {
        int32_t index;
        Vector3f start;
        float width;
    } cases[] = {
        {0, Vector3f(0, 0, 0), path->widthCurve->Evaluate(1.0f / 24)},
        {11, Vector3f(11, 0, 0), path->widthCurve->Evaluate(0.5f)},
        {23, Vector3f(23, 0, 0), 1.0f},
    };
    for (const auto& c : cases)
    {
        const Game::PathSegment* segment = path->SegmentAt(c.index);
        EXPECT_TRUE(Near(segment->Point(), c.start)) << c.index;
        EXPECT_TRUE(Near(Vector3f(segment->dirX, segment->dirY, segment->dirZ), Vector3f(1, 0, 0))) << c.index;
        EXPECT_FLOAT_EQ(segment->width, c.width) << c.index;
    }
    EXPECT_NEAR(path->widthCurve->Evaluate(0.0f), 0.8f, 1e-6f);
    EXPECT_NEAR(path->widthCurve->Evaluate(0.5f), 0.9f, 1e-6f);

    // Per frame only when asked; without a start object the list is emptied.
    path->EndPoint->get_transform()->set_position(Vector3f(48, 0, 0));
    // The end point has moved, but rebuildEachFrame is still off, so the last segment keeps its
    // old start at 23.
    NativeOf(path).Update();
    EXPECT_TRUE(Near(path->SegmentAt(23)->Point(), Vector3f(23, 0, 0)));
    path->rebuildEachFrame = true;
    NativeOf(path).Update();
    EXPECT_FALSE(Near(path->SegmentAt(23)->Point(), Vector3f(23, 0, 0)));
    // Losing a control object empties the samples instead of leaving the old path in place.
    path->StartPoint = nullptr;
    path->Rebuild();
    EXPECT_EQ(path->Samples->get_Count(), 0);
    EXPECT_EQ(Game::GizmoRecorder::CallCount(), 0) << "the player draws no gizmos";
}

TEST_F(FieldSequenceTest, GizmosDrawEndSpheresAndOneRayPerSegmentButTheLast)
{
    GameObject* holder = MakeGameObject("Path");
    auto* path = AddScript<Game::PathWidthGizmo>(holder);
    // Set before the start-up, which already builds the samples.
    path->Segments = 4;
    path->CurveColor = ColorRGBAf(1, 0.5f, 0.25f, 0.5f);
    NativeOf(path).CallStart();
    // Thirds of 4 again give even steps, so the four segments start at x = 0, 1, 2 and 3.
    Place(path, Vector3f(0, 0, 0), Vector3f(4.0f / 3, 0, 0), Vector3f(8.0f / 3, 0, 0), Vector3f(4, 0, 0));
    path->Rebuild();
    path->OnDrawGizmos();  // what an editor would call

    // The base's two handle lines and four curve pieces come first.
    constexpr int32_t kBase = 2 + 4;
    // Six base calls, two spheres and three rays make 11. The fourth segment has no ray of its
    // own.
    ASSERT_EQ(Game::GizmoRecorder::CallCount(), kBase + 2 + 3);
    for (int32_t i = 0; i < 2; ++i)
    {
        const Game::GizmoRecorder::Call call = Game::GizmoRecorder::CallAt(kBase + i);
        EXPECT_EQ(call.kind, Game::GizmoRecorder::kWireSphere);
        // For a sphere the recorder keeps the radius in vector.x.
        EXPECT_FLOAT_EQ(call.vector.x, 5.0f);
        EXPECT_FLOAT_EQ(call.color.a, 0.5f) << "the spheres take the path colour";
    }
    EXPECT_TRUE(Near(Game::GizmoRecorder::CallAt(kBase + 1).from, Vector3f(4, 0, 0)));
    // The widths rise along the curve: the first ray is the dimmest, the brightness follows.
    const float widths[] = {path->SegmentAt(0)->width, path->SegmentAt(1)->width, path->SegmentAt(2)->width};
    // The range runs over all four segments, including the last one, which draws no ray. The
    // brightest drawn ray therefore stays below full brightness.
    const float low = widths[0], high = path->SegmentAt(3)->width;
    for (int32_t j = 0; j < 3; ++j)
    {
        const Game::GizmoRecorder::Call ray = Game::GizmoRecorder::CallAt(kBase + 2 + j);
        // Maps the width range to 0.05..1, so the narrowest segment is still faintly visible. A
        // width halfway through the range gives 0.05 + 0.5 * 0.95 = 0.525.
        const float s = 0.05f + (widths[j] - low) / (high - low) * 0.95f;
        EXPECT_EQ(ray.kind, Game::GizmoRecorder::kRay);
        EXPECT_TRUE(Near(ray.from, Vector3f(static_cast<float>(j), 0, 0))) << j;
        // The rays have the same length of 12 whatever the width; only the colour shows the width.
        EXPECT_TRUE(Near(ray.vector, Vector3f(12, 0, 0))) << j;
        EXPECT_NEAR(ray.color.r, s, 1e-5f) << j;
        // Brightness scales the colour channels of the path colour, while alpha is forced to 1
        // instead of taking the path's 0.5.
        EXPECT_NEAR(ray.color.g, 0.5f * s, 1e-5f) << j;
        EXPECT_FLOAT_EQ(ray.color.a, 1.0f);
    }

    // Equal widths: every ray at full brightness (no range to map from).
    Game::GizmoRecorder::Clear();
    // A curve with a single key is constant, so the highest and lowest widths are equal and the
    // mapping above would divide by zero.
    auto* keys = cv::Array<VexraEngine::Keyframe>::New(1);
    (*keys)[0] = VexraEngine::Keyframe(0.0f, 2.0f);
    path->widthCurve = VexraEngine::AnimationCurve::Create(keys);
    path->drawEndpoints = false;
    // Widths are stored in the segments, so a new curve has no effect on the drawing until the
    // next rebuild.
    path->Rebuild();
    path->OnDrawGizmos();
    // With the end points switched off the two spheres are gone, and the first ray directly
    // follows the base's calls.
    ASSERT_EQ(Game::GizmoRecorder::CallCount(), kBase + 3);
    EXPECT_FLOAT_EQ(Game::GizmoRecorder::CallAt(kBase).color.r, 1.0f);
}

TEST_F(FieldSequenceTest, TheOverlayCloserHidesTheOverlayAndWaitsOneFrame)
{
    Game::GameSceneManager* scene = Game::GameSceneManager::GetInstance();
    // Starts from a visible overlay at half progress, so that both the hiding and the jump to 1
    // can be seen.
    scene->SetOverlay(CV_LIT(u"loading"), 0.5f);
    ASSERT_TRUE(scene->overlayVisible);
    auto* closer = AddScript<Game::SceneOverlayCloser>(MakeGameObject("Closer"));
    NativeOf(closer).CallStart();
    EXPECT_FALSE(scene->overlayVisible);
    EXPECT_FLOAT_EQ(scene->overlayFraction, 1.0f);
    EXPECT_EQ(Utf8Of(scene->overlayName), "loading") << "the empty name keeps the label";
    // The overlay is hidden during the start call itself; what remains is the routine waiting for
    // the next frame, which Frame resumes and ends.
    EXPECT_EQ(NativeOf(closer).GetCoroutineCount(), 1u);
    Frame();
    EXPECT_EQ(NativeOf(closer).GetCoroutineCount(), 0u);

    // Its routine cannot be reset; without a game/scene manager Begin has one made (GetInstance
    // never gives null), whose overlay it hides.
    System::Collections::IEnumerator* routine = closer->WaitFrame().AsEnumerator();
    // Managed exceptions are thrown as pointers, hence the pointer type in the expectation.
    EXPECT_THROW(routine->Reset(), System::NotSupportedException*);
    Game::GameSceneManager::SetInstance(nullptr);
    {
        LogCapture quiet;  // no fade quad prefab in this scene
        closer->Begin();
    }
    // GetExisting is used because GetInstance would make a manager itself, and the check would
    // then pass even if Begin had made none.
    Game::GameSceneManager* made = Game::GameSceneManager::GetExisting();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, scene);
    EXPECT_FALSE(made->overlayVisible);
    // This manager's object was made by the code under test and not through the fixture, so the
    // test destroys it itself.
    DestroyObject(Native(made->get_gameObject()));
}

TEST_F(FieldSequenceTest, HashedNamesAreComputedOnceFromTheirNames)
{
    const int32_t* table = Game::HashedNames::Table();
    // The same address on a second call shows that the table is kept rather than built again.
    EXPECT_EQ(table, Game::HashedNames::Table());
    // Two table entries share one name, so their hashes must agree.
    EXPECT_EQ(table[Game::HashedNames::kHit], table[Game::HashedNames::kHitAgain]);
    for (int32_t i = 0; i < Game::HashedNames::kCount; ++i)
    {
        const cv::Str name(Game::HashedNames::NameOf(i));
        // The shader property names form one contiguous block of the table. A shader name added
        // outside this range would be compared with the animator's hash and fail.
        const bool shader = i >= Game::HashedNames::kMainTex && i <= Game::HashedNames::kScroll;
        EXPECT_EQ(table[i], shader ? VexraEngine::Shader::PropertyToID(name) : VexraEngine::Animator::StringToHash(name))
            << i;
    }
    // The animator hash is the standard CRC-32 of the name's bytes; null hashes to 0.
    const struct
    {
        const char* name;
        uint32_t hash;
    } hashes[] = {{"", 0u}, {"a", 0xE8B7BE43u}, {"123456789", 0xCBF43926u}};
    // The hash comes back as a signed number. Values such as 0xE8B7BE43 are negative there, so the
    // comparison is made unsigned.
    for (const auto& h : hashes)
        EXPECT_EQ(static_cast<uint32_t>(VexraEngine::Animator::StringToHash(cv::Str(h.name))), h.hash) << h.name;
    // A null string is a different input from the empty one in the table above, yet gives the same
    // 0.
    EXPECT_EQ(VexraEngine::Animator::StringToHash(cv::Str()), 0);
}

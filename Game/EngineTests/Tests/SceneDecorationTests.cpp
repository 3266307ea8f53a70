// The decorating scene behaviours on scenes of game objects: the texture scroll record (its
// material binding with a missing property, the wrap modes forced without scrolling, the offset
// as speed x the whole time, one record per material), the random rotator's axis choice and
// whole-degree turn, the trail reset and the timed spawner's cycles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <utility>

#include "Game/EngineTests/Tests/TexturedMaterialFixture.h"
#include "Game/Scene/Support/DecorationNames.h"
#include "Game/Scene/Support/SmallSceneBehaviours.h"
#include "Game/Scene/Support/TextureScroller.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Materials/Material.h"

namespace
{
namespace DecorNames = Game::DecorationNames;
using Game::TextureScroller;

// Drives the decorating behaviours directly: the tests call Awake, OnEnable, Update, Apply and
// PickAxis themselves, then read the public fields and the engine objects they change. Materials
// and textures come from the textured material base, while the spawner tests fill their entries
// through the fixture's helper. Objects held only by a test's local variables are given strong
// handles where later allocations follow. The spawner tests depend on order, since time has to be
// stepped before each update reads it.
class SceneDecorationTest : public TexturedMaterialTest
{
protected:
    static int32_t CountOf(cv::Class* klass)
    {
        return VexraEngine::Object::FindObjectsOfType(cv::TypeObjectForClass(klass))->Length();
    }
    // The spawner's entries: one per delay, each spawning the prefab at the anchor.
    template <size_t N>
    void SetEntries(Game::TimedSpawner* spawner, const float (&delays)[N], GameObject* prefab, GameObject* anchorObject)
    {
        spawner->entries = cv::Array<Game::TimedSpawnEntry*>::New(static_cast<int32_t>(N));
        for (size_t i = 0; i < N; ++i)
        {
            // Each delay gets an entry object of its own, while prefab and anchor are shared by
            // all of them.
            auto* entry = cv::New<Game::TimedSpawnEntry>();
            entry->delay = delays[i];
            entry->prefab = static_cast<VexraEngine::Object*>(Wrap(prefab));
            entry->anchor = static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(anchorObject)));
            (*spawner->entries)[static_cast<int32_t>(i)] = entry;
        }
    }
};

TEST_F(SceneDecorationTest, TheScrollRecordBindsForcesWrapModesAndScrollsBySpeedTimesTime)
{
    VexraEngine::Texture2D* main = NewTexture();
    VexraEngine::Texture2D* second = NewTexture();
    auto* record = cv::New<TextureScroller>();
    // The strong handle keeps the record reachable while the textures' materials and strings are
    // allocated after it.
    cv::NewStrongHandle(record);
    record->SetMaterial(nullptr);
    EXPECT_EQ(record->material, nullptr) << "a null material changes nothing";
    record->SetMaterial(TexturedMaterial("Both", main, nullptr));
    EXPECT_EQ(record->mainTexture, main);
    EXPECT_EQ(record->secondTexture, nullptr);
    VexraEngine::Material* secondOnly = TexturedMaterial("SecondOnly", nullptr, second);
    // This material has only the second texture, so the record ends up with the new material and
    // second texture beside the main texture of the previous one.
    record->SetMaterial(secondOnly);
    EXPECT_EQ(record->material, secondOnly);
    EXPECT_EQ(record->mainTexture, main) << "a missing property keeps the earlier texture";
    EXPECT_EQ(record->secondTexture, second);

    VexraEngine::Material* material = TexturedMaterial("Scrolled", main, second);
    record->SetMaterial(material);
    // Both textures start at mode 0 so that the later value of 1 can only come from Apply.
    main->set_wrapMode(0);
    second->set_wrapMode(0);
    record->mainWrapMode = 1;
    record->secondWrapMode = 1;
    record->mainSpeed = Vector2f(0.5f, 0.0f);
    record->secondSpeed = Vector2f(0.0f, -0.25f);
    // The speeds are already set but scroll is still off, so the zero offset checked below shows
    // that the flag, not a zero speed, holds the texture still.
    record->Apply(2.0f);
    EXPECT_EQ(main->get_wrapMode(), 1) << "wrap modes are forced even without scrolling";
    EXPECT_EQ(second->get_wrapMode(), 1);
    EXPECT_EQ(material->GetTextureOffset(cv::Str(DecorNames::kMainTextureProperty)), Vector2f(0.0f, 0.0f));
    record->scroll = true;
    // Offset is speed times the time passed in: 0.5 x 2 gives 1 along x for the main texture, and
    // -0.25 x 2 gives -0.5 along y for the second.
    record->Apply(2.0f);
    EXPECT_EQ(material->GetTextureOffset(cv::Str(DecorNames::kMainTextureProperty)), Vector2f(1.0f, 0.0f));
    EXPECT_EQ(material->GetTextureOffset(cv::Str(DecorNames::kSecondTextureProperty)), Vector2f(0.0f, -0.5f));
    // 0.5 x 10 gives 5. Adding to the offset left by the previous call would give 6, so callers
    // must pass total time and not a frame's delta.
    record->Apply(10.0f);
    EXPECT_EQ(material->GetTextureOffset(cv::Str(DecorNames::kMainTextureProperty)), Vector2f(5.0f, 0.0f))
        << "the whole running time, not a step";

    material->set_color(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    // Only the alpha is replaced; red, green and blue keep the values set just before.
    record->SetAlpha(0.25f);
    EXPECT_EQ(material->get_color(), ColorRGBAf(0.2f, 0.4f, 0.6f, 0.25f));
}

TEST_F(SceneDecorationTest, RecordsAreKeptOnePerMaterial)
{
    VexraEngine::Texture2D* texture = NewTexture();
    auto* materials = cv::Array<VexraEngine::Material*>::New(3);
    cv::NewStrongHandle(materials);
    for (int32_t i = 0; i < 3; ++i)
        (*materials)[i] = TexturedMaterial(("M" + std::to_string(i)).c_str(), texture, nullptr);
    auto* records = cv::New<cv::List<TextureScroller*>>();
    cv::NewStrongHandle(records);
    // Five records against three materials makes the list too long, so binding has to shorten it.
    for (int32_t i = 0; i < 5; ++i)
        records->Add(cv::New<TextureScroller>());
    // Taken before binding, so the check below compares identity and would notice a record being
    // replaced by a fresh one.
    TextureScroller* first = (*records)[0];
    TextureScroller::BindRecords(records, materials);
    ASSERT_EQ(records->get_Count(), 3) << "surplus records are dropped";
    EXPECT_EQ((*records)[0], first) << "the scene's records are kept";
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ((*records)[i]->material, (*materials)[i]);

    // Removed from the back so the indices stay valid, leaving one record for three materials. The
    // next binding must add two.
    records->RemoveAt(2);
    records->RemoveAt(1);
    TextureScroller::BindRecords(records, materials);
    ASSERT_EQ(records->get_Count(), 3) << "records are made for new materials";
    EXPECT_EQ((*records)[2]->material, (*materials)[2]);
    // A record made during binding is bound fully, with its texture as well as its material.
    EXPECT_EQ((*records)[2]->mainTexture, texture);
}

TEST_F(SceneDecorationTest, TheRandomRotatorPicksItsAxisAndTurnsByWholeDegrees)
{
    // The flags are tried in the order x, y, z and the first one set wins, so all three set gives
    // the x axis. With none set the existing axis stays; (0.6, 0.8, 0) is already of unit length
    // and matches none of the fixed axes.
    const struct
    {
        bool x, y, z;
        Vector3f expected;
    } cases[] = {
        {true, true, true, Vector3f(1, 0, 0)},
        {false, true, true, Vector3f(0, 1, 0)},
        {false, false, true, Vector3f(0, 0, 1)},
        {false, false, false, Vector3f(0.6f, 0.8f, 0)},  // the axis it was given
    };
    for (const auto& c : cases)
    {
        GameObject* object = MakeGameObject("Rotated");
        auto* rotator = AddScript<Game::RandomRotator>(object);
        rotator->rotateX = c.x;
        rotator->rotateY = c.y;
        rotator->rotateZ = c.z;
        rotator->axis = Vector3f(0.6f, 0.8f, 0);
        rotator->PickAxis();
        EXPECT_EQ(rotator->axis, c.expected) << c.x << c.y << c.z;
        EXPECT_EQ(rotator->cachedTransform, rotator->get_transform());
    }
    GameObject* object = MakeGameObject("Spun");
    auto* rotator = AddScript<Game::RandomRotator>(object);
    rotator->rotateY = true;
    // The angle is random, so one round proves little. A fractional angle would pass the 0.02
    // tolerance about one time in 25, and hardly ever eight times in a row.
    for (int i = 0; i < 8; ++i)
    {
        // Starting from identity each round makes the angles read below the result of this turn
        // alone, not a sum of earlier ones.
        rotator->get_transform()->set_localRotation(Quaternionf::identity);
        rotator->Awake();
        rotator->OnEnable();
        const Vector3f euler = rotator->get_transform()->get_localEulerAngles();
        EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
        EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
        // The tolerance is wider than for x and z because the angle may be in the hundreds of
        // degrees and has gone through a quaternion and back in single precision.
        EXPECT_NEAR(euler.y, std::round(euler.y), 2e-2f) << "a whole number of degrees about y";
    }
}

TEST_F(SceneDecorationTest, TheTrailResetterClearsItsTrailWhenEnabled)
{
    GameObject* object = MakeGameObject("Trail");
    auto& trail = *static_cast<TrailRenderer*>(AddComponent(*object, TrailRenderer::GetClassTypeStatic()));
    auto* resetter = AddScript<Game::TrailResetter>(object);
    // The trail has to be on the object before this call, which is expected to leave the
    // resetter's reference to it set.
    resetter->Awake();
    ASSERT_NE(resetter->trail, nullptr);
    trail.AddPoint(Vector3f(0, 0, 0));
    trail.AddPoint(Vector3f(1, 0, 0));
    // Confirms that there are points to lose, so the zero after OnEnable shows a real clearing.
    ASSERT_EQ(trail.GetPositionCount(), 2);
    resetter->OnEnable();
    EXPECT_EQ(trail.GetPositionCount(), 0);
    auto* bare = AddScript<Game::TrailResetter>(MakeGameObject("NoTrail"));
    bare->Awake();
    bare->OnEnable();  // no trail: nothing
}

TEST_F(SceneDecorationTest, TheTimedSpawnerFiresEachEntryOnceACycleAtItsAnchor)
{
    GameObject* prefab = MakeGameObject("Spark");
    // The marker behaviour is copied with the prefab, which lets spawned copies be counted by
    // type.
    AddScript<Game::EmptyBehaviourC>(prefab);
    GameObject* anchorObject = MakeGameObject("Anchor");
    TransformOf(anchorObject).SetPosition(Vector3f(2, 3, 4));
    auto* spawner = AddScript<Game::TimedSpawner>(MakeGameObject("Spawner"));
    spawner->cycleLength = 1.0f;
    const float delays[] = {0.0f, 0.5f, 1.5f};
    SetEntries(spawner, delays, prefab, anchorObject);
    cv::Class* marker = Game::EmptyBehaviourC::StaticClass();
    // The prefab is itself an object in the scene and carries the marker, so the count is not zero
    // before anything spawns. Subtracting it leaves only the spawned copies.
    const int32_t before = CountOf(marker);
    // Frames of 0.1 s: the first entry fires on the first frame, the second once 0.5 s have
    // passed; the frame reaching 1 s restarts the cycle, and the third (above the cycle) never fires.
    const int32_t expected[] = {1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 4};
    for (int32_t frame = 0; frame < 15; ++frame)
    {
        // Time moves first, so the update sees this frame's delta.
        Step();
        spawner->Update();
        EXPECT_EQ(CountOf(marker) - before, expected[frame]) << "frame " << frame;
    }
    VexraEngine::Object** all = VexraEngine::Object::FindObjectsOfType(cv::TypeObjectForClass(marker))->begin();
    auto* last = static_cast<Game::EmptyBehaviourC*>(all[0] == Wrap(prefab) ? all[1] : all[0]);
    EXPECT_EQ(last->get_transform()->get_position(), Vector3f(2, 3, 4));

    m_Time.time->SetTimeScale(0.0f);
    // At time scale 0 the step adds exactly nothing, so the elapsed time can be compared for
    // equality.
    const float stood = spawner->elapsed;
    Step();
    spawner->Update();
    EXPECT_EQ(spawner->elapsed, stood) << "scaled time stands at time scale 0";
}

// The entries are stored with the spawner: a copy (made through its stored form, as a loaded scene
// or prefab is read) holds entries of its own with each delay, prefab and anchor.
TEST_F(SceneDecorationTest, ACopyOfTheTimedSpawnerHoldsItsEntries)
{
    GameObject* prefab = MakeGameObject("Spark");
    GameObject* anchorObject = MakeGameObject("Anchor");
    auto* spawner = AddScript<Game::TimedSpawner>(MakeGameObject("Spawner"));
    spawner->cycleLength = 2.0f;
    // Both delays are exact in binary floating point, so the copy's values can be compared without
    // a tolerance.
    const float delays[] = {0.25f, 1.5f};
    SetEntries(spawner, delays, prefab, anchorObject);
    // Only the spawner's object is cloned. The prefab and anchor lie outside it, so the copied
    // entries must still point to the originals, while the entries themselves are duplicated.
    auto* copy = cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(spawner->get_gameObject()));
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<Game::TimedSpawner>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->cycleLength, 2.0f);
    ASSERT_NE(copied->entries, nullptr) << "the entries are stored";
    ASSERT_EQ(copied->entries->Length(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        const Game::TimedSpawnEntry* entry = (*copied->entries)[i];
        ASSERT_NE(entry, nullptr) << i;
        // Sharing an entry would let a change to the copy's delay or anchor alter the original
        // spawner too.
        EXPECT_NE(entry, (*spawner->entries)[i]) << "an entry of the copy's own";
        EXPECT_EQ(entry->delay, delays[i]) << i;
        EXPECT_EQ(entry->prefab, Wrap(prefab)) << i;
        EXPECT_EQ(entry->anchor, Wrap(&TransformOf(anchorObject))) << i;
    }
}
}  // namespace

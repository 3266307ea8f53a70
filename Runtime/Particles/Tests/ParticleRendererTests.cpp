// The particle renderer component: its defaults and clamps, material slots, usable meshes and the
// stored form (round trips, the stream list with codes past the last kind, older stream masks and
// the render-mode rule).
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
// Copies the codes in use, without the end code. As ints they compare with plain number lists, and
// a failure prints numbers instead of characters.
std::vector<int> Codes(const ParticleStreamList& list) { return std::vector<int>(list.codes, list.codes + list.Count()); }

// A stored stream list of any codes (version 3).
struct Stored
{
    std::vector<uint8_t> codes;
    // The type name is the renderer's own, since the data written from this layout is read into a
    // ParticleSystemRenderer.
    static const char* GetTypeString() { return "ParticleSystemRenderer"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(3);
        dynamic_array<uint8_t> list(MemLabel::TempAlloc);
        list.assign(codes.data(), codes.data() + codes.size());
        transfer.Transfer(list, "m_VertexStreams");
        // The codes are single bytes, so a list of three would end off a four-byte boundary
        // without this padding.
        transfer.Align();
    }
};

// An older record: its version and, when it has one, its stream mask.
struct Older
{
    int version;
    // False leaves the field out of the record altogether, which is not the same as a mask of 0: a
    // missing mask gives the default streams, while a stored 0 gives an empty list.
    bool hasMask;
    int32_t mask;
    static const char* GetTypeString() { return "ParticleSystemRenderer"; }
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(version);
        if (hasMask)
            transfer.Transfer(mask, "m_VertexStreamMask");
    }
};

// Adds renderers and meshes to the base fixture. The meshes belong to the m_Meshes list here and
// the game objects go into m_Objects, so a test that destroys one of them itself must first take
// it out of its list, or it would be destroyed a second time at tear-down.
class ParticleRendererTest : public ParticleTest
{
protected:
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyObject(mesh);
        m_Meshes.clear();
        ParticleTest::TearDown();
    }

    // Every call makes a new game object, so a test can hold several independent renderers, for
    // example the source and the target of a round trip.
    ParticleSystemRenderer& MakeRenderer(const char* name = "Sparks")
    {
        GameObject* go = CreateGameObject(name);
        m_Objects.push_back(go);
        return *static_cast<ParticleSystemRenderer*>(AddComponent(*go, ParticleSystemRenderer::GetClassTypeStatic()));
    }

    // Reads bytes into the renderer, keeping it on its own game object.
    static bool ReadInto(ParticleSystemRenderer& target, TransferBytes bytes, TransferOptions options = kNoTransferOptions)
    {
        // The record begins with the four-byte instance ID of the owning game object. It is
        // replaced by the target's own ID before reading, or the target would be pointed at the
        // game object of the renderer that wrote the bytes. The bytes are passed by value, so the
        // caller's copy keeps the original ID.
        uint32_t id = static_cast<uint32_t>(target.GetGameObjectPtr()->GetInstanceID());
        // A record in the other byte order is swapped as it is read, so the ID has to be stored
        // swapped too in order to come out right.
        if ((options & kSwapEndianess) != 0)
            id = __builtin_bswap32(id);
        std::memcpy(bytes.data(), &id, 4);
        return ReadObjectBytes(target, bytes, options);
    }

    // A quad of two triangles, as a list (topology 0) or a strip (1) with a degenerate position,
    // in subMeshes sub-meshes.
    Mesh& MakeMesh(int32_t topology = 0, int32_t subMeshes = 1)
    {
        Mesh* mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        EXPECT_TRUE(mesh->SetVertices(positions, 4));
        // The sub-mesh count is set before the indices, since each SetIndices call below addresses
        // a sub-mesh by its number. All sub-meshes get the same triangles.
        mesh->SetSubMeshCount(subMeshes);
        const uint32_t list[6] = {0, 1, 2, 2, 1, 3};
        const uint32_t strip[5] = {0, 1, 2, 2, 3};
        for (int32_t s = 0; s < subMeshes; ++s)
            EXPECT_TRUE(topology == 0 ? mesh->SetIndices(list, 6, s, 0) : mesh->SetIndices(strip, 5, s, 1));
        m_Meshes.push_back(mesh);
        return *mesh;
    }

    std::vector<Mesh*> m_Meshes;
};

TEST_F(ParticleRendererTest, ANewRendererHasTheDefaultSettingsAndNoShadowsOrProbes)
{
    ParticleSystemRenderer& r = MakeRenderer();
    EXPECT_EQ(r.m_Settings.renderMode, kParticleRenderBillboard);
    EXPECT_EQ(r.m_Settings.sortMode, 0);
    EXPECT_EQ(r.m_Settings.minParticleSize, 0.0f);
    EXPECT_EQ(r.m_Settings.maxParticleSize, 0.5f);
    EXPECT_EQ(r.m_Settings.lengthScale, 2.0f);
    EXPECT_EQ(r.m_Settings.normalDirection, 1.0f);
    EXPECT_EQ(r.m_Settings.renderAlignment, 0);
    EXPECT_EQ(r.m_Settings.pivot, Vector3f(0, 0, 0));
    EXPECT_FALSE(r.m_Settings.useCustomVertexStreams);
    // Codes 0, 3 and 4 are the position, colour and first UV streams, as the round-trip test below
    // shows.
    EXPECT_EQ(Codes(r.m_VertexStreams), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(r.activeVertexStreams.Count(), 0);
    // The flag is 1 while custom streams are off. This mismatch marks the layout as not yet built
    // for the current choice, which fits the empty active list above.
    EXPECT_EQ(r.layoutBuiltForCustom, 1);
    EXPECT_EQ(r.GetRendererType(), kRendererParticleSystem);
    EXPECT_EQ(r.GetShadowCastingMode(), 0);
    EXPECT_EQ(r.GetLightProbeUsage(), 0);
    EXPECT_EQ(r.GetFlags() & RendererFlags::kReflectionProbeMask, 0u);  // reflection probes off
    EXPECT_EQ(r.GetFlags() & RendererFlags::kReceiveShadows, 0u);

    // One plain setting and the stream list are changed first, so that the checks after Reset
    // prove that both are put back and were not just left untouched.
    r.m_Settings.lengthScale = 7.0f;
    r.m_VertexStreams.Assign(nullptr, 0);
    r.Reset();
    EXPECT_EQ(r.m_Settings.lengthScale, 2.0f);
    EXPECT_EQ(Codes(r.m_VertexStreams), (std::vector<int>{0, 1, 3, 4}));
}

// The maximum is held against the minimum after that has been corrected: with -1 and -2 the
// minimum becomes 0 and the maximum follows it to 0, and with 0.2 and 0.1 the maximum is raised to
// 0.2.
TEST_F(ParticleRendererTest, TheConsistencyCheckClampsSizesNormalBendingAndNotANumber)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float min, max, normal, pivotX;
        float wantMin, wantMax, wantNormal, wantPivotX;
    };
    // Values that are not a number go back to the defaults 0, 0.5, 1 and 0. The pivot has no
    // range, so -2 passes unchanged in the last row.
    const Case cases[] = {
        {-1.0f, -2.0f, 3.0f, 0.5f, 0.0f, 0.0f, 1.0f, 0.5f},
        {0.2f, 0.1f, -0.5f, 0.0f, 0.2f, 0.2f, 0.0f, 0.0f},
        {nan, nan, nan, nan, 0.0f, 0.5f, 1.0f, 0.0f},
        {0.1f, 0.4f, 0.25f, -2.0f, 0.1f, 0.4f, 0.25f, -2.0f},
    };
    for (const Case& c : cases)
    {
        ParticleSystemRenderer& r = MakeRenderer();
        r.m_Settings.minParticleSize = c.min;
        r.m_Settings.maxParticleSize = c.max;
        r.m_Settings.normalDirection = c.normal;
        // The y component is not a number in every row while z is 1, which shows that each
        // component is repaired by itself and a good one survives next to a bad one.
        r.m_Settings.pivot = Vector3f(c.pivotX, nan, 1.0f);
        r.m_Settings.renderMode = 9;
        r.CheckConsistency();
        EXPECT_EQ(r.m_Settings.minParticleSize, c.wantMin) << c.min;
        EXPECT_EQ(r.m_Settings.maxParticleSize, c.wantMax) << c.max;
        EXPECT_EQ(r.m_Settings.normalDirection, c.wantNormal) << c.normal;
        EXPECT_EQ(r.m_Settings.pivot, Vector3f(c.wantPivotX, 0.0f, 1.0f));
        EXPECT_EQ(r.m_Settings.renderMode, kParticleRenderBillboard);
    }
}

// Counts of 0 and 1 are raised to 2, and a larger count is left as it is.
TEST_F(ParticleRendererTest, AfterAwakeARendererHasAtLeastTwoMaterialSlots)
{
    for (int count : {0, 1, 3})
    {
        ParticleSystemRenderer& r = MakeRenderer();
        r.SetMaterialCount(count);
        r.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(r.GetMaterialCount(), count <= 1 ? 2 : 3) << count;
    }
}

// UpdateMeshes packs the meshes that can be used to the front, so an index into usableMeshes or
// convertedMeshIndices is not the slot in m_Meshes. Here the split mesh drops out and the strip
// moves from slot 2 to place 1.
TEST_F(ParticleRendererTest, UsableMeshesAreTheSingleSubMeshOnesInSlotOrder)
{
    Mesh& first = MakeMesh();
    Mesh& strip = MakeMesh(1);
    Mesh& split = MakeMesh(0, 2);
    ParticleSystemRenderer& r = MakeRenderer();
    r.m_Meshes[0] = PPtr<Mesh>(&first);
    r.m_Meshes[1] = PPtr<Mesh>(&split);  // two sub-meshes: not used
    r.m_Meshes[2] = PPtr<Mesh>(&strip);
    r.m_Meshes[3] = PPtr<Mesh>(&first);  // again: one user node
    r.UpdateMeshes();
    EXPECT_EQ(r.usableMeshes[0], &first);
    EXPECT_EQ(r.usableMeshes[1], &strip);
    EXPECT_EQ(r.usableMeshes[2], &first);
    EXPECT_EQ(r.usableMeshes[3], nullptr);
    // The mesh fills two slots but is counted as one user, so a renderer doesn't register twice
    // with the same mesh.
    EXPECT_EQ(first.GetUserCount(), 1u);
    EXPECT_EQ(strip.GetUserCount(), 1u);
    EXPECT_EQ(split.GetUserCount(), 0u);
    // The strip (0, 1, 2), (1, 2, 2) degenerate, (2, 2, 3) degenerate: one triangle.
    EXPECT_EQ(std::vector<uint16_t>(r.convertedMeshIndices[1].begin(), r.convertedMeshIndices[1].end()),
              (std::vector<uint16_t>{0, 1, 2}));
    // Meshes that are already triangle lists get no converted copy; the list is filled just for
    // strips.
    EXPECT_TRUE(r.convertedMeshIndices[0].empty());
    // All meshes here have the same four corners, so the largest extent equals that of any one of
    // them: half the diagonal of a unit square, about 0.707.
    EXPECT_NEAR(r.maxMeshExtent, Magnitude(first.GetBounds().GetExtent()), 1e-6f);

    // A mesh whose data is not readable is left out.
    first.SetIsReadable(false);
    r.UpdateMeshes();
    EXPECT_EQ(r.usableMeshes[0], &strip);
    EXPECT_EQ(r.usableMeshes[1], nullptr);
    EXPECT_EQ(first.GetUserCount(), 0u);
    // Brings back the earlier arrangement with the strip at place 1 and its three converted
    // indices, which the next step needs as a starting point.
    first.SetIsReadable(true);
    r.UpdateMeshes();

    // A list mesh in the strip's place leaves the converted list empty.
    Mesh& list = MakeMesh();
    // The new mesh lands at the same place 1. If the old indices were not cleared, it would be
    // drawn with the triangles of the strip.
    r.m_Meshes[2] = PPtr<Mesh>(&list);
    r.UpdateMeshes();
    EXPECT_EQ(r.usableMeshes[1], &list);
    EXPECT_TRUE(r.convertedMeshIndices[1].empty());
    EXPECT_EQ(strip.GetUserCount(), 0u);
}

// Deleting a mesh clears its places but doesn't pack the list again, so the other mesh stays at
// place 2 until the next UpdateMeshes.
TEST_F(ParticleRendererTest, ADeletedMeshLeavesEverySlotThatUsedItAndADestroyedRendererLeavesItsMeshes)
{
    Mesh& mesh = MakeMesh();
    Mesh& other = MakeMesh();
    ParticleSystemRenderer& r = MakeRenderer();
    r.m_Meshes[0] = PPtr<Mesh>(&mesh);
    r.m_Meshes[1] = PPtr<Mesh>(&mesh);
    r.m_Meshes[2] = PPtr<Mesh>(&other);
    r.UpdateMeshes();
    // MakeMesh appends in order, so the first entry is the mesh destroyed on the next line. It
    // leaves the list first so that tear-down doesn't destroy it again.
    m_Meshes.erase(m_Meshes.begin());
    DestroyObject(&mesh);  // "OnDidModifyMeshDelete"
    EXPECT_EQ(r.usableMeshes[0], nullptr);
    EXPECT_EQ(r.usableMeshes[1], nullptr);
    EXPECT_EQ(r.usableMeshes[2], &other);

    GameObject* go = r.GetGameObjectPtr();
    // Taken out of the list for the same reason. After the hierarchy is destroyed r is no longer
    // valid, so the last check goes through the mesh.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), go));
    DestroyGameObjectHierarchy(*go);
    EXPECT_EQ(other.GetUserCount(), 0u);
}

TEST_F(ParticleRendererTest, EveryTransferKindAndByteOrderRoundTripsTheSettings)
{
    Mesh& mesh = MakeMesh();
    ParticleSystemRenderer& source = MakeRenderer();
    // The values set here differ from the defaults, so a field that is skipped while reading shows
    // up as a default in the target.
    source.m_Settings.renderMode = kParticleRenderStretch;
    source.m_Settings.sortMode = 2;
    source.m_Settings.minParticleSize = 0.125f;
    source.m_Settings.lengthScale = 3.5f;
    source.m_Settings.renderAlignment = 3;
    source.m_Settings.pivot = Vector3f(0.5f, -1.0f, 2.0f);
    source.m_Settings.useCustomVertexStreams = true;
    const uint8_t streams[3] = {kStreamPosition, kStreamColor, kStreamUV0};
    source.m_VertexStreams.Assign(streams, 3);
    source.m_Meshes[1] = PPtr<Mesh>(&mesh);
    for (TransferOptions options : {kNoTransferOptions, kSwapEndianess})
    {
        const TransferBytes bytes = WriteObjectBytes(source, options);
        ParticleSystemRenderer& target = MakeRenderer();
        ASSERT_TRUE(ReadInto(target, bytes, options));
        EXPECT_EQ(target.m_Settings.renderMode, kParticleRenderStretch);
        EXPECT_EQ(target.m_Settings.sortMode, 2);
        EXPECT_EQ(target.m_Settings.minParticleSize, 0.125f);
        EXPECT_EQ(target.m_Settings.lengthScale, 3.5f);
        EXPECT_EQ(target.m_Settings.renderAlignment, 3);
        EXPECT_EQ(target.m_Settings.pivot, Vector3f(0.5f, -1.0f, 2.0f));
        EXPECT_TRUE(target.m_Settings.useCustomVertexStreams);
        EXPECT_EQ(Codes(target.m_VertexStreams), (std::vector<int>{0, 3, 4}));
        EXPECT_EQ(target.m_Meshes[1], PPtr<Mesh>(&mesh));
        const TransferBytes again = WriteObjectBytes(target, options);
        ASSERT_EQ(again.size(), bytes.size());
        // Writing the target again must give the same bytes, which also covers fields not compared
        // by name above. The first four bytes are left out because ReadInto put the target's own
        // game object ID there.
        EXPECT_EQ(std::memcmp(again.data() + 4, bytes.data() + 4, bytes.size() - 4), 0);
    }
}

// A stored list with a code past the last kind, or longer than the 39 codes the list holds, is cut
// there with one warning naming the renderer.
TEST_F(ParticleRendererTest, AStoredStreamListIsCutAtTheFirstUnknownCodeWithOneWarning)
{
    struct Case
    {
        std::vector<uint8_t> stored;
        std::vector<int> kept;
        bool warned;
    };
    std::vector<uint8_t> long45(45, kStreamColor);
    // Everything from the first unknown code on is dropped, so the valid 4 after 200 is lost too.
    // Code 40 is just past the end code 39: it brings a warning, while 39 itself ends the list
    // quietly. Of the 45 colour codes 39 are kept.
    const Case cases[] = {
        {{0, 3, 200, 4}, {0, 3}, true},
        {{0, 3, 40}, {0, 3}, true},
        {{0, 39, 4}, {0}, false},  // the end code ends it
        {long45, std::vector<int>(39, kStreamColor), true},
        {{}, {}, false},
    };
    for (const Case& c : cases)
    {
        ParticleSystemRenderer& r = MakeRenderer("Smoke");
        Stored layout{c.stored};
        // The capture starts after the renderer has been made, so the total count below covers the
        // read alone and shows that no other message came with the warning.
        LogCapture log;
        ASSERT_TRUE(ReadOlderLayout(layout, r));
        EXPECT_EQ(Codes(r.m_VertexStreams), c.kept);
        // The list stays closed by the end code right behind the last code kept. For the longest
        // list this is index 39, so the array needs room for one entry more than the codes it can
        // hold.
        EXPECT_EQ(r.m_VertexStreams.codes[c.kept.size()], kStreamListEnd);
        const std::string warning = "Particle renderer 'Smoke' stores vertex stream codes past the last kind; only the "
                                    "first " + std::to_string(c.kept.size()) + " are used.";
        EXPECT_EQ(log.CountOf(warning), c.warned ? 1u : 0u) << c.stored.size();
        EXPECT_EQ(log.Count(), c.warned ? 1u : 0u);
    }
}

TEST_F(ParticleRendererTest, OlderRecordsTurnTheirStreamMaskIntoTheList)
{
    struct Case
    {
        int version;
        bool hasMask;
        int32_t mask;
        std::vector<int> codes;
        bool custom;
    };
    // Bit n of the mask selects a stream, so 9 has bits 0 and 3 and gives codes 0 and 3. Some bits
    // give several codes: bits 4 and 5 together give 4, 5, 5, 8, 9, with the repeated 5 kept.
    // Custom streams are switched on just for the version 1 record that has a mask.
    const Case cases[] = {
        {2, true, 1, {0}, false},
        {2, true, 0, {}, false},
        {2, false, 0, {0, 1, 3, 4, 5}, false},
        {1, false, 0, {0, 1, 3, 4, 5}, false},
        {1, true, 9, {0, 3}, true},
        {2, true, 16 | 32, {4, 5, 5, 8, 9}, false},
        {2, true, (1 << 14) | 1, {0}, false},  // bits 14 and above are ignored
    };
    for (const Case& c : cases)
    {
        ParticleSystemRenderer& r = MakeRenderer();
        Older layout{c.version, c.hasMask, c.mask};
        ASSERT_TRUE(ReadOlderLayout(layout, r));
        EXPECT_EQ(Codes(r.m_VertexStreams), c.codes) << c.version << " " << c.mask;
        EXPECT_EQ(r.m_Settings.useCustomVertexStreams, c.custom) << c.version << " " << c.mask;
    }
    uint8_t all[ParticleStreamList::kCapacity];
    // 0x3FFF sets all 14 known bits, 0 to 13. Together they expand to 23 codes, which has to fit
    // into the list's capacity.
    EXPECT_EQ(ParticleStreamsFromMask(0x3FFF, all), 23);
}

// The layout is marked for rebuilding by setting the flag to the opposite of the custom choice:
// with custom off it goes from 0 to 1, with custom on from 1 to 0. Simply clearing the flag would
// look up to date when custom streams are off.
TEST_F(ParticleRendererTest, ReadingAnotherRenderModeForcesTheLayoutToBeBuiltAgain)
{
    ParticleSystemRenderer& source = MakeRenderer();
    source.m_Settings.renderMode = kParticleRenderHorizontalBillboard;
    const TransferBytes other = WriteObjectBytes(source);
    for (bool custom : {false, true})
    {
        ParticleSystemRenderer& target = MakeRenderer();
        target.m_Settings.useCustomVertexStreams = custom;
        target.layoutBuiltForCustom = custom ? 1 : 0;  // built for the current choice
        ParticleSystemRenderer& same = MakeRenderer();
        // Has the mode of the stored record already, so this read changes no render mode and must
        // leave the flag alone.
        same.m_Settings.renderMode = kParticleRenderHorizontalBillboard;
        same.layoutBuiltForCustom = 0;
        ASSERT_TRUE(ReadInto(same, other));
        EXPECT_EQ(same.layoutBuiltForCustom, 0);  // same mode: left as it was
        // The source takes the same custom choice as the target, so the render mode is what makes
        // the flag change.
        source.m_Settings.useCustomVertexStreams = custom;
        ASSERT_TRUE(ReadInto(target, WriteObjectBytes(source)));
        EXPECT_EQ(target.layoutBuiltForCustom, custom ? 0 : 1) << custom;
    }
}
}  // namespace

namespace
{
// A system whose state can be computed directly for any time may stop updating while nobody sees
// it. One with noise has to be stepped all the way, so it must not be culled.
TEST_F(ParticleRendererTest, VisibilityChangesReachTheSystemsCulling)
{
    for (bool closedForm : {true, false})
    {
        GameObject* go = CreateGameObject("Smoke");
        m_Objects.push_back(go);
        // The components are added while the clock isn't playing, and the noise module is set
        // before the explicit Play call, so each pass starts with the modules it is meant to test.
        particletest::gClock.playing = false;
        auto* system = static_cast<ParticleSystem*>(AddComponent(*go, ParticleSystem::GetClassTypeStatic()));
        auto* renderer = static_cast<ParticleSystemRenderer*>(AddComponent(*go, ParticleSystemRenderer::GetClassTypeStatic()));
        particletest::gClock.playing = true;
        system->GetModules().noise.enabled = !closedForm;  // noise has no closed form
        system->Play();
        // The visibility calls below are meant for a renderer that is registered in the scene; -1
        // would mean it has no place there.
        ASSERT_NE(renderer->GetSceneHandle(), -1);
        renderer->RendererBecameInvisible();
        EXPECT_EQ(system->GetPlayback().culled, closedForm) << closedForm;
        renderer->RendererBecameVisible();
        EXPECT_FALSE(system->GetPlayback().culled);
        // Culling pauses the work but is not a stop, so the system still counts as playing when it
        // comes back into view.
        EXPECT_TRUE(system->IsPlaying());
    }
}
}  // namespace

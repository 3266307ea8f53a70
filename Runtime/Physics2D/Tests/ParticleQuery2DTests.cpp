#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Physics2D/ParticleQuery2D.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"

namespace
{
// Box2D's polygon skin, the time of impact's target (three linear slops inside the radii) and
// the push-out a contact gets (the Baumgarte factor over the separation past one slop).
constexpr float kSkin = 0.01f;
constexpr float kImpactInset = 0.015f;
constexpr float kPushOut = 0.2f * (kImpactInset - 0.005f);

struct AxisBox
{
    float minX, minY, maxX, maxY;
    Vector2f Closest(const Vector2f& p) const
    {
        return Vector2f(std::clamp(p.x, minX, maxX), std::clamp(p.y, minY, maxY));
    }
    float Distance(const Vector2f& p) const
    {
        const Vector2f c = Closest(p);
        return std::hypot(p.x - c.x, p.y - c.y);
    }
};

// The first time in 0 ... 1 at which a point moving from p along d comes within reach of the box,
// or -1: the flat sides moved out by reach, then the circles of that radius about the corners.
float FirstReach(const AxisBox& box, const Vector2f& p, const Vector2f& d, float reach)
{
    if (box.Distance(p) <= reach)
        return 0.0f;
    float best = 2.0f;
    const auto side = [&](float start, float speed, float plane, float lo, float hi, float otherStart, float otherSpeed) {
        if (speed == 0.0f)
            return;
        const float t = (plane - start) / speed;
        const float other = otherStart + otherSpeed * t;
        if (t >= 0.0f && t <= 1.0f && other >= lo && other <= hi)
            best = std::min(best, t);
    };
    side(p.x, d.x, box.minX - reach, box.minY, box.maxY, p.y, d.y);
    side(p.x, d.x, box.maxX + reach, box.minY, box.maxY, p.y, d.y);
    side(p.y, d.y, box.minY - reach, box.minX, box.maxX, p.x, d.x);
    side(p.y, d.y, box.maxY + reach, box.minX, box.maxX, p.x, d.x);
    for (const Vector2f corner : {Vector2f(box.minX, box.minY), Vector2f(box.maxX, box.minY),
                                  Vector2f(box.minX, box.maxY), Vector2f(box.maxX, box.maxY)})
    {
        const float fx = p.x - corner.x, fy = p.y - corner.y;
        const float a = d.x * d.x + d.y * d.y, b = 2 * (fx * d.x + fy * d.y), c = fx * fx + fy * fy - reach * reach;
        const float disc = b * b - 4 * a * c;
        if (a > 0.0f && disc >= 0.0f)
        {
            const float t = (-b - std::sqrt(disc)) / (2 * a);
            if (t >= 0.0f && t <= 1.0f)
                best = std::min(best, t);
        }
    }
    return best <= 1.0f ? best : -1.0f;
}

// The nearest distance to the box along the whole path (sampled finely; for choosing paths that
// are clear hits or clear misses only).
float NearestApproach(const AxisBox& box, const Vector2f& p, const Vector2f& d)
{
    float nearest = box.Distance(p);
    for (int i = 1; i <= 2000; ++i)
    {
        const float t = static_cast<float>(i) / 2000.0f;
        nearest = std::min(nearest, box.Distance(Vector2f(p.x + d.x * t, p.y + d.y * t)));
    }
    return nearest;
}

struct Lcg
{
    uint32_t state = 12345u;
    float Next()   // 0 ... 1
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

class ParticleQuery2DTest : public Physics2DSceneTest
{
public:
    BoxCollider2D& Box(const Vector3f& centre, const Vector2f& size, std::initializer_list<const char*> components = {"BoxCollider2D"})
    {
        GameObject& go = Make("Box", components, centre);
        BoxOf(go).SetSize(size);
        return BoxOf(go);
    }
    static void Put(ParticleBlock2D& block, int i, int32_t index, const Vector2f& from, const Vector2f& to, float radius)
    {
        block.index[i] = index;
        block.previousX[i] = from.x;
        block.previousY[i] = from.y;
        block.previousZ[i] = 0.5f;
        block.currentX[i] = to.x;
        block.currentY[i] = to.y;
        block.currentZ[i] = 0.5f;
        block.radius[i] = radius;
    }
};

TEST_F(ParticleQuery2DTest, AThousandParticlesHitTheBoxesWhereTheSweptCirclesFirstReachThem)
{
    struct Target
    {
        Vector2f centre, size;
        bool onBody;
    };
    const Target targets[] = {{{0, 0}, {2, 1}, true}, {{10, 0}, {1, 3}, false}, {{0, 10}, {3, 3}, false}, {{10, 10}, {1, 1}, true}};
    std::vector<BoxCollider2D*> boxes;
    std::vector<AxisBox> shapes;
    for (const Target& target : targets)
    {
        BoxCollider2D& box = target.onBody ? Box(Vector3f(target.centre.x, target.centre.y, 0), target.size,
                                                 {"Rigidbody2D", "BoxCollider2D"})
                                           : Box(Vector3f(target.centre.x, target.centre.y, 0), target.size);
        if (target.onBody)
            BodyOf(box.GetGameObject()).SetBodyType(kRigidbodyType2DKinematic);
        boxes.push_back(&box);
        // The polygon is the box itself, with Box2D's skin around it.
        shapes.push_back(AxisBox{target.centre.x - target.size.x / 2, target.centre.y - target.size.y / 2,
                                 target.centre.x + target.size.x / 2, target.centre.y + target.size.y / 2});
    }

    constexpr int kCount = 1000;
    std::vector<ParticleBlock2D> blocks(kCount / 4 + 1);
    struct Expected
    {
        int box = -1;
        float t = 0, reach = 0;
        Vector2f from, travel;
    };
    std::vector<Expected> expected(kCount);
    Lcg random;
    for (int k = 0; k < kCount; ++k)
    {
        const int which = k % 4;
        const Target& target = targets[which];
        const float radius = k % 50 == 7 ? 0.0001f : 0.05f + 0.3f * random.Next();
        // The smallest particles take paths as a particle of radius 0.1 would, so that many of
        // them cross a box.
        const float reach = std::max(radius, 0.1f * static_cast<float>(radius <= 0.0001f)) + kSkin - kImpactInset;
        Vector2f from, to;
        float nearest = 0.0f;
        do
        {
            const float angle = 6.2831853f * random.Next();
            const float away = 2.5f + 2.0f * random.Next();
            from = Vector2f(target.centre.x + away * std::cos(angle), target.centre.y + away * std::sin(angle));
            const Vector2f aim(target.centre.x + (random.Next() - 0.5f) * (target.size.x + 1.6f),
                               target.centre.y + (random.Next() - 0.5f) * (target.size.y + 1.6f));
            const float length = 0.5f + 1.2f * random.Next();   // of the way to the aim
            to = Vector2f(from.x + (aim.x - from.x) * length, from.y + (aim.y - from.y) * length);
            nearest = NearestApproach(shapes[which], from, to - from);
        } while (std::fabs(nearest - reach) < 0.02f || shapes[which].Distance(from) < reach + 0.05f ||
                 std::fabs(shapes[which].Distance(to) - reach) < 0.02f);
        Put(blocks[static_cast<size_t>(k / 4)], k % 4, k, from, to, radius);
        expected[static_cast<size_t>(k)].from = from;
        expected[static_cast<size_t>(k)].travel = to - from;
        if (radius > 0.0001f && nearest < reach)
        {
            expected[static_cast<size_t>(k)].box = which;
            expected[static_cast<size_t>(k)].t = FirstReach(shapes[which], from, to - from, reach);
            expected[static_cast<size_t>(k)].reach = reach;
        }
    }
    // A last block past the particle count, straight through a box: never read.
    for (int i = 0; i < 4; ++i)
        Put(blocks.back(), i, kCount + i, Vector2f(-3, 0), Vector2f(3, 0), 0.2f);

    std::vector<ParticleCollision2D> records;
    GetIPhysics2D()->IntersectParticles(blocks.data(), blocks.size(), kCount, records, ~0, 64);

    size_t next = 0;
    int hits = 0;
    for (int k = 0; k < kCount; ++k)
    {
        const Expected& e = expected[static_cast<size_t>(k)];
        SCOPED_TRACE(testing::Message() << "particle " << k);
        if (e.box < 0)
        {
            if (next < records.size())
            {
                EXPECT_NE(records[next].particleIndex, k);
            }
            continue;
        }
        ++hits;
        ASSERT_LT(next, records.size());
        const ParticleCollision2D& r = records[next++];
        ASSERT_EQ(r.particleIndex, k);
        const BoxCollider2D& box = *boxes[static_cast<size_t>(e.box)];
        EXPECT_EQ(r.colliderID, box.GetInstanceID());
        EXPECT_EQ(r.bodyID, targets[e.box].onBody ? BodyOf(box.GetGameObject()).GetInstanceID() : box.GetInstanceID());
        EXPECT_EQ(r.start.x, e.from.x);
        EXPECT_EQ(r.contactZ, 0.5f);
        const float length = std::hypot(e.travel.x, e.travel.y);
        EXPECT_NEAR(r.direction.x, e.travel.x / length, 1e-5f);
        EXPECT_NEAR(r.direction.y, e.travel.y / length, 1e-5f);
        // Where the circle first reaches the box, pushed out along the normal at that point.
        const Vector2f at(e.from.x + e.travel.x * e.t, e.from.y + e.travel.y * e.t);
        const Vector2f closest = shapes[static_cast<size_t>(e.box)].Closest(at);
        const float gap = std::hypot(at.x - closest.x, at.y - closest.y);
        const Vector2f normal((at.x - closest.x) / gap, (at.y - closest.y) / gap);
        // The time of impact stops within a quarter slop of its target distance, which along a
        // slanted path moves the contact a few times that; about a corner the normal turns with it.
        constexpr float kAlongPath = 0.005f;
        EXPECT_NEAR(shapes[static_cast<size_t>(e.box)].Distance(r.contact), e.reach + kPushOut, 0.0015f);
        EXPECT_NEAR(r.contact.x, at.x + normal.x * kPushOut, kAlongPath);
        EXPECT_NEAR(r.contact.y, at.y + normal.y * kPushOut, kAlongPath);
        EXPECT_NEAR(r.normal.x, normal.x, kAlongPath / gap);
        EXPECT_NEAR(r.normal.y, normal.y, kAlongPath / gap);
        EXPECT_EQ(r.normal.z, 0.0f);
    }
    EXPECT_EQ(next, records.size());
    EXPECT_GT(hits, 300);   // the table exercises hits as well as misses
    EXPECT_LT(hits, 900);
}

TEST_F(ParticleQuery2DTest, TriggersLayersCapacityAndParticlesStartingInside)
{
    BoxCollider2D& solid = Box(Vector3f(0, 0, 0), Vector2f(1, 1));
    BoxCollider2D& trigger = Box(Vector3f(0, 5, 0), Vector2f(1, 1));
    trigger.SetIsTrigger(true);
    BoxCollider2D& layered = Box(Vector3f(0, 10, 0), Vector2f(1, 1));
    layered.GetGameObject().SetLayer(5);
    // Each particle falls onto one box from 1.5 above it; the last starts inside the solid box.
    ParticleBlock2D block{};
    Put(block, 0, 0, Vector2f(0, 1.5f), Vector2f(0, 0), 0.1f);
    Put(block, 1, 1, Vector2f(0, 6.5f), Vector2f(0, 5), 0.1f);
    Put(block, 2, 2, Vector2f(0, 11.5f), Vector2f(0, 10), 0.1f);
    Put(block, 3, 3, Vector2f(0.3f, 0.3f), Vector2f(0.3f, 0.2f), 0.1f);
    struct Case
    {
        const char* name;
        bool hitTriggers;
        int32_t layerMask;
        std::vector<int32_t> hitIDs;   // by particle, 0: none
    };
    const Case cases[] = {
        {"triggers off", false, ~0, {solid.GetInstanceID(), 0, layered.GetInstanceID(), solid.GetInstanceID()}},
        {"triggers on", true, ~0, {solid.GetInstanceID(), trigger.GetInstanceID(), layered.GetInstanceID(), solid.GetInstanceID()}},
        {"layer 5 masked out", true, ~(1 << 5), {solid.GetInstanceID(), trigger.GetInstanceID(), 0, solid.GetInstanceID()}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        settings->SetQueriesHitTriggers(c.hitTriggers);
        std::vector<ParticleCollision2D> records;
        GetIPhysics2D()->IntersectParticles(&block, 1, 4, records, c.layerMask, 16);
        std::vector<int32_t> hitIDs(4, 0);
        for (const ParticleCollision2D& r : records)
            hitIDs[static_cast<size_t>(r.particleIndex)] = r.colliderID;
        EXPECT_EQ(hitIDs, c.hitIDs);
        // Inside at the start: the impact is at once, and the push-out never exceeds the largest
        // linear correction.
        ASSERT_FALSE(records.empty());
        const ParticleCollision2D& inside = records.back();
        ASSERT_EQ(inside.particleIndex, 3);
        EXPECT_LE(std::hypot(inside.contact.x - 0.3f, inside.contact.y - 0.3f), settings->GetMaxLinearCorrection() + 1e-6f);
    }
    // Nothing with no room; with room for one fixture only the first the broad phase gives.
    std::vector<ParticleCollision2D> records;
    GetIPhysics2D()->IntersectParticles(&block, 1, 4, records, ~0, 0);
    EXPECT_TRUE(records.empty());
    GetIPhysics2D()->IntersectParticles(&block, 1, 4, records, ~0, 1);
    EXPECT_LE(records.size(), 2u);
    EXPECT_FALSE(records.empty());
}

TEST_F(ParticleQuery2DTest, TheTriggerTestFlagsPathsThatCrossOrStartInsideTheColliders)
{
    BoxCollider2D& box = Box(Vector3f(0, 0, 0), Vector2f(1, 1));
    BoxCollider2D& other = Box(Vector3f(5, 0, 0), Vector2f(1, 1));
    TriggerParticleBlock2D block{};
    const struct
    {
        Vector2f from, to;
        int32_t touched;
    } paths[] = {
        {{-2, 0}, {2, 0}, 1},          // through, both ends outside
        {{0.2f, 0.2f}, {0.3f, 0.2f}, 1},   // inside
        {{-2, 0.8f}, {2, 0.8f}, 0},    // past; a radius would not matter
        {{-2, 0}, {-1, 0}, 0},         // stops short
    };
    for (int i = 0; i < 4; ++i)
        Put(block.particles, i, i, paths[i].from, paths[i].to, 5.0f);
    // The ids: a game object, a destroyed one, a component; only loaded objects count.
    GameObject& gone = Make("Gone", {"BoxCollider2D"}, Vector3f(20, 0, 0));
    const int32_t goneID = gone.GetInstanceID();
    DestroyGameObjectHierarchy(gone);
    const int32_t ids[] = {other.GetGameObject().GetInstanceID(), goneID, box.GetInstanceID()};
    Collider2D* colliders[3] = {};
    ASSERT_EQ(GetIPhysics2D()->GetCollidersFromInstanceIDs(ids, colliders, 3), 2);
    EXPECT_EQ(colliders[0], &other);
    EXPECT_EQ(colliders[1], &box);
    GetIPhysics2D()->TestParticlesInColliders(&block, 1, colliders, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(block.touched[i], paths[i].touched) << i;
}
}  // namespace

// Box2D's time of impact and distance keep process-wide counters (exported with the library).
extern int32_t b2_toiCalls;

TEST_F(ParticleQuery2DTest, QueriesFromSeveralThreadsAtOnceAnswerAsOneAloneAndCountEveryImpactTest)
{
    // The particle systems' update jobs query from several workers at once: each thread gets the
    // records one query alone gives, and Box2D's counters lose no update (its time of impact is
    // not safe to run on two threads at once).
    Box(Vector3f(0, 0, 0), Vector2f(4, 1));
    std::vector<ParticleBlock2D> blocks(64);
    for (int k = 0; k < 256; ++k)
    {
        const float x = -1.9f + 3.8f * static_cast<float>(k) / 255.0f;
        Put(blocks[static_cast<size_t>(k / 4)], k % 4, k, Vector2f(x, 2), Vector2f(x, 0), 0.1f);
    }
    std::vector<ParticleCollision2D> alone;
    const int32_t before = b2_toiCalls;
    GetIPhysics2D()->IntersectParticles(blocks.data(), blocks.size(), 256, alone, ~0, 16);
    const int32_t perQuery = b2_toiCalls - before;
    ASSERT_EQ(alone.size(), 256u);
    ASSERT_GT(perQuery, 0);

    constexpr int kThreads = 4, kQueries = 150;
    std::vector<int> mismatches(kThreads, 0);
    const int32_t start = b2_toiCalls;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int q = 0; q < kQueries; ++q)
            {
                std::vector<ParticleCollision2D> records;
                GetIPhysics2D()->IntersectParticles(blocks.data(), blocks.size(), 256, records, ~0, 16);
                bool same = records.size() == alone.size();
                for (size_t i = 0; same && i < records.size(); ++i)
                    same = records[i].particleIndex == alone[i].particleIndex && records[i].contact == alone[i].contact &&
                           records[i].normal == alone[i].normal && records[i].colliderID == alone[i].colliderID;
                mismatches[static_cast<size_t>(t)] += same ? 0 : 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
    EXPECT_EQ(b2_toiCalls - start, perQuery * kThreads * kQueries);
}

// Older stored forms of the 2D body and box collider, and stored values a reader keeps as read
// until CheckConsistency repairs them.
#include <cmath>

#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"

namespace
{
using StoredForms2DTest = Physics2DSceneTest;

// Rigidbody2D as stored up to version 3: a kinematic switch instead of the body type, and (up to
// version 1) a fixed-angle switch instead of the rotation constraint.
struct StoredBody
{
    // The version decides both the number announced and the fields that follow, so one struct
    // stands for several old layouts. The fixed-angle switch exists only up to version 1, and
    // setting it for a later version has no effect.
    int version = 1;
    bool fixedAngle = false;
    bool isKinematic = false;
    float mass = 1.0f;
    static const char* GetTypeString() { return "Rigidbody2D"; }
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(version);
        t.Transfer(mass, "m_Mass");
        if (version <= 1)
            t.Transfer(fixedAngle, "m_FixedAngle");
        t.Transfer(isKinematic, "m_IsKinematic");
        // The switches are single bytes, so the layout is padded after them as the stored form
        // requires.
        t.Align();
    }
};

TEST_F(StoredForms2DTest, OlderBodiesReadTheirKinematicAndFixedAngleSwitches)
{
    struct Case
    {
        int version;
        bool fixedAngle, isKinematic;
        int32_t expectedBodyType, expectedConstraints;
    };
    const Case cases[] = {
        {1, true, true, kRigidbodyType2DKinematic, kRigidbody2DFreezeRotation},
        {1, false, false, kRigidbodyType2DDynamic, 0},
        {3, false, true, kRigidbodyType2DKinematic, 0},
        {3, false, false, kRigidbodyType2DDynamic, 0},
    };
    for (const Case& c : cases)
    {
        auto* body = Object::Produce<Rigidbody2D>();
        body->Reset();
        // The body starts as static, a type that neither state of the switch produces. A result of
        // dynamic therefore proves that a switch read as false was applied and that the earlier
        // type was not simply left alone.
        body->SetBodyType(kRigidbodyType2DStatic);
        StoredBody stored;
        stored.version = c.version;
        stored.fixedAngle = c.fixedAngle;
        stored.isKinematic = c.isKinematic;
        // The mass differs from the struct's own default of 1, so a mass that was not read would
        // show.
        stored.mass = 2.5f;
        ASSERT_TRUE(ReadOlderLayout(stored, *body));
        EXPECT_EQ(body->GetBodyType(), c.expectedBodyType) << c.version << c.isKinematic;
        EXPECT_EQ(body->GetConstraints(), c.expectedConstraints) << c.version << c.fixedAngle;
        EXPECT_FLOAT_EQ(body->GetMass(), 2.5f);
        Object::Delete(body);
    }
}

// BoxCollider2D as stored in version 1: the offset was "m_Center".
struct StoredBoxV1
{
    // The fields go out under the old name for the offset and the unchanged name for the size. The
    // type string has to match the real collider's.
    Vector2f center = Vector2f(0, 0);
    Vector2f size = Vector2f(1, 1);
    static const char* GetTypeString() { return "BoxCollider2D"; }
    template <class T>
    void Transfer(T& t)
    {
        t.SetVersion(1);
        t.Transfer(center, "m_Center");
        t.Transfer(size, "m_Size");
    }
};

TEST_F(StoredForms2DTest, AVersionOneBoxReadsItsCentreAsTheOffsetAndRepairsNonFiniteValues)
{
    struct Case
    {
        Vector2f center, size;
        Vector2f expectedOffset, expectedSize;
    };
    // One non-finite component discards the whole vector: (NAN, 1) becomes (0, 0) and (INFINITY,
    // 4) becomes (1, 1). Finite sizes that are too small are raised for each component instead, so
    // (-2, 0) becomes (1e-4, 1e-4).
    const Case cases[] = {
        {Vector2f(0.5f, -2), Vector2f(3, 4), Vector2f(0.5f, -2), Vector2f(3, 4)},
        {Vector2f(NAN, 1), Vector2f(INFINITY, 4), Vector2f(0, 0), Vector2f(1, 1)},
        {Vector2f(1, -INFINITY), Vector2f(-2, 0), Vector2f(0, 0), Vector2f(1e-4f, 1e-4f)},
    };
    for (const Case& c : cases)
    {
        auto* box = Object::Produce<BoxCollider2D>();
        box->Reset();
        StoredBoxV1 stored;
        stored.center = c.center;
        stored.size = c.size;
        ASSERT_TRUE(ReadOlderLayout(stored, *box));
        // Reading keeps the bad values as they are, so the repaired ones can be expected only
        // after this call.
        box->CheckConsistency();
        EXPECT_EQ(box->GetOffset(), c.expectedOffset);
        EXPECT_EQ(box->GetSize(), c.expectedSize);
        Object::Delete(box);
    }
}
}  // namespace

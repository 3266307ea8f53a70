// Older records of the collision and sub-emitter modules read into the current fields.
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
using ParticleOlderModuleRecordTest = ParticleTest;

// A system record holding only an older collision or sub-emitter module.
struct OlderWorldModules
{
    // Written as the version of the collision record, and it also decides whether that record
    // carries a dampen float at all.
    int collisionVersion = 3;
    int32_t collisionType = 0;
    float dampen = 0.25f;
    int32_t deathChild = 0;  // instance id for "subEmitterDeath" (0: none)
    static const char* GetTypeString() { return "ParticleSystem"; }

    struct Collision
    {
        // Borrowed: the nested record keeps no values of its own and reads them from the outer
        // layout, which must outlive the transfer.
        OlderWorldModules* owner;
        static const char* GetTypeString() { return "CollisionModule"; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(owner->collisionVersion);
            // Written as true so that the test can tell from the target's module that the record
            // was really read.
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            // Pads after the single-byte flag, so the next field starts where an aligned record
            // has it.
            transfer.Align();
            transfer.Transfer(owner->collisionType, "type");
            float radius = 0.5f;
            transfer.Transfer(radius, "radiusScale");
            // Only version 1 holds the plain float. For later versions nothing is written, and the
            // 0.25 in the layout must not reach the target.
            if (owner->collisionVersion <= 1)
                transfer.Transfer(owner->dampen, "dampen");
        }
    };
    struct Sub
    {
        OlderWorldModules* owner;
        static const char* GetTypeString() { return "SubModule"; }
        template <class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(1);
            bool enabled = true;
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            PPtr<ParticleSystem> death;
            // Id 0 leaves the reference empty. Any other id is looked up among the live objects,
            // and the cast gives null if the object is not a particle system.
            if (owner->deathChild != 0)
                death = dynamic_cast<ParticleSystem*>(Object::IDToPointer(owner->deathChild));
            transfer.Transfer(death, "subEmitterDeath");
        }
    };

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(5);
        Collision collision{this};
        transfer.Transfer(collision, "CollisionModule");
        Sub sub{this};
        transfer.Transfer(sub, "SubModule");
    }
};

TEST_F(ParticleOlderModuleRecordTest, OlderCollisionRecordsTakeTheirFloatsAndSmallerWorldRadii)
{
    // The layout always holds dampen 0.25 and radius 0.5. Only the version 1 row gets the 0.25
    // back, and only version 2 with type 1 has its radius replaced by 0.01; the same type at
    // version 3 keeps 0.5.
    const struct
    {
        int version;
        int32_t type;
        float dampen, radiusScale;
    } cases[] = {
        {1, 0, 0.25f, 0.5f},  // the float becomes the curve's constant
        {2, 1, 0.0f, 0.01f},  // world collision in 3D then took a smaller radius
        {2, 0, 0.0f, 0.5f},
        {3, 1, 0.0f, 0.5f},
    };
    for (const auto& c : cases)
    {
        // A new target for each row, so that no value read by an earlier row can satisfy this one.
        ParticleSystem* target = MakeSystem();
        OlderWorldModules layout;
        layout.collisionVersion = c.version;
        layout.collisionType = c.type;
        ASSERT_TRUE(ReadOlderLayout(layout, *target)) << c.version;
        const CollisionModule& collision = target->GetModules().collision;
        EXPECT_TRUE(collision.enabled);
        EXPECT_EQ(collision.dampen.GetMode(), kMinMaxConstant);
        EXPECT_EQ(collision.dampen.scalar, c.dampen) << c.version;
        EXPECT_EQ(collision.radiusScale, c.radiusScale) << c.version << " " << c.type;
    }
}

TEST_F(ParticleOlderModuleRecordTest, AnOlderDeathReferenceBecomesOneDeathElement)
{
    ParticleSystem* child = MakeSystem("Child");
    // The first pass reads a real reference, the second an empty one. Both must end with exactly
    // one list element.
    for (int32_t death : {child->GetInstanceID(), 0})
    {
        ParticleSystem* target = MakeSystem();
        OlderWorldModules layout;
        layout.deathChild = death;
        ASSERT_TRUE(ReadOlderLayout(layout, *target));
        const dynamic_array<SubEmitterData>& list = target->GetModules().sub.subEmitters;
        // Has to stop the test on a wrong size, since element 0 is read right after it.
        ASSERT_EQ(list.size(), 1u);
        // Without any reference one empty birth element stands in.
        EXPECT_EQ(list[0].emitter.GetInstanceID(), death);
        // Type 2 is the death element and 0 the birth element.
        EXPECT_EQ(list[0].type, death != 0 ? 2 : 0);
        EXPECT_EQ(list[0].properties, 0);
    }
}
}  // namespace

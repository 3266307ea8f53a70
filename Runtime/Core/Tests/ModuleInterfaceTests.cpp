/*
 * Checks the global module interface slots and the box test that compares an array of boxes with
 * four at once. Each slot is driven through its getter and setter by one shared template, which
 * leaves it empty again. The overlap cases run singly first, then as an array whose length decides
 * whether the hit is seen.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Math/BoxOverlap.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"

namespace
{
// The slots only have to hold an address, so two local bytes stand in for interfaces and are never
// used as objects. The final clear matters: the slot would otherwise keep a pointer into this dead
// stack frame.
template <class T>
void CheckSlot(T* (*get)(), void (*set)(T*))
{
    EXPECT_EQ(nullptr, get());
    alignas(8) char first = 0, second = 0;
    set(reinterpret_cast<T*>(&first));
    set(reinterpret_cast<T*>(&second));
    EXPECT_EQ(reinterpret_cast<T*>(&second), get());
    set(nullptr);
    EXPECT_EQ(nullptr, get());
}

TEST(ModuleInterfaces, SlotsStartEmptyKeepTheLastValueAndClear)
{
    CheckSlot(&GetIAnimation, &SetIAnimation);
    CheckSlot(&GetIAnimationStateNetworkProvider, &SetIAnimationStateNetworkProvider);
    CheckSlot(&GetIAudio, &SetIAudio);
    CheckSlot(&GetIEnlighten, &SetIEnlighten);
    CheckSlot(&GetIMGUIModule, &SetIMGUIModule);
    CheckSlot(&GetIParticleSystem, &SetIParticleSystem);
    CheckSlot(&GetIPhysics, &SetIPhysics);
    CheckSlot(&GetIPhysics2D, &SetIPhysics2D);
    CheckSlot(&GetRaycastInterface, &SetRaycastInterface);
}

// Four unit boxes (extent 1) centred at x = 0, 10, 20, 30 on the x axis.
FourBoxes RowOfBoxes()
{
    // The braces zero every field, which leaves all y and z centres at 0.
    FourBoxes four{};
    for (int k = 0; k < 4; ++k)
    {
        four.centerX[k] = 10.0f * k;
        four.extentX[k] = four.extentY[k] = four.extentZ[k] = 1.0f;
    }
    return four;
}

TEST(BoxOverlap, FourWideTestMatchesTheOverlapRule)
{
    const FourBoxes four = RowOfBoxes();
    // Touching counts as overlap: 22.5 - 1.5 = 21 is exactly the far face of box 2 (20 + 1). At
    // -2.001 the near face is -1.001, just short of box 0 at -1.
    const struct
    {
        const char* what;
        AABB box;
        bool overlaps;
    } cases[] = {
        {"touches box 2 on a face", AABB(Vector3f(22.5f, 0, 0), Vector3f(1.5f, 1, 1)), true},
        {"inside box 3", AABB(Vector3f(30, 0.5f, -0.5f), Vector3f(0.1f, 0.1f, 0.1f)), true},
        {"between boxes", AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), false},
        {"overlaps box 1 on x and y only", AABB(Vector3f(10, 0, 5), Vector3f(1, 1, 1)), false},
        {"negative side touches box 0", AABB(Vector3f(-2, -2, -2), Vector3f(1, 1, 1)), true},
        {"just past box 0", AABB(Vector3f(-2.001f, 0, 0), Vector3f(1, 1, 1)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.overlaps, IntersectAnyAABBWithFourBoxes(four, &c.box, 1)) << c.what;

    // A count of 0 answers false without needing an array.
    EXPECT_FALSE(IntersectAnyAABBWithFourBoxes(four, nullptr, 0));
    // Any record of the array may hit.
    const AABB array[] = {cases[2].box, cases[3].box, cases[1].box};
    // The first two records miss and the third hits, so a count of 3 finds it and a count of 2
    // must not look that far.
    EXPECT_TRUE(IntersectAnyAABBWithFourBoxes(four, array, 3));
    EXPECT_FALSE(IntersectAnyAABBWithFourBoxes(four, array, 2));
}
}  // namespace

// The shipped player's class list: the player's classes with the concrete older emitter and its
// companions over them, registered by the player's own start-up call.
#include <gtest/gtest.h>

#include <string>

#include "Classes/ShellClasses.h"
#include "Runtime/Objects/ClassType.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"

TEST(ShellClasses, ThePlayersStartUpRegistersTheConcreteOlderEmitterAndItsCompanionsOverItsOwnClasses)
{
    TypeRegistryStartup();
    InstallShellClasses();
    RegisterPlayerClasses(*GetTypeRegistry());
    InitializeTypes(*GetTypeRegistry());

    const ClassType* component = FindTypeByName("Component");
    const ClassType* abstractEmitter = FindTypeByClassID(88);
    ASSERT_NE(component, nullptr);
    ASSERT_NE(abstractEmitter, nullptr);
    struct Row
    {
        ClassID id;
        const char* name;
        const ClassType* base;
    };
    const Row rows[] = {{kShellPointParticleEmitterClassID, "PointParticleEmitter", abstractEmitter},
                        {kShellLegacyParticleAnimatorClassID, "LegacyParticleAnimator", component},
                        {kShellLegacyParticleColliderClassID, "LegacyParticleCollider", component}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const ClassType* type = FindTypeByClassID(row.id);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(std::string(type->className), row.name);
        EXPECT_EQ(FindTypeByName(row.name), type);
        // Made from content: a factory, concrete, under its base in the numbered tree.
        EXPECT_NE(type->factory, nullptr);
        EXPECT_FALSE(type->isAbstract);
        EXPECT_TRUE(type->IsDerivedFrom(row.base));
    }
    // The player's own classes are all still there under their ids.
    for (int32_t i = 0; i < kPlayerClassCount; ++i)
    {
        const ClassType* type = FindTypeByClassID(GetPlayerClassEntries()[i].classID);
        ASSERT_NE(type, nullptr) << GetPlayerClassEntries()[i].className;
        EXPECT_EQ(std::string(type->className), GetPlayerClassEntries()[i].className);
    }

    SetPlayerClassListExtension(nullptr);
    TypeRegistryCleanup();
}

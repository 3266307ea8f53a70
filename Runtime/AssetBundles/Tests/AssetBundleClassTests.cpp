// The player's class list registers the asset bundle through the registration the shell sets.
#include <gtest/gtest.h>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Player/Tests/PlayerObjectModel.h"

namespace
{
TEST(AssetBundleClass, RegisteredFromTheListUntilTheShellSetsItsRegistration)
{
    struct Case
    {
        PlayerClassRegistrationFunction registration;
        bool fromTheClass;
    };
    // The order null, set, null shows that the registration is taken anew at each start of the
    // object model: the third start has to give the type without a factory again, although the
    // second had the class's own.
    const Case cases[] = {{nullptr, false}, {&AssetBundle::MakeRegistration, true}, {nullptr, false}};
    for (const Case& c : cases)
    {
        SetAssetBundleClassRegistration(c.registration);
        StartPlayerObjectModel();
        const ClassType* type = FindTypeByName("AssetBundle");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->classID, 142);
        EXPECT_EQ(FindTypeByName("NamedObject"), type->base);
        EXPECT_EQ(type == AssetBundle::GetClassTypeStatic(), c.fromTheClass);
        EXPECT_EQ(type->factory != nullptr, c.fromTheClass);
        if (c.fromTheClass)
        {
            // An object is made only in the run whose type has a factory, and it is deleted before
            // the object model is stopped.
            AssetBundle* bundle = Object::Produce<AssetBundle>();
            ASSERT_NE(bundle, nullptr);
            EXPECT_EQ(bundle->GetClassID(), 142);
            Object::Delete(bundle);
        }
        StopPlayerObjectModel();
    }
}
}  // namespace

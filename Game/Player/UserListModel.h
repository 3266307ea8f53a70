#pragma once
// The list model of the user screens: the profile's reset drops the object it refers to.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"

namespace Game
{
class UserListModel final : public LazySingleton<UserListModel>
{
public:
    System::Object* reference = nullptr;
    void SetReference(System::Object* value) { reference = value; }
    CV_CLASS(UserListModel, LazySingleton<UserListModel>, CV_NONSERIALIZED(reference));
};
}  // namespace Game

/*
 * Links users to a motion by instance id and passes messages to them: AddUser and RemoveUser edit
 * m_Users, NotifyUsers hands that list to NotifyUserList, and MainThreadCleanup frees it before
 * the base class cleans up.
 */
#include "Runtime/LegacyAnimation/Motion.h"

#include <algorithm>

#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(Motion)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(Motion)

void Motion::AddUser(Object& user)
{
    const int32_t id = user.GetInstanceID();
    if (std::find(m_Users.begin(), m_Users.end(), id) == m_Users.end())
        m_Users.push_back(id);
}

void Motion::RemoveUser(Object& user)
{
    const int32_t id = user.GetInstanceID();
    for (size_t i = 0; i < m_Users.size(); ++i)
        if (m_Users[i] == id)
        {
            m_Users.erase(m_Users.begin() + i);
            // Stopping at the first match is enough because AddUser keeps ids unique.
            return;
        }
}

void Motion::NotifyUsers(const MessageIdentifier& message)
{
    NotifyUserList(m_Users, message);
}

void Motion::MainThreadCleanup()
{
    m_Users.clear_dealloc();
    Super::MainThreadCleanup();
}

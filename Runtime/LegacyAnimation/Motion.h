#pragma once
// Motion (class 207, abstract): what controllers and blend trees play, the base of AnimationClip.
// It keeps the objects that depend on it (its users: controllers, override controllers) and
// sends them "OnDidModifyMotion" when it changes and "OnDidDeleteMotion" when it goes away.
//
// Users are kept by instance id, each once; a user that no longer exists is skipped. The list is
// the motion's own (users are added and removed by the users' code on the main thread).
#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/NamedObject.h"

struct MessageIdentifier;

class Motion : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(Motion, NamedObject)
public:
    Motion(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Users(label) {}

    // What a motion's players ask of it; every motion class answers them (the class is
    // registered abstract: these neutral answers are never a real motion's).
    virtual float GetAverageDuration() { return 0.0f; }
    virtual float GetAverageAngularSpeed() { return 0.0f; }
    virtual Vector3f GetAverageSpeed() { return Vector3f(0.0f, 0.0f, 0.0f); }
    virtual float GetApparentSpeed() { return 0.0f; }
    virtual bool IsHumanMotion() { return false; }
    virtual bool IsLooping() { return false; }
    virtual bool IsLegacy() { return false; }

    // Links a user (once); RemoveUser unlinks it.
    void AddUser(Object& user);
    void RemoveUser(Object& user);
    size_t GetUserCount() const { return m_Users.size(); }
    // Delivers the message to every user that handles it, the last added first (a user may
    // remove itself or others while it is told).
    void NotifyUsers(const MessageIdentifier& message);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

    // Empties the user list.
    void MainThreadCleanup() override;

private:
    dynamic_array<int32_t> m_Users;
};

#pragma once
// An operation that finishes later (a background load, a scene activation, an unload of unused
// assets): scripts see it as a managed AsyncOperation and may yield on it from a coroutine, which
// then resumes through the completion callback. The scripting core knows operations only through
// this base; the preload manager and the player areas derive the real ones.
//
// Operations are reference counted (ThreadSharedObject): whoever keeps one holds a reference.
#include <cstdint>

#include "Runtime/Core/Threads/ThreadSharedObject.h"

class Object;

class AsyncOperation : public ThreadSharedObject
{
public:
    // (bound object, user data); the clean-up takes the user data.
    using CompletionCallback = void (*)(Object* object, void* userData);
    using CleanupCallback = void (*)(void* userData);

    explicit AsyncOperation(MemoryLabel label = MemLabel::Manager) : ThreadSharedObject(label) {}

    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual int32_t GetPriority() const { return 0; }
    virtual void SetPriority(int32_t) {}
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    // Stores the callback record; boundInstanceID 0 when the callback is bound to no object.
    void SetCompletionCallback(CompletionCallback callback, int32_t boundInstanceID, void* userData,
                               CleanupCallback cleanup);
    // Calls the callback with the bound object when it (still) exists, then the clean-up; forgets both.
    void InvokeCompletionCallback();
    // Calls only the clean-up; forgets both.
    void CancelCompletionCallback();
    bool HasCompletionCallback() const { return m_Callback != nullptr; }
    void* GetCompletionUserData() const { return m_UserData; }

private:
    // Runs the clean-up, then clears the record.
    void ForgetCompletionCallback();

    CompletionCallback m_Callback = nullptr;
    CleanupCallback m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    int32_t m_BoundInstanceID = 0;
};

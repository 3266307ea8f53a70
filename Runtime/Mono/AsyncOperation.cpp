/*
 * Keeps one completion callback with its user data and clean-up; invoking or cancelling it runs
 * the clean-up and empties the record, so a second call does nothing.
 */
#include "Runtime/Mono/AsyncOperation.h"

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PPtr.h"

void AsyncOperation::ForgetCompletionCallback()
{
    if (m_Cleanup != nullptr)
        m_Cleanup(m_UserData);
    m_Callback = nullptr;
    m_Cleanup = nullptr;
    m_UserData = nullptr;
    m_BoundInstanceID = 0;
}

void AsyncOperation::SetCompletionCallback(CompletionCallback callback, int32_t boundInstanceID, void* userData,
                                           CleanupCallback cleanup)
{
    m_Callback = callback;
    m_BoundInstanceID = boundInstanceID;
    m_UserData = userData;
    m_Cleanup = cleanup;
}

void AsyncOperation::InvokeCompletionCallback()
{
    if (m_Callback == nullptr)
        return;
    // The object is looked up by id at completion, so one destroyed meanwhile gives null: the
    // callback is skipped, but the clean-up still runs.
    Object* object = m_BoundInstanceID != 0 ? PPtr<Object>::FromInstanceID(m_BoundInstanceID).Get() : nullptr;
    if (object != nullptr)
        m_Callback(object, m_UserData);
    ForgetCompletionCallback();
}

void AsyncOperation::CancelCompletionCallback()
{
    if (m_Callback == nullptr)
        return;
    ForgetCompletionCallback();
}

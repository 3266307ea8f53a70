// The native side of VexraEngine.Networking: the request, its handlers and their texts. Each
// managed object holds its native record in its first field; a handler holds a strong handle on
// its managed object while attached. Every entry but the creations and InternalDestroy raises
// System.NullReferenceException with the class's already-destroyed text when the record is gone.
#include <cstring>

#include "Bindings/AsyncOperationBindings.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
// Returned by reference so that the creations and the destroys write the field through it. The
// object must not be null here; RecordOf tests that first.
void*& RecordField(ScriptingObject* self)
{
    // Every class here keeps its record at byte 16 (asserted with the classes).
    return static_cast<VexraEngine::Networking::DownloadHandler*>(self)->m_Ptr;
}

// Null stands for a null managed object as well as for a record already given up. The cast from
// the untyped field checks nothing, so T has to fit the class that self really is.
template <class T>
T* RecordOf(ScriptingObject* self)
{
    return self != nullptr ? static_cast<T*>(RecordField(self)) : nullptr;
}

// For entries that can't work without a record. The dereference at the end relies on the raise not
// coming back.
template <class T>
T& GetRecord(ScriptingObject* self, const char* destroyedText)
{
    T* record = RecordOf<T>(self);
    if (record == nullptr)
        Scripting::RaiseNullReferenceException("%s", destroyedText);
    return *record;
}

VexraWebRequest& GetRequest(ScriptingObject* self)
{
    return GetRecord<VexraWebRequest>(self, "VexraWebRequest has already been destroyed");
}

// Gives the handler a strong handle on its managed object (a previous one is detached first).
template <class Handler>
void Attach(Handler& handler, ScriptingObject* managed)
{
    ScriptingGCHandle& handle = handler.GetManagedHandle();
    if (handle.kind != 0)
    {
        // The handler is told which object it loses while the handle still resolves; once the
        // handle is released there is nothing left to resolve.
        handler.DetachManagedObject(ScriptingGCHandle::Resolve(handle));
        ScriptingGCHandle::Release(handle);
    }
    // A null object means detach only, which is how DestroyHandler uses it.
    if (managed == nullptr)
        return;
    ScriptingGCHandle::AcquireStrong(handle, managed);
    handler.AttachManagedObject(managed);
}

// Gives up the managed object's side of a handler: first the strong handle, which would otherwise
// keep the managed object alive, then the field, then the one reference that the field stood for.
// A second call finds the field null and does nothing, so an explicit destroy followed by a
// finalizer releases once.
template <class Handler>
void DestroyHandler(ScriptingObject* self)
{
    Handler* handler = RecordOf<Handler>(self);
    if (handler == nullptr)
        return;
    Attach(*handler, nullptr);
    RecordField(self) = nullptr;
    handler->Release();
}

// Turns a request's native handler back into its managed object. No handler set gives null; a
// handler whose handle was released by DestroyHandler, while the request still points at it,
// raises the destroyed text instead.
template <class Handler>
ScriptingObject* ManagedHandler(Handler* handler, const char* destroyedText)
{
    if (handler == nullptr)
        return nullptr;
    ScriptingObject* managed = ScriptingGCHandle::Resolve(handler->GetManagedHandle());
    if (managed == nullptr)
        Scripting::RaiseNullReferenceException("%s", destroyedText);
    return managed;
}

// Setters call this after GetRequest and before they touch the request, so a refused change leaves
// it as it was.
void RequireModifiable(const VexraWebRequest& request, const char* text)
{
    if (!request.IsModifiable())
        Scripting::RaiseInvalidOperationException("%s", text);
}

// The received body: only once the content is complete (the transport may still be writing).
const DownloadHandler& GetBuffer(ScriptingObject* self)
{
    return GetRecord<DownloadHandler>(self, "DownloadHandlerBuffer has already been destroyed");
}
// Gives 0 while the download runs, when there is no data, and for a body above 2147483647 bytes,
// the largest length an int32_t can hold. A body of 2147483648 bytes is therefore logged and read
// as empty.
size_t CompleteSize(const DownloadHandler& handler)
{
    if (!handler.IsDone() || handler.GetData() == nullptr)
        return 0;
    // Kept in 64 bits until the limit is checked, so a huge size can't wrap into a small one.
    const uint64_t size = handler.GetDataSize();
    if (size > 0x7FFFFFFFu)
    {
        ErrorString("DownloadHandlerBuffer: the body is too large for a managed array");
        return 0;
    }
    return static_cast<size_t>(size);
}
}  // namespace

// --- VexraEngine.Networking.DownloadHandler and DownloadHandlerBuffer ------------------------------

void DownloadHandler_InternalCreateBuffer(ScriptingObject* self)
{
    // Nothing is released here: the reference made with the handler belongs to the field until
    // DestroyHandler gives it up.
    DownloadHandlerBuffer* handler = VEXRA_NEW(DownloadHandlerBuffer, MemLabel::WebRequest)();
    RecordField(self) = handler;
    Attach(*handler, self);
}

void DownloadHandler_InternalDestroy(ScriptingObject* self)
{
    DestroyHandler<DownloadHandler>(self);
}

// An unfinished or empty download gives an array of length 0, not null.
System::Array* DownloadHandlerBuffer_InternalGetData(ScriptingObject* self)
{
    const DownloadHandler& handler = GetBuffer(self);
    const size_t size = CompleteSize(handler);
    cv::Array<uint8_t>* bytes = cv::Array<uint8_t>::New(static_cast<int32_t>(size));
    if (size != 0)
        std::memcpy(bytes->Elements(), handler.GetData(), size);
    return bytes;
}

// The length is passed along with the bytes, so the body needs no terminating zero.
System::String* DownloadHandlerBuffer_InternalGetText(ScriptingObject* self)
{
    const DownloadHandler& handler = GetBuffer(self);
    const size_t size = CompleteSize(handler);
    return Scripting::NewStringWithLength(size != 0 ? reinterpret_cast<const char*>(handler.GetData()) : "", size);
}

// --- VexraEngine.Networking.UploadHandler and UploadHandlerRaw --------------------------------------

void UploadHandler_InternalDestroy(ScriptingObject* self)
{
    DestroyHandler<UploadHandler>(self);
}

// A null array still makes a handler, one with no bytes and length 0.
void UploadHandlerRaw_InternalCreateRaw(ScriptingObject* self, System::Array* data)
{
    const void* bytes = data != nullptr ? data->Data() : nullptr;
    const uint64_t length = data != nullptr ? static_cast<uint64_t>(data->Length()) : 0;
    UploadHandlerRaw* handler = VEXRA_NEW(UploadHandlerRaw, MemLabel::WebRequest)(bytes, length);
    RecordField(self) = handler;
    Attach(*handler, self);
}

// --- VexraEngine.Networking.VexraWebRequest ---------------------------------------------------------

void VexraWebRequest_InternalCreate(ScriptingObject* self)
{
    // On failure the message is logged and null is stored, so later calls on the object raise the
    // already-destroyed text.
    VexraWebRequest* request = CreateWebRequest();
    if (request == nullptr)
        ReportMessage("Unable to initialize VexraWebRequest", 0, __FILE__, __LINE__, kLogModeErrorWithFile, 0);
    RecordField(self) = request;
}

void VexraWebRequest_InternalDestroy(ScriptingObject* self)
{
    VexraWebRequest* request = RecordOf<VexraWebRequest>(self);
    if (request == nullptr)
        return;
    // Abort comes while the field's reference still holds the record; after the release it may be
    // gone.
    request->Abort();
    RecordField(self) = nullptr;
    request->Release();
}

// Starts the request and returns the operation a script waits on. The count goes to 2 before the
// begin, since a request that starts keeps its own reference. If the begin is refused it drops to
// 1, the managed handle's, and the operation is returned all the same.
ScriptingObject* VexraWebRequest_InternalBegin(ScriptingObject* self)
{
    VexraWebRequest& request = GetRequest(self);
    RequireModifiable(request, "VexraWebRequest has already been sent; cannot begin sending the request again");
    VexraWebRequestAsyncOperation* operation = VEXRA_NEW(VexraWebRequestAsyncOperation, MemLabel::WebRequest)(request);
    operation->Retain();   // one for the request, one for the managed handle
    if (BeginWebRequest(request, operation) != 0)
        operation->Release();   // never begun: the request keeps none
    ScriptingClassPtr klass =
        Scripting::FindClassInAssembly("VexraEngine.dll", "VexraEngine.Networking", "VexraWebRequestAsyncOperation");
    return NewAsyncOperationHandle(klass, operation);
}

void VexraWebRequest_InternalSetMethod(ScriptingObject* self, int32_t method)
{
    VexraWebRequest& request = GetRequest(self);
    RequireModifiable(request, "VexraWebRequest has already been sent and its request method can no longer be altered");
    request.SetMethod(method);
}

void VexraWebRequest_InternalSetCustomMethod(ScriptingObject* self, System::String* method)
{
    VexraWebRequest& request = GetRequest(self);
    RequireModifiable(request, "VexraWebRequest has already been sent and its request method can no longer be altered");
    request.SetCustomMethod(Scripting::StringToCoreString(method));
}

void VexraWebRequest_InternalSetUrl(ScriptingObject* self, System::String* url)
{
    VexraWebRequest& request = GetRequest(self);
    RequireModifiable(request, "VexraWebRequest has already been sent and its URL cannot be altered");
    request.SetUrl(Scripting::StringToCoreString(url));
}

// Gives 1 just for the state that ended with an error; a request not sent, or still running, gives
// 0.
int32_t VexraWebRequest_get_isError(ScriptingObject* self)
{
    return GetRequest(self).GetState() == kWebRequestDoneWithError ? 1 : 0;
}

ScriptingObject* VexraWebRequest_GetUploadHandler(ScriptingObject* self)
{
    return ManagedHandler(GetRequest(self).GetUploadHandler(), "UploadHandler has already been destroyed");
}

// A null handler, or one already destroyed, has no record, so either one clears the request's
// upload handler.
void VexraWebRequest_set_uploadHandler(ScriptingObject* self, ScriptingObject* handler)
{
    VexraWebRequest& request = GetRequest(self);
    RequireModifiable(request, "VexraWebRequest has already been sent; cannot modify the upload handler");
    request.SetUploadHandler(RecordOf<UploadHandler>(handler));
}

ScriptingObject* VexraWebRequest_GetDownloadHandler(ScriptingObject* self)
{
    return ManagedHandler(GetRequest(self).GetDownloadHandler(), "DownloadHandler has already been destroyed");
}

ScriptingObject* VexraWebRequest_get_downloadHandler(ScriptingObject* self)
{
    return VexraWebRequest_GetDownloadHandler(self);
}

// As with the upload handler, null or a destroyed handler clears the slot.
void VexraWebRequest_set_downloadHandler(ScriptingObject* self, ScriptingObject* handler)
{
    VexraWebRequest& request = GetRequest(self);
    RequireModifiable(request, "VexraWebRequest has already been sent; cannot modify the download handler");
    request.SetDownloadHandler(RecordOf<DownloadHandler>(handler));
}

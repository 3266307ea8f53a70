// The native side of VexraEngine.AndroidJNI and VexraEngine.AndroidJNIHelper: inert on this
// platform, which has no bridge to the other platform's virtual machine. The entries bind so that
// scripts naming them still load; each does nothing, returns zero of its result (false, 0, 0.0, a
// null string or array) or stores a null handle into its by-reference result. None reads its
// arguments, raises or logs.
#include "Bindings/BindingsCalls.h"

namespace
{
// Shared by the INTERNAL_CALL entries below, whose handle result comes back through a trailing
// pointer instead of a return value. Writing null replaces whatever the caller's variable held, so
// a stale or uninitialized value is never taken for a real handle.
void ClearHandle(void** handle)
{
    // The pointer itself may be null, and then there is nowhere to store a result and the call is
    // a no-op.
    if (handle != nullptr)
        *handle = nullptr;
}
}  // namespace

// The flag is dropped and not remembered, so setting it changes nothing in the other entries.
void AndroidJNIHelper_set_debug(int32_t) {}
void AndroidJNIHelper_INTERNAL_CALL_CreateJavaProxy(System::Object*, void** handle) { ClearHandle(handle); }
// In JNI a null class means the lookup failed. Scripts that test the handle therefore take their
// class-not-found path here, whatever name they ask for.
void AndroidJNI_INTERNAL_CALL_FindClass(System::String*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_FromReflectedMethod(void*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_FromReflectedField(void*, void** handle) { ClearHandle(handle); }
// Null is JNI's answer for no pending exception. A failed lookup in real JNI also leaves an
// exception pending, but here it does not, so a script has to test the returned handle and cannot
// rely on this check.
void AndroidJNI_INTERNAL_CALL_ExceptionOccurred(void** handle) { ClearHandle(handle); }
void AndroidJNI_ExceptionClear() {}
void AndroidJNI_INTERNAL_CALL_NewGlobalRef(void*, void** handle) { ClearHandle(handle); }
// NewGlobalRef above hands out only null, so there is no reference to free and no count to keep
// balanced.
void AndroidJNI_DeleteGlobalRef(void*) {}
void AndroidJNI_DeleteLocalRef(void*) {}
void AndroidJNI_INTERNAL_CALL_NewObject(void*, void*, System::Array*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_GetObjectClass(void*, void** handle) { ClearHandle(handle); }
// The two strings are the member's name and signature, as in JNI. The four ID lookups give null
// for any pair, and the call and field entries below ignore the IDs they receive, so passing that
// null on to them does no harm.
void AndroidJNI_INTERNAL_CALL_GetMethodID(void*, System::String*, System::String*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_GetFieldID(void*, System::String*, System::String*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_GetStaticMethodID(void*, System::String*, System::String*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_GetStaticFieldID(void*, System::String*, System::String*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_NewStringUTF(System::String*, void** handle) { ClearHandle(handle); }
// Text results are returned directly as managed strings instead of through a handle. The value is
// null and not an empty string, so a caller must check it before reading its length.
System::String* AndroidJNI_GetStringUTFChars(void*) { return nullptr; }
System::String* AndroidJNI_CallStringMethod(void*, void*, System::Array*) { return nullptr; }
void AndroidJNI_INTERNAL_CALL_CallObjectMethod(void*, void*, System::Array*, void** handle) { ClearHandle(handle); }
int32_t AndroidJNI_CallIntMethod(void*, void*, System::Array*) { return 0; }
// Booleans cross this boundary as 32-bit integers, 0 for false, both as results here and as the
// value argument of SetBooleanField.
int32_t AndroidJNI_CallBooleanMethod(void*, void*, System::Array*) { return 0; }
int16_t AndroidJNI_CallShortMethod(void*, void*, System::Array*) { return 0; }
uint8_t AndroidJNI_CallByteMethod(void*, void*, System::Array*) { return 0; }
// The result is the character with code zero, not the digit '0'.
char16_t AndroidJNI_CallCharMethod(void*, void*, System::Array*) { return 0; }
float AndroidJNI_CallFloatMethod(void*, void*, System::Array*) { return 0; }
double AndroidJNI_CallDoubleMethod(void*, void*, System::Array*) { return 0; }
int64_t AndroidJNI_CallLongMethod(void*, void*, System::Array*) { return 0; }
void AndroidJNI_CallVoidMethod(void*, void*, System::Array*) {}
// The setters keep no value: after a SetIntField of 5, nothing here has stored the 5, and the void
// result gives the script no sign of that.
void AndroidJNI_SetStringField(void*, void*, System::String*) {}
void AndroidJNI_SetObjectField(void*, void*, void*) {}
void AndroidJNI_SetBooleanField(void*, void*, int32_t) {}
void AndroidJNI_SetByteField(void*, void*, uint8_t) {}
void AndroidJNI_SetCharField(void*, void*, char16_t) {}
void AndroidJNI_SetShortField(void*, void*, int16_t) {}
void AndroidJNI_SetIntField(void*, void*, int32_t) {}
void AndroidJNI_SetLongField(void*, void*, int64_t) {}
void AndroidJNI_SetFloatField(void*, void*, float) {}
void AndroidJNI_SetDoubleField(void*, void*, double) {}
// The static calls mirror the instance calls above type for type, so a change to one result type,
// such as the width of a boolean, has to be made in both groups.
System::String* AndroidJNI_CallStaticStringMethod(void*, void*, System::Array*) { return nullptr; }
void AndroidJNI_INTERNAL_CALL_CallStaticObjectMethod(void*, void*, System::Array*, void** handle) { ClearHandle(handle); }
int32_t AndroidJNI_CallStaticIntMethod(void*, void*, System::Array*) { return 0; }
int32_t AndroidJNI_CallStaticBooleanMethod(void*, void*, System::Array*) { return 0; }
int16_t AndroidJNI_CallStaticShortMethod(void*, void*, System::Array*) { return 0; }
uint8_t AndroidJNI_CallStaticByteMethod(void*, void*, System::Array*) { return 0; }
char16_t AndroidJNI_CallStaticCharMethod(void*, void*, System::Array*) { return 0; }
float AndroidJNI_CallStaticFloatMethod(void*, void*, System::Array*) { return 0; }
double AndroidJNI_CallStaticDoubleMethod(void*, void*, System::Array*) { return 0; }
int64_t AndroidJNI_CallStaticLongMethod(void*, void*, System::Array*) { return 0; }
void AndroidJNI_CallStaticVoidMethod(void*, void*, System::Array*) {}
System::String* AndroidJNI_GetStaticStringField(void*, void*) { return nullptr; }
// Object fields come back as handles, so this getter uses the by-reference form while the string
// and number getters around it return their value directly.
void AndroidJNI_INTERNAL_CALL_GetStaticObjectField(void*, void*, void** handle) { ClearHandle(handle); }
int32_t AndroidJNI_GetStaticBooleanField(void*, void*) { return 0; }
uint8_t AndroidJNI_GetStaticByteField(void*, void*) { return 0; }
char16_t AndroidJNI_GetStaticCharField(void*, void*) { return 0; }
int16_t AndroidJNI_GetStaticShortField(void*, void*) { return 0; }
int32_t AndroidJNI_GetStaticIntField(void*, void*) { return 0; }
int64_t AndroidJNI_GetStaticLongField(void*, void*) { return 0; }
float AndroidJNI_GetStaticFloatField(void*, void*) { return 0; }
double AndroidJNI_GetStaticDoubleField(void*, void*) { return 0; }
// The To entries turn a managed array into a Java array handle. The source array is not looked at,
// so a null, empty or filled array gives the same null handle.
void AndroidJNI_INTERNAL_CALL_ToBooleanArray(System::Array*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_ToByteArray(System::Array*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_ToCharArray(System::Array*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_ToShortArray(System::Array*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_ToIntArray(System::Array*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_ToLongArray(System::Array*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_ToFloatArray(System::Array*, void** handle) { ClearHandle(handle); }
void AndroidJNI_INTERNAL_CALL_ToDoubleArray(System::Array*, void** handle) { ClearHandle(handle); }
// One more argument stands between the source array and the result here; the handle is still the
// last parameter, and it alone is written.
void AndroidJNI_INTERNAL_CALL_ToObjectArray(System::Array*, void*, void** handle) { ClearHandle(handle); }
// The way back gives a null managed array, not one of length 0, so reading its length without a
// null check fails in the script.
System::Array* AndroidJNI_FromBooleanArray(void*) { return nullptr; }
System::Array* AndroidJNI_FromByteArray(void*) { return nullptr; }
System::Array* AndroidJNI_FromCharArray(void*) { return nullptr; }
System::Array* AndroidJNI_FromShortArray(void*) { return nullptr; }
System::Array* AndroidJNI_FromIntArray(void*) { return nullptr; }
System::Array* AndroidJNI_FromLongArray(void*) { return nullptr; }
System::Array* AndroidJNI_FromFloatArray(void*) { return nullptr; }
System::Array* AndroidJNI_FromDoubleArray(void*) { return nullptr; }
// With a length of 0, a loop bounded by this value runs no passes and never asks for an element.
int32_t AndroidJNI_GetArrayLength(void*) { return 0; }
void AndroidJNI_INTERNAL_CALL_NewObjectArray(int32_t, void*, void*, void** handle) { ClearHandle(handle); }
// The index is not range-checked: 0, -1 and 1000 all give a null element.
void AndroidJNI_INTERNAL_CALL_GetObjectArrayElement(void*, int32_t, void** handle) { ClearHandle(handle); }
void AndroidJNI_SetObjectArrayElement(void*, int32_t, void*) {}

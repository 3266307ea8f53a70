#pragma once
// The managed object model: System::Object with its 16-byte header, the collector's allocation,
// references with null checks, and the throw helpers.
//
// Header: word 0 is the C++ virtual-table pointer, which stands for the object's class (ask
// GetClass(), never read the word); word 1 is the monitor word. Fields follow at fixed offsets.
// Managed classes are trivially destructible: their members are primitives, value structs,
// managed references, cv::Str and cv::Array pointers, never std:: containers or strings.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Kits/Corvic/Metadata.h"

namespace cv
{
class ClassBuilder;

// Allocation in the collector's heap. pointerFree: the block holds no managed reference (strings,
// arrays of primitives) and is never scanned. Raises OutOfMemoryException when the heap is full.
void* Allocate(size_t size, bool pointerFree);
// Allocation outside collection: scanned, never freed by the collector (statics, handle tables).
void* AllocateUncollectable(size_t size);
void FreeUncollectable(void* block);

// Runs the class's static constructor once (and its parents' first); a throwing one marks the class
// failed and raises TypeInitializationException, now and on every later use.
void RunStaticConstructor(const Class* klass);

// Called for every new managed object (finalizer registration, liveness bookkeeping).
void NoteObjectCreated(System::Object* object, const Class* klass);

// Creates an instance of a class without running any managed constructor (the class's static
// constructor runs once first). Null for abstract classes and classes without factory; raises
// TypeInitializationException when the static constructor failed.
System::Object* NewObject(const Class* klass);

[[noreturn]] void ThrowNullReference();
[[noreturn]] void Throw(System::Exception* exception);

// Value types: the class record of a value struct is reached through cv::TypeOf.
template <class T>
Class* TypeOf();
}  // namespace cv

// Pins the offset of a field that native code reads. Managed classes are polymorphic (the header's
// first word is the virtual table), so offsetof is conditionally supported; GCC supports it and
// the layout is what the runtime guarantees, hence the local pragma.
#define CV_ASSERT_OFFSET(Type, member, offset)                                                      \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"")         \
    static_assert(offsetof(Type, member) == (offset), #Type "::" #member " is read at a fixed offset"); \
    _Pragma("GCC diagnostic pop")

// The namespace of the managed classes declared in a C++ namespace: CV_NAMESPACE("A.B") inside
// namespace A::B. Classes of the global namespace have none.
inline constexpr const char* kCvNamespace = "";
#define CV_NAMESPACE(text) inline constexpr const char* kCvNamespace = text

namespace System
{
class Object
{
public:
    constexpr Object() noexcept = default;

    // The object's class.
    virtual const cv::Class* GetClass() const noexcept;
    // Engine wrappers equal null once their native object is gone; other objects never do.
    virtual bool CvEqualsNull() const noexcept { return false; }
    // Throws this object as its most derived C++ type (exceptions are thrown by pointer).
    [[noreturn]] virtual void CvThrowSelf();

    static cv::Class* StaticClass() noexcept;
    static void CvDescribe(cv::ClassBuilder& builder);

    // The monitor word; a re-entrant monitor is attached on first use.
    uintptr_t cvMonitor = 0;

protected:
    ~Object() = default;
};
static_assert(sizeof(Object) == 16, "the managed object header is 16 bytes");

// Interfaces are data-less abstract bases of managed classes; CvObject gives the object.
class Interface
{
public:
    virtual Object* CvObject() noexcept = 0;

protected:
    ~Interface() = default;
};
}  // namespace System

namespace cv
{
// True for the C++ types that are managed references.
template <class T>
inline constexpr bool kIsManagedClass = std::is_base_of_v<System::Object, T> || std::is_base_of_v<System::Interface, T>;

// The object of a managed pointer (interfaces give their object).
template <class T>
System::Object* ObjectOf(T* object) noexcept
{
    if constexpr (std::is_base_of_v<System::Object, T>)
        return const_cast<System::Object*>(static_cast<const System::Object*>(object));
    else
        return object != nullptr ? object->CvObject() : nullptr;
}

// A managed reference. operator-> on null raises NullReferenceException; for engine wrappers,
// bool and == nullptr follow the engine rule (a destroyed object equals null).
template <class T>
class Ref
{
public:
    constexpr Ref() noexcept = default;
    constexpr Ref(std::nullptr_t) noexcept {}
    constexpr Ref(T* pointer) noexcept : m_Pointer(pointer) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    constexpr Ref(const Ref<U>& other) noexcept : m_Pointer(other.Get())
    {
    }

    T* Get() const noexcept { return m_Pointer; }
    T* operator->() const
    {
        if (m_Pointer == nullptr)
            ThrowNullReference();
        return m_Pointer;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const noexcept { return !IsNull(); }
    operator T*() const noexcept { return m_Pointer; }
    bool IsNull() const noexcept
    {
        return m_Pointer == nullptr || ObjectOf(m_Pointer)->CvEqualsNull();
    }
    // The reference test alone (the base library's `(object)x == null`): a destroyed engine
    // object is still a reference.
    bool IsNullReference() const noexcept { return m_Pointer == nullptr; }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.IsNull(); }
    // A null reference equals every reference that equals null; two references to objects are
    // equal only when they are the same object (two destroyed engine objects are not).
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) noexcept
    {
        if (a.IsNullReference() || b.IsNullReference())
            return a.IsNull() && b.IsNull();
        return ObjectOf(a.m_Pointer) == ObjectOf(b.Get());
    }

private:
    T* m_Pointer = nullptr;
};

// Object.ReferenceEquals: identity, never the engine-object rule.
template <class A, class B>
bool ReferenceEquals(A* a, B* b) noexcept
{
    return ObjectOf(a) == ObjectOf(b);
}

// Creates and constructs an object of a managed class in the collector's heap. The arguments go to
// the C++ constructor, which only sets field defaults.
template <class T, class... Args>
T* New(Args&&... args)
{
    static_assert(std::is_trivially_destructible_v<T>, "managed classes are trivially destructible");
    const Class* klass = T::StaticClass();
    if (klass->staticConstructor != nullptr)
        RunStaticConstructor(klass);
    void* block = Allocate(sizeof(T), (klass->flags & kClassPointerFree) != 0);
    T* object = new (block) T(static_cast<Args&&>(args)...);
    NoteObjectCreated(object, klass);
    return object;
}

// The factory of a class: a default-constructed instance.
template <class T>
System::Object* DefaultFactory(const Class* klass)
{
    void* block = Allocate(sizeof(T), (klass->flags & kClassPointerFree) != 0);
    T* object = new (block) T();
    NoteObjectCreated(object, klass);
    return object;
}

// The exact-type checks of the base library: IsInstance(object, class) also accepts derived
// classes and implemented interfaces.
bool IsSubclassOf(const Class* klass, const Class* base, bool includeInterfaces = true);
bool IsInstance(const System::Object* object, const Class* klass);
// `as`: the object when it is an instance of T, else null.
// An interface T is reached through the C++ base of the object's class (a cross cast).
template <class T>
T* As(System::Object* object) noexcept
{
    if (object == nullptr || !IsInstance(object, T::StaticClass()))
        return nullptr;
    if constexpr (std::is_base_of_v<System::Object, T>)
        return static_cast<T*>(object);
    else
        return dynamic_cast<T*>(object);
}
// A cast that raises InvalidCastException on a mismatch (null passes).
template <class T>
T* Cast(System::Object* object);
[[noreturn]] void ThrowInvalidCast(const Class* from, const Class* to);
template <class T>
T* Cast(System::Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (!IsInstance(object, T::StaticClass()))
        ThrowInvalidCast(object->GetClass(), T::StaticClass());
    return static_cast<T*>(object);
}
}  // namespace cv

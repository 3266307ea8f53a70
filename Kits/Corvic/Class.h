#pragma once
// Declaring managed classes: one macro at the end of the class gives its class record, its
// factory, its fields (name, offset, type from decltype, attributes) and its methods (name,
// parameter and return types, static flag, invoker thunk).
//
//     class Counter final : public System::Object
//     {
//     public:
//         int32_t count = 0;
//         cv::Str label;
//         void Add(int32_t n) { count += n; }
//         static int32_t Twice(int32_t n) { return 2 * n; }
//         CV_CLASS(Counter, System::Object,
//             CV_SERIALIZED(count, label),
//             CV_METHODS(Add, Twice));
//     };
//
// The class is registered into its image from the image's ordered list (cv::RegisterClass<T>).
// At registration the instance fields must cover the class's own bytes (from the end of its base
// up to its size, alignment padding aside): a member that is not a managed field is named with
// CV_NATIVE(member), and an uncovered range is reported through the registration reporter.
//
// CV_CLASS also asks the customization point CvDescribeMessages(builder, (Self*)nullptr), found by
// argument-dependent lookup, to add the methods of the class that the embedder calls by name as
// messages; the fallback below adds none.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Object.h"
#include "Kits/Corvic/String.h"

namespace cv
{
class Coroutine;

// The core library's classes.
namespace corlib
{
Image* GetImage();
Class* Object();
Class* ValueType();
Class* Enum();
Class* String();
Class* Void();
Class* Boolean();
Class* Char();
Class* SByte();
Class* Byte();
Class* Int16();
Class* UInt16();
Class* Int32();
Class* UInt32();
Class* Int64();
Class* UInt64();
Class* Single();
Class* Double();
Class* IntPtr();
Class* IEnumerator();
}  // namespace corlib

// --- The class of a C++ type -------------------------------------------------------------------

template <class T>
struct TypeOfImpl
{
    static Class* Get()
    {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_void_v<U>)
            return corlib::Void();
        else if constexpr (std::is_same_v<U, bool>)
            return corlib::Boolean();
        else if constexpr (std::is_same_v<U, char16_t>)
            return corlib::Char();
        else if constexpr (std::is_same_v<U, int8_t>)
            return corlib::SByte();
        else if constexpr (std::is_same_v<U, uint8_t>)
            return corlib::Byte();
        else if constexpr (std::is_same_v<U, int16_t>)
            return corlib::Int16();
        else if constexpr (std::is_same_v<U, uint16_t>)
            return corlib::UInt16();
        else if constexpr (std::is_same_v<U, int32_t>)
            return corlib::Int32();
        else if constexpr (std::is_same_v<U, uint32_t>)
            return corlib::UInt32();
        else if constexpr (std::is_same_v<U, int64_t> || std::is_same_v<U, long long>)
            return corlib::Int64();
        else if constexpr (std::is_same_v<U, uint64_t> || std::is_same_v<U, unsigned long long>)
            return corlib::UInt64();
        else if constexpr (std::is_same_v<U, float>)
            return corlib::Single();
        else if constexpr (std::is_same_v<U, double>)
            return corlib::Double();
        else if constexpr (std::is_pointer_v<U> && !kIsManagedClass<std::remove_cv_t<std::remove_pointer_t<U>>>)
            return corlib::IntPtr();
        else if constexpr (std::is_same_v<U, Str>)
            return corlib::String();
        else if constexpr (std::is_pointer_v<U>)
            return std::remove_cv_t<std::remove_pointer_t<U>>::StaticClass();
        else if constexpr (std::is_enum_v<U>)
            return CvEnumClass(static_cast<U*>(nullptr));  // declared by CV_ENUM beside the enum
        else
            return U::StaticClass();  // value structs, enums (CV_ENUM), coroutines
    }
};
template <class T>
struct TypeOfImpl<Ref<T>>
{
    static Class* Get() { return TypeOfImpl<T*>::Get(); }
};
template <class T>
struct TypeOfImpl<Array<T>*>
{
    static Class* Get() { return GetArrayClass(TypeOfImpl<T>::Get()); }
};
template <class T>
struct TypeOfImpl<Ref<Array<T>>>
{
    static Class* Get() { return GetArrayClass(TypeOfImpl<T>::Get()); }
};

template <class T>
Class* TypeOf()
{
    return TypeOfImpl<std::remove_cvref_t<T>>::Get();
}

// Whether values of T are managed references (passed as the reference itself in argument arrays).
template <class T>
inline constexpr bool kIsReferenceType =
    std::is_same_v<std::remove_cvref_t<T>, Str> ||
    (std::is_pointer_v<std::remove_cvref_t<T>> &&
     kIsManagedClass<std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<T>>>>);
template <class T>
inline constexpr bool kIsReferenceType<Ref<T>> = true;
template <class T>
inline constexpr bool kIsReferenceType<Ref<T>&> = true;
template <class T>
inline constexpr bool kIsReferenceType<const Ref<T>&> = true;

// --- Boxing ---------------------------------------------------------------------------------------

// A boxed value: the value at byte 16; the box's class is the value's class.
template <class T>
class Box final : public System::Object
{
public:
    explicit Box(const T& v) noexcept : value(v) {}
    const Class* GetClass() const noexcept override { return TypeOf<T>(); }
    [[noreturn]] void CvThrowSelf() override { throw this; }
    T value;
};

// Boxes a value of a registered value type (primitive, enum or value struct).
template <class T>
System::Object* BoxValue(const T& value)
{
    const Class* klass = TypeOf<T>();
    void* block = Allocate(sizeof(Box<T>), (klass->flags & kClassPointerFree) != 0);
    System::Object* box = new (block) Box<T>(value);
    NoteObjectCreated(box, klass);
    return box;
}
// A box of the class with a copy of size bytes at value (the runtime form, for any value class).
System::Object* BoxRaw(const Class* klass, const void* value);
// The address of a boxed value (object + 16).
inline void* Unbox(System::Object* object) noexcept { return reinterpret_cast<char*>(object) + 16; }
// Exact-type unboxing: the box's class must be T's, except that an enum unboxes as its
// underlying integer type and back. InvalidCastException otherwise, NullReferenceException for null.
bool CanUnboxAs(const Class* boxClass, const Class* wanted) noexcept;
template <class T>
T UnboxAs(System::Object* object)
{
    if (object == nullptr)
        ThrowNullReference();
    if (!CanUnboxAs(object->GetClass(), TypeOf<T>()))
        ThrowInvalidCast(object->GetClass(), TypeOf<T>());
    return *static_cast<T*>(Unbox(object));
}

// --- Invocation thunks ------------------------------------------------------------------------------

namespace detail
{
template <class T>
struct RefPointee;
template <class T>
struct RefPointee<T*>
{
    using Type = T;
};
template <class T>
struct RefPointee<Ref<T>>
{
    using Type = T;
};

template <class P>
decltype(auto) Argument(void* slot)
{
    using U = std::remove_cvref_t<P>;
    if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)
        return *static_cast<U*>(slot);  // by reference (out, ref): the slot is the variable's address
    else if constexpr (std::is_same_v<U, Str>)
        return Str(static_cast<System::String*>(slot));
    else if constexpr (kIsReferenceType<U>)
    {
        using Pointee = std::remove_cv_t<typename RefPointee<U>::Type>;
        System::Object* object = static_cast<System::Object*>(slot);
        if constexpr (std::is_base_of_v<System::Object, Pointee>)
            return U(static_cast<Pointee*>(object));
        else
            return U(object != nullptr ? dynamic_cast<Pointee*>(object) : nullptr);
    }
    else
        return *static_cast<U*>(slot);
}

template <class R>
System::Object* Result(R&& value)
{
    using U = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<U, Str>)
        return value.Get();
    else if constexpr (kIsReferenceType<U> && std::is_pointer_v<U>)
        return ObjectOf(value);
    else if constexpr (kIsReferenceType<U>)
        return ObjectOf(value.Get());
    else if constexpr (std::is_same_v<U, Coroutine>)
        return value.Enumerator();
    else
        return BoxValue<U>(value);
}

// The object an instance method runs on: a managed class, an interface, or a value struct whose
// box is self.
template <class C>
C* TargetOf(System::Object* self)
{
    using Plain = std::remove_const_t<C>;
    if constexpr (std::is_base_of_v<System::Object, Plain>)
        return static_cast<C*>(self);
    else if constexpr (std::is_polymorphic_v<Plain>)
        return dynamic_cast<C*>(self);
    else
        return self != nullptr ? reinterpret_cast<C*>(reinterpret_cast<char*>(self) + 16) : nullptr;
}

template <class C, class R, class... A>
struct MemberSignature
{
    using Return = R;
    static constexpr bool kStatic = false;
    static constexpr size_t kCount = sizeof...(A);
    static void Parameters(Class** out)
    {
        size_t i = 0;
        ((out[i++] = TypeOf<A>()), ...);
        (void)i;
    }
    template <auto M, size_t... I>
    static System::Object* Call(System::Object* self, void** args, std::index_sequence<I...>)
    {
        C* target = TargetOf<C>(self);
        if (target == nullptr)
            ThrowNullReference();
        if constexpr (std::is_void_v<R>)
        {
            (target->*M)(Argument<A>(args[I])...);
            return nullptr;
        }
        else
            return Result((target->*M)(Argument<A>(args[I])...));
    }
};

template <class F>
struct Signature;
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> : MemberSignature<C, R, A...>
{
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : MemberSignature<const C, R, A...>
{
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : MemberSignature<C, R, A...>
{
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : MemberSignature<const C, R, A...>
{
};
template <class R, class... A>
struct Signature<R (*)(A...)>
{
    using Return = R;
    static constexpr bool kStatic = true;
    static constexpr size_t kCount = sizeof...(A);
    static void Parameters(Class** out)
    {
        size_t i = 0;
        ((out[i++] = TypeOf<A>()), ...);
        (void)i;
    }
    template <auto M, size_t... I>
    static System::Object* Call(System::Object*, void** args, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
        {
            M(Argument<A>(args[I])...);
            return nullptr;
        }
        else
            return Result(M(Argument<A>(args[I])...));
    }
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)>
{
};

// Turns a C++ exception that is not a managed one into System.Exception.
System::Exception* ExceptionFromNative(const char* what);
System::Exception* CurrentNativeException();

// The exception being handled, as an invoker reports it: a managed exception as thrown, any other
// through CurrentNativeException. Called from a catch-all handler only. Out of line, where the
// exception class is complete: a handler may not name a pointer to an incomplete class, and this
// header comes before the core library's classes.
System::Exception* CaughtException();

template <auto M>
System::Object* CallWithArguments(System::Object* self, void** args)
{
    using S = Signature<decltype(M)>;
    return S::template Call<M>(self, args, std::make_index_sequence<S::kCount>());
}

// The method's own call inlined into its invoker: a script's Update is one call from the update
// list, and the handler costs nothing until something is thrown.
template <auto M>
System::Object* Invoke(System::Object* self, void** args, System::Exception** exception)
{
    try
    {
        return CallWithArguments<M>(self, args);
    }
    catch (...)
    {
        *exception = CaughtException();
    }
    return nullptr;
}

template <auto M>
struct MethodKey
{
    static constexpr char kKey = 0;
};
}  // namespace detail

// --- The class builder --------------------------------------------------------------------------------

// Options of a field.
struct FieldOptions
{
    uint32_t flags = kFieldAttrPublic;
    const char* formerName = nullptr;   // FormerlySerializedAs
    int32_t protoMember = 0;            // protocol-buffer field number, 0 none
    const char* jsonName = nullptr;     // JSON property name
};

// The class builder's reports (a class whose fields leave some of its own bytes uncovered, a
// method it cannot register unambiguously): set by the embedder to reach its log; without one
// they go to standard error. Null restores the default.
using RegistrationReporter = void (*)(const char* text);
void SetRegistrationReporter(RegistrationReporter reporter);
void ReportRegistration(const char* text);

class ClassBuilder
{
public:
    explicit ClassBuilder(Image* image) : m_Image(image) {}
    ~ClassBuilder();
    ClassBuilder(const ClassBuilder&) = delete;
    ClassBuilder& operator=(const ClassBuilder&) = delete;

    template <class Self, class Base>
    void Begin(const char* name, const char* nameSpace)
    {
        Class* parent = nullptr;
        if constexpr (!std::is_void_v<Base>)
            parent = Base::StaticClass();
        ClassFactory factory = nullptr;
        if constexpr (!std::is_abstract_v<Self> && std::is_default_constructible_v<Self>)
            factory = &DefaultFactory<Self>;
        BeginClass(Self::StaticClass(), name, nameSpace, parent, static_cast<int32_t>(sizeof(Self)), factory,
                   std::is_abstract_v<Self>);
        if constexpr (!std::is_void_v<Base>)
            ExpectCoverage(static_cast<int32_t>(sizeof(Base)), static_cast<int32_t>(sizeof(Self)),
                           static_cast<int32_t>(alignof(Self)));
    }
    // A value struct: its class is a value type of the given unboxed size.
    template <class Self>
    void BeginValue(const char* name, const char* nameSpace)
    {
        BeginValueClass(Self::StaticClass(), name, nameSpace, static_cast<int32_t>(sizeof(Self)),
                        static_cast<int32_t>(alignof(Self)));
        m_Class->boxFactory = &BoxFactory<Self>;
        ExpectCoverage(0, static_cast<int32_t>(sizeof(Self)), static_cast<int32_t>(alignof(Self)));
    }
    template <class T>
    static System::Object* BoxFactory(const Class*)
    {
        return BoxValue<T>(T{});
    }

    template <class Self, class M>
    ClassBuilder& Field(const char* name, M Self::*member, FieldOptions options = {})
    {
        const int32_t offset = OffsetOf(member);
        AddField(name, TypeOf<M>(), offset, options, nullptr);
        Cover(offset, static_cast<int32_t>(sizeof(M)), static_cast<int32_t>(alignof(M)));
        return *this;
    }
    // A member that is deliberately not a managed field (native data): its bytes count as covered.
    // A record among them (a class or union, or an array of them) is scanned by the collector: it
    // may hold a managed reference (cv::Event holds its delegate), which a pointer-free block would
    // hide. Numbers and native pointers leave the class as it is.
    template <class Self, class M>
    ClassBuilder& Native(M Self::*member)
    {
        Cover(OffsetOf(member), static_cast<int32_t>(sizeof(M)), static_cast<int32_t>(alignof(M)));
        if constexpr (std::is_class_v<std::remove_all_extents_t<M>> || std::is_union_v<std::remove_all_extents_t<M>>)
            ScanNativeMember();
        return *this;
    }
    template <class M>
    ClassBuilder& StaticField(const char* name, M* address, FieldOptions options = {})
    {
        options.flags |= kFieldAttrStatic;
        AddField(name, TypeOf<M>(), 0, options, address);
        return *this;
    }
    template <auto M>
    ClassBuilder& Method(const char* name, uint32_t extraFlags = 0)
    {
        using S = detail::Signature<decltype(M)>;
        Class* parameters[S::kCount + 1] = {};
        S::Parameters(parameters);
        AddMethod(name, &detail::Invoke<M>, TypeOf<typename S::Return>(), parameters,
                  static_cast<uint32_t>(S::kCount), (S::kStatic ? kMethodStatic : 0u) | extraFlags,
                  &detail::MethodKey<M>::kKey);
        return *this;
    }
    template <class I>
    ClassBuilder& Implements()
    {
        AddInterface(I::StaticClass());
        return *this;
    }
    // Interfaces that are C++ bases of Self: their subobjects' bytes count as covered.
    template <class Self, class... I>
    ClassBuilder& ImplementsIn()
    {
        (ImplementOne<Self, I>(), ...);
        return *this;
    }
    ClassBuilder& ClassAttribute(const Class* attributeClass, const char* text = nullptr, int64_t number = 0);
    // An attribute of the class with type arguments (kept in the given order, nulls included).
    ClassBuilder& ClassAttribute(const Class* attributeClass, std::initializer_list<const Class*> types);
    // Attaches an attribute to the last field or method added.
    ClassBuilder& MemberAttribute(const Class* attributeClass, const char* text = nullptr, int64_t number = 0);
    ClassBuilder& SetStaticConstructor(StaticConstructor function);
    ClassBuilder& SetFinalizer(Finalizer function);
    ClassBuilder& SetFlags(uint32_t flags);
    ClassBuilder& SetTypeAttributes(uint32_t attributes);
    ClassBuilder& SetDeclaringClass(Class* outer);
    ClassBuilder& SetElementKind(ElementKind kind);
    ClassBuilder& SetEnum(Class* underlying, const char* const* names, const int64_t* values, uint32_t count);
    ClassBuilder& SetName(const char* name);
    // A value record made by the runtime (the entries of a constructed generic collection).
    void BeginValueRecord(Class* klass, const char* name, const char* nameSpace, int32_t size, bool pointerFree);
    // A record made by the runtime (enums, arrays, constructed generics): no factory.
    void BeginRecord(Class* klass, const char* name, const char* nameSpace, Class* parent, int32_t size);
    // Finishes the class (copies the descriptors into the record and links it into its image).
    void End();

    Class* Current() const { return m_Class; }

private:
    template <class Self, class M>
    static int32_t OffsetOf(M Self::*member)
    {
        alignas(Self) static unsigned char probe[sizeof(Self)];
        const Self* object = reinterpret_cast<const Self*>(probe);
        return static_cast<int32_t>(reinterpret_cast<const char*>(&(object->*member)) -
                                    reinterpret_cast<const char*>(object));
    }
    template <class Self, class I>
    void ImplementOne()
    {
        alignas(Self) static unsigned char probe[sizeof(Self)];
        Self* object = reinterpret_cast<Self*>(probe);
        const I* base = object;
        AddInterface(I::StaticClass());
        Cover(static_cast<int32_t>(reinterpret_cast<const unsigned char*>(base) - probe),
              static_cast<int32_t>(sizeof(I)), static_cast<int32_t>(alignof(I)));
    }
    // The class's own bytes [begin, end) that End checks against the covered ranges.
    void ExpectCoverage(int32_t begin, int32_t end, int32_t align);
    void Cover(int32_t offset, int32_t size, int32_t align);
    void CheckCoverage();
    void BeginClass(Class* klass, const char* name, const char* nameSpace, Class* parent, int32_t size,
                    ClassFactory factory, bool isAbstract);
    void BeginValueClass(Class* klass, const char* name, const char* nameSpace, int32_t size, int32_t align);
    void AddField(const char* name, Class* type, int32_t offset, const FieldOptions& options, void* staticAddress);
    void AddMethod(const char* name, Invoker invoker, Class* returnType, Class** parameters, uint32_t count,
                   uint32_t flags, const void* key);
    void AddInterface(Class* klass);
    void ScanNativeMember();

    struct Pending;
    Image* m_Image;
    Class* m_Class = nullptr;
    Pending* m_Pending = nullptr;
};

// The fallback of the message customization point: a class whose embedder describes no messages
// for it adds none. An embedder's overload for its own base classes is found by argument-dependent
// lookup and wins over this one (an exact match against a conversion to const void*).
inline void CvDescribeMessages(ClassBuilder&, const void*) noexcept {}

// Registers a class into an image (its CvDescribe runs once; a second call does nothing).
template <class T>
Class* RegisterClass(Image* image)
{
    Class* klass = T::StaticClass();
    if ((klass->flags & kClassRegistered) == 0)
    {
        ClassBuilder builder(image);
        T::CvDescribe(builder);
    }
    return klass;
}
}  // namespace cv

// --- Macros ---------------------------------------------------------------------------------------

#define CV_PARENS ()
#define CV_EXPAND(...) CV_EXPAND4(CV_EXPAND4(CV_EXPAND4(CV_EXPAND4(__VA_ARGS__))))
#define CV_EXPAND4(...) CV_EXPAND3(CV_EXPAND3(CV_EXPAND3(CV_EXPAND3(__VA_ARGS__))))
#define CV_EXPAND3(...) CV_EXPAND2(CV_EXPAND2(CV_EXPAND2(CV_EXPAND2(__VA_ARGS__))))
#define CV_EXPAND2(...) __VA_ARGS__
#define CV_FOR_EACH(macro, ...) __VA_OPT__(CV_EXPAND(CV_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define CV_FOR_EACH_HELPER(macro, a1, ...) macro(a1) __VA_OPT__(CV_FOR_EACH_AGAIN CV_PARENS(macro, __VA_ARGS__))
#define CV_FOR_EACH_AGAIN() CV_FOR_EACH_HELPER

#define CV_DETAIL_SERIALIZED_ONE(member) cvb.Field(#member, &CvSelf::member),
#define CV_DETAIL_NONSERIALIZED_ONE(member) \
    cvb.Field(#member, &CvSelf::member, ::cv::FieldOptions{::cv::kFieldAttrPublic | ::cv::kFieldAttrNotSerialized}),
#define CV_DETAIL_PRIVATE_ONE(member) \
    cvb.Field(#member, &CvSelf::member, ::cv::FieldOptions{::cv::kFieldAttrPrivate}),
#define CV_DETAIL_METHOD_ONE(method) cvb.Method<&CvSelf::method>(#method),
#define CV_DETAIL_NATIVE_ONE(member) cvb.Native(&CvSelf::member),

// Serialized public fields.
#define CV_SERIALIZED(...) (CV_FOR_EACH(CV_DETAIL_SERIALIZED_ONE, __VA_ARGS__) void())
// Public fields that are not serialized.
#define CV_NONSERIALIZED(...) (CV_FOR_EACH(CV_DETAIL_NONSERIALIZED_ONE, __VA_ARGS__) void())
// Private fields (serialized only with the serialize-field attribute).
#define CV_PRIVATE(...) (CV_FOR_EACH(CV_DETAIL_PRIVATE_ONE, __VA_ARGS__) void())
// One field with options: CV_FIELD(name, {flags, formerName, protoMember, jsonName}).
#define CV_FIELD(member, ...) cvb.Field(#member, &CvSelf::member, ::cv::FieldOptions __VA_ARGS__)
// Members that are native data, not managed fields (a native pointer, a counter of the C++ side):
// their bytes are covered without a field.
#define CV_NATIVE(...) (CV_FOR_EACH(CV_DETAIL_NATIVE_ONE, __VA_ARGS__) void())
// Methods under their C++ names (the managed name is the same). The embedder's message describer
// (CvDescribeMessages) registers message methods itself; this list is for methods called by name.
#define CV_METHODS(...) (CV_FOR_EACH(CV_DETAIL_METHOD_ONE, __VA_ARGS__) void())
// One method under a managed name of its own (".ctor", "get_text").
#define CV_METHOD_AS(method, managedName) cvb.Method<&CvSelf::method>(managedName)
#define CV_INTERFACES(...) cvb.ImplementsIn<CvSelf, __VA_ARGS__>()
#define CV_STATIC_CONSTRUCTOR(function) cvb.SetStaticConstructor(function)
// The class declares `void Finalize()`; it runs on the main thread once the object is unreachable.
#define CV_FINALIZER() \
    cvb.SetFinalizer([](::System::Object* cvObject) { static_cast<CvSelf*>(cvObject)->Finalize(); })
// One step of the description as a statement, which may use the builder as cvBuilder (a step that
// registers what the class needs first, such as classes it lists, has no use for it).
#define CV_BUILDER(statement) ([&]([[maybe_unused]] ::cv::ClassBuilder& cvBuilder) { statement; }(cvb))

#define CV_DETAIL_CLASS_COMMON(Name)                                                                \
public:                                                                                             \
    using CvSelf = Name;                                                                            \
    static ::cv::Class* StaticClass() noexcept                                                      \
    {                                                                                               \
        static constinit ::cv::Class cvRecord;                                                      \
        return &cvRecord;                                                                           \
    }

// A managed class (at the end of its C++ class).
#define CV_CLASS_NAMED(Name, ManagedName, Base, ...)                                                \
    CV_DETAIL_CLASS_COMMON(Name)                                                                    \
    const ::cv::Class* GetClass() const noexcept override { return StaticClass(); }                 \
    [[noreturn]] void CvThrowSelf() override { throw this; }                                        \
    static void CvDescribe(::cv::ClassBuilder& cvb)                                                 \
    {                                                                                               \
        cvb.Begin<Name, Base>(ManagedName, kCvNamespace);                                           \
        __VA_ARGS__;                                                                                \
        using ::cv::CvDescribeMessages;                                                             \
        CvDescribeMessages(cvb, static_cast<Name*>(nullptr));                                       \
        cvb.End();                                                                                  \
    }
#define CV_CLASS(Name, Base, ...) CV_CLASS_NAMED(Name, #Name, Base, __VA_ARGS__)

// An interface (data-less; derives from System::Interface).
#define CV_INTERFACE(Name, ...)                                                                     \
    CV_DETAIL_CLASS_COMMON(Name)                                                                    \
    static void CvDescribe(::cv::ClassBuilder& cvb)                                                 \
    {                                                                                               \
        cvb.Begin<Name, void>(#Name, kCvNamespace);                                                 \
        cvb.SetTypeAttributes(::cv::kTypeAttrPublic | ::cv::kTypeAttrInterface | ::cv::kTypeAttrAbstract); \
        __VA_ARGS__;                                                                                \
        cvb.End();                                                                                  \
    }

// A value struct (standard layout, no virtual functions).
#define CV_STRUCT(Name, ...)                                                                        \
    CV_DETAIL_CLASS_COMMON(Name)                                                                    \
    static void CvDescribe(::cv::ClassBuilder& cvb)                                                 \
    {                                                                                               \
        cvb.BeginValue<Name>(#Name, kCvNamespace);                                                  \
        __VA_ARGS__;                                                                                \
        cvb.End();                                                                                  \
    }

// A managed enum: CV_ENUM(Name) beside `enum class Name : int32_t {...}`, registered with
// cv::RegisterEnum<Name>(image, "Name", names, values, count).
#define CV_ENUM(Name)                                                                               \
    inline ::cv::Class* CvEnumClass(Name*) noexcept                                                 \
    {                                                                                               \
        static constinit ::cv::Class cvRecord;                                                      \
        return &cvRecord;                                                                           \
    }

namespace cv
{
Class* RegisterEnumClass(Image* image, Class* klass, const char* name, const char* nameSpace, Class* underlying,
                         const char* const* names, const int64_t* values, uint32_t count);
template <class E>
Class* RegisterEnum(Image* image, const char* name, const char* nameSpace, const char* const* names,
                    const int64_t* values, uint32_t count)
{
    Class* klass = RegisterEnumClass(image, CvEnumClass(static_cast<E*>(nullptr)), name, nameSpace,
                                     TypeOf<std::underlying_type_t<E>>(), names, values, count);
    klass->boxFactory = &ClassBuilder::BoxFactory<E>;
    return klass;
}
}  // namespace cv

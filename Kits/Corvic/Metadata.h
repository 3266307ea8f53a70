#pragma once
// Corvic's class metadata: images (assemblies), classes, fields and methods.
//
// Every managed class has one static `cv::Class` record (its `StaticClass()`), filled when the
// class is registered into an image from the image's ordered registration list. Records, field
// and method descriptors live for the process; lookups return pointers into them.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace System
{
class Object;
class Exception;
class Type;
}  // namespace System

namespace cv
{
class Class;
struct Image;

// ECMA-335 element kinds (CorElementType).
enum class ElementKind : uint8_t
{
    End = 0x00,
    Void = 0x01,
    Boolean = 0x02,
    Char = 0x03,
    I1 = 0x04,
    U1 = 0x05,
    I2 = 0x06,
    U2 = 0x07,
    I4 = 0x08,
    U4 = 0x09,
    I8 = 0x0a,
    U8 = 0x0b,
    R4 = 0x0c,
    R8 = 0x0d,
    String = 0x0e,
    Ptr = 0x0f,
    ValueType = 0x11,
    Class = 0x12,
    Var = 0x13,
    Array = 0x14,
    GenericInst = 0x15,
    I = 0x18,
    U = 0x19,
    Object = 0x1c,
    SZArray = 0x1d,
};

// ECMA-335 TypeAttributes bits the engine reads.
enum : uint32_t
{
    kTypeAttrPublic = 0x1,
    kTypeAttrInterface = 0x20,
    kTypeAttrAbstract = 0x80,
    kTypeAttrSealed = 0x100,
    kTypeAttrSerializable = 0x2000,
};

// ECMA-335 FieldAttributes bits.
enum : uint32_t
{
    kFieldAttrPrivate = 0x1,
    kFieldAttrFamily = 0x4,
    kFieldAttrPublic = 0x6,
    kFieldAttrAccessMask = 0x7,
    kFieldAttrStatic = 0x10,
    kFieldAttrInitOnly = 0x20,
    kFieldAttrLiteral = 0x40,
    kFieldAttrNotSerialized = 0x80,
};

// Class flags of the runtime (beyond the type attributes).
enum : uint32_t
{
    kClassValueType = 1u << 0,
    kClassEnum = 1u << 1,
    kClassGenericDefinition = 1u << 2,  // an open generic definition
    kClassInflated = 1u << 3,           // a constructed generic class
    kClassArray = 1u << 4,
    kClassGenericParameter = 1u << 5,
    kClassPointerFree = 1u << 6,        // instances hold no managed references
    kClassRegistered = 1u << 7,
};

// Method flags.
enum : uint32_t
{
    kMethodStatic = 1u << 0,
    kMethodVirtual = 1u << 1,
    kMethodGenericDefinition = 1u << 2,
    kMethodInflated = 1u << 3,
    kMethodAbstract = 1u << 4,
    kMethodPublic = 1u << 5,
};

// The thunk through which every method is invoked: the instance (null for static methods), the
// argument pointers (for value parameters the address of the value, for reference parameters the
// reference itself) and the exception out-parameter. Returns the result, boxed for value results,
// null for void.
using Invoker = System::Object* (*)(System::Object* self, void** args, System::Exception** exception);

// One attribute attached to a class, field or method: its class and, for attributes that carry
// data, a text and a number (a former serialized name, a protocol-buffer field number, a JSON
// name, an execution order) or a list of type arguments (the components a script requires).
struct Attribute
{
    const Class* attributeClass = nullptr;
    const char* text = nullptr;
    int64_t number = 0;
    // Type arguments (an attribute built with typeof(...) arguments), in order; entries may be null.
    const Class* const* types = nullptr;
    uint32_t typeCount = 0;
};

struct Field
{
    const char* name = nullptr;
    Class* type = nullptr;
    Class* parent = nullptr;       // declaring class
    int32_t offset = 0;            // from the object start, header included (instance fields)
    uint32_t flags = 0;            // FieldAttributes
    void* staticAddress = nullptr; // static fields
    const Attribute* attributes = nullptr;
    uint32_t attributeCount = 0;
};

struct Method
{
    const char* name = nullptr;
    Class* klass = nullptr;
    Invoker invoker = nullptr;
    Class* returnType = nullptr;   // System.Void for no result
    Class** parameters = nullptr;
    uint32_t parameterCount = 0;
    uint32_t flags = 0;
    const Attribute* attributes = nullptr;
    uint32_t attributeCount = 0;
    // The key that identifies the C++ member (for delegate comparison and virtual lookup).
    const void* key = nullptr;
};

struct Image
{
    const char* name = nullptr;         // file name, "VexraEngine.dll"
    const char* assemblyName = nullptr; // "VexraEngine"
    Class* firstClass = nullptr;        // registration order, through Class::nextInImage
    Class* lastClass = nullptr;
    bool opened = false;
};

// Allocates an instance (no constructor of the managed side runs; the C++ constructor sets field
// defaults only).
using ClassFactory = System::Object* (*)(const Class* klass);
using StaticConstructor = void (*)();
using Finalizer = void (*)(System::Object* object);

class Class
{
public:
    constexpr Class() = default;
    Class(const Class&) = delete;
    Class& operator=(const Class&) = delete;

    const char* name = nullptr;
    const char* nameSpace = "";
    Image* image = nullptr;
    Class* parent = nullptr;
    Class* declaringClass = nullptr;
    Class* nextInImage = nullptr;
    Class* firstNested = nullptr;
    Class* nextNested = nullptr;
    Class** interfaces = nullptr;
    uint32_t interfaceCount = 0;
    uint32_t flags = 0;
    uint32_t typeAttributes = kTypeAttrPublic;
    int32_t instanceSize = 16;   // header included
    int32_t valueSize = 0;       // value types: the unboxed size
    int32_t arrayElementSize = 8;
    ElementKind elementKind = ElementKind::Class;
    Field* fields = nullptr;
    uint32_t fieldCount = 0;
    Method* methods = nullptr;
    uint32_t methodCount = 0;
    const Attribute* attributes = nullptr;
    uint32_t attributeCount = 0;
    ClassFactory factory = nullptr;
    Finalizer finalizer = nullptr;
    StaticConstructor staticConstructor = nullptr;
    // Arrays: the element class and rank. Enums: the underlying integer class.
    Class* elementClass = nullptr;
    int32_t rank = 0;
    Class* enumBase = nullptr;
    // Constructed generics: the definition and the arguments.
    Class* genericDefinition = nullptr;
    Class** genericArguments = nullptr;
    uint32_t genericArgumentCount = 0;
    // Enum name table (names and values in declaration order).
    const char* const* enumNames = nullptr;
    const int64_t* enumValues = nullptr;
    uint32_t enumCount = 0;
    // Runtime state, managed by the runtime.
    Class* arrayClass = nullptr;            // rank-1 array of this class, made on first use
    System::Type* typeObject = nullptr;     // reflection object, made on first use, never collected
    int32_t staticConstructorState = 0;     // 0 not run, 1 running, 2 done, 3 failed
    // Value types: makes a zeroed box of the class (set at registration from the C++ type).
    ClassFactory boxFactory = nullptr;
    // The virtual table of the class's objects, recorded with its first object (liveness walk).
    mutable std::atomic<const void*> vtableSeen{nullptr};
    // The parameterless constructor RunDefaultConstructor runs on the class's objects (its own or
    // the nearest base's, null for none), found on first use: valid once the flag is set.
    mutable std::atomic<const Method*> defaultConstructor{nullptr};
    mutable std::atomic<bool> defaultConstructorFound{false};
};

}  // namespace cv

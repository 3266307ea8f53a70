// Class registration (the class builder) and the lookups over the class records.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "Kits/Corvic/GcInternal.h"
#include "Kits/Corvic/Runtime.h"

namespace cv
{
// Fills class records from registration calls and answers name, inheritance and virtual-method
// queries over them. A Begin function writes the record's plain values at once, while members,
// attributes and byte ranges gather in these growable lists. End checks the layout, copies the
// lists into permanent arrays and links the class under its image or its declaring class. The
// lookups walk those arrays and links, so a class's members become visible to them only after End.
// Layout complaints go through one process-wide reporter that can be replaced.
struct ClassBuilder::Pending
{
    std::vector<cv::Field> fields;
    // Runs parallel to `fields`: entry i belongs to field i, and End joins the two.
    // methodParameters and methodAttributes pair with `methods` in the same way.
    std::vector<std::vector<Attribute>> fieldAttributes;
    std::vector<cv::Method> methods;
    std::vector<std::vector<Class*>> methodParameters;
    std::vector<std::vector<Attribute>> methodAttributes;
    std::vector<Class*> interfaces;
    std::vector<Attribute> classAttributes;
    bool lastWasMethod = false;
    // The class's own bytes and the ranges its fields, native members and interface bases take.
    struct Range
    {
        // Counted from the same origin as ownBegin and ownEnd, because CheckCoverage compares them
        // directly.
        int32_t offset;
        int32_t size;
        int32_t align;
    };
    std::vector<Range> covered;
    int32_t ownBegin = 0;
    int32_t ownEnd = 0;
    int32_t ownAlign = 1;
    // Stays false unless ExpectCoverage is called, so enum records, which give no byte ranges,
    // skip the check.
    bool checkCoverage = false;
};

namespace
{
// The array is never freed, since the records that point at it live for the process. An empty list
// gives null, so readers must go by the count stored beside the pointer.
template <class T>
T* CopyOut(const std::vector<T>& items)
{
    if (items.empty())
        return nullptr;
    T* out = new T[items.size()];
    for (size_t i = 0; i < items.size(); ++i)
        out[i] = items[i];
    return out;
}

// Both flags are needed: a field of a reference class is itself a managed pointer, even if that
// class's instances hold none. An unknown (null) type counts as holding references, which costs a
// scan but loses no object.
bool IsPointerFreeType(const Class* type)
{
    return type != nullptr && (type->flags & kClassValueType) != 0 && (type->flags & kClassPointerFree) != 0;
}
}  // namespace

ClassBuilder::~ClassBuilder()
{
    // End leaves null here, so this only frees the lists of a class that was begun and never
    // ended.
    delete m_Pending;
}

// Starts a record afresh, so one builder can register several classes in turn. Names are kept as
// pointers and must outlive the record. The parent has to be complete already, because its flags
// and finalizer are read here and not looked up later.
void ClassBuilder::BeginClass(Class* klass, const char* name, const char* nameSpace, Class* parent, int32_t size,
                              ClassFactory factory, bool isAbstract)
{
    m_Class = klass;
    delete m_Pending;
    m_Pending = new Pending();
    klass->name = name;
    klass->nameSpace = nameSpace != nullptr ? nameSpace : "";
    klass->image = m_Image;
    klass->parent = parent;
    klass->instanceSize = size;
    klass->factory = factory;
    klass->elementKind = ElementKind::Class;
    // An array of a reference class stores one 8-byte pointer per element; value classes and enums
    // overwrite this with their own size.
    klass->arrayElementSize = 8;
    klass->typeAttributes = kTypeAttrPublic | (isAbstract ? kTypeAttrAbstract : 0u);
    // Pointer-free until a field says otherwise (the header holds no managed reference).
    klass->flags = (parent == nullptr || (parent->flags & kClassPointerFree) != 0) ? kClassPointerFree : 0u;
    // Only these two flags pass down. Copying all of them would also bring kClassRegistered,
    // marking this record as finished before End.
    if (parent != nullptr)
        klass->flags |= parent->flags & (kClassValueType | kClassEnum);
    if (parent != nullptr && parent->finalizer != nullptr)
        klass->finalizer = parent->finalizer;
}

void ClassBuilder::BeginValueClass(Class* klass, const char* name, const char* nameSpace, int32_t size,
                                   int32_t align)
{
    // A box is the 16-byte header followed by the value: a 16-byte struct gets instanceSize 32 and
    // valueSize 16.
    BeginClass(klass, name, nameSpace, corlib::ValueType(), 16 + size, nullptr, false);
    (void)align;
    klass->valueSize = size;
    klass->arrayElementSize = size;
    // Pointer-free is set whatever the parent gave; the first field that can hold a reference
    // clears it again.
    klass->flags |= kClassValueType | kClassPointerFree;
    klass->elementKind = ElementKind::ValueType;
    klass->typeAttributes |= kTypeAttrSealed;
}

// In a value struct, a member at C++ offset 4 is recorded at 20, past the box header; a static
// field keeps the offset it was given. The value-type flag decides this, so it must be set before
// fields are added.
void ClassBuilder::AddField(const char* name, Class* type, int32_t offset, const FieldOptions& options,
                            void* staticAddress)
{
    cv::Field field;
    field.name = name;
    field.type = type;
    field.parent = m_Class;
    field.flags = options.flags;
    field.staticAddress = staticAddress;
    // Value structs count offsets from the boxed object's start, as for classes.
    field.offset = (m_Class->flags & kClassValueType) != 0 && staticAddress == nullptr ? offset + 16 : offset;
    m_Pending->fields.push_back(field);
    std::vector<Attribute> attributes;
    // These three entries have no attribute class, so HasAttribute passes over them. A former name
    // is stored with number 1 and a JSON name with 2, while the ProtoMember entry carries the
    // field number itself, where 0 means none was given.
    if (options.formerName != nullptr)
        attributes.push_back(Attribute{nullptr, options.formerName, 1});
    if (options.protoMember != 0)
        attributes.push_back(Attribute{nullptr, "ProtoMember", options.protoMember});
    if (options.jsonName != nullptr)
        attributes.push_back(Attribute{nullptr, options.jsonName, 2});
    m_Pending->fieldAttributes.push_back(std::move(attributes));
    m_Pending->lastWasMethod = false;
    // Static fields lie outside the instances and do not affect scanning. The field type's flags
    // are read now: a value type not yet registered still has none and is taken to hold
    // references.
    if (staticAddress == nullptr && !IsPointerFreeType(type))
        m_Class->flags &= ~kClassPointerFree;
}

// For native members that may hide managed references: without this the collector could treat
// instances as having nothing to scan.
void ClassBuilder::ScanNativeMember()
{
    m_Class->flags &= ~kClassPointerFree;
}

// A repeat is recognised by key and name together, so one C++ member may still be listed under two
// names, and overloads with different keys all stay.
void ClassBuilder::AddMethod(const char* name, Invoker invoker, Class* returnType, Class** parameters,
                             uint32_t count, uint32_t flags, const void* key)
{
    // The same C++ member under the same name once (a message that is also listed by name).
    for (const cv::Method& existing : m_Pending->methods)
        if (existing.key == key && std::strcmp(existing.name, name) == 0)
            return;
    cv::Method method;
    method.name = name;
    method.klass = m_Class;
    method.invoker = invoker;
    method.returnType = returnType;
    method.parameterCount = count;
    method.flags = flags | kMethodPublic;
    method.key = key;
    m_Pending->methods.push_back(method);
    // The parameter classes are copied, so the caller's array need not outlive the call.
    m_Pending->methodParameters.emplace_back(parameters, parameters + count);
    m_Pending->methodAttributes.emplace_back();
    m_Pending->lastWasMethod = true;
}

void ClassBuilder::AddInterface(Class* klass)
{
    m_Pending->interfaces.push_back(klass);
}

ClassBuilder& ClassBuilder::ClassAttribute(const Class* attributeClass, const char* text, int64_t number)
{
    m_Pending->classAttributes.push_back(Attribute{attributeClass, text, number});
    return *this;
}

ClassBuilder& ClassBuilder::ClassAttribute(const Class* attributeClass, std::initializer_list<const Class*> types)
{
    // Kept for the life of the process, as the class records that point at them.
    const Class** kept = types.size() != 0 ? new const Class*[types.size()] : nullptr;
    // An empty list copies nothing, so the null destination is never written and goes with a
    // typeCount of 0.
    std::copy(types.begin(), types.end(), kept);
    Attribute attribute{attributeClass, nullptr, 0};
    attribute.types = kept;
    attribute.typeCount = static_cast<uint32_t>(types.size());
    m_Pending->classAttributes.push_back(attribute);
    return *this;
}

// Applies to the member appended last, so it has to follow that member's registration directly.
// With no member to attach to, the attribute is dropped.
ClassBuilder& ClassBuilder::MemberAttribute(const Class* attributeClass, const char* text, int64_t number)
{
    if (m_Pending->lastWasMethod && !m_Pending->methodAttributes.empty())
        m_Pending->methodAttributes.back().push_back(Attribute{attributeClass, text, number});
    else if (!m_Pending->fieldAttributes.empty())
        m_Pending->fieldAttributes.back().push_back(Attribute{attributeClass, text, number});
    return *this;
}

ClassBuilder& ClassBuilder::SetStaticConstructor(StaticConstructor function)
{
    m_Class->staticConstructor = function;
    return *this;
}

ClassBuilder& ClassBuilder::SetFinalizer(Finalizer function)
{
    m_Class->finalizer = function;
    return *this;
}

ClassBuilder& ClassBuilder::SetFlags(uint32_t flags)
{
    m_Class->flags |= flags;
    return *this;
}

// Replaces the whole set, including the public, abstract and sealed bits that Begin chose.
// Abstract classes and interfaces lose their factory, and a later call without those bits does not
// bring it back.
ClassBuilder& ClassBuilder::SetTypeAttributes(uint32_t attributes)
{
    m_Class->typeAttributes = attributes;
    if ((attributes & (kTypeAttrAbstract | kTypeAttrInterface)) != 0)
        m_Class->factory = nullptr;
    return *this;
}

// Must come before End, which reads the declaring class to choose the list the record joins.
ClassBuilder& ClassBuilder::SetDeclaringClass(Class* outer)
{
    m_Class->declaringClass = outer;
    return *this;
}

ClassBuilder& ClassBuilder::SetElementKind(ElementKind kind)
{
    m_Class->elementKind = kind;
    return *this;
}

ClassBuilder& ClassBuilder::SetName(const char* name)
{
    m_Class->name = name;
    return *this;
}

// Sizes come from the underlying class, which must be registered first: a 4-byte integer gives
// valueSize 4 and instanceSize 20. The name and value tables are kept by pointer and must live as
// long as the record.
ClassBuilder& ClassBuilder::SetEnum(Class* underlying, const char* const* names, const int64_t* values,
                                    uint32_t count)
{
    m_Class->parent = corlib::Enum();
    m_Class->enumBase = underlying;
    m_Class->enumNames = names;
    m_Class->enumValues = values;
    m_Class->enumCount = count;
    m_Class->flags |= kClassValueType | kClassEnum | kClassPointerFree;
    m_Class->valueSize = underlying->valueSize;
    m_Class->instanceSize = 16 + underlying->valueSize;
    m_Class->arrayElementSize = underlying->arrayElementSize;
    m_Class->elementKind = ElementKind::ValueType;
    m_Class->typeAttributes |= kTypeAttrSealed;
    return *this;
}

void ClassBuilder::ExpectCoverage(int32_t begin, int32_t end, int32_t align)
{
    m_Pending->ownBegin = begin;
    m_Pending->ownEnd = end;
    // An alignment below 1 becomes 1, as RoundUp divides by it; Cover does the same.
    m_Pending->ownAlign = align > 0 ? align : 1;
    m_Pending->checkCoverage = true;
}

void ClassBuilder::Cover(int32_t offset, int32_t size, int32_t align)
{
    m_Pending->covered.push_back(Pending::Range{offset, size, align > 0 ? align : 1});
}

namespace
{
// Gives the next multiple of `align` at or above `value`: 20 with 8 gives 24, and 24 stays 24.
// Expects a value of 0 or more and a positive alignment.
int32_t RoundUp(int32_t value, int32_t align)
{
    return (value + align - 1) / align * align;
}
}  // namespace

// Only reports; registration goes on whatever it finds. Interfaces are skipped.
void ClassBuilder::CheckCoverage()
{
    Pending& pending = *m_Pending;
    if (!pending.checkCoverage || (m_Class->typeAttributes & kTypeAttrInterface) != 0)
        return;
    std::vector<Pending::Range> ranges = pending.covered;
    // Members may be registered in any order, but the gap walk below needs them by offset.
    std::sort(ranges.begin(), ranges.end(),
              [](const Pending::Range& a, const Pending::Range& b) { return a.offset < b.offset; });
    // A gap is padding when it ends where the next member's alignment (or, at the end, the class's
    // alignment) puts the next byte; any other gap holds a member nobody registered.
    int32_t position = pending.ownBegin;
    // With position 20 and a next member aligned to 8, a start at 24 is padding, while a start at
    // 32 reports bytes 20 to 31. A start at or before the position means touching or overlapping
    // ranges, which leave no gap.
    auto checkGap = [&](int32_t next, int32_t nextAlign) {
        if (next <= position || next == RoundUp(position, nextAlign))
            return;
        char fullName[256];
        GetFullName(m_Class, fullName, sizeof(fullName));
        char text[512];
        std::snprintf(text, sizeof(text),
                      "Managed class %s: bytes %d to %d are not covered by a registered field (register the field, "
                      "or mark native data with CV_NATIVE)",
                      fullName, static_cast<int>(position), static_cast<int>(next - 1));
        ReportRegistration(text);
    };
    for (const Pending::Range& range : ranges)
    {
        // Ranges that end before the class's own bytes belong to its bases. One that straddles the
        // boundary still counts.
        if (range.offset + range.size <= pending.ownBegin)
            continue;
        checkGap(range.offset, range.align);
        // The maximum keeps an overlapping range from moving the position back: after 16 to 32, a
        // range from 20 to 24 leaves it at 32.
        position = std::max(position, range.offset + range.size);
    }
    // The tail follows the same rule with the class's alignment: members ending at 20 in a 24-byte
    // class aligned to 8 leave only padding.
    checkGap(pending.ownEnd, pending.ownAlign);
}

namespace
{
void ReportToStandardError(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
}
// Atomic, so the reporter can be exchanged while another thread is reporting.
std::atomic<RegistrationReporter> gRegistrationReporter{&ReportToStandardError};
}  // namespace

void SetRegistrationReporter(RegistrationReporter reporter)
{
    // Null restores the default, so ReportRegistration can call the stored pointer without a test.
    gRegistrationReporter.store(reporter != nullptr ? reporter : &ReportToStandardError);
}

void ReportRegistration(const char* text)
{
    gRegistrationReporter.load()(text);
}

// Publishes the gathered lists. The coverage check runs first, while the ranges still exist.
void ClassBuilder::End()
{
    Class* klass = m_Class;
    CheckCoverage();
    Pending& pending = *m_Pending;
    // Attribute arrays are attached to the pending entries before those entries are copied below;
    // the other way round, the permanent copies would lack them.
    for (size_t i = 0; i < pending.fields.size(); ++i)
    {
        pending.fields[i].attributes = CopyOut(pending.fieldAttributes[i]);
        pending.fields[i].attributeCount = static_cast<uint32_t>(pending.fieldAttributes[i].size());
    }
    for (size_t i = 0; i < pending.methods.size(); ++i)
    {
        pending.methods[i].parameters = CopyOut(pending.methodParameters[i]);
        pending.methods[i].attributes = CopyOut(pending.methodAttributes[i]);
        pending.methods[i].attributeCount = static_cast<uint32_t>(pending.methodAttributes[i].size());
    }
    klass->fields = CopyOut(pending.fields);
    klass->fieldCount = static_cast<uint32_t>(pending.fields.size());
    klass->methods = CopyOut(pending.methods);
    klass->methodCount = static_cast<uint32_t>(pending.methods.size());
    klass->defaultConstructorFound.store(false, std::memory_order_release);   // looked up again
    klass->interfaces = CopyOut(pending.interfaces);
    klass->interfaceCount = static_cast<uint32_t>(pending.interfaces.size());
    klass->attributes = CopyOut(pending.classAttributes);
    klass->attributeCount = static_cast<uint32_t>(pending.classAttributes.size());
    // RegisterEnumClass tests this flag to leave a finished record alone.
    klass->flags |= kClassRegistered;
    if (klass->declaringClass != nullptr)
    {
        // Walks to the last link, so nested classes keep registration order. Pointing at the link
        // itself also covers the empty list, where firstNested is what gets written.
        Class** link = &klass->declaringClass->firstNested;
        while (*link != nullptr)
            link = &(*link)->nextNested;
        *link = klass;
    }
    else if (m_Image != nullptr)
    {
        // Top-level classes are appended through lastClass without a walk. Nested ones never enter
        // this list.
        if (m_Image->lastClass != nullptr)
            m_Image->lastClass->nextInImage = klass;
        else
            m_Image->firstClass = klass;
        m_Image->lastClass = klass;
    }
    delete m_Pending;
    // Members can be added again only after another Begin call.
    m_Pending = nullptr;
}

// Calling it again for a registered enum returns the same record unchanged.
Class* RegisterEnumClass(Image* image, Class* klass, const char* name, const char* nameSpace, Class* underlying,
                         const char* const* names, const int64_t* values, uint32_t count)
{
    if ((klass->flags & kClassRegistered) != 0)
        return klass;
    ClassBuilder builder(image);
    // The size of 16 is provisional: SetEnum replaces it with the header plus the underlying
    // value.
    builder.BeginRecord(klass, name, nameSpace, corlib::Enum(), 16);
    builder.SetEnum(underlying, names, values, count);
    builder.End();
    return klass;
}

void ClassBuilder::BeginValueRecord(Class* klass, const char* name, const char* nameSpace, int32_t size,
                                    bool pointerFree)
{
    BeginValueClass(klass, name, nameSpace, size, 8);
    // No field is described for such a record at this point, so the caller must say whether its
    // values hold references.
    if (!pointerFree)
        klass->flags &= ~kClassPointerFree;
}

void ClassBuilder::BeginRecord(Class* klass, const char* name, const char* nameSpace, Class* parent, int32_t size)
{
    BeginClass(klass, name, nameSpace, parent, size, nullptr, false);
}

// --- Lookups ------------------------------------------------------------------------------------

Class* ClassFromName(const Image* image, const char* nameSpace, const char* name)
{
    if (image == nullptr || name == nullptr)
        return nullptr;
    if (nameSpace == nullptr)
        nameSpace = "";
    // The first match in registration order wins. Nested classes are not on this list and need
    // NestedClass on their outer class.
    for (Class* klass = image->firstClass; klass != nullptr; klass = klass->nextInImage)
        if (std::strcmp(klass->name, name) == 0 && std::strcmp(klass->nameSpace, nameSpace) == 0)
            return klass;
    return nullptr;
}

// Looks one level down only; a deeper class takes one call per level.
Class* NestedClass(const Class* outer, const char* name)
{
    if (outer == nullptr || name == nullptr)
        return nullptr;
    for (Class* klass = outer->firstNested; klass != nullptr; klass = klass->nextNested)
        if (std::strcmp(klass->name, name) == 0)
            return klass;
    return nullptr;
}

// A negative parameterCount accepts any number of parameters, and then the overload registered
// first is returned.
Method* ClassOwnMethod(const Class* klass, const char* name, int32_t parameterCount)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < klass->methodCount; ++i)
    {
        Method& method = klass->methods[i];
        if (std::strcmp(method.name, name) == 0 &&
            (parameterCount < 0 || method.parameterCount == static_cast<uint32_t>(parameterCount)))
            return &method;
    }
    return nullptr;
}

// The nearest class wins: with a negative count, a derived method hides a base method of the same
// name even if their parameters differ.
Method* FindMethod(const Class* klass, const char* name, int32_t parameterCount)
{
    for (; klass != nullptr; klass = klass->parent)
        if (Method* method = ClassOwnMethod(klass, name, parameterCount))
            return method;
    return nullptr;
}

Field* FindField(const Class* klass, const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (; klass != nullptr; klass = klass->parent)
        for (uint32_t i = 0; i < klass->fieldCount; ++i)
            if (std::strcmp(klass->fields[i].name, name) == 0)
                return &klass->fields[i];
    return nullptr;
}

// Overrides are matched by name and parameter count, not by parameter types. For an interface
// method the walk never meets the declaring class, so it looks for an implementation by name up to
// the root and falls back to the method given.
Method* GetVirtualMethod(const System::Object* object, Method* method)
{
    if (object == nullptr || method == nullptr)
        return method;
    const int32_t count = static_cast<int32_t>(method->parameterCount);
    for (const Class* klass = object->GetClass(); klass != nullptr; klass = klass->parent)
    {
        // Tested before the lookup, so that reaching the declaring class yields this exact method
        // and not another overload with the same count.
        if (klass == method->klass)
            return method;
        // A static method of the same name cannot be an override, so the search goes on to the
        // parent.
        if (Method* found = ClassOwnMethod(klass, method->name, count))
            if ((found->flags & kMethodStatic) == 0)
                return found;
    }
    return method;
}

// An attribute class derived from the one asked for also counts; interfaces are not considered.
bool HasAttribute(const Attribute* attributes, uint32_t count, const Class* attributeClass)
{
    for (uint32_t i = 0; i < count; ++i)
        if (attributes[i].attributeClass != nullptr && IsSubclassOf(attributes[i].attributeClass, attributeClass, false))
            return true;
    return false;
}

// A class counts as a subclass of itself, and null on either side gives false. The parent chain is
// walked first, and interfaces are searched recursively at each level, so those inherited from a
// parent or from another interface are found.
bool IsSubclassOf(const Class* klass, const Class* base, bool includeInterfaces)
{
    if (klass == nullptr || base == nullptr)
        return false;
    // A base with a parent that is not an interface is a class: no interface leads to it (an
    // interface has no parent and lists interfaces only), so its test walks the parents alone.
    const bool viaInterfaces =
        includeInterfaces && ((base->typeAttributes & kTypeAttrInterface) != 0 || base->parent == nullptr);
    for (const Class* k = klass; k != nullptr; k = k->parent)
    {
        if (k == base)
            return true;
        if (viaInterfaces)
            for (uint32_t i = 0; i < k->interfaceCount; ++i)
                if (IsSubclassOf(k->interfaces[i], base, true))
                    return true;
    }
    // Arrays of references are covariant; every array derives from System.Array.
    if ((klass->flags & kClassArray) != 0 && (base->flags & kClassArray) != 0 && klass->rank == base->rank &&
        (klass->elementClass->flags & kClassValueType) == 0)
        return IsSubclassOf(klass->elementClass, base->elementClass, includeInterfaces);
    // An array of integers asked against an array of objects ends here: its elements are values,
    // not references, so only the same array class or a base of it matches.
    return false;
}

bool IsInstance(const System::Object* object, const Class* klass)
{
    // Null is an instance of nothing.
    return object != nullptr && IsSubclassOf(object->GetClass(), klass, true);
}

// Writes "Space.Outer/Inner", cut to fit and terminated for any size above 0. A null class gives
// an empty text.
void GetFullName(const Class* klass, char* buffer, size_t size)
{
    if (size == 0)
        return;
    buffer[0] = '\0';
    if (klass == nullptr)
        return;
    const Class* chain[16];
    int depth = 0;
    // Collects from the inside out, at most 16 levels; with deeper nesting the outermost names are
    // left out.
    for (const Class* k = klass; k != nullptr && depth < 16; k = k->declaringClass)
        chain[depth++] = k;
    // The namespace is taken from the outermost class collected, not from the nested class itself.
    const Class* outermost = chain[depth - 1];
    size_t used = 0;
    auto append = [&](const char* text) {
        // snprintf returns the length it wanted, not what fitted, hence the clamp: with size 8 and
        // 5 used, adding 4 characters writes 2 and leaves `used` at 7. Later appends then write
        // only the terminator.
        const int written = std::snprintf(buffer + used, size - used, "%s", text);
        if (written > 0)
            used = std::min(size - 1, used + static_cast<size_t>(written));
    };
    if (outermost->nameSpace[0] != '\0')
    {
        append(outermost->nameSpace);
        append(".");
    }
    for (int i = depth - 1; i >= 0; --i)
    {
        append(chain[i]->name);
        if (i > 0)
            append("/");
    }
}

// Null and void have no elements and give -1; reference classes give the pointer size.
int32_t ArrayElementSize(const Class* klass)
{
    if (klass == nullptr || klass == corlib::Void())
        return -1;
    return klass->arrayElementSize;
}

const char* GetImageName(const Image* image)
{
    return image != nullptr ? image->name : nullptr;
}
}  // namespace cv

#pragma once
// The row kinds of the engine-interface member lists (ScriptingAPI/Members/<Class>Members.h). Each
// managed engine class lists its internal-call members once, one row per member; each use defines
// VEXRA_ROW and includes the list, which expands it into
//   - the managed declaration inside the class (VEXRA_ROW_DECLARE, EngineClasses.h),
//   - the native function type, the cache slot and the call through it (EngineInternalCalls.h),
//   - the forwarding body with its marshalling (EngineMembers.cpp),
//   - the native body's declaration and its registration row (Bindings/BindingsCalls.h,
//     Bindings/BindingsRegistration.cpp; every list in the order of Members/AllMembers.h).
// Only the native body, Class_<native name> in Bindings/<Area>Bindings.cpp, is written by hand; a
// missing or differently typed body is a link error.
//
// Kinds (Class is the C++ class of the list, Type a managed-facing C++ type, ManagedType the
// managed name of Type as the registered name spells it):
//   VEXRA_GETTER(Class, Type, name)                   get_name()             Class_get_name
//   VEXRA_SETTER(Class, Type, name, ManagedType)      set_name(ManagedType)  Class_set_name
//   VEXRA_PROPERTY(Class, Type, name, ManagedType)    both of the above
//   VEXRA_STATIC_GETTER(Class, Type, name)            a static get_name()
//   VEXRA_STRUCT_GETTER(Class, Type, name, ManagedType)   INTERNAL_get_name(ManagedType&)
//   VEXRA_STRUCT_PROPERTY(Class, Type, name, ManagedType) and INTERNAL_set_name(ManagedType&)
//   VEXRA_STATIC_STRUCT_SETTER(Class, Type, name, ManagedType)  a static INTERNAL_set_name(ManagedType&)
//   VEXRA_METHOD(Class, Ret, Name, (Types...), "(managed parameters)")         Class_Name
//   VEXRA_STATIC_METHOD(Class, Ret, Name, (Types...), "(managed parameters)")
//   VEXRA_INTERNAL_CALL(Class, Ret, Name, (Types...), "(managed parameters)")  Class_INTERNAL_CALL_Name
//   VEXRA_STATIC_INTERNAL_CALL(Class, Ret, Name, (Types...), "(managed parameters)")
// The registered name is VEXRA_ROWS_NAMESPACE (set by each list) + "Class::" + the managed member
// name + its parameter list. Marshalling (InternalCallMarshal.h): a struct result comes back
// through a trailing out-parameter (written straight into the caller's result), struct arguments
// go by const pointer, cv::Str as System.String, engine wrappers as ScriptingObject*, bool and
// enums as int32_t. An instance row passes `this` first. The managed declaration takes a struct
// larger than a word by const reference (MemberRows::In), so that the native body reads the
// caller's own memory.

#include <type_traits>

namespace MemberRows
{
// How a member takes a parameter: a struct value larger than a word by reference (the caller's
// memory goes on to the native body as it is, never copied in halves through registers), any
// other value as it is.
template <class T>
using In = std::conditional_t<std::is_class_v<T> && (sizeof(T) > sizeof(void*)), const T&, T>;
}  // namespace MemberRows

// Parameter lists: the count, the named form "In<A1> p1, In<A2> p2" and the names ", p1, p2".
#define VEXRA_ROW_CAT(a, b) VEXRA_ROW_CAT_I(a, b)
#define VEXRA_ROW_CAT_I(a, b) a##b
#define VEXRA_ROW_COUNT(...)                                                                               \
    VEXRA_ROW_COUNT_I(__VA_OPT__(__VA_ARGS__, ) 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, \
                      7, 6, 5, 4, 3, 2, 1, 0)
#define VEXRA_ROW_COUNT_I(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, \
                          a20, a21, a22, a23, a24, n, ...)                                                     \
    n
#define VEXRA_ROW_NAMED(...) VEXRA_ROW_CAT(VEXRA_ROW_NAMED_, VEXRA_ROW_COUNT(__VA_ARGS__))(__VA_ARGS__)
#define VEXRA_ROW_NAMED_0()
#define VEXRA_ROW_NAMED_1(a) ::MemberRows::In<a> p1
#define VEXRA_ROW_NAMED_2(a, b) VEXRA_ROW_NAMED_1(a), ::MemberRows::In<b> p2
#define VEXRA_ROW_NAMED_3(a, b, c) VEXRA_ROW_NAMED_2(a, b), ::MemberRows::In<c> p3
#define VEXRA_ROW_NAMED_4(a, b, c, d) VEXRA_ROW_NAMED_3(a, b, c), ::MemberRows::In<d> p4
#define VEXRA_ROW_NAMED_5(a, b, c, d, e) VEXRA_ROW_NAMED_4(a, b, c, d), ::MemberRows::In<e> p5
#define VEXRA_ROW_NAMED_6(a, b, c, d, e, f) VEXRA_ROW_NAMED_5(a, b, c, d, e), ::MemberRows::In<f> p6
#define VEXRA_ROW_NAMED_7(a, b, c, d, e, f, g) VEXRA_ROW_NAMED_6(a, b, c, d, e, f), ::MemberRows::In<g> p7
#define VEXRA_ROW_NAMED_8(a, b, c, d, e, f, g, h) VEXRA_ROW_NAMED_7(a, b, c, d, e, f, g), ::MemberRows::In<h> p8
#define VEXRA_ROW_NAMED_9(a, b, c, d, e, f, g, h, i) VEXRA_ROW_NAMED_8(a, b, c, d, e, f, g, h), ::MemberRows::In<i> p9
#define VEXRA_ROW_NAMED_10(a, b, c, d, e, f, g, h, i, j) \
    VEXRA_ROW_NAMED_9(a, b, c, d, e, f, g, h, i), ::MemberRows::In<j> p10
#define VEXRA_ROW_NAMED_11(a, b, c, d, e, f, g, h, i, j, k) \
    VEXRA_ROW_NAMED_10(a, b, c, d, e, f, g, h, i, j), ::MemberRows::In<k> p11
#define VEXRA_ROW_NAMED_12(a, b, c, d, e, f, g, h, i, j, k, l) \
    VEXRA_ROW_NAMED_11(a, b, c, d, e, f, g, h, i, j, k), ::MemberRows::In<l> p12
#define VEXRA_ROW_NAMED_13(a, b, c, d, e, f, g, h, i, j, k, l, m) \
    VEXRA_ROW_NAMED_12(a, b, c, d, e, f, g, h, i, j, k, l), ::MemberRows::In<m> p13
#define VEXRA_ROW_NAMED_14(a, b, c, d, e, f, g, h, i, j, k, l, m, n) \
    VEXRA_ROW_NAMED_13(a, b, c, d, e, f, g, h, i, j, k, l, m), ::MemberRows::In<n> p14
#define VEXRA_ROW_NAMED_15(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o) \
    VEXRA_ROW_NAMED_14(a, b, c, d, e, f, g, h, i, j, k, l, m, n), ::MemberRows::In<o> p15
#define VEXRA_ROW_NAMED_16(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q) \
    VEXRA_ROW_NAMED_15(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o), ::MemberRows::In<q> p16
#define VEXRA_ROW_NAMED_17(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r) \
    VEXRA_ROW_NAMED_16(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q), ::MemberRows::In<r> p17
#define VEXRA_ROW_NAMED_18(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s) \
    VEXRA_ROW_NAMED_17(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r), ::MemberRows::In<s> p18
#define VEXRA_ROW_NAMED_19(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s, t) \
    VEXRA_ROW_NAMED_18(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s), ::MemberRows::In<t> p19
#define VEXRA_ROW_NAMED_20(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s, t, u) \
    VEXRA_ROW_NAMED_19(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s, t), ::MemberRows::In<u> p20
#define VEXRA_ROW_NAMED_21(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s, t, u, v) \
    VEXRA_ROW_NAMED_20(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s, t, u), ::MemberRows::In<v> p21
#define VEXRA_ROW_NAMED_22(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s, t, u, v, w) \
    VEXRA_ROW_NAMED_21(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s, t, u, v), ::MemberRows::In<w> p22
#define VEXRA_ROW_NAMED_23(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s, t, u, v, w, x) \
    VEXRA_ROW_NAMED_22(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s, t, u, v, w), ::MemberRows::In<x> p23
#define VEXRA_ROW_NAMED_24(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s, t, u, v, w, x, y) \
    VEXRA_ROW_NAMED_23(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, q, r, s, t, u, v, w, x), ::MemberRows::In<y> p24
#define VEXRA_ROW_NAMES(...) VEXRA_ROW_CAT(VEXRA_ROW_NAMES_, VEXRA_ROW_COUNT(__VA_ARGS__))
#define VEXRA_ROW_NAMES_0
#define VEXRA_ROW_NAMES_1 , p1
#define VEXRA_ROW_NAMES_2 , p1, p2
#define VEXRA_ROW_NAMES_3 , p1, p2, p3
#define VEXRA_ROW_NAMES_4 , p1, p2, p3, p4
#define VEXRA_ROW_NAMES_5 , p1, p2, p3, p4, p5
#define VEXRA_ROW_NAMES_6 , p1, p2, p3, p4, p5, p6
#define VEXRA_ROW_NAMES_7 , p1, p2, p3, p4, p5, p6, p7
#define VEXRA_ROW_NAMES_8 VEXRA_ROW_NAMES_7, p8
#define VEXRA_ROW_NAMES_9 VEXRA_ROW_NAMES_8, p9
#define VEXRA_ROW_NAMES_10 VEXRA_ROW_NAMES_9, p10
#define VEXRA_ROW_NAMES_11 VEXRA_ROW_NAMES_10, p11
#define VEXRA_ROW_NAMES_12 VEXRA_ROW_NAMES_11, p12
#define VEXRA_ROW_NAMES_13 VEXRA_ROW_NAMES_12, p13
#define VEXRA_ROW_NAMES_14 VEXRA_ROW_NAMES_13, p14
#define VEXRA_ROW_NAMES_15 VEXRA_ROW_NAMES_14, p15
#define VEXRA_ROW_NAMES_16 VEXRA_ROW_NAMES_15, p16
#define VEXRA_ROW_NAMES_17 VEXRA_ROW_NAMES_16, p17
#define VEXRA_ROW_NAMES_18 VEXRA_ROW_NAMES_17, p18
#define VEXRA_ROW_NAMES_19 VEXRA_ROW_NAMES_18, p19
#define VEXRA_ROW_NAMES_20 VEXRA_ROW_NAMES_19, p20
#define VEXRA_ROW_NAMES_21 VEXRA_ROW_NAMES_20, p21
#define VEXRA_ROW_NAMES_22 VEXRA_ROW_NAMES_21, p22
#define VEXRA_ROW_NAMES_23 VEXRA_ROW_NAMES_22, p23
#define VEXRA_ROW_NAMES_24 VEXRA_ROW_NAMES_23, p24
// ", A1, A2" for a template argument list after the return type.
#define VEXRA_ROW_TAIL(...) __VA_OPT__(, ) __VA_ARGS__
#define VEXRA_ROW_STATIC_0
#define VEXRA_ROW_STATIC_1 static
#define VEXRA_ROW_SELF_0 this
#define VEXRA_ROW_SELF_1 nullptr
#define VEXRA_ROW_STRINGIZE(...) #__VA_ARGS__
// A row's signature tag (InternalCallMarshal.h): the same for its slot and its registration row.
#define VEXRA_ROW_TAG(Ret, Params) InternalCallSignatureTag(#Ret VEXRA_ROW_STRINGIZE Params)

// The kinds, over the one primitive VEXRA_ROW(Static, Class, Ret, Member, Native, FullName, Params)
// that each expansion defines.
#define VEXRA_GETTER(Class, Type, name) \
    VEXRA_ROW(0, Class, Type, get_##name, Class##_get_##name, VEXRA_ROWS_NAMESPACE #Class "::get_" #name "()", ())
#define VEXRA_SETTER(Class, Type, name, ManagedType)                                                         \
    VEXRA_ROW(0, Class, void, set_##name, Class##_set_##name,                                                \
              VEXRA_ROWS_NAMESPACE #Class "::set_" #name "(" ManagedType ")", (Type))
#define VEXRA_PROPERTY(Class, Type, name, ManagedType) \
    VEXRA_GETTER(Class, Type, name)                    \
    VEXRA_SETTER(Class, Type, name, ManagedType)
#define VEXRA_STATIC_GETTER(Class, Type, name) \
    VEXRA_ROW(1, Class, Type, get_##name, Class##_get_##name, VEXRA_ROWS_NAMESPACE #Class "::get_" #name "()", ())
#define VEXRA_STRUCT_GETTER(Class, Type, name, ManagedType)                                                  \
    VEXRA_ROW(0, Class, Type, get_##name, Class##_INTERNAL_get_##name,                                       \
              VEXRA_ROWS_NAMESPACE #Class "::INTERNAL_get_" #name "(" ManagedType "&)", ())
#define VEXRA_STRUCT_PROPERTY(Class, Type, name, ManagedType)                                                \
    VEXRA_STRUCT_GETTER(Class, Type, name, ManagedType)                                                      \
    VEXRA_ROW(0, Class, void, set_##name, Class##_INTERNAL_set_##name,                                       \
              VEXRA_ROWS_NAMESPACE #Class "::INTERNAL_set_" #name "(" ManagedType "&)", (Type))
#define VEXRA_STATIC_STRUCT_SETTER(Class, Type, name, ManagedType)                                           \
    VEXRA_ROW(1, Class, void, set_##name, Class##_INTERNAL_set_##name,                                       \
              VEXRA_ROWS_NAMESPACE #Class "::INTERNAL_set_" #name "(" ManagedType "&)", (Type))
#define VEXRA_METHOD(Class, Ret, Name, Params, Signature) \
    VEXRA_ROW(0, Class, Ret, Name, Class##_##Name, VEXRA_ROWS_NAMESPACE #Class "::" #Name Signature, Params)
#define VEXRA_STATIC_METHOD(Class, Ret, Name, Params, Signature) \
    VEXRA_ROW(1, Class, Ret, Name, Class##_##Name, VEXRA_ROWS_NAMESPACE #Class "::" #Name Signature, Params)
#define VEXRA_INTERNAL_CALL(Class, Ret, Name, Params, Signature)                                             \
    VEXRA_ROW(0, Class, Ret, Name, Class##_INTERNAL_CALL_##Name,                                             \
              VEXRA_ROWS_NAMESPACE #Class "::INTERNAL_CALL_" #Name Signature, Params)
#define VEXRA_STATIC_INTERNAL_CALL(Class, Ret, Name, Params, Signature)                                      \
    VEXRA_ROW(1, Class, Ret, Name, Class##_INTERNAL_CALL_##Name,                                             \
              VEXRA_ROWS_NAMESPACE #Class "::INTERNAL_CALL_" #Name Signature, Params)

// The managed declaration, inside the class.
#define VEXRA_ROW_DECLARE(Static, Class, Ret, Member, Native, FullName, Params) \
    VEXRA_ROW_STATIC_##Static Ret Member(VEXRA_ROW_NAMED Params);
// The member in the class's managed metadata, for the classes whose members are invoked by name:
// inside a static function of the class, called from its CV_CLASS as `CvRowMethods(cvb)`
// (ScriptingAPI/MemberRowMethods.h).
#define VEXRA_ROW_METHOD(Static, Class, Ret, Member, Native, FullName, Params) \
    cvb.Method<&CvSelf::Member>(#Member);

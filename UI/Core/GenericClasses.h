#pragma once
// The managed class of a C++ class template of the UI framework: each instance registers, on first
// use, as a constructed generic class over its definition's record (named "Name`N"), with the
// template arguments' classes as its type arguments. The definitions are registered with the
// framework's assembly (RegisterUIFrameworkClasses). A class that declares
// `static void CvDescribeMembers(cv::ClassBuilder&)` adds its methods there (what the engine calls by
// name: a coroutine's MoveNext and get_Current).
//
//     template <class T> class RecyclePool final : public System::Object
//     {
//         ...
//         VEXRA_UI_GENERIC_CLASS(RecyclePool, "RecyclePool`1", "VexraEngine.UI", System::Object,
//                                RecyclePoolDefinition, T)
//     };
#include <cstdint>
#include <type_traits>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace VexraEngine::UI::detail
{
template <class... A>
cv::Class* RegisterInstance(void (*describe)(cv::ClassBuilder&), cv::Class* definition)
{
    cv::Class* arguments[] = {cv::TypeOf<A>()...};
    return cv::RegisterGenericInstance(describe, definition, arguments, static_cast<uint32_t>(sizeof...(A)));
}

// The class's own member description when it declares one. A trait rather than a requires-clause
// in the macro: clang takes a name that the injected class lacks there for an error.
template <class T, class = void>
struct HasMemberDescription : std::false_type
{
};
template <class T>
struct HasMemberDescription<T, std::void_t<decltype(&T::CvDescribeMembers)>> : std::true_type
{
};
template <class T>
void DescribeMembers(cv::ClassBuilder& builder)
{
    if constexpr (HasMemberDescription<T>::value)
        T::CvDescribeMembers(builder);
}
}  // namespace VexraEngine::UI::detail

#define VEXRA_UI_GENERIC_CLASS(Self, ManagedName, NamespaceText, Base, Definition, ...)                        \
public:                                                                                                       \
    static ::cv::Class* Record() noexcept                                                                     \
    {                                                                                                         \
        static constinit ::cv::Class cvRecord;                                                                \
        return &cvRecord;                                                                                     \
    }                                                                                                         \
    static ::cv::Class* StaticClass() noexcept                                                                \
    {                                                                                                         \
        static ::cv::Class* const registered =                                                               \
            ::VexraEngine::UI::detail::RegisterInstance<__VA_ARGS__>(&CvDescribeInstance, Definition());      \
        return registered;                                                                                    \
    }                                                                                                         \
    const ::cv::Class* GetClass() const noexcept override { return StaticClass(); }                           \
    [[noreturn]] void CvThrowSelf() override { throw this; }                                                  \
    static void CvDescribeInstance(::cv::ClassBuilder& cvb)                                                   \
    {                                                                                                         \
        cvb.BeginRecord(Record(), ManagedName, NamespaceText, Base::StaticClass(),                            \
                        static_cast<int32_t>(sizeof(Self)));                                                  \
        ::VexraEngine::UI::detail::DescribeMembers<Self>(cvb);                                                \
        cvb.End();                                                                                            \
        /* Its members hold managed references that the record lists as no fields: the collector  */ \
        /* scans its objects. */                                                                      \
        Record()->flags &= ~::cv::kClassPointerFree;                                                  \
        if constexpr (!std::is_abstract_v<Self> && std::is_default_constructible_v<Self>)                     \
            Record()->factory = &::cv::DefaultFactory<Self>;                                                  \
    }

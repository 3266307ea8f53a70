#pragma once
// Holders of process-wide objects created and destroyed through the start-up and clean-up list.
//
// A holder is a constinit static with its memory label, alignment, two names (each cut to 31
// characters), a creation mode and an order. It enters its record when an ordered start-up
// registration list calls Register:
//   mode 0 (kRegisteredStaticCreateAtRegistration): the object is created right away;
//   mode 1 (kRegisteredStaticCreateByStartupList): the list's init creates it;
//   mode 2 (kRegisteredStaticCreateOnFirstUse): GetOrCreate creates it on first use.
// In every mode the list's clean-up destroys it. Outside its lifetime Get returns null.
#include <cstdint>
#include <new>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"

enum RegisteredStaticMode : int32_t
{
    kRegisteredStaticCreateAtRegistration = 0,
    kRegisteredStaticCreateByStartupList = 1,
    kRegisteredStaticCreateOnFirstUse = 2,
};

enum { kRegisteredStaticNameLength = 32 };

template <class T>
class RegisteredStatic
{
public:
    constexpr RegisteredStatic(MemoryLabel label, uint64_t alignment, const char* firstName, const char* secondName,
                               RegisteredStaticMode mode, int32_t order)
        : m_Object(nullptr), m_Label(label), m_Alignment(alignment), m_FirstName{}, m_SecondName{}, m_Mode(mode),
          m_Order(order)
    {
        CopyName(m_FirstName, firstName);
        CopyName(m_SecondName, secondName);
    }
    RegisteredStatic(const RegisteredStatic&) = delete;
    RegisteredStatic& operator=(const RegisteredStatic&) = delete;

    // Enters the holder's record (holder as user data) into the list.
    void Register(InitCleanupList& list = GetInitCleanupList())
    {
        RegisterWithCallbacks(m_Mode == kRegisteredStaticCreateByStartupList ? &Create : nullptr, &Destroy, list);
    }
    // The same with callbacks that wrap Create and Destroy (for holders whose object is read
    // under a lock).
    void RegisterWithCallbacks(InitCleanupFunction create, InitCleanupFunction destroy,
                               InitCleanupList& list = GetInitCleanupList())
    {
        if (m_Mode == kRegisteredStaticCreateAtRegistration)
            Create(this);
        list.Register(m_Mode == kRegisteredStaticCreateByStartupList ? create : nullptr, destroy, m_Order, this);
    }

    // The object, or null outside its lifetime.
    T* Get() const { return m_Object; }
    // The object, created first when it does not exist (the accessor of mode 2).
    T* GetOrCreate()
    {
        if (m_Object == nullptr)
            Create(this);
        return m_Object;
    }
    T& operator*() const { return *m_Object; }
    T* operator->() const { return m_Object; }

    // Allocates and constructs the object unless it exists.
    static void Create(void* holder)
    {
        auto* self = static_cast<RegisteredStatic*>(holder);
        if (self->m_Object != nullptr)
            return;
        const uint64_t alignment = self->m_Alignment < alignof(T) ? alignof(T) : self->m_Alignment;
        void* block = MemoryAllocate(sizeof(T), alignment, self->m_Label, 0, __FILE__, __LINE__);
        self->m_Object = new (block) T();
    }
    // Destroys and frees the object; nothing when it does not exist.
    static void Destroy(void* holder)
    {
        auto* self = static_cast<RegisteredStatic*>(holder);
        T* object = self->m_Object;
        if (object == nullptr)
            return;
        self->m_Object = nullptr;
        object->~T();
        MemoryFree(object, self->m_Label);
    }

    MemoryLabel GetLabel() const { return m_Label; }
    uint64_t GetAlignment() const { return m_Alignment; }
    const char* GetFirstName() const { return m_FirstName; }
    const char* GetSecondName() const { return m_SecondName; }
    RegisteredStaticMode GetMode() const { return m_Mode; }
    int32_t GetOrder() const { return m_Order; }

private:
    static constexpr void CopyName(char (&out)[kRegisteredStaticNameLength], const char* name)
    {
        int i = 0;
        if (name != nullptr)
            for (; i < kRegisteredStaticNameLength - 1 && name[i] != '\0'; ++i)
                out[i] = name[i];
        out[i] = '\0';
    }

    T* m_Object;
    MemoryLabel m_Label;
    uint64_t m_Alignment;
    char m_FirstName[kRegisteredStaticNameLength];
    char m_SecondName[kRegisteredStaticNameLength];
    RegisteredStaticMode m_Mode;
    int32_t m_Order;
};

#pragma once
// Weak pointers: holders that read a target through a shared, reference-counted block, and see
// null once the target has gone.
//
// The target owns a WeakPtrTarget<T> and hands out WeakPtr<T>s from it. When the target is
// destroyed its WeakPtrTarget clears the block's pointer and drops its reference; the block
// itself lives until the last weak pointer lets go. The count changes only atomically and the
// target pointer is read atomically, so weak pointers may be copied and released on any thread.
// Reading the target is only meaningful where the target cannot be destroyed at the same time.
#include <atomic>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemoryLabel label) : ThreadSharedObject(label) {}
    ~WeakPtrSharedData() override {}
    // Forgets the target; called by the target when it goes away.
    virtual void ClearTarget() = 0;
};

template <class T>
class WeakPtr
{
public:
    class SharedData final : public WeakPtrSharedData
    {
    public:
        SharedData(T* target, MemoryLabel label) : WeakPtrSharedData(label), m_Target(target) {}
        T* GetTarget() const { return m_Target.load(std::memory_order_acquire); }
        void ClearTarget() override { m_Target.store(nullptr, std::memory_order_release); }

    private:
        std::atomic<T*> m_Target;
    };

    WeakPtr() = default;
    // Takes a new reference to the block.
    explicit WeakPtr(SharedData* data) : m_Data(data)
    {
        if (m_Data != nullptr)
            m_Data->Retain();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    WeakPtr(WeakPtr&& other) noexcept : m_Data(other.m_Data) { other.m_Data = nullptr; }
    WeakPtr& operator=(const WeakPtr& other)
    {
        if (other.m_Data != nullptr)
            other.m_Data->Retain();
        Reset();
        m_Data = other.m_Data;
        return *this;
    }
    WeakPtr& operator=(WeakPtr&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_Data = other.m_Data;
            other.m_Data = nullptr;
        }
        return *this;
    }
    ~WeakPtr() { Reset(); }

    void Reset()
    {
        if (m_Data != nullptr)
        {
            m_Data->Release();
            m_Data = nullptr;
        }
    }

    // The target, or null once it has gone (or for an empty weak pointer).
    T* Get() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

private:
    SharedData* m_Data = nullptr;
};

// Lives inside the target (or beside it) and owns the target's reference to the shared block.
template <class T>
class WeakPtrTarget
{
public:
    explicit WeakPtrTarget(MemoryLabel label = MemLabel::Default) : m_Label(label) {}
    WeakPtrTarget(const WeakPtrTarget&) = delete;
    WeakPtrTarget& operator=(const WeakPtrTarget&) = delete;
    ~WeakPtrTarget() { Clear(); }

    // A weak pointer to target; the block is made on first use.
    WeakPtr<T> GetWeakPtr(T* target)
    {
        if (m_Data == nullptr)
            m_Data = VEXRA_NEW(typename WeakPtr<T>::SharedData, m_Label)(target, m_Label);
        return WeakPtr<T>(m_Data);
    }
    // Weak pointers handed out so far see null from now on.
    void Clear()
    {
        if (m_Data != nullptr)
        {
            m_Data->ClearTarget();
            m_Data->Release();
            m_Data = nullptr;
        }
    }

private:
    typename WeakPtr<T>::SharedData* m_Data = nullptr;
    MemoryLabel m_Label;
};

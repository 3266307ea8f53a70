#pragma once
// The UI framework's containers that keep per-frame work free of allocation:
//
// - RecyclePool<T>: idle objects of a managed class T on a stack, handed out by Obtain (a new T
//   only when none is idle) and taken back by Recycle, each with an optional callback.
// - ListRecycler<T>: one process-wide pool of List<T> per element type; a list taken back is
//   emptied and keeps its capacity.
// - OrderedSetList<T>: a list without duplicates plus a dictionary from item to position:
//   constant-time Contains, Remove (the last member moves into the gap) and AddIfAbsent.
//
//     cv::List<VexraEngine::Component*>* found = ListRecycler<VexraEngine::Component*>::Obtain();
//     ...
//     ListRecycler<VexraEngine::Component*>::Recycle(found);   // back empty, before returning
//
// Main thread only; nothing locks (ListRecycler asserts it, VEXRA_ASSERT_MAIN_THREAD). Recycling the object recycled last (still on top of the stack)
// logs an error and stores nothing; an object deeper in the stack is not detected.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"
#include "UI/Core/GenericClasses.h"

namespace VexraEngine::UI
{
cv::Class* RecyclePoolDefinition();
cv::Class* OrderedSetListDefinition();

// Logs the error of a repeated recycle (the object is still on top of the idle stack).
void ReportRecycledTwice();

template <class T>
class RecyclePool final : public System::Object
{
public:
    using Action = cv::Delegate<void(T*)>;
    cv::Stack<T*>* m_Idle = nullptr;
    Action* m_OnObtain = nullptr;
    Action* m_OnRecycle = nullptr;
    int32_t m_TotalCreated = 0;

    static RecyclePool* Create(Action* onObtain, Action* onRecycle)
    {
        RecyclePool* pool = cv::New<RecyclePool>();
        pool->m_Idle = cv::NewScriptingStack<T*>();
        pool->m_OnObtain = onObtain;
        pool->m_OnRecycle = onRecycle;
        return pool;
    }
    int32_t get_totalCreated() const { return m_TotalCreated; }
    void set_totalCreated(int32_t value) { m_TotalCreated = value; }
    int32_t get_idleCount() const { return m_Idle->get_Count(); }
    int32_t get_inUseCount() const { return m_TotalCreated - get_idleCount(); }

    T* Obtain()
    {
        T* object;
        if (m_Idle->get_Count() == 0)
        {
            object = cv::New<T>();
            ++m_TotalCreated;
        }
        else
            object = m_Idle->Pop();
        if (m_OnObtain != nullptr)
            m_OnObtain->Invoke(object);
        return object;
    }
    void Recycle(T* object)
    {
        if (m_Idle->get_Count() > 0 && m_Idle->Peek() == object)
        {
            ReportRecycledTwice();
            return;
        }
        if (m_OnRecycle != nullptr)
            m_OnRecycle->Invoke(object);
        m_Idle->Push(object);
    }

    VEXRA_UI_GENERIC_CLASS(RecyclePool, "RecyclePool`1", "VexraEngine.UI", System::Object, RecyclePoolDefinition, T*)
};

template <class T>
class ListRecycler final
{
public:
    static cv::List<T>* Obtain() { return Pool()->Obtain(); }
    static void Recycle(cv::List<T>* list) { Pool()->Recycle(list); }
    static RecyclePool<cv::List<T>>* Pool()
    {
        VEXRA_ASSERT_MAIN_THREAD();
        struct Slot
        {
            RecyclePool<cv::List<T>>* pool = nullptr;
        };
        Slot& slot = cv::Statics<Slot>();
        if (slot.pool == nullptr)
            slot.pool = RecyclePool<cv::List<T>>::Create(
                nullptr, cv::Delegate<void(cv::List<T>*)>::FromLambda([](cv::List<T>* list) { list->Clear(); }));
        return slot.pool;
    }
};

template <class T>
class OrderedSetList final : public System::Object
{
public:
    cv::List<T>* m_Items = nullptr;
    cv::Dictionary<T, int32_t>* m_Positions = nullptr;

    static OrderedSetList* Create()
    {
        OrderedSetList* set = cv::New<OrderedSetList>();
        set->m_Items = cv::New<cv::List<T>>();
        set->m_Positions = cv::New<cv::Dictionary<T, int32_t>>();
        return set;
    }
    int32_t get_Count() const { return m_Items->get_Count(); }
    bool get_IsReadOnly() const { return false; }
    // A member already there fails with the dictionary's duplicate-key error.
    void Add(T item)
    {
        m_Positions->Add(item, m_Items->get_Count());
        m_Items->Add(item);
    }
    bool AddIfAbsent(T item)
    {
        if (m_Positions->ContainsKey(item))
            return false;
        Add(item);
        return true;
    }
    bool Remove(T item)
    {
        int32_t index = -1;
        if (!m_Positions->TryGetValue(item, index))
            return false;
        RemoveAt(index);
        return true;
    }
    void RemoveAt(int32_t index)
    {
        T removed = (*m_Items)[index];
        m_Positions->Remove(removed);
        const int32_t last = m_Items->get_Count() - 1;
        if (index != last)
        {
            T moved = (*m_Items)[last];
            (*m_Items)[index] = moved;
            m_Positions->set_Item(moved, index);
        }
        m_Items->RemoveAt(last);
    }
    T get_Item(int32_t index) { return (*m_Items)[index]; }
    T operator[](int32_t index) { return (*m_Items)[index]; }
    void set_Item(int32_t index, T value)
    {
        T old = (*m_Items)[index];
        m_Positions->Remove(old);
        (*m_Items)[index] = value;
        m_Positions->Add(value, index);
    }
    int32_t IndexOf(T item)
    {
        int32_t index = -1;
        return m_Positions->TryGetValue(item, index) ? index : -1;
    }
    bool Contains(T item) { return m_Positions->ContainsKey(item); }
    void Clear()
    {
        m_Items->Clear();
        m_Positions->Clear();
    }
    void CopyTo(cv::Array<T>* array, int32_t start)
    {
        for (int32_t i = 0; i < m_Items->get_Count(); ++i)
            (*array)[start + i] = (*m_Items)[i];
    }
    // Removes every member the predicate accepts (the member moved into a gap is tested again).
    template <class Predicate>
    void RemoveWhere(Predicate accept)
    {
        int32_t i = 0;
        while (i < m_Items->get_Count())
        {
            if (accept((*m_Items)[i]))
                Remove((*m_Items)[i]);
            else
                ++i;
        }
    }
    // Sorts by the comparison (negative: the first comes first), then renumbers the positions.
    template <class Comparison>
    void Sort(Comparison compare)
    {
        m_Items->Sort([&compare](const T& a, const T& b) { return compare(a, b) < 0; });
        for (int32_t i = 0; i < m_Items->get_Count(); ++i)
            m_Positions->set_Item((*m_Items)[i], i);
    }
    // Not supported: enumeration (iterate by index) and insertion.
    [[noreturn]] void GetEnumerator() { cv::ThrowByName("System", "NotImplementedException", "iterate by index"); }
    [[noreturn]] void Insert(int32_t, T)
    {
        cv::ThrowByName("System", "NotSupportedException", "an ordered set list does not insert at a position");
    }

    VEXRA_UI_GENERIC_CLASS(OrderedSetList, "OrderedSetList`1", "VexraEngine.UI", System::Object,
                           OrderedSetListDefinition, T)
};

void RegisterPoolDefinitions(cv::Image* image);
}  // namespace VexraEngine::UI

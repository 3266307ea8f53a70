#pragma once
// The audio code's intrusive doubly linked lists: a link knows its element and its neighbours, a
// list is a ring through a sentinel link. Moving an element takes its link out of whatever list
// holds it first. Not thread-safe: the audio lists live on the main thread.
#include <cstddef>

template <class T>
class AudioListNode
{
public:
    explicit AudioListNode(T* owner = nullptr) : m_Owner(owner) {}
    ~AudioListNode() { RemoveFromList(); }
    AudioListNode(const AudioListNode&) = delete;
    AudioListNode& operator=(const AudioListNode&) = delete;

    void SetOwner(T* owner) { m_Owner = owner; }
    T* GetOwner() const { return m_Owner; }
    bool IsInList() const { return m_Next != nullptr; }
    void RemoveFromList()
    {
        if (m_Next == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = m_Next = nullptr;
    }
    AudioListNode* Next() const { return m_Next; }
    AudioListNode* Prev() const { return m_Prev; }

private:
    template <class U>
    friend class AudioList;
    T* m_Owner;
    AudioListNode* m_Prev = nullptr;
    AudioListNode* m_Next = nullptr;
};

template <class T>
class AudioList
{
public:
    using Node = AudioListNode<T>;
    AudioList() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~AudioList() { Clear(); }
    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;

    bool IsEmpty() const { return m_Root.m_Next == &m_Root; }
    Node* First() const { return IsEmpty() ? nullptr : m_Root.m_Next; }
    // The link after `node` in this list, or null at the end.
    Node* After(Node* node) const { return node->m_Next == &m_Root ? nullptr : node->m_Next; }
    size_t Size() const
    {
        size_t n = 0;
        for (Node* it = First(); it != nullptr; it = After(it))
            ++n;
        return n;
    }
    void PushFront(Node& node) { InsertAfter(&m_Root, node); }
    void PushBack(Node& node) { InsertAfter(m_Root.m_Prev, node); }
    // Unlinks every element (each link becomes empty).
    void Clear()
    {
        while (!IsEmpty())
            m_Root.m_Next->RemoveFromList();
    }

private:
    void InsertAfter(Node* at, Node& node)
    {
        node.RemoveFromList();
        if (at->m_Next == nullptr)
            at = &m_Root;  // `at` was the node itself
        node.m_Prev = at;
        node.m_Next = at->m_Next;
        at->m_Next->m_Prev = &node;
        at->m_Next = &node;
    }
    Node m_Root;
};

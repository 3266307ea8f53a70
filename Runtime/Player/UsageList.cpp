/*
 * Keeps both ends of every usage link in step, so that either side can cut a link without
 * searching for it. The entries form an unordered array in which each one knows its peer and, for
 * a list, its position there. Append and RemoveAt are the basic steps under joining, leaving and
 * mutual links, and SendMessage walks the array backwards so that receivers may unlink while it
 * runs.
 */
#include "Runtime/Player/UsageList.h"

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageHandler.h"

void UsageNode::SetTarget(UsageList* list)
{
    Clear();
    if (list == nullptr)
        return;
    m_Index = list->Append(this, -1);
    m_List = list;
}

void UsageNode::Clear()
{
    if (m_List == nullptr)
        return;
    // Copied out first because the node is reset before the list closes the gap.
    UsageList* list = m_List;
    const int32_t index = m_Index;
    m_List = nullptr;
    m_Index = -1;
    list->RemoveAt(index);
}

int32_t UsageList::Append(void* peer, int32_t peerIndex)
{
    // Capacity grows 1, 2, 4, 8, so repeated joins seldom reallocate.
    if (m_Entries.size() == m_Entries.capacity())
        m_Entries.reserve(m_Entries.capacity() < 1 ? 1 : m_Entries.capacity() * 2);
    m_Entries.push_back(Entry{peer, peerIndex});
    return static_cast<int32_t>(m_Entries.size() - 1);
}

void UsageList::AddMutual(UsageList& other)
{
    // Both counts are read before either append, as each is the position its new entry will take.
    // With 2 and 5 entries, this list stores peer index 5 at position 2 and the other stores 2 at
    // position 5.
    const int32_t thisCount = static_cast<int32_t>(m_Entries.size());
    const int32_t otherCount = static_cast<int32_t>(other.m_Entries.size());
    Append(&other, otherCount);
    other.Append(this, thisCount);
}

// The removed entry's own peer is not told; the caller has to deal with that side. Removing 1 of 4
// entries at index 1 moves entry 3 there and sets its peer's back index to 1.
void UsageList::RemoveAt(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Entries.size())
        return;
    const size_t last = m_Entries.size() - 1;
    if (static_cast<size_t>(index) != last)
    {
        const Entry moved = m_Entries[last];
        m_Entries[static_cast<size_t>(index)] = moved;
        if (moved.peerIndex < 0)
            static_cast<UsageNode*>(moved.peer)->m_Index = index;
        else
            static_cast<UsageList*>(moved.peer)->m_Entries[static_cast<size_t>(moved.peerIndex)].peerIndex = index;
    }
    m_Entries.resize_uninitialized(last);
}

void UsageList::Clear()
{
    // Detach from the back, so that no removal on the peers' side moves entries of this list.
    while (!m_Entries.empty())
    {
        const Entry entry = m_Entries.back();
        m_Entries.pop_back();
        if (entry.peerIndex < 0)
        {
            UsageNode* node = static_cast<UsageNode*>(entry.peer);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
        {
            static_cast<UsageList*>(entry.peer)->RemoveAt(entry.peerIndex);
        }
    }
    m_Entries.clear();
    m_Entries.shrink_to_fit();
}

Object* UsageList::OwnerOfEntry(const Entry& entry) const
{
    return entry.peerIndex < 0 ? static_cast<UsageNode*>(entry.peer)->GetOwner()
                               : static_cast<UsageList*>(entry.peer)->GetOwner();
}

void UsageList::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    MessageHandler& handler = MessageHandler::Get();
    for (size_t i = m_Entries.size(); i-- > 0;)
    {
        // If the receiver at 4 cuts the list to 2 entries, the next i is 3 and is clamped to 1.
        if (i >= m_Entries.size())
        {
            if (m_Entries.empty())
                break;
            i = m_Entries.size() - 1;
        }
        Object* receiver = OwnerOfEntry(m_Entries[i]);
        if (receiver == nullptr)
            continue;
        const int32_t classIndex = static_cast<int32_t>(receiver->GetRuntimeTypeIndex());
        if (handler.HasMessageCallback(classIndex, message))
            handler.HandleMessage(receiver, classIndex, message, data);
    }
}

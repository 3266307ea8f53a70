/*
 * Links listeners into a circular doubly linked ring closed by the head node, so joining and
 * leaving need neither allocation nor a case for an empty list. A null m_Previous marks an
 * unlinked listener, which makes StopListening harmless to repeat.
 */
#include "Runtime/Meshes/MeshListener.h"

void MeshListener::StopListening()
{
    if (m_Previous == nullptr)
        return;
    m_Previous->m_Next = m_Next;
    m_Next->m_Previous = m_Previous;
    m_Next = nullptr;
    m_Previous = nullptr;
}

MeshListenerList::~MeshListenerList()
{
    while (m_Head.m_Next != &m_Head)
        m_Head.m_Next->StopListening();
    // The head itself is a ring of one: leave it unlinked for its own destructor.
    m_Head.m_Next = nullptr;
    m_Head.m_Previous = nullptr;
}

void MeshListenerList::Add(MeshListener& listener)
{
    listener.StopListening();
    listener.m_Previous = m_Head.m_Previous;
    listener.m_Next = &m_Head;
    // In an empty ring m_Head.m_Previous is the head itself, so this also sets the head's m_Next.
    m_Head.m_Previous->m_Next = &listener;
    m_Head.m_Previous = &listener;
}

size_t MeshListenerList::Count() const
{
    size_t count = 0;
    for (const MeshListener* listener = m_Head.m_Next; listener != &m_Head; listener = listener->m_Next)
        ++count;
    return count;
}

void MeshListenerList::NotifyBoundsChanged(Mesh& mesh)
{
    for (MeshListener* listener = m_Head.m_Next; listener != &m_Head;)
    {
        MeshListener* const next = listener->m_Next;  // the listener may unlink itself
        listener->OnMeshBoundsChanged(mesh);
        listener = next;
    }
}

void MeshListenerList::NotifyAndClear(Mesh& mesh)
{
    // The front is read afresh each turn, so a destroyed call may unlink other listeners too.
    while (m_Head.m_Next != &m_Head)
    {
        MeshListener* const listener = m_Head.m_Next;
        listener->StopListening();
        listener->OnMeshDestroyed(mesh);
    }
}

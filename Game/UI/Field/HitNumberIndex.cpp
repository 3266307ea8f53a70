/*
 * Hands out hidden child transforms of one container for reuse and remembers which unit each one
 * in use belongs to. Bind comes first, since it creates the lists the others work on; TakeFree
 * then pops a candidate, Begin records it under its unit, Previous searches that record, and End
 * moves the item back to the free list. The binding number ties an End to the Bind its item was
 * taken under.
 */
#include "Game/UI/Field/HitNumberIndex.h"

namespace Game
{
using VexraEngine::Transform;

namespace
{
bool Live(System::Object* object) { return cv::Ref<System::Object>(object) != nullptr; }
}  // namespace

int32_t HitNumberIndex::Bind(Transform* container)
{
    // The null test lets the first call through even for a null container, which would otherwise
    // equal the initial root and leave the lists unmade.
    if (freeItems != nullptr && cv::ReferenceEquals(container, root))
        return binding;
    root = container;
    ++binding;
    freeItems = cv::New<cv::List<System::Object*>>();
    unitItems = cv::New<cv::Dictionary<int64_t, cv::List<System::Object*>*>>();
    inUse = 0;
    if (!Live(container))
        return binding;
    // Read once: the inactive children free, the first child last so that it is taken first.
    for (int32_t i = container->get_childCount() - 1; i >= 0; --i)
        if (Transform* child = container->GetChild(i); !child->get_gameObject()->get_activeSelf())
            freeItems->Add(child);
    return binding;
}

Transform* HitNumberIndex::TakeFree()
{
    while (freeItems != nullptr && freeItems->get_Count() > 0)
    {
        const int32_t last = freeItems->get_Count() - 1;
        auto* item = static_cast<Transform*>(freeItems->get_Item(last));
        freeItems->RemoveAt(last);
        // The entry is already popped, so one destroyed, shown or moved to another parent since it
        // was freed is dropped and the loop tries the next.
        if (Live(item) && !item->get_gameObject()->get_activeSelf() && cv::ReferenceEquals(item->get_parent(), root))
            return item;
    }
    return nullptr;
}

int32_t HitNumberIndex::Begin(int64_t unitKey, Transform* item)
{
    cv::List<System::Object*>* items = nullptr;
    if (!unitItems->TryGetValue(unitKey, items))
    {
        items = cv::New<cv::List<System::Object*>>();
        unitItems->set_Item(unitKey, items);
    }
    items->Add(item);
    return ++inUse;
}

Transform* HitNumberIndex::Previous(int64_t unitKey, Transform* item) const
{
    cv::List<System::Object*>* items = nullptr;
    if (!unitItems->TryGetValue(unitKey, items))
        return nullptr;
    for (int32_t i = 0; i < items->get_Count(); ++i)
    {
        auto* other = static_cast<Transform*>(items->get_Item(i));
        if (!cv::ReferenceEquals(other, item) && Live(other) && other->get_gameObject()->get_activeInHierarchy())
            return other;
    }
    return nullptr;
}

void HitNumberIndex::End(int32_t itemBinding, int64_t unitKey, Transform* item)
{
    // Bind reset inUse and both lists, so an item from before it must not lower the new count or
    // enter the new free list.
    if (itemBinding != binding)
        return;
    --inUse;
    cv::List<System::Object*>* items = nullptr;
    if (unitItems->TryGetValue(unitKey, items))
    {
        // Items mostly end in the order they began: the search stops near the front.
        items->Remove(item);
        if (items->get_Count() == 0)
            unitItems->Remove(unitKey);
    }
    if (Live(item))
        freeItems->Add(item);
}
}  // namespace Game

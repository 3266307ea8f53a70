/*
 * Stores text-keyed values in two parallel lists, where one position names both a key and its
 * value. While there are few keys a lookup compares them one by one; later it asks a dictionary
 * from folded key to position. Nothing here removes an entry, so the positions held in that
 * dictionary stay right. A bag made from another shares its entries object, so a Set through
 * either shows in both.
 */
#include "Game/Server/Transport/ParamBag.h"

#include "Kits/Corvic/Runtime.h"
#include "Kits/Unicode/CaseMap.h"

namespace Game
{
namespace
{
// The ordinal-ignore-case form of a key: each UTF-16 unit upper-cased on its own (the one case map).
cv::Str Fold(cv::Str key)
{
    const int32_t length = key.Length();
    const char16_t* units = key.Chars();
    int32_t i = 0;
    // Skips the units that upper-casing leaves alone, so a key already in folded form comes back
    // without a copy. For "MAINarg" i stops at 4 and only "arg" is rewritten in the copy.
    while (i < length && unicode::ToUpperInvariant(units[i]) == units[i])
        ++i;
    if (i == length)
        return key;
    System::String* folded = cv::NewString(units, length);
    unicode::UpperInvariantInPlace(folded->Chars() + i, static_cast<size_t>(length - i));
    return cv::Str(folded);
}

char16_t FoldUnit(char16_t c) { return unicode::ToUpperInvariant(c); }

// Whether the two keys fold to the same text, without making the folded forms.
bool SameFolded(System::String* a, cv::Str b)
{
    // Folding maps one unit to one unit, so keys of different lengths can't match.
    const int32_t length = a->Length();
    if (length != b.Length())
        return false;
    const char16_t* x = a->Chars();
    const char16_t* y = b.Chars();
    for (int32_t i = 0; i < length; ++i)
        if (x[i] != y[i] && FoldUnit(x[i]) != FoldUnit(y[i]))
            return false;
    return true;
}

[[noreturn]] void ThrowNullKey()
{
    cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(), "Value cannot be null.\nParameter name: key"));
}
}  // namespace

ParamBagEntries::ParamBagEntries()
    : keys(cv::New<cv::List<System::String*>>()), values(cv::New<cv::List<System::Object*>>())
{
}

int32_t ParamBagEntries::Find(cv::Str key) const
{
    if (key.IsNull())
        ThrowNullKey();
    if (index != nullptr)
    {
        int32_t at = -1;
        return index->TryGetValue(Fold(key), at) ? at : -1;
    }
    const int32_t count = keys->get_Count();
    for (int32_t i = 0; i < count; ++i)
        if (SameFolded(keys->get_Item(i), key))
            return i;
    return -1;
}

void ParamBagEntries::Store(cv::Str key, System::Object* value)
{
    // Find runs before anything is changed, so a null key raises with both lists intact.
    const int32_t at = Find(key);
    if (at >= 0)
    {
        values->set_Item(at, value);
        return;
    }
    // Read before the lists grow, this is the position the new key will take.
    const int32_t count = keys->get_Count();
    if (index != nullptr)
        index->Add(Fold(key), count);
    else if (count + 1 == kIndexedFrom)
    {
        // The ninth key builds the index: with count at 8, the stored keys get positions 0 to 7
        // and the new one gets 8.
        index = cv::New<cv::Dictionary<cv::Str, int32_t>>();
        for (int32_t i = 0; i < count; ++i)
            index->Add(Fold(cv::Str(keys->get_Item(i))), i);
        index->Add(Fold(key), count);
    }
    // The list keeps the key as the caller spelled it; only the index holds folded forms.
    keys->Add(key.Get());
    values->Add(value);
}

ParamBag::ParamBag(ParamBag* other)
{
    if (other == nullptr)
        cv::ThrowNullReference();
    entries = other->entries;
    payload = other->payload;
    isPayload = other->isPayload;
}

System::Object* ParamBag::Get(cv::Str key) const
{
    if (entries == nullptr)
        return nullptr;
    const int32_t at = entries->Find(key);
    return at < 0 ? nullptr : entries->values->get_Item(at);
}

cv::Array<ParamBagEntry*>* ParamBag::ToArray() const
{
    // A payload bag counts 0, so the loop never touches its null entries.
    const int32_t count = get_Count();
    auto* result = cv::Array<ParamBagEntry*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*result)[i] = cv::New<ParamBagEntry>(cv::Str(entries->keys->get_Item(i)), entries->values->get_Item(i));
    return result;
}

void ParamBag::ForEach(cv::Delegate<bool(cv::Str, System::Object*)>* visitor) const
{
    // The count is taken once, so entries that the visitor adds are not visited in this pass. A
    // null visitor raises only when there is an entry to visit.
    const int32_t count = get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        if (visitor == nullptr)
            cv::ThrowNullReference();
        if (!visitor->Invoke(cv::Str(entries->keys->get_Item(i)), entries->values->get_Item(i)))
            return;
    }
}

cv::Str ResponseBag::GetString(cv::Str key) const
{
    cv::Str text = GetText(key);
    return text.IsNull() ? cv::Str(cv::EmptyString()) : text;
}
}  // namespace Game

/*
 * Holds key and value pairs in the order they were first stored, with lookup that ignores case.
 * Two parallel lists carry the original keys and the values, and a dictionary maps the folded key
 * to its position in both, so the three must grow together. ParamBag reads through such an entries
 * object, which several bags may share.
 */
#include "Game/Server/ParamBag.h"

#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// The ordinal-ignore-case form of a key: each UTF-16 unit upper-cased on its own.
cv::Str Fold(cv::Str key)
{
    if (key.IsNull())
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(),
                                   "Value cannot be null.\nParameter name: key"));
    const int32_t length = key.Length();
    const char16_t* units = key.Chars();
    int32_t i = 0;
    // Stops at the first small ASCII letter or non-ASCII unit; a key without either is returned as
    // it is, with no new string.
    while (i < length && !(units[i] >= u'a' && units[i] <= u'z') && units[i] < 0x80)
        ++i;
    if (i == length)
        return key;
    System::String* folded = cv::NewStringToFill(length);
    char16_t* out = folded->Chars();
    for (int32_t j = 0; j < length; ++j)
    {
        // Small letters lie 32 above their capitals, so 'a' (97) becomes 'A' (65). 0xF7 is the
        // division sign and has no capital; units above 0xFE are copied unchanged.
        const char16_t c = units[j];
        if (c >= u'a' && c <= u'z')
            out[j] = static_cast<char16_t>(c - 32);
        else if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
            out[j] = static_cast<char16_t>(c - 32);  // Latin-1 small letters
        else
            out[j] = c;
    }
    return cv::Str(folded);
}
}  // namespace

ParamBagEntries::ParamBagEntries()
    : keys(cv::New<cv::List<System::String*>>()),
      values(cv::New<cv::List<System::Object*>>()),
      index(cv::New<cv::Dictionary<cv::Str, int32_t>>())
{
}

int32_t ParamBagEntries::Find(cv::Str key) const
{
    int32_t at = -1;
    return index->TryGetValue(Fold(key), at) ? at : -1;
}

void ParamBagEntries::Store(cv::Str key, System::Object* value)
{
    cv::Str folded = Fold(key);
    int32_t at = -1;
    // A known key keeps its position and first spelling; only its value changes.
    if (index->TryGetValue(folded, at))
    {
        values->set_Item(at, value);
        return;
    }
    // The count is read before the key is added: with three entries the new one gets position 3.
    index->Add(folded, keys->get_Count());
    keys->Add(key.Get());
    values->Add(value);
}

ParamBag::ParamBag(ParamBag* other)
{
    if (other == nullptr)
        cv::ThrowNullReference();
    // The entries object is shared with the other bag, not copied.
    entries = other->entries;
    payload = other->payload;
    isPayload = other->isPayload;
}

// Null means either a missing key or a stored null.
System::Object* ParamBag::Get(cv::Str key) const
{
    if (entries == nullptr)
        return nullptr;
    const int32_t at = entries->Find(key);
    return at < 0 ? nullptr : entries->values->get_Item(at);
}

cv::Array<ParamBagEntry*>* ParamBag::ToArray() const
{
    const int32_t count = get_Count();
    auto* result = cv::Array<ParamBagEntry*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*result)[i] = cv::New<ParamBagEntry>(cv::Str(entries->keys->get_Item(i)), entries->values->get_Item(i));
    return result;
}

void ParamBag::ForEach(cv::Delegate<bool(cv::Str, System::Object*)>* visitor) const
{
    const int32_t count = get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        // Checked inside the loop, so a null visitor raises nothing on an empty bag.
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

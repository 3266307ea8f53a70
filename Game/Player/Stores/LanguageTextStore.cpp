#include "Game/Player/Stores/LanguageTextStore.h"

#include <string>

#include "Game/Player/Links/FlowLink.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Common/Localization.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
LanguageTextStore::LanguageTextStore()
    : overrides(cv::New<cv::Dictionary<cv::Str, TextMap*>>()), language(cv::EmptyString())
{
}

cv::Str LanguageTextStore::get_Language()
{
    if (cv::Str::IsNullOrEmpty(language))
        language = Localization::GetLanguage();
    return language;
}

void LanguageTextStore::set_Language(cv::Str value)
{
    if (value == language)
        return;
    language = value;
    ApplyOverrides(value);
    Localization::SetLanguage(language);
    FlowLink::RefreshLanguageName();
}

void LanguageTextStore::AddOverride(cv::Str forLanguage, cv::Str key, cv::Str text)
{
    if (ready)
        return;
    // The server may leave a field out: a missing language or key is kept as the empty text, so
    // the dictionaries never take a null key.
    const cv::Str lang = forLanguage.IsNull() ? cv::Str(cv::EmptyString()) : forLanguage;
    const cv::Str name = key.IsNull() ? cv::Str(cv::EmptyString()) : key;
    TextMap* texts = nullptr;
    if (!overrides->TryGetValue(lang, texts))
    {
        texts = cv::New<TextMap>();
        overrides->Add(lang, texts);
    }
    if (!texts->ContainsKey(name))
        texts->Add(name, text);
}

void LanguageTextStore::MarkReady()
{
    ready = true;
    ApplyOverrides(language);
    Localization::SetLanguage(language);
}

void LanguageTextStore::ApplyOverrides(cv::Str forLanguage)
{
    if (!ready)
        return;
    Localization::ClearOverrides();
    TextMap* texts = nullptr;
    if (!overrides->TryGetValue(forLanguage.IsNull() ? cv::Str(cv::EmptyString()) : forLanguage, texts))
        return;
    texts->ForEach([](const cv::Str& key, const cv::Str& text) { Localization::SetOverride(key, text); });
}

namespace
{
cv::Str Key(const char16_t* key)
{
    return cv::Str(cv::NewString(key, static_cast<int32_t>(std::char_traits<char16_t>::length(key))));
}
}  // namespace

// The server's named parameters and its texts per language: both lists must be present, and a
// null row fails the answer. A parameter row without a name or a value is skipped; every text row
// becomes an override, then the overrides are complete.
void ServerResultHandlers::OnResult1201(int32_t, RequestCallbacks* request)
{
    GuardedResult(1201, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        cv::List<System::Object*>* parameters = ResultReader::List(answer, Key(u"f1201b"));
        cv::List<System::Object*>* texts = ResultReader::List(answer, Key(u"f1201c"));
        if (parameters == nullptr || texts == nullptr)
            cv::ThrowNullReference();
        const cv::Str rowName = Key(u"f1201a"), rowValue = Key(u"labelField"), rowLanguage = Key(u"countryCode");
        ModelTable* table = ModelTable::get_Instance();
        for (System::Object* element : *parameters)
        {
            auto* row = cv::Cast<ParamBag>(element);
            if (row == nullptr)
                cv::ThrowNullReference();
            const cv::Str name = ResultReader::Text(row, rowName);
            const cv::Str value = ResultReader::Text(row, rowValue);
            if (cv::Str::IsNullOrEmpty(name) || cv::Str::IsNullOrEmpty(value))
                continue;
            table->Set(name, value);
        }
        LanguageTextStore* store = LanguageTextStore::get_Instance();
        for (System::Object* element : *texts)
        {
            auto* row = cv::Cast<ParamBag>(element);
            if (row == nullptr)
                cv::ThrowNullReference();
            store->AddOverride(ResultReader::Text(row, rowLanguage), ResultReader::Text(row, rowName),
                               ResultReader::Text(row, rowValue));
        }
        store->MarkReady();
    });
}
}  // namespace Game

#include "Game/UI/UIManager.h"

#include <string>

#include "Game/Common/CommonUtil.h"

namespace Game
{
namespace
{
cv::Str Name(const char16_t* what)
{
    return cv::Str(cv::NewString(what, static_cast<int32_t>(std::char_traits<char16_t>::length(what))));
}
}  // namespace

UIManager::UIManager() : calls(cv::New<cv::List<UiCall*>>()) {}

void UIManager::Record(const char16_t* what, int32_t kind, System::Object* key, int64_t value)
{
    auto* call = cv::New<UiCall>();
    call->what = Name(what);
    call->kind = kind;
    call->key = key == nullptr ? cv::Str(cv::EmptyString()) : CommonUtil::ToText(key);
    call->value = value;
    calls->Add(call);
}

void UIManager::OnStatAChanged(int64_t unitKey) { Record(kStatAChanged, 0, nullptr, unitKey); }

void UIManager::OnStatBChanged(int64_t unitKey) { Record(kStatBChanged, 0, nullptr, unitKey); }

int32_t UIManager::CountOf(const char16_t* what)
{
    const cv::Str name = Name(what);
    int32_t count = 0;
    for (UiCall* call : *calls)
        if (call->what == name)
            ++count;
    return count;
}
}  // namespace Game

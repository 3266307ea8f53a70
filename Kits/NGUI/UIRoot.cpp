#include "Kits/NGUI/UIRoot.h"

#include <cmath>

namespace NGUI
{
cv::List<UIRoot*>* UIRoot::list = nullptr;

void UIRoot::OnEnable()
{
    if (list == nullptr)
        list = cv::New<cv::List<UIRoot*>>();
    if (!list->Contains(this))
        list->Add(this);
}

void UIRoot::OnDisable()
{
    if (list != nullptr)
        list->Remove(this);
}

void UIRoot::Broadcast(cv::Str methodName) { Broadcast(methodName, nullptr); }

void UIRoot::Broadcast(cv::Str methodName, System::Object* parameter)
{
    if (list == nullptr)
        return;
    auto* roots = cv::New<cv::List<UIRoot*>>();
    for (int32_t i = 0; i < list->get_Count(); ++i)
        roots->Add(list->get_Item(i));
    constexpr int32_t kDontRequireReceiver = 1;
    for (int32_t i = 0; i < roots->get_Count(); ++i)
    {
        UIRoot* root = roots->get_Item(i);
        if (root != nullptr && !root->CvEqualsNull())
            root->BroadcastMessage(methodName, parameter, kDontRequireReceiver);
    }
}

int32_t UIRoot::GetActiveHeight(int32_t screenWidth, int32_t screenHeight) const
{
    const int32_t width = manualWidth > 0 ? manualWidth : 1;
    const int32_t height = manualHeight > 0 ? manualHeight : 1;
    if (screenWidth <= 0 || screenHeight <= 0 || !fitWidth)
        return height;
    const double screenAspect = static_cast<double>(screenWidth) / screenHeight;
    const double widthFitHeight = static_cast<double>(width) / screenAspect;
    // By width alone, or both set and the screen narrower than the reference: the reference
    // width fills the screen and the height follows.
    if (!fitHeight || screenAspect < static_cast<double>(width) / height)
        return static_cast<int32_t>(std::lround(widthFitHeight));
    return height;
}

float UIRoot::GetPixelSizeAdjustment(int32_t screenWidth, int32_t screenHeight) const
{
    if (screenHeight <= 0)
        return 1.0f;
    return static_cast<float>(GetActiveHeight(screenWidth, screenHeight)) / static_cast<float>(screenHeight);
}
}  // namespace NGUI

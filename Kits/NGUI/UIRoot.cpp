/*
 * Fits the interface to the screen and relays messages to the listed roots. Start and Update both
 * go through UpdateScale, which gets the height in units from GetActiveHeight and sets the
 * orthographic cameras by it. The pixel ratios are worked out from the same height, so a unit
 * means the same to them as to the cameras.
 */
#include "Kits/NGUI/UIRoot.h"

#include <cmath>

#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/CameraClasses.h"

namespace NGUI
{
namespace
{
int32_t s_ScaleChanges = 0;  // main thread only
}  // namespace

cv::List<UIRoot*>* UIRoot::list = nullptr;

void UIRoot::OnEnable()
{
    if (list == nullptr)
        list = cv::New<cv::List<UIRoot*>>();
    // A root listed twice would get each broadcast twice.
    if (!list->Contains(this))
        list->Add(this);
}

void UIRoot::OnDisable()
{
    if (list != nullptr)
        list->Remove(this);
}

void UIRoot::Start() { UpdateScale(); }

void UIRoot::Update() { UpdateScale(); }

void UIRoot::UpdateScale()
{
    const int32_t width = VexraEngine::Screen::get_width();
    const int32_t height = VexraEngine::Screen::get_height();
    // Changing only the scaling fields doesn't get past this check; the cameras follow them at the
    // next new screen size.
    if (CvEqualsNull() || (width == appliedWidth && height == appliedHeight))
        return;
    appliedWidth = width;
    appliedHeight = height;
    ++s_ScaleChanges;
    const float halfHeight = static_cast<float>(GetActiveHeight(width, height)) / 2.0f;
    // The size is not applied again when a camera is switched on, so inactive ones are included
    // here.
    cv::Array<VexraEngine::Component*>* cameras =
        get_gameObject()->GetComponentsInChildren(cv::TypeObjectForClass(VexraEngine::Camera::StaticClass()), true);
    for (VexraEngine::Component* component : *cameras)
    {
        auto* camera = static_cast<VexraEngine::Camera*>(component);
        if (camera->get_orthographic())
            camera->set_orthographicSize(halfHeight);
    }
}

int32_t UIRoot::GetScaleChangeCount() { return s_ScaleChanges; }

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
        // An earlier receiver may have destroyed this root; one merely disabled since the copy
        // still gets the message.
        if (root != nullptr && !root->CvEqualsNull())
            root->BroadcastMessage(methodName, parameter, kDontRequireReceiver);
    }
}

int32_t UIRoot::GetActiveHeight(int32_t screenWidth, int32_t screenHeight) const
{
    if (scalingStyle == kFlexible)
        return screenHeight > 0 ? screenHeight : (manualHeight > 0 ? manualHeight : 1);
    const int32_t width = manualWidth > 0 ? manualWidth : 1;
    const int32_t height = manualHeight > 0 ? manualHeight : 1;
    if (screenWidth <= 0 || screenHeight <= 0 || !fitWidth)
        return height;
    const double screenAspect = static_cast<double>(screenWidth) / screenHeight;
    // With 1280 x 800 and both fits set, a 1024 x 768 screen (aspect 1.33, below 1.6) gives 960
    // units; at 1920 x 1080 the height stays 800, or is 720 when fitting by width alone.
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

float UIRoot::GetPixelDensity() const
{
    return 1.0f / GetPixelSizeAdjustment(VexraEngine::Screen::get_width(), VexraEngine::Screen::get_height());
}
}  // namespace NGUI

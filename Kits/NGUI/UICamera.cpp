#include "Kits/NGUI/UICamera.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIAtlas.h"
#include "Kits/NGUI/UIButtonColor.h"
#include "Kits/NGUI/UIRect.h"
#include "Kits/NGUI/UIRoot.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIWidget.h"

namespace NGUI
{
void RegisterClasses(cv::Image* image)
{
    cv::RegisterClass<UICamera>(image);
    cv::RegisterClass<UIPanel>(image);
    cv::RegisterClass<EventDelegate>(image);
    cv::RegisterClass<UIRect>(image);
    cv::RegisterClass<UIWidget>(image);
    cv::RegisterClass<UIRoot>(image);
    cv::RegisterClass<UISpriteData>(image);
    cv::RegisterClass<UIAtlas>(image);
    cv::RegisterClass<UISprite>(image);
    cv::RegisterClass<UIButtonColor>(image);
    cv::RegisterClass<UIButton>(image);
    cv::RegisterClass<UILabel>(image);
}
}  // namespace NGUI

/*
 * Registers the kit's widget, scrolling, tween and text effect classes with the runtime image it
 * is given, one call per class in a fixed sequence. It keeps no state and reports no result.
 */
#include "Kits/NGUI/KitWidgets.h"

#include "Kits/NGUI/SpringPosition.h"
#include "Kits/NGUI/UICenterOnChild.h"
#include "Kits/NGUI/TypewriterEffect.h"
#include "Kits/NGUI/UIInput.h"
#include "Kits/NGUI/UIPopupList.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UITexture.h"
#include "Kits/NGUI/UIToggle.h"
#include "Kits/NGUI/UITweener.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Kits/NGUI/SpringPanel.h"
#include "Kits/NGUI/UIGrid.h"

namespace NGUI
{
// The image must already hold the widgets these classes build on, so this runs after their
// registration.
void RegisterWidgetClasses(cv::Image* image)
{
    cv::RegisterClass<UITexture>(image);
    cv::RegisterClass<UIToggle>(image);
    cv::RegisterClass<UIProgressBar>(image);
    cv::RegisterClass<UISlider>(image);
    cv::RegisterClass<UIInput>(image);
    cv::RegisterClass<UIScrollView>(image);
    cv::RegisterClass<UIDragScrollView>(image);
    cv::RegisterClass<UIWrapContent>(image);
    cv::RegisterClass<UICenterOnChild>(image);
    cv::RegisterClass<SpringPanel>(image);
    cv::RegisterClass<UIGrid>(image);
    cv::RegisterClass<UIPopupList>(image);
    // The general tweener goes in ahead of the position, scale and alpha tweens; keep that
    // sequence when adding another tween.
    cv::RegisterClass<UITweener>(image);
    cv::RegisterClass<TweenPosition>(image);
    cv::RegisterClass<TweenScale>(image);
    cv::RegisterClass<TweenAlpha>(image);
    // The spring mover and the typewriter.
    cv::RegisterClass<SpringPosition>(image);
    cv::RegisterClass<TypewriterEffect>(image);
}
}  // namespace NGUI

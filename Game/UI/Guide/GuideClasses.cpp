/*
 * Connects the guide screens to the message boxes and the UI manager through a table of plain
 * functions, then registers three widget classes. The functions look their manager up at each
 * call, so registration itself touches neither manager.
 */
#include "Game/UI/Guide/GuideClasses.h"

#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Manager/UIManager.h"

#include "Game/UI/Widgets/UIGridScrollView.h"
#include "Game/UI/Guide/FocusSpotlight.h"
#include "Game/UI/Widgets/UISpringToTarget.h"

namespace Game
{
namespace
{
bool GuideMessageBoxShown()
{
    MessageBoxManager* boxes = MessageBoxManager::GetExisting();
    // The pointer can outlive the engine object behind it, so the destroyed test follows the null
    // test and both precede IsShowing.
    return boxes != nullptr && !boxes->CvEqualsNull() && boxes->IsShowing();
}
VexraEngine::Transform* GuideRootElement() { return UIManager::GetInstance()->GetElement(CV_LIT(UIManager::kGuideRootPrefab)); }
void GuidePointAt(VexraEngine::Transform* target, VexraEngine::Transform* box, int32_t x, int32_t y)
{
    UIManager::GetInstance()->PointAt(target, box, x, y);
}
void GuideHidePointer() { UIManager::GetInstance()->HidePointer(); }
VexraEngine::Camera* GuideCamera() { return UIManager::GetInstance()->GetUICamera(); }
}  // namespace

void RegisterGuideClasses(cv::Image* image)
{
    GuideScreenLink link;
    link.isMessageBoxVisible = &GuideMessageBoxShown;
    link.showGuideRoot = &GuideRootElement;
    link.pointAt = &GuidePointAt;
    link.hidePointer = &GuideHidePointer;
    link.uiCamera = &GuideCamera;
    GuideScreenLink::Set(link);
    cv::RegisterClass<UIGridScrollView>(image);
    cv::RegisterClass<UISpringToTarget>(image);
    cv::RegisterClass<FocusShade>(image);
}
}  // namespace Game

// The battle grid's route search is the scene manager's path search: RegisterFlowClasses installs
// this finder behind RouteSearch::SetPathFinder. It searches on the current manager
// (GameSceneManager::GetInstance) with a stop distance of 0, so a route ends on the goal itself; a
// failed search answers no route (0).
#include "Game/Battle/Flow/RouteSearch.h"
#include "Game/Flow/Scene/GameSceneManager.h"

namespace Game
{
namespace
{
class SceneRouteFinder final : public IRouteFinder
{
public:
    int32_t FindPath(cv::Array<GridCell>*& path, GridCell start, GridCell goal, bool diagonal, bool smooth,
                     cv::List<GridCell>* excluded, int32_t maxSteps, bool allowReserved) override
    {
        GameSceneManager* manager = GameSceneManager::GetInstance();
        if (manager == nullptr)
            return 0;
        const int32_t count = manager->FindPath(path, start, goal, diagonal, smooth, excluded, maxSteps, allowReserved, 0);
        return count < 0 ? 0 : count;
    }
};

SceneRouteFinder g_SceneRouteFinder;
}  // namespace

void InstallSceneRouteSearch() { RouteSearch::SetPathFinder(&g_SceneRouteFinder); }
}  // namespace Game

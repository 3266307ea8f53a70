#include "Runtime/Textures/ScreenManager.h"

namespace
{
constinit ScreenManager gScreenManager;
}

ScreenManager& GetScreenManager()
{
    return gScreenManager;
}

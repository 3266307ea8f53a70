/*
 * The material lookup answers null and the draw does nothing.
 */
#include "Runtime/RenderLoop/Loops/Skybox.h"

void RenderSkybox(Material*, Camera&)
{
}

Material* GetCameraSkyboxMaterial(Camera&)
{
    return nullptr;
}

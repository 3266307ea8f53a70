#pragma once
// The blit tests' world: the object model with materials, shaders, compute shaders, meshes, render
// textures and the script mapper, the property names, a global sheet, the fixture's error shader and a material "Copy" of
// the built-in copy shader. The current device (recording or OpenGL ES) is the test's; Start after
// it is set, Stop before it goes. Objects made through it are destroyed by Stop.
#include <cstdint>
#include <vector>

#include "Runtime/Textures/Texture.h"

class Material;
class Object;
class RenderTexture;
class ScriptMapper;
class Shader;
class ShaderPropertySheet;

class BlitTestWorld
{
public:
    void Start();
    void Stop();
    // A built shader of the build's Shaders folder, read and woken.
    Shader* ReadBuiltShader(const char* file);
    Material* MakeMaterial(Shader* shader, const char* name);
    // An uncreated render texture of that format, size and dimension.
    RenderTexture* MakeRenderTexture(int32_t format, int32_t width, int32_t height, int32_t dimension = kTexDim2D);
    // Keeps the object until Stop (destroyed before the shaders).
    void Keep(Object* object);
    // A script mapper, made the game's, mapping the fixture's copy shader as "Hidden/BlitCopy".
    ScriptMapper& MapCopyShader();

    ShaderPropertySheet* m_Global = nullptr;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;

private:
    std::vector<Object*> m_Objects;
};

// The scene fixture's script-mapper entry, apart from SceneRenderTest.h: the shader name map's
// header and the OpenGL ES device's program parameters cannot share a unit.
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Shaders/Lumaform/ScriptMapper.h"

Object* MapFixtureShader(Shader& shader, const char* name)
{
    ScriptMapper* made = nullptr;
    if (GetScriptMapper() == nullptr)
    {
        made = Object::Produce<ScriptMapper>();
        SetGameManager(4, made);
    }
    GetScriptMapper()->Insert(PPtr<Shader>(&shader), core::string(name));
    return made;
}

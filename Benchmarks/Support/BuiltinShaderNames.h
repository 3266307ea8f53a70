#pragma once
// The script mapper of a benchmark program: the shaders the engine finds by name (the built-in
// blit materials' among them), installed as the process's script mapper. Kept out of the programs'
// own files, whose OpenGL ES headers cannot be included beside the serialized shader's.
//
//     Object* mapper = InstallScriptMapper({{copyShader, "Hidden/BlitCopy"}});
//     ...
//     RemoveScriptMapper(mapper);   // before the object model stops
#include <initializer_list>
#include <utility>

class Object;
class Shader;

Object* InstallScriptMapper(std::initializer_list<std::pair<Shader*, const char*>> shaders);
void RemoveScriptMapper(Object* mapper);

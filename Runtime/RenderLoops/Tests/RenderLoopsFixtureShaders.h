#pragma once
// Fixture shaders of the render-loop tests on the recording device: a shader read from a file
// that vexra-shader wrote, the built-in error shader from the build's shaders, and empty programs
// for every GLSL kind so that passes apply on the recording device.
//
//     SetGpuProgramFactories(&GetRecordedProgramFactories());
//     SetBuiltinShaderLoader(&LoadFixtureBuiltinShader);
//     Shader* shader = ReadFixtureShader(std::string(VEXRA_RENDERLOOPS_SHADERS) + "/ForwardLit.bin");
//     ...
//     DeleteFixtureBuiltinShaders();   // before the object model stops
#include <string>

class Shader;
struct GpuProgramFactories;

// The shader in the file, read and post-read-hooked (not yet awoken); a test failure when the file
// is empty or does not read.
Shader* ReadFixtureShader(const std::string& path);
// The built-in shader loader of the tests: "Internal-ErrorShader.shader" and "Internal-Clear.shader",
// each read once and again after it was deleted (by a frame's unused-asset sweep, say).
Shader* LoadFixtureBuiltinShader(const char* name);
// Deletes those of them that still exist.
void DeleteFixtureBuiltinShaders();
// Makes programs of every kind as empty recorded programs.
const GpuProgramFactories& GetRecordedProgramFactories();

#pragma once
// A scene file of plain root game objects named "Prop" with their transforms, written for the
// scene-load benchmarks: the objects are made, written in order (game object, then transform) and
// destroyed again. Main thread, after the object model has started.
#include <string>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

inline void WritePropScene(const std::string& path, int gameObjects)
{
    SerializedFileWriter writer(SerializedFileWriterOptions{});
    dynamic_array<int32_t> made(MemLabel::TempAlloc);
    int64_t pathID = 1;
    for (int i = 0; i < gameObjects; ++i)
    {
        GameObject* gameObject = CreateGameObject("Prop");
        made.push_back(gameObject->GetInstanceID());
        writer.AddObject(pathID++, *gameObject);
        writer.AddObject(pathID++, *gameObject->GetTransform());
    }
    writer.WriteToFile(core::string(path.c_str()));
    for (int32_t id : made)
        if (Object* object = Object::IDToPointer(id))
            DestroyObject(object);
}

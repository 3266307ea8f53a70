#pragma once
// The breakable prop's meshes (Samples/Game's Effects/Breakable ".mesh" sources) as plain slicer
// data, for the cut geometry's tests and benchmark: the positions, normals, first texture
// coordinates and triangles of the source, read under the given source root. An unreadable file
// gives an empty slicer.
#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "Game/Scene/Effects/MeshSlicer.h"

inline Game::MeshSlicer ReadBreakableMeshSource(const std::string& root, const std::string& name)
{
    using Game::MeshSlicer;
    std::ifstream file(root + "/Samples/Game/Scenes/resources/Effects/Breakable/" + name);
    MeshSlicer mesh;
    std::string line, section;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#' || line.rfind("Mesh", 0) == 0)
            continue;
        if (std::isalpha(static_cast<unsigned char>(line[0])))
        {
            section = line.substr(0, line.find(' '));
            if (section == "normals" || section == "uv")
                mesh.streams[section == "uv" ? MeshSlicer::kUvs : MeshSlicer::kNormals].present = true;
            continue;
        }
        std::istringstream row(line);
        float value;
        if (section == "vertices")
        {
            Vector3f v;
            row >> v.x >> v.y >> v.z;
            mesh.vertices.push_back(v);
        }
        else if (section == "normals" || section == "uv")
        {
            auto& values = mesh.streams[section == "uv" ? MeshSlicer::kUvs : MeshSlicer::kNormals].values;
            while (row >> value)
                values.push_back(value);
        }
        else if (section == "submesh")
        {
            int32_t index;
            while (row >> index)
                mesh.triangles.push_back(index);
        }
    }
    return mesh;
}

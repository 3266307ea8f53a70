/*
 * Writes texture sources to one serialized file and loads them back for the tests. A
 * TextureSourceSet makes each texture and hands it to a SerializedFileWriter, then the resource
 * files and the serialized file go to disk. In the second half a SerializedFile fills newly
 * produced objects by path id. The two halves share nothing but the files and the order of
 * sources, which fixes the ids.
 */
#include "Runtime/TextureSource/Tests/TextureSourceFiles.h"

#include <gtest/gtest.h>

#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/TextureSource/TextureSource.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/CubemapArray.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"

std::vector<Texture*> WriteAndLoadTextureSources(const std::string& folder, const std::vector<std::string>& sources,
                                                 bool bigEndian, void (*tamper)(Texture2D&), std::vector<Texture*>& owned)
{
    const std::string path = folder + (bigEndian ? "/big.assets" : "/little.assets");
    {
        SerializedFileWriterOptions options;
        options.bigEndian = bigEndian;
        SerializedFileWriter writer(options);
        // The set owns the made textures and deletes them when this block ends, so the textures
        // read below depend on the files alone.
        TextureSourceSet set(core::string(folder.c_str()), bigEndian);
        for (size_t i = 0; i < sources.size(); ++i)
        {
            core::string error;
            Texture* texture = set.Make(core::string(sources[i].c_str()), "fixture.texture", error);
            EXPECT_NE(nullptr, texture) << error.c_str();
            if (texture == nullptr)
                return {};
            // The cast holds for Texture2D and Cubemap; pass a null tamper when sources name the
            // other classes.
            if (tamper != nullptr)
                tamper(static_cast<Texture2D&>(*texture));
            writer.AddObject(static_cast<int64_t>(i + 1), *texture);
        }
        // Sources naming the same stream file append to one buffer, so the resources are written
        // after the last Make.
        core::string error;
        EXPECT_TRUE(set.WriteResources(error)) << error.c_str();
        EXPECT_TRUE(writer.WriteToFile(core::string(path.c_str())));
    }
    SerializedFile* file = CreateSerializedFile();
    EXPECT_EQ(0, file->InitializeRead(core::string(path.c_str()), nullptr, 7168, false, 0, 0, 0xFFFFFFFFu));
    std::vector<Texture*> loaded;
    for (size_t i = 0; i < sources.size(); ++i)
    {
        // The class is the text before the first space; a word not listed below produces a
        // Texture2D.
        const std::string klass = sources[i].substr(0, sources[i].find(' '));
        Texture* texture = klass == "Cubemap"          ? static_cast<Texture*>(Object::Produce<Cubemap>())
                           : klass == "Texture2DArray" ? static_cast<Texture*>(Object::Produce<Texture2DArray>())
                           : klass == "Texture3D"      ? static_cast<Texture*>(Object::Produce<Texture3D>())
                           : klass == "CubemapArray"   ? static_cast<Texture*>(Object::Produce<CubemapArray>())
                                                       : static_cast<Texture*>(Object::Produce<Texture2D>());
        // Handed to owned before the read, so the caller can delete it whatever the read does.
        owned.push_back(texture);
        file->ReadObject(static_cast<int64_t>(i + 1), 1, false, *texture);
        loaded.push_back(texture);
    }
    file->Release();
    return loaded;
}

#pragma once
// The tests' round trip of ".texture" sources: written into one serialized file in folder (path
// ids 1, 2, ...) as the serialized-file tool writes them, with their resource files, then read
// back into new texture objects of the sources' classes (appended to owned, which the caller
// deletes). tamper, when given, changes each made texture before it is written.
#include <string>
#include <vector>

class Texture;
class Texture2D;

std::vector<Texture*> WriteAndLoadTextureSources(const std::string& folder, const std::vector<std::string>& sources,
                                                 bool bigEndian, void (*tamper)(Texture2D&), std::vector<Texture*>& owned);

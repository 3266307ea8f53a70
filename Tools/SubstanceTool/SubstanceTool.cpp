// vexra-substance: writes procedural-texture packages from graph text (Kits/Substance/SubstanceText.h).
//
//     vexra-substance build <graph text> <package>
//     vexra-substance list <package>
//
// The package is written to a temporary file beside it and renamed, so a failure leaves no file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "Kits/Substance/SubstancePackage.h"
#include "Kits/Substance/SubstanceText.h"

namespace
{
// Turns graph text into a package file, or prints the graphs, inputs and outputs of an existing
// package. Both commands take the file's bytes from ReadFile and meet in a substance::Package:
// build fills it by parsing text and then serializes it, list fills it by parsing the stored bytes
// and walks it. A file that can't be read or parsed ends the run with a message and code 1 before
// anything is written or listed.
bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Code 2 sets a wrong command line apart from a failed build or list, which gives 1.
int Usage()
{
    std::cerr << "usage: vexra-substance build <graph text> <package>\n       vexra-substance list <package>\n";
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    // The exact count is part of the match, so argv[3] exists inside this branch.
    if (command == "build" && argc == 4)
    {
        std::string text;
        if (!ReadFile(argv[2], text))
        {
            std::cerr << "vexra-substance: cannot read " << argv[2] << "\n";
            return 1;
        }
        substance::Package package;
        std::string error;
        if (!substance::ParseGraphText(text, package, error))
        {
            std::cerr << "vexra-substance: " << argv[2] << ": " << error << "\n";
            return 1;
        }
        // Reached only with a fully parsed package, so a mistake in the text leaves an existing
        // output untouched.
        const std::vector<uint8_t> bytes = substance::WritePackage(package);
        const std::string temporary = std::string(argv[3]) + ".tmp";
        {
            // The inner block closes the stream before the rename below moves the file.
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            // write may only fill the stream's buffer; flushing makes a full disk show up here,
            // and a failed open is caught by the same test.
            if (!out.flush())
            {
                std::remove(temporary.c_str());
                std::cerr << "vexra-substance: cannot write " << argv[3] << "\n";
                return 1;
            }
        }
        // The temporary name is the target plus ".tmp", so both are in one folder and the rename
        // needs no copying between file systems.
        if (std::rename(temporary.c_str(), argv[3]) != 0)
        {
            std::remove(temporary.c_str());
            std::cerr << "vexra-substance: cannot write " << argv[3] << "\n";
            return 1;
        }
        return 0;
    }
    if (command == "list" && argc == 3)
    {
        std::string bytes;
        substance::Package package;
        std::string error;
        if (!ReadFile(argv[2], bytes))
        {
            std::cerr << "vexra-substance: cannot read " << argv[2] << "\n";
            return 1;
        }
        if (!substance::ParsePackage(bytes.data(), bytes.size(), package, error))
        {
            std::cerr << "vexra-substance: " << argv[2] << " is refused: " << error << "\n";
            return 1;
        }
        for (const substance::Graph& graph : package.graphs)
        {
            std::cout << "graph " << graph.name << " nodes=" << graph.nodes.size() << "\n";
            for (const substance::Input& input : graph.inputs)
                std::cout << "input " << input.uid << " " << input.identifier << " type=" << input.type
                          << " items=" << input.items.size() << "\n";
            for (const substance::Output& output : graph.outputs)
                std::cout << "output " << output.uid << " " << output.identifier << " format=" << output.format << "\n";
        }
        return 0;
    }
    // An unknown command and a known one with the wrong number of arguments both end here.
    return Usage();
}

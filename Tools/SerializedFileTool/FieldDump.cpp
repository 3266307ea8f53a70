/*
 * Prints a serialized file's objects by walking each object's type tree in step with its bytes.
 * The read position ties the two together: leaves advance it, records and arrays recurse, and
 * alignment flags round it up. Elements that are not shown are still walked, because the offset of
 * the next field depends on the bytes before it. A failed read ends that object's text, and the
 * dump goes on with the next object.
 */
#include "Tools/SerializedFileTool/FieldDump.h"

#include <cstring>
#include <vector>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/TransferTypes.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
constexpr size_t kShownElements = 16;

// Borrows the data and appends to the caller's string, so both must outlive the printer. One
// printer serves one object, because the position starts at 0 and moves forward.
class FieldPrinter
{
public:
    FieldPrinter(const uint8_t* data, size_t size, bool swap, core::string& out)
        : m_Data(data), m_Size(size), m_Swap(swap), m_Out(out)
    {
    }

    // Consumes one node's bytes, and writes its lines only if print is set. The node's shape picks
    // the path: no children is a basic value, an array flag on the node or its first child is an
    // array, and anything else is a record. False stops the callers up to the root loop; lines
    // already written stay.
    bool Node(TypeTreeIterator node, int depth, bool print)
    {
        const TypeTreeIterator first = node.FirstChild();
        bool ok = true;
        if (first.IsNull())
            ok = Basic(node, depth, print);
        else if ((node.GetNode().m_IsArray & 1) != 0)
            ok = Array(node, node, depth, print);   // typeless data: the node is its own array
        else if ((first.GetNode().m_IsArray & 1) != 0)
            ok = Array(node, first, depth, print);
        else
        {
            Line(depth, print, Format("%s (%s)", node.Name(), node.Type()));
            for (TypeTreeIterator child = first; ok && !child.IsNull(); child = child.NextSibling())
                ok = Node(child, depth + 1, print);
        }
        // Rounds up to a multiple of 4 counted from the object's start: position 5 becomes 8, and
        // 8 stays 8.
        if (ok && (node.GetNode().m_MetaFlag & kAlignBytesFlag) != 0)
            m_Position = (m_Position + 3) & ~size_t(3);
        return ok;
    }

private:
    bool Read(void* value, size_t bytes)
    {
        if (bytes > m_Size - m_Position)
            return false;
        std::memcpy(value, m_Data + m_Position, bytes);
        // Reverses the bytes in place, so 00 00 00 05 becomes 05 00 00 00. A single byte makes no
        // swap.
        if (m_Swap)
            for (size_t i = 0; i < bytes / 2; ++i)
                std::swap(static_cast<uint8_t*>(value)[i], static_cast<uint8_t*>(value)[bytes - 1 - i]);
        m_Position += bytes;
        return true;
    }

    void Line(int depth, bool print, const core::string& text)
    {
        if (!print)
            return;
        for (int i = 0; i < depth; ++i)
            m_Out += "  ";
        m_Out += text;
        m_Out += "\n";
    }

    core::string Value(TypeTreeIterator node, bool& ok)
    {
        const int32_t size = node.GetNode().m_ByteSize;
        const char* type = node.Type();
        // Starts at zero because a narrow field fills just the first bytes, and the rest must not
        // hold leftovers.
        uint64_t raw = 0;
        // A leaf of any other size is reported as a failure, as there is no way to print it as one
        // number.
        ok = (size == 1 || size == 2 || size == 4 || size == 8) && Read(&raw, static_cast<size_t>(size));
        if (!ok)
            return core::string();
        if (std::strcmp(type, "float") == 0)
        {
            float value;
            std::memcpy(&value, &raw, 4);
            return Format("%g", value);
        }
        if (std::strcmp(type, "double") == 0)
        {
            double value;
            std::memcpy(&value, &raw, 8);
            return Format("%g", value);
        }
        // Type names outside this list, float and double print as unsigned numbers.
        const bool isSigned = std::strcmp(type, "int") == 0 || std::strcmp(type, "SInt8") == 0 ||
                              std::strcmp(type, "SInt16") == 0 || std::strcmp(type, "SInt64") == 0;
        if (isSigned)
        {
            // Moves the field's top bit to bit 63 so that shifting back extends the sign: a
            // two-byte 0xFFFE is shifted by 48 and prints as -2.
            const int shift = 64 - 8 * size;
            return Format("%lld", static_cast<long long>(static_cast<int64_t>(raw << shift) >> shift));
        }
        return Format("%llu", static_cast<unsigned long long>(raw));
    }

    bool Basic(TypeTreeIterator node, int depth, bool print)
    {
        bool ok = false;
        const core::string value = Value(node, ok);
        if (ok)
            Line(depth, print, Format("%s (%s) = %s", node.Name(), node.Type(), value.c_str()));
        return ok;
    }

    // Takes the name and type from node, and the layout from array, whose first child is the count
    // and second the element. Both are the same node for typeless data.
    bool Array(TypeTreeIterator node, TypeTreeIterator array, int depth, bool print)
    {
        const TypeTreeIterator sizeNode = array.FirstChild();
        const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.NextSibling();
        int32_t count = 0;
        // Refuses a count larger than the bytes left, before any element is walked: 1000 elements
        // with 20 bytes remaining fail here.
        if (element.IsNull() || !Read(&count, 4) || count < 0 || static_cast<size_t>(count) > m_Size - m_Position)
            return false;
        const bool leaf = element.FirstChild().IsNull();
        const int32_t elementSize = element.GetNode().m_ByteSize;
        if (leaf && elementSize == 1)
        {
            // One-byte elements are taken as a block instead of being walked. The string is copied
            // because the stored characters have no terminator.
            const char* text = reinterpret_cast<const char*>(m_Data + m_Position);
            if (std::strcmp(node.Type(), "string") == 0)
                Line(depth, print, Format("%s (string) = \"%s\"", node.Name(), core::string(text, static_cast<size_t>(count)).c_str()));
            else
                Line(depth, print, Format("%s (%s) = %d bytes", node.Name(), node.Type(), count));
            m_Position += static_cast<size_t>(count);
        }
        else
        {
            Line(depth, print, Format("%s (%s) count %d", node.Name(), node.Type(), count));
            // Elements past the limit are walked with print off to keep the position right: of 20
            // elements, 16 are shown, followed by "... 4 more".
            for (int32_t i = 0; i < count; ++i)
                if (!Node(element, depth + 1, print && static_cast<size_t>(i) < kShownElements))
                    return false;
            if (print && static_cast<size_t>(count) > kShownElements)
                Line(depth + 1, true, Format("... %d more", count - static_cast<int32_t>(kShownElements)));
        }
        // This is the array node's own flag; Node checks the outer node's flag afterwards. If both
        // are set, the second rounding changes nothing.
        if ((array.GetNode().m_MetaFlag & kAlignBytesFlag) != 0)
            m_Position = (m_Position + 3) & ~size_t(3);
        return true;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    bool m_Swap;
    core::string& m_Out;
};
}  // namespace

core::string DumpSerializedFileFields(const SerializedFile& file, const core::string& path)
{
    core::string out;
    const auto& types = file.GetStoredTypes();
    for (const ObjectEntry& entry : file.GetObjects())
    {
        out += Format("object %lld\n", static_cast<long long>(entry.pathID));
        // A type index outside the stored types counts as having no tree, so the object gets a
        // note instead of fields.
        const TypeTree* tree = entry.typeIndex < types.size() ? types[entry.typeIndex].tree : nullptr;
        std::vector<uint8_t> bytes(entry.byteSize);
        if (tree == nullptr || !ReadFileRange(path, bytes.data(), entry.byteStart, entry.byteSize))
        {
            out += "  (no type tree or unreadable data)\n";
            continue;
        }
        FieldPrinter printer(bytes.data(), bytes.size(), file.IsSwapped(), out);
        // Starts at the root's children, so the root itself gets no line. Bytes left over after
        // the last field add no note.
        for (TypeTreeIterator child = tree->Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            if (!printer.Node(child, 1, true))
            {
                out += "  (the data ends before its fields)\n";
                break;
            }
    }
    return out;
}

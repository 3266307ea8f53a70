/*
 * Holds property-list values as a tagged tree and moves them to and from libplist's node trees.
 * Encoding builds a node tree with ToNode and serialises it; reading a file loads its bytes,
 * DecodePropertyList picks the binary or XML parser, and FromNode turns the nodes into values.
 * Both walks are recursive and share one depth limit, and one child that cannot be converted fails
 * the whole tree. Node trees live only inside the encode and decode calls, which free them before
 * returning.
 */
#include "Kits/UIKit/PropertyList.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <plist/plist.h>

namespace uikit
{
PropertyValue PropertyValue::Integer(int64_t value)
{
    PropertyValue v;
    v.m_Kind = Kind::Integer;
    v.m_Integer = value;
    return v;
}

// Shares m_Real with Real; only the kind tells a date from a number.
PropertyValue PropertyValue::Date(double secondsSinceReferenceDate)
{
    PropertyValue v;
    v.m_Kind = Kind::Date;
    v.m_Real = secondsSinceReferenceDate;
    return v;
}

PropertyValue PropertyValue::Real(double value)
{
    PropertyValue v;
    v.m_Kind = Kind::Real;
    v.m_Real = value;
    return v;
}

// Kept as 0 or 1 in m_Integer, which GetBoolean tests against zero.
PropertyValue PropertyValue::Boolean(bool value)
{
    PropertyValue v;
    v.m_Kind = Kind::Boolean;
    v.m_Integer = value ? 1 : 0;
    return v;
}

PropertyValue PropertyValue::String(std::string value)
{
    PropertyValue v;
    v.m_Kind = Kind::String;
    v.m_Text = std::move(value);
    return v;
}

PropertyValue PropertyValue::Data(std::string bytes)
{
    PropertyValue v;
    v.m_Kind = Kind::Data;
    v.m_Text = std::move(bytes);
    return v;
}

PropertyValue PropertyValue::Array(std::vector<PropertyValue> items)
{
    PropertyValue v;
    v.m_Kind = Kind::Array;
    v.m_Items = std::move(items);
    return v;
}

PropertyValue PropertyValue::Dictionary(std::map<std::string, PropertyValue> entries)
{
    PropertyValue v;
    v.m_Kind = Kind::Dictionary;
    v.m_Entries = std::move(entries);
    return v;
}

// The pointer is into this value's own map, so it lasts only while that entry and its owner do.
const PropertyValue* PropertyValue::Find(const std::string& key) const
{
    if (m_Kind != Kind::Dictionary)
        return nullptr;
    const auto at = m_Entries.find(key);
    return at != m_Entries.end() ? &at->second : nullptr;
}

bool PropertyValue::operator==(const PropertyValue& other) const
{
    // Kinds must match first, so Integer(1) and Boolean(true) differ although both store 1 in
    // m_Integer. Reals and dates compare exactly, so a NaN differs even from itself.
    if (m_Kind != other.m_Kind)
        return false;
    switch (m_Kind)
    {
        case Kind::None: return true;
        case Kind::Integer:
        case Kind::Boolean: return m_Integer == other.m_Integer;
        case Kind::Real:
        case Kind::Date: return m_Real == other.m_Real;
        case Kind::String:
        case Kind::Data: return m_Text == other.m_Text;
        case Kind::Array: return m_Items == other.m_Items;
        case Kind::Dictionary: return m_Entries == other.m_Entries;
    }
    return false;
}

namespace
{
// Null for a value that has no form in a property list (None).
plist_t ToNode(const PropertyValue& value, int32_t depth)
{
    // The root is depth 0, so values down to depth 64 are written and one at depth 65 makes the
    // whole encode fail.
    if (depth > kMaxPropertyListDepth)
        return nullptr;
    switch (value.GetKind())
    {
        case PropertyValue::Kind::None: return nullptr;
        // Signed values travel as the 64-bit pattern; the reader turns it back.
        case PropertyValue::Kind::Integer: return plist_new_uint(static_cast<uint64_t>(value.GetInteger()));
        case PropertyValue::Kind::Real: return plist_new_real(value.GetReal());
        case PropertyValue::Kind::Boolean: return plist_new_bool(value.GetBoolean() ? 1 : 0);
        case PropertyValue::Kind::Date:
        {
            // The floor keeps the microseconds from going negative before the reference date:
            // -0.25 becomes -1 second and 750000 microseconds. Adding 0.5 rounds to the nearest
            // microsecond.
            const double whole = std::floor(value.GetReal());
            return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>((value.GetReal() - whole) * 1e6 + 0.5));
        }
        case PropertyValue::Kind::String: return plist_new_string(value.GetString().c_str());
        case PropertyValue::Kind::Data:
            return plist_new_data(value.GetString().data(), static_cast<uint64_t>(value.GetString().size()));
        case PropertyValue::Kind::Array:
        {
            plist_t array = plist_new_array();
            for (const PropertyValue& item : value.GetArray())
            {
                plist_t node = ToNode(item, depth + 1);
                if (node == nullptr)
                {
                    // Freeing the array also frees the children already appended, since it owns
                    // them.
                    plist_free(array);
                    return nullptr;
                }
                plist_array_append_item(array, node);
            }
            return array;
        }
        case PropertyValue::Kind::Dictionary:
        {
            plist_t dictionary = plist_new_dict();
            for (const auto& [key, item] : value.GetDictionary())
            {
                plist_t node = ToNode(item, depth + 1);
                if (node == nullptr)
                {
                    plist_free(dictionary);
                    return nullptr;
                }
                plist_dict_set_item(dictionary, key.c_str(), node);
            }
            return dictionary;
        }
    }
    return nullptr;
}

bool FromNode(plist_t node, PropertyValue& out, int32_t depth, std::string& error)
{
    // Checked before the node is read, which bounds the recursion on deeply nested input.
    if (depth > kMaxPropertyListDepth)
    {
        error = "nested too deeply";
        return false;
    }
    switch (plist_get_node_type(node))
    {
        case PLIST_BOOLEAN:
        {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            out = PropertyValue::Boolean(value != 0);
            return true;
        }
        case PLIST_UINT:
        {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            // Undoes the cast in ToNode: -1 is written as 18446744073709551615 and comes back as
            // -1.
            out = PropertyValue::Integer(static_cast<int64_t>(value));
            return true;
        }
        case PLIST_REAL:
        {
            double value = 0;
            plist_get_real_val(node, &value);
            out = PropertyValue::Real(value);
            return true;
        }
        case PLIST_STRING:
        case PLIST_KEY:
        {
            char* text = nullptr;
            plist_get_string_val(node, &text);
            out = PropertyValue::String(text != nullptr ? text : "");
            // libplist hands out a copy that the caller must release, and the PropertyValue has
            // its own by now.
            std::free(text);
            return true;
        }
        case PLIST_DATA:
        {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            out = PropertyValue::Data(bytes != nullptr ? std::string(bytes, length) : std::string());
            std::free(bytes);
            return true;
        }
        case PLIST_DATE:
        {
            int32_t seconds = 0, microseconds = 0;
            plist_get_date_val(node, &seconds, &microseconds);
            // The inverse of the split in ToNode: -1 second and 750000 microseconds give -0.25.
            out = PropertyValue::Date(seconds + microseconds / 1e6);
            return true;
        }
        case PLIST_ARRAY:
        {
            out = PropertyValue::Array();
            const uint32_t count = plist_array_get_size(node);
            for (uint32_t i = 0; i < count; ++i)
            {
                PropertyValue item;
                // On failure `out` keeps the items read so far; DecodePropertyList discards them
                // with its local value.
                if (!FromNode(plist_array_get_item(node, i), item, depth + 1, error))
                    return false;
                out.GetArray().push_back(std::move(item));
            }
            return true;
        }
        case PLIST_DICT:
        {
            out = PropertyValue::Dictionary();
            plist_dict_iter iterator = nullptr;
            plist_dict_new_iter(node, &iterator);
            bool ok = true;
            while (ok)
            {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iterator, &key, &item);
                if (item == nullptr)
                {
                    std::free(key);
                    break;
                }
                PropertyValue value;
                ok = FromNode(item, value, depth + 1, error);
                if (ok)
                    out.GetDictionary()[key != nullptr ? key : ""] = std::move(value);
                // The key is the caller's copy, freed on each pass, including the one whose value
                // failed.
                std::free(key);
            }
            // Reached on success and failure alike, as the loop ends through `break` or `ok`
            // rather than by returning.
            std::free(iterator);
            return ok;
        }
        default:
            error = "unsupported value";
            return false;
    }
}
}  // namespace

bool EncodePropertyList(const PropertyValue& value, std::string& bytes)
{
    plist_t node = ToNode(value, 0);
    // An empty PropertyValue anywhere in the tree leads here, as None has no node; `bytes` is left
    // untouched.
    if (node == nullptr)
        return false;
    char* data = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &data, &length);
    // The serialised bytes are a separate buffer, so the tree can go before they are copied.
    plist_free(node);
    if (data == nullptr)
        return false;
    bytes.assign(data, length);
    std::free(data);
    return true;
}

bool DecodePropertyList(const std::string& bytes, PropertyValue& value, std::string& error)
{
    static constexpr char kBinaryMagic[] = "bplist00";
    plist_t node = nullptr;
    // The size test comes first so that memcmp does not read past a short input. Bytes that match
    // neither test leave `node` null and are reported below.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kBinaryMagic, 8) == 0)
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
    else if (bytes.find("<plist") != std::string::npos)
        plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &node);
    if (node == nullptr)
    {
        error = "not a property list";
        return false;
    }
    // Decoded into a local so that the caller's `value` changes only when the whole tree converts.
    PropertyValue decoded;
    const bool ok = FromNode(node, decoded, 0, error);
    plist_free(node);
    if (ok)
        value = std::move(decoded);
    return ok;
}

bool ReadPropertyListFile(const std::string& path, PropertyValue& value, std::string& error, bool* missing)
{
    if (missing != nullptr)
        *missing = false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        // Only a path that does not exist counts as missing; a permission error, say, returns
        // false with `missing` false.
        if (missing != nullptr)
            *missing = errno == ENOENT;
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    // Checked on the open descriptor, so the size and type belong to the file that is read.
    struct stat info{};
    // Property lists of the shell are small; anything past 64 MiB or not a plain file is refused.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > (64 << 20) ||
        info.st_size >= static_cast<off_t>(UINT32_MAX))
    {
        close(fd);
        error = "not a readable property-list file";
        return false;
    }
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    // One read may return fewer bytes than asked, so it is repeated from `done`; a call
    // interrupted by a signal is retried.
    while (done < bytes.size())
    {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    close(fd);
    // A file that shrank after fstat gives fewer bytes; the unused zero padding is cut before
    // decoding.
    bytes.resize(done);
    return DecodePropertyList(bytes, value, error);
}
}  // namespace uikit

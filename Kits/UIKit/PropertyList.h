#pragma once
// Property-list values (integers, reals, booleans, dates, strings, data, arrays, dictionaries) and their
// files: read in any of the platform's forms (binary or XML), written in the binary form.
//
// A value owns its children; dictionaries keep their keys sorted. Reading is bounded: a file
// nested deeper than kMaxPropertyListDepth is refused as damaged.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace uikit
{
inline constexpr int32_t kMaxPropertyListDepth = 64;

class PropertyValue
{
public:
    enum class Kind : int32_t
    {
        None,
        Integer,
        Real,
        Boolean,
        String,
        Data,
        Array,
        Dictionary,
        Date,  // seconds since 2001-01-01 00:00:00 UTC, read with GetReal
    };

    PropertyValue() = default;
    static PropertyValue Integer(int64_t value);
    static PropertyValue Real(double value);
    static PropertyValue Boolean(bool value);
    static PropertyValue Date(double secondsSinceReferenceDate);
    static PropertyValue String(std::string value);
    static PropertyValue Data(std::string bytes);
    static PropertyValue Array(std::vector<PropertyValue> items = {});
    static PropertyValue Dictionary(std::map<std::string, PropertyValue> entries = {});

    Kind GetKind() const { return m_Kind; }
    bool IsNone() const { return m_Kind == Kind::None; }
    int64_t GetInteger() const { return m_Integer; }
    double GetReal() const { return m_Real; }
    bool GetBoolean() const { return m_Integer != 0; }
    // The text of a string, the bytes of data.
    const std::string& GetString() const { return m_Text; }
    const std::vector<PropertyValue>& GetArray() const { return m_Items; }
    std::vector<PropertyValue>& GetArray() { return m_Items; }
    const std::map<std::string, PropertyValue>& GetDictionary() const { return m_Entries; }
    std::map<std::string, PropertyValue>& GetDictionary() { return m_Entries; }
    // A dictionary's entry, or null (also for values that are no dictionary).
    const PropertyValue* Find(const std::string& key) const;

    bool operator==(const PropertyValue& other) const;

private:
    Kind m_Kind = Kind::None;
    int64_t m_Integer = 0;
    double m_Real = 0;
    std::string m_Text;
    std::vector<PropertyValue> m_Items;
    std::map<std::string, PropertyValue> m_Entries;
};

// The bytes of a property list in the binary form; false when the value cannot be written.
bool EncodePropertyList(const PropertyValue& value, std::string& bytes);
// Binary or XML bytes; false with `error` set for anything else.
bool DecodePropertyList(const std::string& bytes, PropertyValue& value, std::string& error);
// False with `error` set when the file cannot be read or holds no property list; a missing file
// sets `missing`.
bool ReadPropertyListFile(const std::string& path, PropertyValue& value, std::string& error, bool* missing = nullptr);
}  // namespace uikit

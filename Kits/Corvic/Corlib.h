#pragma once
// The minimal core library ("mscorlib"): the root classes, reflection types, the exception
// classes, attributes and the enumerator interfaces.
#include <compare>
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace System
{
CV_NAMESPACE("System");

class ValueType : public Object
{
public:
    CV_CLASS(ValueType, Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));
};

class Enum : public ValueType
{
public:
    CV_CLASS(Enum, ValueType, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));
};

// The reflection object of a class (one per class, never collected).
class Type : public Object
{
public:
    const cv::Class* klass = nullptr;
    CV_CLASS(Type, Object, CV_NATIVE(klass));
};
CV_ASSERT_OFFSET(Type, klass, 16)

class Attribute : public Object
{
public:
    CV_CLASS(Attribute, Object);
};

class AttributeUsageAttribute final : public Attribute
{
public:
    int32_t validOn = 0x7fff;
    bool allowMultiple = false;
    bool inherited = true;
    CV_CLASS(AttributeUsageAttribute, Attribute, CV_NATIVE(validOn, allowMultiple, inherited));
};

class Exception : public Object
{
public:
    cv::Str message;
    cv::Str stackTrace;
    Exception* innerException = nullptr;
    cv::Str paramName;  // ArgumentException and its subclasses
    // The return addresses where cv::Throw first raised it (a count, then the addresses; a block
    // of the collector's), until StackTrace is first read.
    void* throwAddresses = nullptr;

    cv::Str get_Message() const { return message; }
    // The trace set on the exception, else the one of the place cv::Throw raised it ("  at ..."
    // lines, System.Diagnostics.StackTrace's text), formatted once; null when neither is there.
    cv::Str get_StackTrace();
    cv::Str ToString() const;
    CV_CLASS(Exception, Object, CV_NONSERIALIZED(message, stackTrace, innerException, paramName), CV_NATIVE(throwAddresses),
             CV_METHODS(get_Message, get_StackTrace, ToString));
};

#define CV_DETAIL_EXCEPTION(Name, Base)                                                             \
    class Name : public Base                                                                        \
    {                                                                                               \
    public:                                                                                         \
        CV_CLASS(Name, Base);                                                                       \
    }
CV_DETAIL_EXCEPTION(SystemException, Exception);
CV_DETAIL_EXCEPTION(NullReferenceException, SystemException);
CV_DETAIL_EXCEPTION(IndexOutOfRangeException, SystemException);
CV_DETAIL_EXCEPTION(InvalidCastException, SystemException);
CV_DETAIL_EXCEPTION(InvalidOperationException, SystemException);
CV_DETAIL_EXCEPTION(NotSupportedException, SystemException);
CV_DETAIL_EXCEPTION(NotImplementedException, SystemException);
CV_DETAIL_EXCEPTION(ArgumentException, SystemException);
CV_DETAIL_EXCEPTION(ArgumentNullException, ArgumentException);
CV_DETAIL_EXCEPTION(ArgumentOutOfRangeException, ArgumentException);
CV_DETAIL_EXCEPTION(ArithmeticException, SystemException);
CV_DETAIL_EXCEPTION(DivideByZeroException, ArithmeticException);
CV_DETAIL_EXCEPTION(OverflowException, ArithmeticException);
CV_DETAIL_EXCEPTION(FormatException, SystemException);
CV_DETAIL_EXCEPTION(UriFormatException, FormatException);
CV_DETAIL_EXCEPTION(KeyNotFoundException, SystemException);
CV_DETAIL_EXCEPTION(OutOfMemoryException, SystemException);
CV_DETAIL_EXCEPTION(TypeInitializationException, SystemException);
CV_DETAIL_EXCEPTION(MemberAccessException, SystemException);
CV_DETAIL_EXCEPTION(MissingMemberException, MemberAccessException);
CV_DETAIL_EXCEPTION(MissingMethodException, MissingMemberException);
CV_DETAIL_EXCEPTION(ObjectDisposedException, InvalidOperationException);
CV_DETAIL_EXCEPTION(TargetInvocationException, Exception);
CV_DETAIL_EXCEPTION(TargetParameterCountException, Exception);

class IDisposable : public Interface
{
public:
    virtual void Dispose() = 0;
    CV_INTERFACE(IDisposable, CV_METHODS(Dispose));
};

// Delegates are built by a later part of the runtime; the classes exist for lookups.
class Delegate : public Object
{
public:
    CV_CLASS(Delegate, Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));
};
class MulticastDelegate : public Delegate
{
public:
    CV_CLASS(MulticastDelegate, Delegate, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));
};

// Value structs of the core library the engine names.

// A duration in 100-nanosecond ticks.
struct TimeSpan
{
    static constexpr int64_t TicksPerMillisecond = 10000;
    static constexpr int64_t TicksPerSecond = 10000000;
    static constexpr int64_t TicksPerMinute = 600000000;
    static constexpr int64_t TicksPerHour = 36000000000;
    static constexpr int64_t TicksPerDay = 864000000000;

    int64_t _ticks = 0;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : _ticks(ticks) {}
    constexpr int64_t get_Ticks() const { return _ticks; }
    double get_TotalHours() const { return static_cast<double>(_ticks) / TicksPerHour; }
    double get_TotalSeconds() const { return static_cast<double>(_ticks) / TicksPerSecond; }
    double get_TotalMilliseconds() const { return static_cast<double>(_ticks) / TicksPerMillisecond; }
    static constexpr TimeSpan FromHours(int64_t hours) { return TimeSpan(hours * TicksPerHour); }
    friend constexpr bool operator==(TimeSpan a, TimeSpan b) { return a._ticks == b._ticks; }
    friend constexpr auto operator<=>(TimeSpan a, TimeSpan b) { return a._ticks <=> b._ticks; }
    CV_STRUCT(TimeSpan, CV_FIELD(_ticks, {cv::kFieldAttrPrivate}));
};

enum class DateTimeKind : int32_t
{
    Unspecified = 0,
    Utc = 1,
    Local = 2,
};

// A calendar date-time: 100-nanosecond ticks since 0001-01-01 00:00:00 in the low 62 bits and
// the kind in the top two. Comparisons and differences use the ticks alone. Building one outside
// years 1 to 9999 raises ArgumentOutOfRangeException. Local time comes from the process's zone
// (localtime_r); the current time from the clock source (cv::SetClockSource, for tests).
struct DateTime
{
    static constexpr int64_t MaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999

    uint64_t ticks = 0;

    constexpr DateTime() = default;
    explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0, int32_t second = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);

    int64_t get_Ticks() const { return static_cast<int64_t>(ticks & 0x3FFFFFFFFFFFFFFFull); }
    DateTimeKind get_Kind() const { return static_cast<DateTimeKind>(ticks >> 62); }
    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    int32_t get_Hour() const;
    int32_t get_Minute() const;
    int32_t get_Second() const;
    int32_t get_Millisecond() const;
    // The date part (midnight), same kind.
    DateTime get_Date() const;

    DateTime AddTicks(int64_t value) const;
    DateTime Add(TimeSpan value) const { return AddTicks(value.get_Ticks()); }
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // Whole months; the day is clamped to the target month's length.
    DateTime AddMonths(int32_t months) const;
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;

    static bool IsLeapYear(int32_t year);
    static int32_t DaysInMonth(int32_t year, int32_t month);
    static DateTime get_UtcNow();
    static DateTime get_Now();
    static DateTime get_MinValue() { return DateTime(); }

    friend TimeSpan operator-(const DateTime& a, const DateTime& b) { return TimeSpan(a.get_Ticks() - b.get_Ticks()); }
    friend DateTime operator+(const DateTime& a, TimeSpan b) { return a.AddTicks(b.get_Ticks()); }
    friend DateTime operator-(const DateTime& a, TimeSpan b) { return a.AddTicks(-b.get_Ticks()); }
    friend bool operator==(const DateTime& a, const DateTime& b) { return a.get_Ticks() == b.get_Ticks(); }
    friend auto operator<=>(const DateTime& a, const DateTime& b) { return a.get_Ticks() <=> b.get_Ticks(); }
    CV_STRUCT(DateTime, CV_FIELD(ticks, {cv::kFieldAttrPrivate}));
};
}  // namespace System

namespace System::Collections
{
CV_NAMESPACE("System.Collections");

class IEnumerator : public Interface
{
public:
    virtual bool MoveNext() = 0;
    virtual Object* get_Current() = 0;
    virtual void Reset() = 0;
    CV_INTERFACE(IEnumerator, CV_METHODS(MoveNext, get_Current, Reset));
};

class IEnumerable : public Interface
{
public:
    virtual IEnumerator* GetEnumerator() = 0;
    CV_INTERFACE(IEnumerable, CV_METHODS(GetEnumerator));
};

class ICollection : public Interface
{
public:
    CV_INTERFACE(ICollection);
};
class IList : public Interface
{
public:
    CV_INTERFACE(IList);
};
class IDictionary : public Interface
{
public:
    CV_INTERFACE(IDictionary);
};
}  // namespace System::Collections

namespace System::Threading
{
CV_NAMESPACE("System.Threading");
CV_DETAIL_EXCEPTION(SynchronizationLockException, System::SystemException);
}  // namespace System::Threading

namespace cv
{
// Registers the core library's classes into the "mscorlib" image. The runtime's start-up calls it.
void RegisterCorlib(Image* image);

// The source of the current time, as UTC ticks since 0001-01-01 (null: the system clock). Tests
// set a fake clock.
using ClockSource = int64_t (*)();
void SetClockSource(ClockSource source);

// Creates an exception of a class with a message (UTF-8).
System::Exception* NewException(const Class* klass, const char* message);
// By namespace and name in an image (the core library's when image is null); null when no such
// exception class exists.
System::Exception* NewExceptionByName(Image* image, const char* nameSpace, const char* name, const char* message);
// Raises a core-library exception by namespace and name (a missing class raises System.Exception).
[[noreturn]] void ThrowByName(const char* nameSpace, const char* name, const char* message);
// The reflection object of a class (null for null) and back.
System::Type* TypeObjectForClass(const Class* klass);
const Class* ClassFromTypeObject(const System::Type* type);
}  // namespace cv

namespace System::Collections
{
// Named by the engine's common-class table; their bodies come with the code that uses them.
class Hashtable : public Object
{
public:
    CV_CLASS(Hashtable, Object);
};
class ArrayList : public Object
{
public:
    CV_CLASS(ArrayList, Object);
};
}  // namespace System::Collections

#pragma once
// Managed classes of the test assembly "CorvicTests.dll".
#include <stdexcept>
#include <string>
#include <vector>

#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/Runtime.h"

namespace Tests
{
CV_NAMESPACE("Tests");

enum class Color : int32_t
{
    Red = 0,
    Green = 1,
    Blue = 2,
};
CV_ENUM(Color)

struct Point
{
    float x = 0;
    float y = 0;
    float Length2() const { return x * x + y * y; }
    CV_STRUCT(Point, CV_SERIALIZED(x, y), CV_METHODS(Length2));
};

class Counter : public System::Object
{
public:
    int32_t count = 0;
    cv::Str label;
    Point where;
    Color color = Color::Green;
    cv::Ref<Counter> next;
    cv::Array<int32_t>* values = nullptr;

    void Add(int32_t n) { count += n; }
    int32_t Get() const { return count; }
    static int32_t Twice(int32_t n) { return 2 * n; }
    cv::Str Describe(cv::Str prefix) { return prefix + label; }
    void Fail(cv::Str message)
    {
        auto* exception = cv::New<System::ArgumentException>();
        exception->message = message;
        cv::Throw(exception);
    }
    // A native failure: a standard exception (kind 0) or something else thrown (any other kind).
    void FailNatively(int32_t kind)
    {
        if (kind == 0)
            throw std::runtime_error("the native side failed");
        throw kind;
    }
    void Constructor() { count = 100; }
    virtual int32_t Kind() { return 1; }
    CV_CLASS(Counter, System::Object, CV_SERIALIZED(count, label, where, color, next, values),
             CV_METHODS(Add, Get, Twice, Describe, Fail, FailNatively, Kind), CV_METHOD_AS(Constructor, ".ctor"));
};

class SpecialCounter final : public Counter
{
public:
    int32_t Kind() override { return 2; }
    CV_CLASS(SpecialCounter, Counter, CV_METHODS(Kind));
};

// Stands for an engine wrapper: equals null once its native side is gone.
class Handle final : public System::Object
{
public:
    void* native = nullptr;
    bool CvEqualsNull() const noexcept override { return native == nullptr; }
    CV_CLASS(Handle, System::Object, CV_NATIVE(native));
};

// Native members only: a number, a native pointer and an event (a record that holds its delegate).
class NativeEvents final : public System::Object
{
public:
    int32_t fired = 0;
    void* native = nullptr;
    cv::Event<void()> changed;
    CV_CLASS(NativeEvents, System::Object, CV_NATIVE(fired, native, changed));
};
class NativeNumbers final : public System::Object
{
public:
    int32_t values[4] = {};
    void* native = nullptr;
    CV_CLASS(NativeNumbers, System::Object, CV_NATIVE(values, native));
};

class Outer : public System::Object
{
public:
    class Inner : public System::Object
    {
    public:
        class Deepest : public System::Object
        {
        public:
            CV_CLASS(Deepest, System::Object);
        };
        CV_CLASS(Inner, System::Object);
    };
    CV_CLASS(Outer, System::Object);
};

class Finalized : public System::Object
{
public:
    int32_t* counter = nullptr;  // native memory of the test
    void Finalize() { ++*counter; }
    CV_CLASS(Finalized, System::Object, CV_NATIVE(counter), CV_FINALIZER());
};

// A finalizer that counts and then throws, as a release that fails would.
class ThrowingFinalized : public System::Object
{
public:
    int32_t* counter = nullptr;  // native memory of the test
    void Finalize()
    {
        ++*counter;
        cv::ThrowByName("System", "InvalidOperationException", "the release failed");
    }
    CV_CLASS(ThrowingFinalized, System::Object, CV_NATIVE(counter), CV_FINALIZER());
};

class FailingStatic : public System::Object
{
public:
    static void StaticInit() { cv::ThrowByName("System", "InvalidOperationException", "no"); }
    CV_CLASS(FailingStatic, System::Object, CV_STATIC_CONSTRUCTOR(&StaticInit));
};

class CountingStatic : public System::Object
{
public:
    static int32_t& Runs()
    {
        static int32_t runs = 0;
        return runs;
    }
    static void StaticInit() { ++Runs(); }
    CV_CLASS(CountingStatic, System::Object, CV_STATIC_CONSTRUCTOR(&StaticInit));
};

void RegisterTestAssembly(cv::Image* image);
// Starts the runtime once for the test program, with the test assembly as a module.
void EnsureRuntime();
// What the registration of the core library and the test assembly reported.
const std::vector<std::string>& StartupRegistrationReports();
}  // namespace Tests

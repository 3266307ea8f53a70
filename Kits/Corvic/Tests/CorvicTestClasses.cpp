/*
 * Describes the test classes to the runtime and starts it once per process. EnsureRuntime hands
 * over the module table, whose single entry points at RegisterTestAssembly, then initializes the
 * runtime and opens the assembly. Texts reported in between collect in one vector, which
 * StartupRegistrationReports exposes.
 */
#include "Kits/Corvic/Tests/CorvicTestClasses.h"

#include <mutex>

namespace Tests
{
namespace
{
// Names and values pair up by index, so index 2 gives "Blue" and 2; the count 3 at registration
// must match both arrays.
constexpr const char* kColorNames[] = {"Red", "Green", "Blue"};
constexpr int64_t kColorValues[] = {0, 1, 2};

constexpr cv::ModuleEntry kModules[] = {
    {"CorvicTests.dll", "CorvicTests", &RegisterTestAssembly},
};

std::vector<std::string> gStartupReports;
void CollectStartupReport(const char* text)
{
    gStartupReports.emplace_back(text);
}
}  // namespace

const std::vector<std::string>& StartupRegistrationReports()
{
    return gStartupReports;
}

void RegisterTestAssembly(cv::Image* image)
{
    cv::RegisterEnum<Color>(image, "Color", "Tests", kColorNames, kColorValues, 3);
    cv::RegisterClass<Point>(image);
    cv::RegisterClass<Counter>(image);
    cv::RegisterClass<SpecialCounter>(image);
    cv::RegisterClass<Handle>(image);
    cv::RegisterClass<NativeEvents>(image);
    cv::RegisterClass<NativeNumbers>(image);
    cv::RegisterClass<Outer>(image);
    {
        // Inner names Outer's class as its declaring class, and Deepest in turn names Inner's.
        cv::ClassBuilder builder(image);
        builder.Begin<Outer::Inner, System::Object>("Inner", "Tests");
        builder.SetDeclaringClass(Outer::StaticClass());
        builder.End();
    }
    {
        cv::ClassBuilder builder(image);
        builder.Begin<Outer::Inner::Deepest, System::Object>("Deepest", "Tests");
        builder.SetDeclaringClass(Outer::Inner::StaticClass());
        builder.End();
    }
    cv::RegisterClass<Finalized>(image);
    cv::RegisterClass<ThrowingFinalized>(image);
    cv::RegisterClass<FailingStatic>(image);
    cv::RegisterClass<CountingStatic>(image);
}

void EnsureRuntime()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Set before Initialize so that startup reports are caught, and cleared once the assembly
        // is open.
        cv::SetRegistrationReporter(&CollectStartupReport);
        cv::SetModules(kModules, 1);
        cv::Initialize("Corvic Root Domain");
        cv::OpenAssembly("CorvicTests.dll");
        cv::SetRegistrationReporter(nullptr);
    });
}
}  // namespace Tests

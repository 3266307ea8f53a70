#pragma once
// Test support: the registration reports of one class, described into an image of its own.
#include <string>
#include <vector>

#include "Kits/Corvic/Class.h"

namespace Tests
{
inline std::vector<std::string>& CollectedRegistrationReports()
{
    static std::vector<std::string> reports;
    return reports;
}

inline void CollectRegistrationReport(const char* text)
{
    CollectedRegistrationReports().emplace_back(text);
}

template <class T>
std::vector<std::string> RegistrationReportsOf()
{
    cv::SetRegistrationReporter(&CollectRegistrationReport);
    CollectedRegistrationReports().clear();
    cv::Image image;
    cv::ClassBuilder builder(&image);
    T::CvDescribe(builder);
    cv::SetRegistrationReporter(nullptr);
    return CollectedRegistrationReports();
}
}  // namespace Tests

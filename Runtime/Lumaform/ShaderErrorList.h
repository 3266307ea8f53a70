#pragma once
// The errors and warnings found while building a shader, kept once each in a fixed order: by the
// warning flag (errors first), then the file text, the platform, the line and the message.
//
//     ShaderErrorList errors;
//     errors.AddError("Invalid channel binding (1 to 3)", kShaderCompilerPlatformGLES3x, true);
//     for (const ShaderError& error : errors.GetErrors()) ...
#include <cstdint>
#include <set>

#include "Runtime/Core/Containers/String.h"

struct ShaderError
{
    core::string message;
    core::string messageDetails;
    core::string file;
    int32_t line = -1;
    int32_t platform = 0;
    uint8_t warning = 0;
    uint8_t programError = 0;

    bool operator<(const ShaderError& other) const;
};

class ShaderErrorList
{
public:
    // Adds the record (no details, no file, line -1) unless an equal one is there.
    void AddError(const core::string& message, int32_t platform, bool warning);
    const std::set<ShaderError>& GetErrors() const { return m_Errors; }
    bool IsEmpty() const { return m_Errors.empty(); }
    void Clear() { m_Errors.clear(); }

private:
    std::set<ShaderError> m_Errors;
};

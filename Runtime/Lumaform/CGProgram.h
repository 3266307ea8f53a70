#pragma once
// CGProgram (class 109): a shader-program text asset, kept so that the class registry knows it
// and its objects load like any text asset. Its stored form is the text asset's; the two strings
// it adds are filled by nothing in the player, and the script-class accessor answers the second.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/TextAsset.h"

class CGProgram : public TextAsset
{
    VEXRA_DECLARE_OBJECT_CLASS(CGProgram, TextAsset)
public:
    CGProgram(MemoryLabel label, ObjectCreationMode mode);
    ~CGProgram() override;

    const core::string& GetScriptClassName() const override { return m_ProgramName; }
    const core::string& GetSource() const { return m_Source; }

private:
    core::string m_Source{MemLabel::String};
    core::string m_ProgramName{MemLabel::String};
};

// Adds the class (factory included) to the registry: what the generated class registration calls.
void RegisterCGProgramClass();

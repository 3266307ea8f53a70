#pragma once
// TextAsset (class 49): a block of text or bytes loaded with the game's data, and the path it was
// imported from. The content may hold any bytes, NUL included: its length is stored.
//
// Stored form: "m_Name", then "m_Script" and "m_PathName" (strings, each aligned after).
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/NamedObject.h"

class TextAsset : public NamedObject
{
    VEXRA_DECLARE_OBJECT_CLASS(TextAsset, NamedObject)
public:
    TextAsset(MemoryLabel label, ObjectCreationMode mode);
    ~TextAsset() override;

    bool HasPersistentData() const override { return true; }

    virtual bool SetScript(const core::string& script, bool actuallyContainsBinaryData);
    bool SetScript(const core::string& script) { return SetScript(script, false); }
    // The name of the script class the asset stands for: empty for a plain text asset.
    virtual const core::string& GetScriptClassName() const;

    const core::string& GetScript() const { return m_Script; }
    const core::string& GetPathName() const { return m_PathName; }
    void SetPathName(const core::string& path) { m_PathName = path; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    core::string m_PathName{MemLabel::String};
    core::string m_Script{MemLabel::String};
};

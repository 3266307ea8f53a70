#pragma once
// A numeric locale with a decimal comma ("de_DE.UTF-8", made with localedef in a temporary folder:
// the system installs none) set for the process while the object lives; the destructor restores
// "C" and removes the folder. Active() is false where none can be made (no localedef, no locale
// sources), and a test then skips.
//
//     CommaLocale comma;
//     if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma";
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

class CommaLocale
{
public:
    CommaLocale()
    {
        char folder[] = "/tmp/commalocaleXXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        m_Folder = folder;
        const std::string command = "localedef -i de_DE -f UTF-8 " + m_Folder + "/de_DE.UTF-8 > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        setenv("LOCPATH", m_Folder.c_str(), 1);
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
            return;
        char probe[16] = {};
        std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
        m_Active = std::string(probe) == "1,5";
    }
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
        if (!m_Folder.empty())
            std::system(("rm -rf " + m_Folder).c_str());
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool Active() const { return m_Active; }

private:
    std::string m_Folder;
    bool m_Active = false;
};

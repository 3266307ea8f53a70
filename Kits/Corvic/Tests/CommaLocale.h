#pragma once
// A locale with a decimal comma ("de_DE.UTF-8", made with localedef in a temporary folder: the
// system installs none) set for the whole process while the object lives; the destructor restores
// the locale it found and removes the folder. Active() is false where none can be made (no
// localedef, no locale sources), and a test then skips.
//
//     CommaLocale comma;
//     if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma";
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <unistd.h>

class CommaLocale
{
public:
    CommaLocale()
    {
        char folder[] = "/tmp/commalocaleXXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        m_Folder = folder;
        const std::string command = "localedef -i de_DE -f UTF-8 '" + m_Folder + "/de_DE.UTF-8' > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return;
        setenv("LOCPATH", m_Folder.c_str(), 1);
        m_Previous = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            return;
        char probe[16] = {};
        std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
        m_Active = std::string(probe) == "1,5";
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, m_Previous.empty() ? "C" : m_Previous.c_str());
        unsetenv("LOCPATH");
        if (!m_Folder.empty())
            std::system(("rm -rf '" + m_Folder + "'").c_str());
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool Active() const { return m_Active; }
    // The decimal point of the process's locale (not the calling thread's own).
    static std::string ProcessDecimalPoint()
    {
        locale_t global = duplocale(LC_GLOBAL_LOCALE);
        const std::string point = global != nullptr ? nl_langinfo_l(RADIXCHAR, global) : "";
        if (global != nullptr)
            freelocale(global);
        return point;
    }

private:
    std::string m_Folder, m_Previous;
    bool m_Active = false;
};

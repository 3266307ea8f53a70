#pragma once
// A German locale (decimal comma) set for the whole process while the object lives, made in a
// temporary folder with the C library's localedef; Active() is false where it cannot be made.
#include <clocale>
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
        char folder[] = "/tmp/locale-XXXXXX";
        if (mkdtemp(folder) == nullptr)
            return;
        m_Folder = folder;
        const std::string made = m_Folder + "/de_DE.UTF-8";
        if (std::system(("localedef -i de_DE -f UTF-8 '" + made + "' >/dev/null 2>&1").c_str()) != 0)
            return;
        setenv("LOCPATH", folder, 1);
        m_Previous = std::setlocale(LC_ALL, nullptr);
        m_Active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale()
    {
        if (!m_Previous.empty())
            std::setlocale(LC_ALL, m_Previous.c_str());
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

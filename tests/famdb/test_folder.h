/*
 * TestFolder makes a uniquely named folder under the system temp directory with mkdtemp, and
 * removes it with all its contents when destroyed. ScopedEnv sets or unsets one environment
 * variable for its lifetime; on destruction it puts back the earlier value, or unsets the variable
 * if it had none. Neither can be copied, so each change is undone once.
 */
#pragma once
// A fresh folder for one test, removed afterwards.

#include <cstdlib>
#include <filesystem>
#include <string>

class TestFolder {
public:
    TestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dbtestXXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why it is given the string's own
        // writable buffer.
        m_path = mkdtemp(pattern.data());
        // A trailing slash lets callers append file names directly.
        m_path += '/';
    }
    ~TestFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    // Ends with "/".
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : m_name(name)
    {
        // The earlier value is copied now, since the pointer getenv returns may not outlive the
        // setenv or unsetenv below.
        if (const char *old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

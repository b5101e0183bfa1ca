#pragma once
// A fresh folder for one test, removed afterwards, and an environment variable set for one
// scope.

#include <string>

namespace test_support {

class TempFolder {
public:
    // The folder's name starts with `prefix`; raises std::runtime_error when none is made.
    explicit TempFolder(const std::string &prefix = "rentform_test");
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    // Ends with "/".
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// Sets (or, given nullptr, unsets) a variable and restores its earlier state afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

} // namespace test_support

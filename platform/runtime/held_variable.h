#pragma once
// An environment variable given another value, or none, while the toolkit starts: restore()
// gives the session its own back (set as it was, or unset), so that a program started later
// chooses for itself. The destructor restores if nobody did.

#include <cstdlib>
#include <optional>
#include <string>

class HeldVariable {
public:
    // `meanwhile` is the value held until restore(); null leaves the variable unset.
    HeldVariable(const char *name, const char *meanwhile) : m_name(name)
    {
        if (const char *value = std::getenv(name))
            m_session = value;
        if (meanwhile)
            setenv(name, meanwhile, 1);
        else
            unsetenv(name);
    }
    ~HeldVariable() { restore(); }
    HeldVariable(const HeldVariable &) = delete;
    HeldVariable &operator=(const HeldVariable &) = delete;

    void restore()
    {
        if (m_restored)
            return;
        m_restored = true;
        if (m_session)
            setenv(m_name, m_session->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<std::string> m_session;
    bool m_restored = false;
};

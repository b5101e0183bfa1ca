#pragma once
// A step that never returns ends the run naming its case, instead of hanging it.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

class Plazo {
public:
    explicit Plazo(std::string caso)
        : m_caso(std::move(caso))
        , m_vigilante([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_listo.wait_for(lock, std::chrono::seconds(60), [this] { return m_fin; })) {
                std::fprintf(stderr, "FAILED: \"%s\" never returned\n", m_caso.c_str());
                std::_Exit(1);
            }
        })
    {}
    ~Plazo()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_fin = true;
        }
        m_listo.notify_one();
        m_vigilante.join();
    }
    Plazo(const Plazo &) = delete;
    Plazo &operator=(const Plazo &) = delete;

private:
    std::string m_caso;
    std::mutex m_mutex;
    std::condition_variable m_listo;
    bool m_fin = false;
    std::thread m_vigilante;
};

} // namespace test_support

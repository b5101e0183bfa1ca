#pragma once
// A step that may never return: past its deadline the case fails by name, `alVencer` may free
// the step (a reader for a writer held on a pipe, the suite's own display stopped), and the
// run ends with status 1 unless the step is left to go on.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

class Plazo {
public:
    enum class AlVencer { Terminar, Seguir };

    explicit Plazo(std::string caso, std::chrono::seconds limite = std::chrono::seconds(60),
                   std::function<void()> alVencer = {}, AlVencer fin = AlVencer::Terminar)
        : m_vigilante([this, caso = std::move(caso), limite, alVencer = std::move(alVencer), fin] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_listo.wait_for(lock, limite, [this] { return m_fin; }))
                return;
            ADD_FAILURE() << caso << " did not end within " << limite.count() << " s";
            std::fflush(stdout);
            if (alVencer)
                alVencer();
            if (fin == AlVencer::Terminar)
                std::_Exit(1);
        })
    {}
    ~Plazo()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_fin = true;
        }
        m_listo.notify_all();
        m_vigilante.join();
    }
    Plazo(const Plazo &) = delete;
    Plazo &operator=(const Plazo &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_listo;
    bool m_fin = false;
    std::thread m_vigilante; // last: it starts once the rest is made
};

} // namespace test_support

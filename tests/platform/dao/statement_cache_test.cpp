// The statement cache forgets, when it starts over, the statements it used last. A list left
// pointing at the freed entries passes any run where the allocator happens to reuse or spoil
// that memory; here freed memory is kept as it was while the cache works, so a stale entry
// would be found and its finalized statement run. Its own program: it replaces the global
// allocation functions.
#include "dao_fixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gKeepFreed{false};

} // namespace

void *operator new(std::size_t size)
{
    if (void *p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    if (!gKeepFreed)
        std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

class StatementCacheTest : public DaoTest {
protected:
    void TearDown() override
    {
        gKeepFreed = false;
        DaoTest::TearDown();
    }
};

TEST_F(StatementCacheTest, EveryTextRunsItsOwnStatementAcrossTheCachesRestarts)
{
    auto db = create();
    // Fewer than the list holds, so that they are still in it when the cache starts over.
    const char *const usadas[] = {"SELECT 'primera'", "SELECT 'segunda'", "SELECT 'tercera'"};
    gKeepFreed = true;
    // New texts past the cache's size, each followed by the same few: every restart of the
    // cache comes right after they were used, and the next ones are prepared anew.
    for (int i = 0; i < 1500; ++i) {
        const std::string nuevo = "SELECT " + std::to_string(i);
        ASSERT_EQ(db->OpenRecordset(nuevo)->field(0).toInt(), i);
        for (const char *sql : usadas) {
            const std::string esperado = std::string(sql).substr(8, std::string(sql).size() - 9);
            ASSERT_EQ(db->OpenRecordset(sql)->field(0).toString(), esperado)
                << sql << " after " << i << " new texts";
        }
    }
}

} // namespace

// The formatting module on 100,000 amounts, as the box engine and the report writers use it.
#include "platform/format/numfmt.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kAmounts = 100000;

// The fixed seed 863 gives every run the same amounts. They are whole numbers within
// ±999,999,999,999, which matches the twelve digit places of the pattern, and a double holds each
// one exactly.
std::vector<double> amounts()
{
    std::mt19937_64 gen(863);
    std::uniform_int_distribution<long long> dist(-999999999999LL, 999999999999LL);
    std::vector<double> v;
    v.reserve(kAmounts);
    for (int i = 0; i < kAmounts; ++i)
        v.push_back(static_cast<double>(dist(gen)));
    return v;
}

std::vector<std::string> formatted(const std::vector<double> &values)
{
    std::vector<std::string> v;
    v.reserve(values.size());
    for (double d : values)
        v.push_back(numfmt::Format(d, "###,###,###,##0;(###,###,###,##0)"));
    return v;
}

void BM_FormatAmounts(benchmark::State &state)
{
    // Generated once before timing starts, so only the Format calls are measured.
    const auto values = amounts();
    for (auto _ : state) {
        for (double d : values)
            benchmark::DoNotOptimize(numfmt::Format(d, "###,###,###,##0;(###,###,###,##0)"));
    }
    // Each pass handles kAmounts values, so the report gives amounts per second.
    state.SetItemsProcessed(state.iterations() * kAmounts);
}
BENCHMARK(BM_FormatAmounts)->Unit(benchmark::kMillisecond);

// The amount of a box: a formatted text read back through "###########0".
void BM_BoxAmount(benchmark::State &state)
{
    // The texts are built before timing starts, so each pass times BoxAmount alone.
    const auto texts = formatted(amounts());
    for (auto _ : state) {
        for (const auto &t : texts)
            benchmark::DoNotOptimize(numfmt::BoxAmount(t));
    }
    state.SetItemsProcessed(state.iterations() * kAmounts);
}
BENCHMARK(BM_BoxAmount)->Unit(benchmark::kMillisecond);

void BM_IsNumericAndVal(benchmark::State &state)
{
    const auto texts = formatted(amounts());
    for (auto _ : state) {
        // Both calls run on every text, so each counted item is one IsNumeric and one Val.
        for (const auto &t : texts) {
            benchmark::DoNotOptimize(numfmt::IsNumeric(t));
            benchmark::DoNotOptimize(numfmt::Val(t));
        }
    }
    state.SetItemsProcessed(state.iterations() * kAmounts);
}
BENCHMARK(BM_IsNumericAndVal)->Unit(benchmark::kMillisecond);

void BM_MultiplyRounded(benchmark::State &state)
{
    const auto values = amounts();
    for (auto _ : state) {
        for (double d : values)
            benchmark::DoNotOptimize(numfmt::MultiplyRounded(d, 1.013, 0));
    }
    state.SetItemsProcessed(state.iterations() * kAmounts);
}
BENCHMARK(BM_MultiplyRounded)->Unit(benchmark::kMillisecond);

void BM_NumberText(benchmark::State &state)
{
    const auto values = amounts();
    for (auto _ : state) {
        for (double d : values)
            benchmark::DoNotOptimize(numfmt::NumberText(d / 100));
    }
    state.SetItemsProcessed(state.iterations() * kAmounts);
}
BENCHMARK(BM_NumberText)->Unit(benchmark::kMillisecond);

} // namespace

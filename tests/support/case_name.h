#pragma once
// Names for the cases of a parameterised test, given as the last argument of
// INSTANTIATE_TEST_SUITE_P, so that a test's name is the same in every build and selects it
// with ctest -R or --gtest_filter.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace test_support {

// `text` as gtest takes a name: every character but an ASCII letter or digit becomes "_".
inline std::string caseIdentifier(std::string_view text)
{
    std::string n;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        n += u < 0x80 && std::isalnum(u) ? c : '_';
    }
    return n;
}

// The name of a case that carries its own `name`.
struct CaseName {
    template<typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &info) const
    {
        return caseIdentifier(info.param.name);
    }
};

} // namespace test_support

#pragma once
// Boxes typed in order, read from a fixture file of "box<TAB>text" lines ('#' starts a
// comment line).

#include <string>
#include <utility>
#include <vector>

namespace test_support {

using BoxTexts = std::vector<std::pair<int, std::string>>;

BoxTexts readBoxTexts(const std::string &path);

} // namespace test_support

/*
 * Reads fixture lines into (box, text) pairs in file order, skipping blank lines and lines that
 * begin with '#'.
 */
#include "box_texts.h"

#include <fstream>

namespace test_support {

BoxTexts readBoxTexts(const std::string &path)
{
    std::ifstream in(path);
    BoxTexts typed;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto tab = line.find('\t');
        // The box number is the text before the first tab; everything after it, further tabs
        // included, is its text.
        typed.emplace_back(std::stoi(line.substr(0, tab)), line.substr(tab + 1));
    }
    return typed;
}

} // namespace test_support

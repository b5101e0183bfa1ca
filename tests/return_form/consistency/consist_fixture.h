#pragma once
// A return form model holding the complete sample return, a small database with the rows
// the checks read (UIT, document types, prior-year losses, vehicles) and a system folder.

#include "return_form/consistency/frm863_consist.h"

#include "platform/msg/msgbox.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace consist_test {

inline constexpr const char *kRuc = "20451789032";     // the taxpayer
inline constexpr const char *kOtroRuc = "20603214570"; // a valid RUC of someone else
inline constexpr const char *kRucMalo = "20603214571"; // bad check digit

using BoxTexts = std::vector<std::pair<int, std::string>>;

class ConsistFixture : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Types the sample return (less the boxes in `omit`), then the boxes in `extra`.
    void typeSample(const std::set<int> &omit = {}, const BoxTexts &extra = {});
    void addLossRow(const std::string &anho = "2002");
    void addVehicles(int count);
    // Replaces the PARAM 404 rows by (year, UIT) pairs.
    void setUit(const std::vector<std::pair<std::string, std::string>> &rows);
    std::string mensTxt() const; // raw bytes of Mens.txt, "<none>" when absent

    QTemporaryDir m_dir;
    std::string m_sysPath;
    boxcalc::Frm863Model m_form;
    std::unique_ptr<consistency::Frm863Consist> m_consist;
    msg::Script m_script;
};

} // namespace consist_test

#pragma once
// The demo family with the module's tables and demo annexes, and a return form opened on it
// the way the dispatcher opens one.

#include "return_form/load_save/frm863_load_save.h"

#include "platform/msg/msgbox.h"
#include "tests/support/demo_family.h"
#include "tests/support/readback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace loadsave_test {

using test_support::Rows;

class LoadSaveTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    dao::Database &db();

    // A fresh form and engine (the previous ones dropped), members set, Load run.
    bool openNew();
    bool openModify(const std::string &ruc, const std::string &razon = "RAZON");
    bool openSent(const std::string &ruc, const std::string &correl, const std::string &numControl,
                  const std::string &norden = "");

    // Every row of a query as texts (Null as "<null>").
    Rows rows(const std::string &sql, const dao::Params &params = {});
    std::string one(const std::string &sql, const dao::Params &params = {});
    int count(const std::string &sql, const dao::Params &params = {});
    // Messages shown so far, text only.
    std::vector<std::string> texts() const;

    test_support::DemoFamily m_family{"loadsave"};
    msg::Script m_script;
    std::unique_ptr<boxcalc::Frm863Model> m_form;
    std::unique_ptr<loadsave::Frm863LoadSave> m_ls;

private:
    bool open();
};

} // namespace loadsave_test

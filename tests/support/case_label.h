#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// Names each case of a table-driven test after its row's label (or name,
// where the row calls it so), so that a failure and --gtest_filter name the
// case rather than its index:
//   INSTANTIATE_TEST_SUITE_P(Cases, X, ::testing::ValuesIn(kCases), CaseLabel{});
// A prefix goes before every label, e.g. the engine the cases run on.
struct CaseLabel {
    const char* prefix = "";

    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        if constexpr (requires { info.param.label; })
            return prefix + std::string(info.param.label);
        else
            return prefix + std::string(info.param.name);
    }
};

}  // namespace testing_support

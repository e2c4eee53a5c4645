#include "controller/progress_text.h"

#include <gtest/gtest.h>

namespace {

using game::download::Progress;

TEST(ProgressText, ReadsAsFilesOrAsSteps) {
    const struct {
        Progress report;
        const char* line;
        double fraction;
    } cases[] = {
        {{.detail = "PID 7"}, "PID 7", 0},
        {{0, "", "", 0, 0, 0}, "0/0 этапов · ", 0},
        {{50'000, "", "Патч", 25'000, 3, 7}, "3/7 этапов · Патч", 0.5},
        {{4 << 20, "", "a.jar", 1 << 20, 1, 9}, "1/9 файлов · 1.0/4.0 МБ", 0.25},
        {{1000, "", "a.jar", 3 << 19, 1, 9, 1 << 19}, "1/9 файлов · 1.5/0.0 МБ · 0.5 МБ/с", 1},
    };
    for (const auto& [report, line, fraction] : cases) {
        EXPECT_EQ(game::controller::detail_line(report), line);
        EXPECT_EQ(game::controller::fraction_done(report), fraction) << line;
    }
}

} // namespace

// The names save dialogs suggest.

#include "core/file_names.h"

#include <gtest/gtest.h>

namespace qelvan {
namespace {

TEST(SuggestedFileName, ACaptionAndItsPeriodWithoutWhatNoFileSystemTakes)
{
    const struct {
        const char* caption;
        const char* from;
        const char* to;
        const char* suffix;
        const char* expected;
    } cases[] = {
        {"خروجي اکسل", "1403/08/01", "1403/08/30", "xlsx", "خروجي اکسل 1403-08-01 تا 1403-08-30.xlsx"},
        {"گزارش حاضرين", "1403/08/01", "", "", "گزارش حاضرين 1403-08-01"},
        // An empty date box holds its mask only.
        {"کارکرد", "    /  /  ", "    /  /  ", "txt", "کارکرد.txt"},
        {"ورود/خروج: \"روزانه\"?", "1403/08/01", "1403/08/02", "",
            "ورود-خروج- -روزانه-- 1403-08-01 تا 1403-08-02"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestedFileName(c.caption, c.from, c.to, c.suffix).toStdString(), c.expected)
            << c.caption;
}

} // namespace
} // namespace qelvan

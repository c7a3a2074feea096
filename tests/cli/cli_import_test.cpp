#include "cli_runner.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

namespace qelvan {
namespace {

using testing::EngineTest;
using testing::runCli;

const QString kData = QELVAN_TEST_DATA "/punches/";

class CliImportTest : public EngineTest {
protected:
    testing::CliResult cli(QStringList args)
    {
        return runCli(QStringList{"--db", scratch().connectionString()} + args);
    }
};

TEST_P(CliImportTest, StoresOnceAndSaysWhatItDid)
{
    const QStringList import{"import", "--device-type", "Lotus", "--file", kData + "layout_b.txt",
        "--leave-card", "99999998", "--mission-card", "99999999"};
    const auto first = cli(import);
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("ثبت شده: 6")) << first.out.toStdString();
    EXPECT_TRUE(first.out.endsWith("اطلاعات ثبت گرديد\n"));
    EXPECT_TRUE(first.err.contains("1 سطر خوانده نشد")); // the unreadable line is not lost silently

    const auto again = cli(import);
    EXPECT_TRUE(again.out.contains("ثبت شده: 0، تکراري: 6")) << again.out.toStdString();
}

TEST_P(CliImportTest, DryRunAndWrongInput)
{
    const auto dry = cli({"import", "--device-type", "T40Face", "--file", kData + "layout_e.txt", "--dry-run",
        "--leave-card", "99999998"});
    EXPECT_EQ(dry.status, 1); // the load stopped at a wrong date
    EXPECT_TRUE(dry.out.startsWith("00000123\t1402/02/17\t08:04\t\n")) << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains("00000123\t1402/02/17\t10:00\tمرخصي\n"));
    EXPECT_TRUE(dry.err.contains("سطر 7")) << dry.err.toStdString();

    EXPECT_EQ(cli({"import", "--device-type", "DF05", "--file", kData + "layout_e.txt"}).status, 1);
    const auto missing = cli({"import", "--device-type", "T40Face", "--file", kData + "nothing.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.startsWith("فايل تخليه خوانده نشد"));
    EXPECT_EQ(cli({"import", "--file", kData + "layout_e.txt"}).status, 2);
}

QELVAN_INSTANTIATE_ENGINES(CliImportTest);

} // namespace
} // namespace qelvan

/*
 * Exercises the command-line commands that need no data, date and words, along with usage errors,
 * help texts, and the work calendar commands run against a scratch database. date prints the
 * Jalali date, the Gregorian date, the day number and the Persian weekday, tab-separated, from
 * either Jalali text or a dashed Gregorian date. Wrong input exits 1 with a Persian message on
 * standard error; wrong options exit 2.
 */
#include "cli_runner.h"
#include "support/test_database.h"

#include <QJsonArray>

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace qelvan {
namespace {

using testing::runCli;

TEST(CliDate, PrintsBothCalendarsDayNumberAndWeekday)
{
    struct Case {
        QString input;
        QString line;
    };
    // Jalali input may have short parts, and Gregorian input is recognised by its dashes and
    // printed back with slashes.
    const Case cases[] = {
        {"1399/01/01", "1399/01/01\t2020/03/20\t510609\tجمعه\n"},
        {"1402/5/7", "1402/05/07\t2023/07/29\t511835\tشنبه\n"},
        {"2029-03-20", "1408/01/01\t2029/03/20\t513896\tسه شنبه\n"},
        {"2021-01-01", "1399/10/12\t2021/01/01\t510896\tجمعه\n"},
    };
    for (const Case& c : cases) {
        const auto r = runCli({"date", c.input});
        EXPECT_EQ(r.status, 0) << c.input.toStdString();
        EXPECT_EQ(r.out, c.line) << c.input.toStdString();
    }
}

TEST(CliDate, WrongDatesExitOneWithThePersianMessage)
{
    // 2023-02-29 is refused like a Jalali day that does not exist, since 2023 is not a Gregorian
    // leap year; an empty argument is a wrong date, not a request for today.
    for (const QString input : {"1400/12/30", "1402/13/01", "2023-02-29", "tomorrow", ""}) {
        const auto r = runCli({"date", input});
        EXPECT_EQ(r.status, 1) << input.toStdString();
        EXPECT_EQ(r.err.trimmed(), "تاريخ اشتباه است");
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_EQ(runCli({"date", "1402/01/01", "extra"}).status, 2);
}

TEST(CliDate, JsonObjectAndToday)
{
    const auto r = runCli({"--json", "date", "1399/01/01"});
    ASSERT_EQ(r.status, 0);
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(o["jalali"].toString(), "1399/01/01");
    EXPECT_EQ(o["gregorian"].toString(), "2020/03/20");
    EXPECT_EQ(o["dayNumber"].toInt(), 510609);
    EXPECT_EQ(o["weekday"].toString(), "جمعه");

    const auto today = runCli({"date"});
    EXPECT_EQ(today.status, 0);
    EXPECT_EQ(today.out.split('\t').size(), 4);
}

TEST(CliWords, PersianEnglishAndErrors)
{
    EXPECT_EQ(runCli({"words", "1000005"}).out, "يك ميليون و پنج\n");
    EXPECT_EQ(runCli({"words", "1000005", "--english"}).out, "one million five\n");
    // The number is rounded half to even first, so 2.5 gives two, and a negative number gives
    // zero.
    EXPECT_EQ(runCli({"words", "2.5"}).out, "دو\n");
    EXPECT_EQ(runCli({"words", "-12"}).out, "صفر\n");
    EXPECT_EQ(runCli({"words", "1000000000000"}).out, "يك هزار ميليارد\n");
    const auto bad = runCli({"words", "12x"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.trimmed(), "عدد اشتباه است");
    EXPECT_EQ(runCli({"words"}).status, 2);
    EXPECT_EQ(runCli({"words", "5", "--french"}).status, 2);
    const auto json = runCli({"--json", "words", "120"});
    EXPECT_EQ(QJsonDocument::fromJson(json.out.toUtf8()).object()["words"].toString(), "يكصد و بيست");
}

TEST(Cli, UnknownCommandIsAUsageError)
{
    EXPECT_EQ(runCli({"frobnicate"}).status, 2);
    EXPECT_EQ(runCli({}).status, 2);
    EXPECT_EQ(runCli({"--help"}).status, 0);
}

TEST(Cli, EveryCommandPrintsItsOwnUsageOnHelp)
{
    // Help goes to standard output with nothing on standard error, and it starts with
    // "qelvan-cli", the command and a space.
    for (const char* command : {"calc", "import", "user", "reference", "balances", "date"}) {
        const auto r = runCli({command, "--help"});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_TRUE(r.out.startsWith(QString("qelvan-cli ") + command + " ")) << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    }
}

class CliWorkCalendar : public testing::EngineTest { };

TEST_P(CliWorkCalendar, AddPrintsTheIdAndListCountsTheGeneratedDays)
{
    const QStringList db{"--db", scratch().connectionString()};
    // The two-digit year 99 is stored as 1399, and since 1399 is a leap year the calendar holds
    // 366 generated days.
    const auto added = runCli(db + QStringList{"calendar", "add", "--year", "99", "--name", "کاري"});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    const QString id = added.out.trimmed();
    const auto listed = runCli(db + QStringList{"--json", "calendar", "list"});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    const QJsonObject c = QJsonDocument::fromJson(listed.out.toUtf8()).array().first().toObject();
    EXPECT_EQ(QString::number(c["id"].toInt()), id);
    EXPECT_EQ(c["year"].toInt(), 1399);
    EXPECT_EQ(c["days"].toInt(), 366);

    // The same refusals as the window, exit 1 with the message.
    const auto zero = runCli(
        db + QStringList{"calendar", "set-kind", id, "--date", "1399/01/05", "--kind", "3", "--every", "0"});
    // A repeat period must be 1 to 366 days, so 0 is refused with 1, and a calendar's year cannot
    // be changed once it exists.
    EXPECT_EQ(zero.status, 1);
    EXPECT_EQ(zero.err.trimmed(), "دوره تکرار بايد عددي از 1 تا 366 روز باشد");
    const auto year = runCli(db + QStringList{"calendar", "update", id, "--year", "1400"});
    EXPECT_EQ(year.status, 1);
    EXPECT_EQ(year.err.trimmed(), "امکان اصلاح وجود ندارد");
    // A three-digit year is refused; delete without --yes is a usage error that keeps the
    // calendar, so the later delete with --yes still succeeds and leaves the list empty.
    EXPECT_EQ(runCli(db + QStringList{"calendar", "add", "--year", "123"}).status, 1);
    EXPECT_EQ(runCli(db + QStringList{"calendar", "delete", id}).status, 2); // without --yes
    EXPECT_EQ(runCli(db + QStringList{"calendar", "delete", id, "--yes"}).status, 0);
    EXPECT_EQ(runCli(db + QStringList{"calendar", "list"}).out, "");
}

QELVAN_INSTANTIATE_ENGINES(CliWorkCalendar);

} // namespace
} // namespace qelvan

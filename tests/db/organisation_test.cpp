/*
 * Checks MinutesPerWorkingDay, which reads the working-day length from the TimeOfDay column of the
 * profile row. With no row or a blank value it gives 480, and a blank value is stored back as
 * "08:00". Hours and minutes become minutes, and text that is not a time raises a UserError.
 */
#include "db/organisation.h"

#include "core/user_error.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qelvan::db {
namespace {

using testing::EngineTest;

class OrganisationTest : public EngineTest { };

TEST_P(OrganisationTest, DayLengthFromTheProfile)
{
    Database db = scratch().open();
    EXPECT_EQ(MinutesPerWorkingDay(db), 480); // no profile row yet

    db.exec("INSERT INTO IOMOSHAKHASATSAZMAN (MOSHAKHASATSAZMANNAME, TimeOfDay) VALUES ('x', '  ')");
    EXPECT_EQ(MinutesPerWorkingDay(db), 480);
    QSqlQuery q(db.sql());
    ASSERT_TRUE(q.exec("SELECT TimeOfDay FROM IOMOSHAKHASATSAZMAN"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "08:00"); // written back

    struct Case {
        const char* text;
        int minutes;
    };
    // Each value is hours times 60 plus minutes: 7*60+30 = 450, 7*60+15 = 435 (a single-digit hour
    // is accepted) and 10*60 = 600.
    for (const Case& c : {Case{"07:30", 450}, Case{"7:15", 435}, Case{"10:00", 600}}) {
        QSqlQuery set = db.prepare("UPDATE IOMOSHAKHASATSAZMAN SET TimeOfDay = ?");
        set.addBindValue(QString(c.text));
        Database::run(set);
        EXPECT_EQ(MinutesPerWorkingDay(db), c.minutes) << c.text;
    }
    // Text that is not a time makes the call fail instead of falling back to 480.
    db.exec("UPDATE IOMOSHAKHASATSAZMAN SET TimeOfDay = 'ab:cd'");
    EXPECT_THROW(MinutesPerWorkingDay(db), UserError);
}

QELVAN_INSTANTIATE_ENGINES(OrganisationTest);

} // namespace
} // namespace qelvan::db

/*
 * Per-engine tests of the reference-list services and the master/detail service. The first test
 * runs every registered list through two inserts, an edit, a load and a remove, and checks that
 * names are trimmed and new keys are written back. The second checks that a blank name is refused
 * before anything is stored, and that an unknown list id gives null. The third has a trigger fail
 * one detail insert part-way through an update, then checks that both the master's old value and
 * its old detail rows survive.
 */
#include "masterdata/reference_lists.h"

#include "core/user_error.h"
#include "db/database.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qelvan::masterdata {
namespace {

using testing::EngineTest;

class ReferenceListsTest : public EngineTest { };

// Returns the first column of the first row as an int. A failed query or an empty result is
// reported through EXPECT, and the value then reads as an invalid QVariant, which converts to 0.
int Count(db::Database& db, const QString& sql)
{
    QSqlQuery q(db.sql());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    EXPECT_TRUE(q.next());
    return q.value(0).toInt();
}

TEST_P(ReferenceListsTest, EveryListSavesEditsAndRemovesItsRows)
{
    db::Database db = scratch().open();
    // All lists share one scratch database but each has its own table, so the final count of 1 is
    // per table.
    for (const ReferenceList& list : ReferenceLists()) {
        SCOPED_TRACE(list.id.toStdString());
        CodeNameService service(db, list);
        // The padded name checks trimming on save; the code is given as text.
        services::Record first{{list.name, "  اول "}, {list.code, "1"}};
        services::Record second{{list.name, "دوم"}, {list.code, "2"}};
        // The flag true asks for an insert. Save writes the new key back into the record, which is
        // how the later update of second knows which row to change.
        const QVariant a = service.save(first, true);
        const QVariant b = service.save(second, true);
        EXPECT_NE(a, b); // each insert learns its own key
        EXPECT_EQ(first.value(list.key), a);
        second.insert(list.name, "سوم");
        service.save(second, false);
        // Two rows are expected in insertion order: the trimmed first name and the edited second
        // name.
        const QList<services::Record> rows = service.load();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0].value(list.name).toString(), "اول"); // trimmed
        EXPECT_EQ(rows[1].value(list.name).toString(), "سوم");
        // Removing by the first key leaves only the second row in this list's table.
        service.remove(a);
        EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM " + list.table), 1);
    }
}

TEST_P(ReferenceListsTest, ANameIsRequiredAndNothingIsStoredWithoutIt)
{
    db::Database db = scratch().open();
    const ReferenceList* units = FindReferenceList("units");
    ASSERT_TRUE(units);
    CodeNameService service(db, *units);
    services::Record blank{{units->name, "   "}, {units->code, "7"}};
    try {
        service.save(blank, true);
        ADD_FAILURE() << "saved without a name";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), "واحد سازماني را وارد نماييد");
    }
    // A count of 0 shows the name is checked before any row is written.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOVAHEDS"), 0);
    EXPECT_EQ(FindReferenceList("nothing"), nullptr);
}

TEST_P(ReferenceListsTest, AMasterSavedWithFailingDetailsKeepsNothing)
{
    db::Database db = scratch().open();
    // The master and detail descriptions share CALENDERMASTERID, which is the master key and the
    // link column of the detail rows.
    services::MasterDetailService calendars(db,
        {"IOCALENDERMASTER", "CALENDERMASTERID", {"CALENDERMASTERYEAR"}, {}},
        {"IOCALENDERDETAIL", "CALENDERMASTERID", {"CALENDERDETAILMONTH", "CALENDERDETAILIDAY"}, {}});
    services::Record year{{"CALENDERMASTERYEAR", 1403}};
    // The first save inserts year 1403 with one detail row, and its key is used for the later
    // checks.
    const QVariant key
        = calendars.save(year, {{{"CALENDERDETAILMONTH", 1}, {"CALENDERDETAILIDAY", 1}}}, true);
    EXPECT_EQ(calendars.loadDetails(key).size(), 1);

    // A detail row the engine refuses: neither the master's change nor its rows stay.
    if (db.endpoint().engine == db::Engine::SQLite) {
        // On SQLite a BEFORE INSERT trigger aborts any detail row with month 2. The other engine
        // needs a plpgsql function that the trigger calls.
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON IOCALENDERDETAIL WHEN NEW.CALENDERDETAILMONTH = 2 "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    } else {
        db.exec("CREATE FUNCTION refuse() RETURNS trigger AS $$ BEGIN IF NEW.CALENDERDETAILMONTH = 2 THEN "
                "RAISE EXCEPTION 'disk full'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        db.exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON IOCALENDERDETAIL FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    // The update changes the year, then writes two detail rows. The first passes the trigger and
    // the second fails, so the failure comes after the master change and one detail insert.
    year.insert("CALENDERMASTERYEAR", 1404);
    EXPECT_THROW(calendars.save(year,
                     {{{"CALENDERDETAILMONTH", 1}, {"CALENDERDETAILIDAY", 5}},
                         {{"CALENDERDETAILMONTH", 2}, {"CALENDERDETAILIDAY", 1}}},
                     false),
        UserError);
    // Count reads the year here rather than a count. A value of 1403 means the master update was
    // rolled back.
    EXPECT_EQ(Count(db, "SELECT CALENDERMASTERYEAR FROM IOCALENDERMASTER"), 1403);
    // Still one detail row means the old rows were not replaced either.
    EXPECT_EQ(calendars.loadDetails(key).size(), 1);

    // Removing the master takes its detail rows with it.
    calendars.remove(key);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOCALENDERDETAIL"), 0);
}

QELVAN_INSTANTIATE_ENGINES(ReferenceListsTest);

} // namespace
} // namespace qelvan::masterdata

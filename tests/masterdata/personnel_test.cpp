/*
 * Tests PersonnelService and the portal default password against a fresh scratch database for each
 * engine. Each parameterised test builds a service with the two marker card codes and drives it
 * through save, load, photo and remove, then checks the results with plain SQL counts. The tests
 * cover: codes cut or padded to eight characters; the field checks and which one is reported
 * first; duplicates judged on the normalised code; the IOSHIFPERSONEL row that follows each
 * employee; when the photograph is written; per-column date, number and length checks; and a
 * portal password kept only as a hash.
 */
#include "masterdata/personnel.h"

#include "calendar/jalali_day_number.h"
#include "core/user_error.h"
#include "db/database.h"
#include "db/users.h"
#include "masterdata/organisation_settings.h"
#include "support/test_database.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qelvan::masterdata {
namespace {

using testing::EngineTest;

// Marker card codes handed to every service; the cases below show that a code equal to the first
// one after normalisation is refused with the leave card message, and a code equal to the second
// with the mission card message.
const punches::MarkerCards kMarkers{"99999998", "99999999"};

class PersonnelServiceTest : public EngineTest { };

// Returns the first column of the first row as an int. A failed query or an empty result is
// recorded as a test failure, and the value read then converts to 0.
int Count(db::Database& db, const QString& sql)
{
    QSqlQuery q(db.sql());
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    EXPECT_TRUE(q.next());
    return q.value(0).toInt();
}

// The three fields every save checks; the default names are valid, so a case only varies the part
// it is about.
services::Record Employee(const QString& code, const QString& first = "علي", const QString& last = "احمدي")
{
    return {{"PERSONELSCODE", code}, {"PERSONELSFIRSTNAME", first}, {"PERSONELSLASTNAMES", last}};
}

// Adds a shift master row so that an employee may name that shift; a shift number with no such row
// is refused on save.
void AddShift(db::Database& db, int number)
{
    QSqlQuery q = db.prepare("INSERT INTO IOSHIFTMASTER (SHIFT_NO, DESCRIPT) VALUES (?, ?)");
    q.addBindValue(number);
    q.addBindValue(QString("شيفت %1").arg(number));
    db::Database::run(q);
}

// "123" gains five leading zeros, "123456789" keeps its last eight characters, and an
// eight-character code is unchanged.
TEST(PersonnelCode, PaddedOrCutToEightCharacters)
{
    EXPECT_EQ(NormalisePersonnelCode("123"), "00000123");
    EXPECT_EQ(NormalisePersonnelCode("123456789"), "23456789");
    EXPECT_EQ(NormalisePersonnelCode("00000005"), "00000005");
}

// The checks in their order: the first that fails is the one reported,
// with the box it is about.
TEST_P(PersonnelServiceTest, ChecksRefuseInTheirOrderAndNormaliseTheCode)
{
    db::Database db = scratch().open();
    PersonnelService service(db, kMarkers);
    struct Case {
        const char* code;
        const char* first;
        const char* last;
        const char* stored; // nullptr: refused
        const char* message;
        const char* box;
    };
    // The order shows in the refused cases: "12a" with both names empty gets the card message, not
    // the last name one, and "7" with both names empty gets the last name message before the first
    // name one. A ten-digit code is refused as not a number while the nine-digit one is cut and
    // stored.
    const Case cases[] = {
        {"123", "علي", "احمدي", "00000123", nullptr, nullptr},
        {"123456789", "علي", "احمدي", "23456789", nullptr, nullptr},
        {" ۴۵۶ ", "علي", "احمدي", "00000456", nullptr, nullptr},
        {"", "", "", nullptr, kNoCardMessage, "PERSONELSCODE"},
        {"12a", "", "", nullptr, kCardNotNumberMessage, "PERSONELSCODE"},
        {"-1", "علي", "احمدي", nullptr, kCardNotNumberMessage, "PERSONELSCODE"},
        {"9999999999", "علي", "احمدي", nullptr, kCardNotNumberMessage, "PERSONELSCODE"},
        {"7", "", "", nullptr, kNoLastNameMessage, "PERSONELSLASTNAMES"},
        {"7", " ", "احمدي", nullptr, kNoFirstNameMessage, "PERSONELSFIRSTNAME"},
        {"99999998", "علي", "احمدي", nullptr, kLeaveCardCodeMessage, "PERSONELSCODE"},
        // Cut to eight characters it is the leave card.
        {"199999998", "علي", "احمدي", nullptr, kLeaveCardCodeMessage, "PERSONELSCODE"},
        {"99999999", "علي", "احمدي", nullptr, kMissionCardCodeMessage, "PERSONELSCODE"},
    };
    for (const Case& c : cases) {
        services::Record r = Employee(c.code, c.first, c.last);
        try {
            // true saves a new employee; the edits in the later tests pass false.
            service.save(r, true);
            ASSERT_NE(c.stored, nullptr) << "accepted " << c.code;
            // save writes the normalised code back into r, so the record holds what was stored.
            EXPECT_EQ(r.value("PERSONELSCODE").toString(), c.stored);
            // A new employee given no IsActive value is stored active.
            EXPECT_EQ(
                Count(db,
                    QString("SELECT COUNT(*) FROM IOPERSONELS WHERE PERSONELSCODE = '%1' AND IsActive = 1")
                        .arg(c.stored)),
                1);
        } catch (const services::FieldRefusal& e) {
            ASSERT_NE(c.message, nullptr) << "refused " << c.code << ": " << e.message();
            EXPECT_EQ(e.message(), c.message) << c.code;
            EXPECT_EQ(e.column(), c.box) << c.code;
        }
    }
    // Only the three accepted cases left rows; every refusal left none.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOPERSONELS"), 3);
}

TEST_P(PersonnelServiceTest, CodesThatPadToTheSameCardAreDuplicates)
{
    db::Database db = scratch().open();
    PersonnelService service(db, kMarkers);
    services::Record first = Employee("5");
    const QVariant id = service.save(first, true);
    services::Record second = Employee("00000005", "رضا", "کريمي");
    try {
        // "00000005" pads to the same card as "5", so this save must throw.
        service.save(second, true);
        FAIL() << "a second employee with card 00000005";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), kDuplicateCodeMessage);
    }
    // The employee's own code is no duplicate of itself.
    first.insert("PERSONELSFIRSTNAME", "حسن");
    // Saved as an edit, the first employee's own row is not counted as a duplicate of its code.
    EXPECT_NO_THROW(service.save(first, false));
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOPERSONELS"), 1);
}

TEST_P(PersonnelServiceTest, TheStaticShiftRowFollowsTheEmployee)
{
    db::Database db = scratch().open();
    AddShift(db, 3);
    PersonnelService service(db, kMarkers);

    // A new employee with no shift chosen gets a row with shift 0.
    services::Record r = Employee("10");
    // An empty shift value is stored as shift 0 in a new IOSHIFPERSONEL row.
    r.insert(kShiftField, QVariant());
    const int id = service.save(r, true).toInt();
    EXPECT_EQ(
        Count(db,
            QString("SELECT COUNT(*) FROM IOSHIFPERSONEL WHERE PERSONELSID = %1 AND SHIFT_NO = 0").arg(id)),
        1);

    // An edit changes the first row the employee has and leaves the others.
    db.exec(
        QString("INSERT INTO IOSHIFPERSONEL (SHIFT_NO, PERSONELSID, SHIFTDATE) VALUES (0, %1, '1403/01/01')")
            .arg(id));
    r.insert(kShiftField, 3);
    // The edit rewrites only the employee's lowest-SHIFPERSONELID row; the dated row added above
    // keeps shift 0, so the total stays 2.
    service.save(r, false);
    EXPECT_EQ(Count(db,
                  QString("SELECT SHIFT_NO FROM IOSHIFPERSONEL WHERE PERSONELSID = %1 ORDER BY "
                          "SHIFPERSONELID LIMIT 1")
                      .arg(id)),
        3);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOSHIFPERSONEL"), 2);
    // load reports the shift taken from that first row.
    EXPECT_EQ(service.load().first().value(kShiftField).toInt(), 3);

    // A shift that does not exist is refused and nothing changes.
    r.insert(kShiftField, 8);
    // No IOSHIFTMASTER row numbered 8 exists, so the save is refused before anything is written.
    EXPECT_THROW(service.save(r, false), services::FieldRefusal);
    EXPECT_EQ(service.load().first().value(kShiftField).toInt(), 3);

    // Removing the employee takes the shift rows with it.
    service.remove(id);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOPERSONELS"), 0);
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOSHIFPERSONEL"), 0);
}

TEST_P(PersonnelServiceTest, ThePhotographIsWrittenOnlyWhenTheRecordCarriesIt)
{
    db::Database db = scratch().open();
    PersonnelService service(db, kMarkers);
    services::Record r = Employee("11");
    // The explicit length keeps every byte in the array.
    r.insert(kPhotoField, QByteArray("\xFF\xD8\xFF\xE0jpeg", 8));
    const QVariant id = service.save(r, true);
    EXPECT_EQ(service.photo(id), QByteArray("\xFF\xD8\xFF\xE0jpeg", 8));

    services::Record edit = service.load().first();
    // load leaves the photograph out of the record, so saving the edit below must not touch the
    // stored picture.
    ASSERT_FALSE(edit.contains(kPhotoField));
    edit.insert("PERSONELSTEL", "021-1234");
    service.save(edit, false);
    EXPECT_EQ(service.photo(id).size(), 8);

    // An empty array that is present in the record clears the stored photograph.
    edit.insert(kPhotoField, QByteArray());
    service.save(edit, false);
    EXPECT_TRUE(service.photo(id).isEmpty());
}

TEST_P(PersonnelServiceTest, DatesNumbersAndLengthsAreCheckedAsTheBoxesTakeThem)
{
    db::Database db = scratch().open();
    PersonnelService service(db, kMarkers);
    // Each refusal names the column it is about, which the window uses to focus that box.
    const std::tuple<const char*, QVariant, std::string> refused[] = {
        {"PERSONELSTARIKHESTEKHDAM", "1403/13/01", std::string(kWrongDateMessage)},
        {"PERSONELSTARIKHTAVALODE", "1360/1/1", std::string(kWrongDateMessage)},
        {"MaxMamoryat", "دو", "سقف مرخصي درماه را به صورت عدد وارد کنيد"},
        {"PERSONELSCODEMELLI", QString(101, '1'), "کد ملي بيش از 100 نويسه است"},
        {"IsActive", "بله", "فعال بايد 0 يا 1 باشد"},
    };
    for (const auto& [column, value, message] : refused) {
        services::Record r = Employee("12");
        r.insert(column, value);
        try {
            service.save(r, true);
            ADD_FAILURE() << "accepted " << column;
        } catch (const services::FieldRefusal& e) {
            EXPECT_EQ(e.message(), message) << column;
            EXPECT_EQ(e.column(), column);
        }
    }
    services::Record r = Employee("12");
    r.insert("PERSONELSTARIKHESTEKHDAM", "1403/07/01");
    // The empty date mask is stored as NULL, not as text.
    r.insert("PERSONELSTARIKHTARK", "    /  /  ");
    r.insert("MaxMamoryat", "2400");
    r.insert("IsActive", 0);
    service.save(r, true);
    const services::Record stored = service.load().first();
    EXPECT_EQ(stored.value("PERSONELSTARIKHESTEKHDAM").toString(), "1403/07/01");
    EXPECT_TRUE(stored.value("PERSONELSTARIKHTARK").isNull());
    EXPECT_EQ(stored.value("MaxMamoryat").toInt(), 2400);
    EXPECT_EQ(stored.value("IsActive").toInt(), 0);
}

TEST_P(PersonnelServiceTest, PortalDefaultPasswordIsKeptAsItsHashOrNothing)
{
    db::Database db = scratch().open();
    EXPECT_TRUE(PortalDefaultPassword(db).isEmpty());
    // Both too-short values are refused with the same form message.
    for (const QString& bad : {QString("short"), QString("1234567")}) {
        try {
            SetPortalDefaultPassword(db, bad);
            ADD_FAILURE() << "accepted " << bad.toStdString();
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), kPortalPasswordFormMessage);
            // The refused text is not repeated back.
            EXPECT_TRUE(e.detail().empty());
        }
    }
    EXPECT_TRUE(PortalDefaultPassword(db).isEmpty());
    SetPortalDefaultPassword(db, "portal-default-1");
    const QString stored = PortalDefaultPassword(db);
    EXPECT_TRUE(db::IsPasswordHash(stored)) << stored.toStdString();
    EXPECT_FALSE(stored.contains("portal-default-1"));
    // Setting the password writes a single row in the organisation settings table.
    EXPECT_EQ(Count(db, "SELECT COUNT(*) FROM IOMOSHAKHASATSAZMAN"), 1);
    // An empty value clears the stored password again.
    SetPortalDefaultPassword(db, {});
    EXPECT_TRUE(PortalDefaultPassword(db).isEmpty());
}

QELVAN_INSTANTIATE_ENGINES(PersonnelServiceTest);

} // namespace
} // namespace qelvan::masterdata

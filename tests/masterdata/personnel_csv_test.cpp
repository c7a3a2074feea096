#include "masterdata/personnel_csv.h"

#include "core/spreadsheet_cell.h"
#include "db/database.h"
#include "masterdata/csv.h"
#include "masterdata/personnel.h"
#include "support/test_database.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace qelvan::masterdata {
namespace {

using testing::EngineTest;
using testing::ScratchDatabase;

const punches::MarkerCards kMarkers{"99999998", "99999999"};

TEST(Csv, RecordsFieldsAndTheLinesTheyStartOn)
{
    struct Case {
        const char* text;
        QList<CsvRecord> records;
    };
    const Case cases[] = {
        {"a,b\r\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        // Blank lines give nothing but still count; a lone comma is a record.
        {"\n\r\n  \na\n,\n", {{4, {"a"}}, {5, {"", ""}}}},
        // Quoted: the delimiter, doubled quotes and line ends inside.
        {"\"x,\"\"y\"\"\r\nz\",2\nnext", {{1, {"x,\"y\"\r\nz", "2"}}, {3, {"next"}}}},
        // A quote inside a field is a character; after a closed quote the text goes on.
        {"ab\"c,\"d\"e\r", {{1, {"ab\"c", "de"}}}},
        // An empty quoted field keeps the record; a file may end inside a quote.
        {"\"\"\n\"open\nend", {{1, {""}}, {2, {"open\nend"}}}},
        // A lone CR ends a line too.
        {"a\rb", {{1, {"a"}}, {2, {"b"}}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const QList<CsvRecord> got = ParseCsv(QString::fromUtf8(c.text));
        ASSERT_EQ(got.size(), c.records.size()) << c.text;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].line, c.records[i].line) << c.text;
            EXPECT_EQ(got[i].fields, c.records[i].fields) << c.text;
        }
    }
}

class PersonnelImportTest : public EngineTest { };

// What both databases hold before: a shift, a group, a reference row, three
// employees of whom the last was removed (its key is never given again) and a
// shift row left naming a key no employee had yet.
void Prepare(db::Database& db)
{
    db.exec("INSERT INTO IOSHIFTMASTER (SHIFT_NO, DESCRIPT) VALUES (2, 'اداري')");
    db.exec("INSERT INTO IOGROUPS (GROUPSCODE, GROUPSNAME) VALUES ('G1', 'فروش')");
    db.exec("INSERT INTO IOSEX (NAME) VALUES ('زن')");
    PersonnelService service(db, kMarkers);
    QVariant last;
    for (const char* code : {"1", "2", "3"}) {
        services::Record r{
            {"PERSONELSCODE", code}, {"PERSONELSFIRSTNAME", "علي"}, {"PERSONELSLASTNAMES", "احمدي"}};
        last = service.save(r, true);
    }
    service.remove(last);
    db.exec("INSERT INTO IOSHIFPERSONEL (SHIFT_NO, PERSONELSID) VALUES (0, 5)");
}

// Every stored value of the two tables, with its type, in key order.
QStringList Rows(db::Database& db)
{
    QStringList rows;
    for (const char* sql : {"SELECT * FROM IOPERSONELS ORDER BY PERSONELSID",
             "SELECT * FROM IOSHIFPERSONEL ORDER BY SHIFPERSONELID"}) {
        QSqlQuery q(db.sql());
        EXPECT_TRUE(q.exec(sql));
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant v = q.value(c);
                row << q.record().fieldName(c) + "="
                        + (v.isNull() ? QString("NULL") : QString(v.typeName()) + ":" + v.toString());
            }
            rows << row.join(" ");
        }
    }
    return rows;
}

// The employees of a file saved one at a time through the service, as the
// employee window saves them.
void SaveEach(db::Database& db, const QString& file)
{
    PersonnelService service(db, kMarkers);
    const QList<CsvRecord> records = ParseCsv(file);
    const QStringList columns = records.first().fields;
    for (qsizetype i = 1; i < records.size(); ++i) {
        services::Record r{{kShiftField, 0}};
        for (qsizetype c = 0; c < columns.size(); ++c)
            r.insert(columns[c], ReadSpreadsheetCell(records[i].fields[c]));
        if (const QString group = r.take(kGroupCodeColumn).toString(); !group.isEmpty())
            r.insert("GROUPSID", 1);
        service.save(r, true);
    }
}

TEST_P(PersonnelImportTest, StoresTheRowsThatSavingEachEmployeeStores)
{
    const QString header = "PERSONELSCODE,PERSONELSFIRSTNAME,PERSONELSLASTNAMES,GROUPSCODE,SHIFT_NO,"
                           "PERSONELSTARIKHESTEKHDAM,SEXID,IsActive,InBimeList,MaxMamoryat,PERSONELSADRESS,"
                           "Password,PERSONELSMOB\r\n";
    const QString file = header
        + "10,مريم,رضايي,G1,2,1403/01/15,1,0,1,12,\"تهران،\r\nخيابان آزادي\",secret,'=0912\r\n"
          "۱۱,حسين, محمدي ,,,,,,,,,,\r\n"
          "123456789,سارا,کريمي,G1,0,1402/12/29,,true,false,-3, ,,\r\n"
          "4,رضا,نوري,,2,,,,,,,,\r\n";

    ScratchDatabase reference(GetParam());
    db::Database saved = reference.open();
    Prepare(saved);
    SaveEach(saved, file);

    db::Database db = scratch().open();
    Prepare(db);
    // A refused file first: it must leave neither rows nor used keys behind.
    const QString refused = header
        + "10,مريم,رضايي,G1,2,,,,,,,,\r\n"
          "2,رضا,نوري,,2,,,,,,,,\r\n"
          "12,رضا,نوري,,2,,9,,,,,,\r\n"
          "010,رضا,نوري,,2,,,,,,,,\r\n";
    const PersonnelImport bad = ImportPersonnel(db, refused.toUtf8(), kMarkers, false);
    ASSERT_EQ(bad.refused.size(), 3);
    EXPECT_EQ(bad.refused[0].line, 3);
    EXPECT_EQ(bad.refused[0].reason, kDuplicateCodeMessage);
    EXPECT_EQ(bad.refused[1].line, 4);
    EXPECT_EQ(bad.refused[1].reason, "در فهرست جنسيت رديفي با شناسه 9 نيست");
    EXPECT_EQ(bad.refused[2].line, 5);
    EXPECT_EQ(bad.refused[2].reason, QString(kDuplicateCodeMessage) + " (سطر 2)");
    EXPECT_EQ(bad.stored, 0);

    EXPECT_EQ(ImportPersonnel(db, file.toUtf8(), kMarkers, true).stored, 0);
    const PersonnelImport good = ImportPersonnel(db, file.toUtf8(), kMarkers, false);
    EXPECT_TRUE(good.refused.isEmpty());
    EXPECT_EQ(good.rows, 4);
    EXPECT_EQ(good.stored, 4);
    EXPECT_EQ(Rows(db), Rows(saved));

    // The next employee gets the same key in both.
    for (db::Database* d : {&db, &saved}) {
        services::Record r{
            {"PERSONELSCODE", "77"}, {"PERSONELSFIRSTNAME", "نو"}, {"PERSONELSLASTNAMES", "نو"}};
        PersonnelService(*d, kMarkers).save(r, true);
    }
    EXPECT_EQ(Rows(db), Rows(saved));
}

QELVAN_INSTANTIATE_ENGINES(PersonnelImportTest);

} // namespace
} // namespace qelvan::masterdata

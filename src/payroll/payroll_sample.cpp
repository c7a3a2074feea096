/*
 * Seeds a demo database with payroll data in one transaction: four items, two coefficients on the
 * insurance item, and for each of up to six people their amounts and rates, plus one personal
 * coefficient for the first person. It returns without change when FHEzafatKosor already has a
 * row. The keys returned by the item saves become the FHEzafatKosorId of the later records.
 */
#include "payroll/payroll_sample.h"

#include "db/database.h"
#include "payroll/payroll_tables.h"

#include <QSqlQuery>

namespace qelvan::payroll {

void AddSamplePayroll(db::Database& db)
{
    QSqlQuery existing = db.prepare("SELECT COUNT(*) FROM FHEzafatKosor");
    db::Database::run(existing);
    // The check comes before anything is read or written, so a second run adds nothing.
    if (existing.next() && existing.value(0).toInt() > 0)
        return;
    QList<int> persons;
    QSqlQuery q = db.prepare("SELECT PERSONELSID FROM IOPERSONELS ORDER BY PERSONELSCODE, PERSONELSID");
    db::Database::run(q);
    // At most six people are taken, ordered by code and then by key.
    while (q.next() && persons.size() < 6)
        persons << q.value(0).toInt();

    // Nothing below is committed until tx.commit at the end, so a save that throws leaves the
    // transaction uncommitted.
    db::Transaction tx(db);
    ItemService items(db);
    const auto item = [&items](const char* name, ItemType type, const char* remark) {
        Record r{{"Name", name}, {"Type", StoredCode(type)}, {"tozih", remark}};
        // Saving with isNew true returns the new item's key, which links the coefficients and
        // amounts to it.
        return items.save(r, true);
    };
    const QVariant base = item("حقوق پايه", ItemType::Addition, "مزد روزانه");
    const QVariant housing = item("حق مسکن", ItemType::Addition, "");
    const QVariant food = item("بن کارگري", ItemType::Addition, "");
    const QVariant insurance = item("بيمه", ItemType::Deduction, "سهم کارمند");
    CoefficientService coefficients(db);
    // Both coefficients point at the insurance item, each with its percentage given as text.
    for (const auto& [name, type, percent] : {std::tuple{"بيمه سهم کارفرما", ItemType::Addition, "23"},
             std::tuple{"ماليات", ItemType::Deduction, "7"}}) {
        Record r{
            {"Name", name}, {"Type", StoredCode(type)}, {"FHEzafatKosorId", insurance}, {"Darsad", percent}};
        coefficients.save(r, true);
    }
    AmountService amounts(db);
    PersonCoefficientService own(db);
    RateService rates(db);
    int n = 0;
    for (const int person : persons) {
        // Each service is pointed at the person before its saves, so the records belong to that
        // person.
        amounts.setPerson(person);
        const auto amount = [&amounts](const QVariant& item, const QString& mablagh, Proportion proportion) {
            Record r{
                {"FHEzafatKosorId", item}, {"Mablagh", mablagh}, {"NesbatKarkard", StoredCode(proportion)}};
            amounts.save(r, true);
        };
        // n spreads the amounts across people: the base is 1,200,000 for the first person and
        // 1,300,000 for the third (n = 2), and insurance is 2,500,000 and 2,700,000 for the same
        // two.
        amount(base, QString::number(1'200'000 + 50'000 * n), Proportion::PerDayWorked);
        amount(housing, "9000000", Proportion::Fixed);
        amount(food, "14000000", Proportion::Fixed);
        amount(insurance, QString::number(2'500'000 + 100'000 * n), Proportion::Fixed);
        // Only the first person gets a personal coefficient: 10 percent on the base item.
        if (n == 0) {
            own.setPerson(person);
            Record r{{"Name", "پاداش ويژه"}, {"Type", StoredCode(ItemType::Addition)},
                {"FHEzafatKosorId", base}, {"Darsad", "10"}};
            own.save(r, true);
        }
        rates.setPerson(person);
        Record r{{"MablaghEzafekar", "4500"}, {"MablaghTatilkar", "6000"}, {"MablaghKasrkar", "3500"},
            {"MablaghMamoriat", "3000"}};
        rates.save(r, true);
        ++n;
    }
    tx.commit();
}

} // namespace qelvan::payroll

#pragma once

#include "punches/log_reader.h"
#include "services/lookups.h"
#include "services/table_service.h"

#include <vector>

namespace qelvan::masterdata {

inline constexpr const char* kNoCardMessage = "لطفا شماره کارت را وارد کنيد";
inline constexpr const char* kCardNotNumberMessage = "لطفا شماره کارت را به صورت عدد وارد کنيد";
inline constexpr const char* kNoLastNameMessage = "لطفا نام خانوادگي را وارد کنيد";
inline constexpr const char* kNoFirstNameMessage = "لطفا نام را وارد کنيد";
inline constexpr const char* kLeaveCardCodeMessage = "کد پرسنلي وارد شده با شماره کارت مرخصي يکي مي باشد";
inline constexpr const char* kMissionCardCodeMessage = "کد پرسنلي وارد شده با شماره کارت ماموريت يکي مي باشد";
inline constexpr const char* kDuplicateCodeMessage = "اين کد پرسنلي به شخص ديگري داده شده است";

// Fields of an employee's record besides the stored columns: the static
// shift (SHIFT_NO of the employee's IOSHIFPERSONEL row, 0 for none) and the
// photograph (JPEG), which lists do not carry: a save writes it only when the
// record holds it.
inline constexpr const char* kShiftField = "SHIFT_NO";
inline constexpr const char* kPhotoField = "PERSONELSAX";

// How a column of the employee table is typed and checked.
enum class PersonnelKind {
    Text, // up to maxLength characters
    Date, // Jalali YYYY/MM/DD or empty
    Number, // a whole number or empty
    Choice, // the key of a row of `lookup`, or empty
    Flag, // 0 or 1
    Secret, // text never written out of the program
};

struct PersonnelColumn {
    QString column;
    QString caption; // without the colon
    PersonnelKind kind = PersonnelKind::Text;
    int maxLength = 0;
    services::Lookup lookup = {};
};

// The stored columns of IOPERSONELS an employee record carries, in the order
// of the employee window. The key, the photograph and the fingerprint data
// (which only terminals exchange) are not among them.
const std::vector<PersonnelColumn>& PersonnelColumns();
const PersonnelColumn* FindPersonnelColumn(const QString& column);

// "00000000" followed by the code, the last eight characters kept.
QString NormalisePersonnelCode(const QString& code);

// The employees (IOPERSONELS) with their static shift. Checks, in order: a
// code, a numeric code, a last name, a first name; then the code is padded
// to eight characters and must be neither marker card nor another
// employee's; then the dates, numbers, lengths and the shift. Saving writes
// the employee's first IOSHIFPERSONEL row (added when there is none) in the
// same transaction; removing takes the employee's shift rows with it.
class PersonnelService : public services::TableService {
public:
    PersonnelService(db::Database& db, punches::MarkerCards markers);

    // Every employee, with kShiftField (null without a shift row).
    QList<services::Record> load() const override;
    // The stored photograph; empty when there is none.
    QByteArray photo(const QVariant& key) const;
    // Runs the checks of a save, normalising the record, without storing.
    void validate(services::Record& record, bool isNew) { check(record, isNew); }

protected:
    void check(services::Record& record, bool isNew) override;
    void afterWrite(const services::Record& record, const QVariant& key, bool isNew) override;
    void beforeRemove(const QVariant& key) override;

private:
    punches::MarkerCards markers_;
};

} // namespace qelvan::masterdata

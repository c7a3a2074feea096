#pragma once

#include "punches/log_reader.h"
#include "services/lookups.h"
#include "services/table_service.h"

#include <QStringEncoder>

#include <memory>
#include <string>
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

// New employees checked and stored many at a time, as PersonnelService
// checks and saves each (the same checks in the same order, the same messages,
// the same rows): for imports. The stored codes and shift numbers are read
// once, when it is made; the checked employees are held in a compact form
// until store() writes them all through the engine's bulk writer.
class NewEmployees {
public:
    NewEmployees(db::Database& db, punches::MarkerCards markers);

    // The checks of a new employee's save. `values` holds one value per
    // column of PersonnelColumns() (an invalid QVariant where none is given),
    // `shift` the static shift as given; both are normalised in place.
    // Throws FieldRefusal. A code held by this batch is not refused here: the
    // caller tells which line had it first.
    void check(std::vector<QVariant>& values, QVariant& shift) const;
    // Keeps a checked employee for store().
    void hold(const std::vector<QVariant>& values, const QVariant& shift);
    qsizetype held() const { return qsizetype(shifts_.size()); }
    // Writes the held employees, then their shift rows, in the caller's
    // transaction (one that may write from its start on SQLite, so that the
    // codes read when this was made stay true).
    void store();

private:
    db::Database& db_;
    punches::MarkerCards markers_;
    // The stored codes of eight digits, the only ones a checked code can
    // equal, as numbers; sorted.
    std::vector<int> codes_;
    std::vector<int> shiftNumbers_; // sorted
    // The held values in blocks that never move: per value a tag, then the
    // number, or the length and the UTF-8 bytes of the text.
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        size_t capacity = 0;
    };
    // Room for `bytes` more at the end of the last block.
    char* room(size_t bytes);
    void holdValue(QStringEncoder& utf8, const QVariant& value);
    std::vector<Block> blocks_;
    std::string row_; // the row being held
    std::vector<int> shifts_;
};

} // namespace qelvan::masterdata

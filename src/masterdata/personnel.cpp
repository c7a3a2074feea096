/*
 * Describes the employee table's columns, checks an employee before storing, and stores employees
 * one at a time through PersonnelService or many at once through NewEmployees. Both paths run the
 * same checkEmployee template. It is fed by RecordValues (a keyed record) or by BatchValues (a
 * vector in PersonnelColumns() order), so the order of checks and the messages stay the same.
 * PersonnelService writes the shift row and photograph in afterWrite and deletes shift rows in
 * beforeRemove. NewEmployees reads stored codes and shift numbers once when made; check, hold and
 * store then run in that order, with hold packing rows into byte blocks that store writes with new
 * keys before the shift rows.
 */
#include "masterdata/personnel.h"

#include "calendar/jalali_day_number.h"
#include "core/persian_digits.h"
#include "db/batch_insert.h"
#include "db/database.h"
#include "db/native_value.h"
#include "db/schema.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringEncoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace qelvan::masterdata {

namespace {

using K = PersonnelKind;

// Both city columns use this join. COALESCE keeps a city with no province listed, shown with an
// empty province, because concatenating a NULL gives NULL.
services::Lookup city()
{
    // A city is shown with its province: two cities may share a name.
    return {"IOSHAHR S LEFT JOIN IOOSTAN O ON O.IOOSTANID = S.IOOSTANID", "S.IOSHAHRID",
        "S.IOSHAHRNAME || ' - ' || COALESCE(O.IOOSTANNAME, '')", "S.IOSHAHRNAME, O.IOOSTANNAME, S.IOSHAHRID"};
}

// This order is the order of BatchValues' vector and of the columns store() writes after
// PERSONELSID, so inserting a column shifts every position. A maxLength of 0 means no length
// check, since checkedValue only tests limits above 0.
std::vector<PersonnelColumn> buildColumns()
{
    return {
        {"PERSONELSCODE", "کد پرسنلي", K::Text, 100},
        {"PERSONELSFIRSTNAME", "نام", K::Text, 250},
        {"PERSONELSLASTNAMES", "نام خانوادگي", K::Text, 250},
        {"PERSONELSADRESS", "آدرس", K::Text, 0},
        {"PERSONELSMOB", "تلفن همراه", K::Text, 250},
        {"PERSONELSTEL", "تلفن", K::Text, 250},
        {"PERSONELSTARIKHESTEKHDAM", "تاريخ استخدام", K::Date, 10},
        {"PERSONELSTARIKHTARK", "تاريخ ترک کار", K::Date, 10},
        {"PERSONELSPEDAR", "نام پدر", K::Text, 250},
        {"PERSONELSSHENASNAME", "ش شناسنامه", K::Text, 100},
        {"PERSONELSCODEMELLI", "کد ملي", K::Text, 100},
        {"PERSONELSTARIKHTAVALODE", "تاريخ تولد", K::Date, 10},
        {"TAAHOLID", "وضعيت تاهل", K::Choice, 0, {"IOTAAHOL", "TAAHOLID", "NAME", {}}},
        {"IOSARBAZIID", "وضعيت سربازي", K::Choice, 0, {"IOSARBAZI", "IOSARBAZIID", "IOSARBAZINAME", {}}},
        {"MAHALEZENDEGI", "شهر", K::Choice, 0, city()},
        {"GROUPSID", "گروه", K::Choice, 0, {"IOGROUPS", "GROUPSID", "GROUPSNAME", {}}},
        {"VAHEDSID", "واحد سازماني", K::Choice, 0, {"IOVAHEDS", "VAHEDSID", "VAHEDSNAME", {}}},
        {"IOPLACESID", "مکان", K::Choice, 0, {"IOPLACES", "IOPLACESID", "IOPLACESNAME", {}}},
        {"SEXID", "جنسيت", K::Choice, 0, {"IOSEX", "SEXID", "NAME", {}}},
        {"SEMATID", "سمت سازماني", K::Choice, 0, {"IOSEMAT", "SEMATID", "SEMATNAME", {}}},
        {"MAHALETAVALOD", "محل تولد", K::Choice, 0, city()},
        {"POSTID", "پست سازماني", K::Choice, 0, {"IOPOSTS", "POSTID", "POSTNAME", {}}},
        {"MADRAKTAHSILID", "تحصيلات", K::Choice, 0,
            {"IOMADRAKTAHSIL", "MADRAKTAHSILID", "MADRAKTAHSILNAME", {}}},
        {"ESTEKHDAMKINDID", "نوع استخدام", K::Choice, 0,
            {"IOESTEKHDAMKINDS", "ESTEKHDAMKINDID", "ESTEKHDAMKINDSNAME", {}}},
        {"InBimeList", "نمايش در ليست بيمه", K::Flag},
        {"PERSONELSPASSWORD", "رمز گزارش وب", K::Secret, 16},
        {"mobilesms", "شماره پيامک", K::Text, 100},
        {"MaxMamoryat", "سقف مرخصي درماه", K::Number},
        {"ModMamoryat", "مرخصي باقيمانده از قبل", K::Number},
        {"Maxyear", "سقف ذخيره مرخصي در سال", K::Number},
        {"Username", "نام کاربري", K::Text, 50},
        {"Password", "کلمه عبور", K::Secret, 128},
        {"IsActive", "فعال", K::Flag},
        {"RoleId", "دسترسي", K::Choice, 0, {"General.Roles", "Id", "Title", "Id"}},
        {"PERSONELSTOZIHAT", "توضيحات", K::Text, 0},
        {"PERSONELSTYPE", "نوع در دستگاه", K::Number},
        {"PERSONELSCARD", "کارت در دستگاه", K::Text, 50},
    };
}

services::StoredTable personnelTable()
{
    // The key column is PERSONELSID, and rows load by code, then key. The column list comes from
    // PersonnelColumns(), so the stored columns and the checked columns are the same list.
    services::StoredTable t{"IOPERSONELS", "PERSONELSID", {}, "PERSONELSCODE, PERSONELSID"};
    for (const PersonnelColumn& c : PersonnelColumns())
        t.columns << c.column;
    return t;
}

// Made once: an import asks for them for every empty cell.
const QVariant& nullInt()
{
    // A null QVariant that still carries the Int type, so a bound NULL keeps a column type. The
    // static is made on the first call.
    static const QVariant null{QMetaType(QMetaType::Int)};
    return null;
}

const QVariant& nullText()
{
    static const QVariant null{QMetaType(QMetaType::QString)};
    return null;
}

// Fills %1 with a, and fills %2 only when b is given. The default QString is null, so a
// one-placeholder pattern gets no second arg() call. For example, a length message gets the
// caption for %1 and "250" for %2.
std::string format(const char* pattern, const QString& a, const QString& b = {})
{
    QString s = QString::fromUtf8(pattern).arg(a);
    if (!b.isNull())
        s = s.arg(b);
    return s.toStdString();
}

// The value of a column as it is stored, or a refusal naming its box.
QVariant checkedValue(const PersonnelColumn& c, const QVariant& value)
{
    // A NULL read from the database is no value, whatever its type says.
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    // Each kind returns a value ready to bind. Blanks become typed NULLs, and unreadable input
    // throws FieldRefusal naming the column.
    switch (c.kind) {
    case K::Flag:
        if (text.isEmpty())
            return QVariant();
        // Accepts 1/0 or true/false in any case, so "TRUE" gives 1 and "yes" is refused.
        if (text == "1" || text.compare("true", Qt::CaseInsensitive) == 0)
            return 1;
        if (text == "0" || text.compare("false", Qt::CaseInsensitive) == 0)
            return 0;
        throw services::FieldRefusal(c.column, format("%1 بايد 0 يا 1 باشد", c.caption));
    case K::Number:
    case K::Choice: {
        // RoleId alone is read as 64 bits and its NULL is LongLong-typed. Every other number must
        // fit in 32 bits, so "3000000000" is refused for MaxMamoryat but kept for RoleId.
        if (text.isEmpty())
            return c.column == QLatin1StringView("RoleId") ? QVariant(QMetaType(QMetaType::LongLong))
                                                           : nullInt();
        bool ok = false;
        const qlonglong n = AsciiDigits(text).toLongLong(&ok);
        const bool wide = c.column == QLatin1StringView("RoleId");
        if (!ok || (!wide && (n < INT32_MIN || n > INT32_MAX)))
            throw services::FieldRefusal(c.column, format("%1 را به صورت عدد وارد کنيد", c.caption));
        return wide ? QVariant(n) : QVariant(int(n));
    }
    case K::Date:
        // A box holding only its slashes, such as " / / ", counts as empty and stores NULL.
        if (QString(text).remove('/').trimmed().isEmpty())
            return nullText();
        // A date must be ten characters, e.g. 1402/01/15, and must convert to a day number. The
        // text, not the number, is stored.
        if (text.size() != 10 || !TryJalaliToDayNumber(text.toStdString()))
            throw services::FieldRefusal(c.column, std::string(kWrongDateMessage));
        return text;
    case K::Text:
    case K::Secret: {
        // Secrets keep what was given, blanks included.
        const QString kept = c.kind == K::Secret && !value.isNull() ? value.toString() : text;
        if (c.maxLength > 0 && kept.size() > c.maxLength)
            throw services::FieldRefusal(
                c.column, format("%1 بيش از %2 نويسه است", c.caption, QString::number(c.maxLength)));
        return kept.isEmpty() ? nullText() : QVariant(kept);
    }
    }
    // Reached only for a kind outside the switch; the value passes unchanged.
    return value;
}

} // namespace

const std::vector<PersonnelColumn>& PersonnelColumns()
{
    // Built on the first call and kept. Pointers from FindPersonnelColumn and positions from
    // places() point into this one vector.
    static const std::vector<PersonnelColumn> columns = buildColumns();
    return columns;
}

const PersonnelColumn* FindPersonnelColumn(const QString& column)
{
    // Matches regardless of case, so "isactive" finds IsActive. Returns nullptr when no column
    // matches.
    for (const PersonnelColumn& c : PersonnelColumns())
        if (c.column.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString NormalisePersonnelCode(const QString& code)
{
    // Pads on the left and keeps the last eight characters. "123" gives "00000123", and
    // "1234567890" keeps "34567890".
    return ("00000000" + code).right(8);
}

// markers_ keeps the marker cards that checkEmployee compares each padded code against.
PersonnelService::PersonnelService(db::Database& db, punches::MarkerCards markers)
    : services::TableService(db, personnelTable())
    , markers_(std::move(markers))
{
}

QList<services::Record> PersonnelService::load() const
{
    QList<services::Record> rows = services::TableService::load();
    // Rows come ordered by SHIFPERSONELID within each employee, and only the first is kept. An
    // employee with several shift rows therefore shows the lowest one's number, the row afterWrite
    // updates.
    QHash<int, QVariant> shifts;
    QSqlQuery q = database().prepare(
        "SELECT PERSONELSID, SHIFT_NO FROM IOSHIFPERSONEL ORDER BY PERSONELSID, SHIFPERSONELID");
    db::Database::run(q);
    while (q.next())
        if (!shifts.contains(q.value(0).toInt()))
            shifts.insert(q.value(0).toInt(), q.value(1));
    for (services::Record& r : rows)
        r.insert(kShiftField, shifts.value(r.value("PERSONELSID").toInt(), nullInt()));
    return rows;
}

QByteArray PersonnelService::photo(const QVariant& key) const
{
    QSqlQuery q = database().prepare("SELECT PERSONELSAX FROM IOPERSONELS WHERE PERSONELSID = ?");
    q.addBindValue(key);
    db::Database::run(q);
    // A key with no row gives an empty array, as does a NULL photograph.
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

namespace {

// The columns the checks name, by their place in PersonnelColumns().
int columnIndex(const char* name)
{
    // Returns -1 when the name is not among the columns.
    const auto& columns = PersonnelColumns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].column == QLatin1String(name))
            return int(i);
    return -1;
}

// Positions of the columns checkEmployee reads by place, computed once through places(). They
// follow the order of buildColumns().
struct Places {
    int code = columnIndex("PERSONELSCODE");
    int lastName = columnIndex("PERSONELSLASTNAMES");
    int firstName = columnIndex("PERSONELSFIRSTNAME");
    int active = columnIndex("IsActive");
    int insurance = columnIndex("InBimeList");
};

const Places& places()
{
    static const Places p;
    return p;
}

// An employee's record as the checks see it.
struct RecordValues {
    // Refers to the caller's record, so the normalised values reach the save.
    services::Record& record;

    QVariant value(int column) const { return record.value(PersonnelColumns()[size_t(column)].column); }
    // The record gets every column, given or not.
    bool given(int) const { return true; }
    void set(int column, QVariant v)
    {
        record.insert(PersonnelColumns()[size_t(column)].column, std::move(v));
    }
    QVariant key() const { return record.value("PERSONELSID"); }
    bool hasShift() const { return record.contains(kShiftField); }
    QVariant shift() const { return record.value(kShiftField); }
    void setShift(int shift) { record.insert(kShiftField, shift); }
    // An empty photograph becomes a typed NULL, so afterWrite clears the stored one. A record
    // without the field leaves the stored photograph untouched.
    void checkPhoto()
    {
        if (record.contains(kPhotoField)) {
            const QByteArray photo = record.value(kPhotoField).toByteArray();
            record.insert(
                kPhotoField, photo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(photo));
        }
    }
};

// A new employee of a batch: the values in PersonnelColumns() order and the
// shift; no photograph.
struct BatchValues {
    // Refers to the import's vectors, which the checks rewrite in place.
    std::vector<QVariant>& values;
    QVariant& shiftGiven;

    const QVariant& value(int column) const { return values[size_t(column)]; }
    // A column the file does not have checks as empty, and an empty value
    // of any type is stored as NULL: it stays as it is.
    bool given(int column) const { return values[size_t(column)].isValid(); }
    void set(int column, QVariant v) { values[size_t(column)] = std::move(v); }
    // No key: every batch employee is new, so the duplicate check counts all stored codes.
    QVariant key() const { return {}; }
    // A batch row always has a shift, so an empty one is normalised to 0.
    bool hasShift() const { return true; }
    const QVariant& shift() const { return shiftGiven; }
    void setShift(int shift) { shiftGiven = shift; }
    void checkPhoto() { }
};

// The checks of a save, in the order the clerk knows them; normalises the
// values in place. `codeTaken(card, key)` tells whether another employee than
// `key` (-1 for none) has the card; `shiftExists(number)` whether the shift is
// defined.
template <typename Values, typename CodeTaken, typename ShiftExists>
void checkEmployee(Values& v, bool isNew, const punches::MarkerCards& markers, const CodeTaken& codeTaken,
    const ShiftExists& shiftExists)
{
    const Places& at = places();
    // The code is trimmed and passed through AsciiDigits before any test. Empty, non-numeric and
    // over-32-bit codes are refused before the names are looked at, in the order the clerk knows.
    const QString code = AsciiDigits(v.value(at.code).toString().trimmed());
    if (code.isEmpty())
        throw services::FieldRefusal("PERSONELSCODE", kNoCardMessage);
    // A whole number as the terminals send it: digits only, within 32 bits.
    bool ok = false;
    code.toInt(&ok);
    // toInt also accepts a leading sign, as in "-5" or "+5". The digit test refuses those, so only
    // plain digits pass.
    if (!ok || !std::all_of(code.begin(), code.end(), [](QChar c) { return c >= '0' && c <= '9'; }))
        throw services::FieldRefusal("PERSONELSCODE", kCardNotNumberMessage);
    const QString last = v.value(at.lastName).toString().trimmed();
    if (last.isEmpty())
        throw services::FieldRefusal("PERSONELSLASTNAMES", kNoLastNameMessage);
    const QString first = v.value(at.firstName).toString().trimmed();
    if (first.isEmpty())
        throw services::FieldRefusal("PERSONELSFIRSTNAME", kNoFirstNameMessage);
    // The padded code is written back before the marker and duplicate tests, so both compare
    // eight-character codes, e.g. "00000123" rather than "123".
    const QString card = NormalisePersonnelCode(code);
    v.set(at.code, card);
    const std::string cardText = card.toStdString();
    if (cardText == markers.leave)
        throw services::FieldRefusal("PERSONELSCODE", kLeaveCardCodeMessage);
    if (cardText == markers.mission)
        throw services::FieldRefusal("PERSONELSCODE", kMissionCardCodeMessage);
    const QVariant key = v.key();
    // -1 when there is no stored key, so no employee is left out of the duplicate count.
    if (codeTaken(card, isNew || db::IsBlank(key) ? -1 : key.toInt()))
        throw services::FieldRefusal("PERSONELSCODE", kDuplicateCodeMessage);

    const auto& columns = PersonnelColumns();
    // The code is skipped because it is already normalised. A column BatchValues reports as not
    // given stays an invalid QVariant.
    for (size_t c = 0; c < columns.size(); ++c)
        if (int(c) != at.code && v.given(int(c)))
            v.set(int(c), checkedValue(columns[c], v.value(int(c))));
    // A new employee is active unless told otherwise.
    if (v.value(at.active).isNull())
        v.set(at.active, isNew ? 1 : 0);
    // Without a value, the insurance flag is 0 for new and edited employees alike.
    if (v.value(at.insurance).isNull())
        v.set(at.insurance, 0);

    if (v.hasShift()) {
        const QVariant given = v.shift();
        const QString text = given.isNull() ? QString() : given.toString().trimmed();
        // An empty shift means none and becomes 0, which is not looked up. A number such as 7 must
        // exist among the defined shifts.
        const int shift = text.isEmpty() ? 0 : AsciiDigits(text).toInt(&ok);
        if (!text.isEmpty() && !ok)
            throw services::FieldRefusal(kShiftField, "شماره شيفت را به صورت عدد وارد کنيد");
        if (shift != 0 && !shiftExists(shift))
            throw services::FieldRefusal(
                kShiftField, format("شيفتي با شماره %1 وجود ندارد", QString::number(shift)));
        v.setShift(shift);
    }
    v.checkPhoto();
}

} // namespace

void PersonnelService::check(services::Record& record, bool isNew)
{
    // codeTaken counts other employees holding the card, and shiftExists counts IOSHIFTMASTER
    // rows. Both query the service's database at the moment of the save.
    RecordValues values{record};
    checkEmployee(
        values, isNew, markers_,
        [&](const QString& card, int key) {
            QSqlQuery same = database().prepare("SELECT COUNT(PERSONELSCODE) AS r FROM IOPERSONELS WHERE "
                                                "PERSONELSCODE = ? AND PERSONELSID <> ?");
            same.addBindValue(card);
            same.addBindValue(key);
            db::Database::run(same);
            return same.next() && same.value(0).toInt() > 0;
        },
        [&](int shift) {
            QSqlQuery q = database().prepare("SELECT COUNT(*) FROM IOSHIFTMASTER WHERE SHIFT_NO = ?");
            q.addBindValue(shift);
            db::Database::run(q);
            return q.next() && q.value(0).toInt() > 0;
        });
}

namespace {

// A held value: its tag, then the number's eight bytes or the text's length
// and UTF-8 bytes.
enum class Held : char { Null, Integer, Text };

// Writes the held value at `at`; returns the place of the next one.
const char* writeHeld(const char* at, db::RowWriter& out)
{
    // Reads the tag byte and steps past it. Each case consumes exactly what holdValue wrote, so
    // store() can walk a block value by value.
    switch (Held(*at++)) {
    case Held::Null:
        out.null();
        return at;
    case Held::Integer: {
        int64_t n = 0;
        // The bytes sit at any offset in a block, so they are copied out rather than read through
        // a cast pointer.
        std::memcpy(&n, at, sizeof n);
        out.integer(n);
        return at + sizeof n;
    }
    case Held::Text: {
        uint32_t size = 0;
        std::memcpy(&size, at, sizeof size);
        at += sizeof size;
        // The view points into the block, which store() keeps until the people batch has flushed.
        out.text(std::string_view(at, size));
        return at + size;
    }
    }
    return at;
}

// A card of eight digits as a number; -1 for any other text.
int cardNumber(const QString& card)
{
    // Only eight-character codes give a number, since every checked code is padded to eight.
    // "00000123" gives 123, and "12a45678" gives -1.
    if (card.size() != 8)
        return -1;
    int n = 0;
    for (QChar c : card) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

bool among(const std::vector<int>& sorted, int value)
{
    // The vector must be sorted. cardNumber's -1 is never stored in codes_, so it never matches.
    return std::binary_search(sorted.begin(), sorted.end(), value);
}

} // namespace

NewEmployees::NewEmployees(db::Database& db, punches::MarkerCards markers)
    : db_(db)
    , markers_(std::move(markers))
{
    {
        // Codes that are not eight digits are dropped, as no checked code can equal them.
        const auto codes = db.dialect().rowReader(db.sql(), "SELECT PERSONELSCODE FROM IOPERSONELS", {});
        while (codes->next())
            if (const int n = cardNumber(codes->qstring(0)); n >= 0)
                codes_.push_back(n);
    }
    std::sort(codes_.begin(), codes_.end());
    // NULL shift numbers are left out. Both vectors are sorted so check() can binary-search them.
    QSqlQuery q = db.prepare("SELECT SHIFT_NO FROM IOSHIFTMASTER WHERE SHIFT_NO IS NOT NULL");
    db::Database::run(q);
    while (q.next())
        shiftNumbers_.push_back(q.value(0).toInt());
    std::sort(shiftNumbers_.begin(), shiftNumbers_.end());
}

void NewEmployees::check(std::vector<QVariant>& values, QVariant& shift) const
{
    // Runs the same checks as a single save. A code repeated within the batch passes, because
    // codes_ holds only the codes read at construction and hold() never adds to it.
    BatchValues v{values, shift};
    // An employee of the batch is not stored yet: the stored codes alone.
    checkEmployee(
        v, true, markers_, [&](const QString& card, int) { return among(codes_, cardNumber(card)); },
        [&](int number) { return among(shiftNumbers_, number); });
}

char* NewEmployees::room(size_t bytes)
{
    // A new block opens when the row does not fit in the last one. It holds at least 1 MiB
    // (1048576 bytes), or the row's size if larger, so a 2 MiB row gets its own block. Blocks are
    // never resized, so pointers into them stay valid.
    if (blocks_.empty() || blocks_.back().size + bytes > blocks_.back().capacity) {
        const size_t capacity = std::max<size_t>(size_t(1) << 20, bytes);
        blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(capacity), 0, capacity});
    }
    // The caller must add what it writes to the block's size, as hold() does.
    return blocks_.back().bytes.get() + blocks_.back().size;
}

// The value as Qt's drivers would bind it (the checks give numbers, texts
// and NULLs only).
void NewEmployees::holdValue(QStringEncoder& utf8, const QVariant& v)
{
    std::string& out = row_;
    // An invalid QVariant, a column not given, is held as NULL like a null one.
    const db::ValueKind kind = v.isValid() ? db::KindOf(v) : db::ValueKind::Null;
    if (kind == db::ValueKind::Null) {
        out += char(Held::Null);
    } else if (kind == db::ValueKind::Integer) {
        const int64_t n = v.toLongLong();
        out += char(Held::Integer);
        // Tag plus eight bytes in native order: nine bytes per number.
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
    } else {
        const QString text
            = v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : v.toString();
        out += char(Held::Text);
        const size_t at = out.size();
        // Reserves the 4-byte length plus the encoder's worst case, encodes, writes the real
        // length, then shrinks to the encoded end. Three Persian letters take 6 UTF-8 bytes, so
        // the value holds 1 + 4 + 6 = 11 bytes.
        out.resize(at + sizeof(uint32_t) + size_t(utf8.requiredSpace(text.size())));
        char* start = out.data() + at + sizeof(uint32_t);
        const char* end = utf8.appendToBuffer(start, text);
        const auto size = static_cast<uint32_t>(end - start);
        std::memcpy(out.data() + at, &size, sizeof size);
        out.resize(size_t(end - out.data()));
    }
}

void NewEmployees::hold(const std::vector<QVariant>& values, const QVariant& shift)
{
    // Stateless, so each text is encoded on its own with nothing carried over from the previous
    // value.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // The row is built in row_ first, so its full size is known before a block is chosen.
    row_.clear();
    for (const QVariant& v : values)
        holdValue(utf8, v);
    // A row goes into one block whole.
    std::memcpy(room(row_.size()), row_.data(), row_.size());
    blocks_.back().size += row_.size();
    // shifts_ grows in step with the rows. held() therefore counts employees, and store() pairs
    // the i-th key with the i-th shift.
    shifts_.push_back(shift.toInt());
}

void NewEmployees::store()
{
    const db::TableDef& table = db::SchemaTable("IOPERSONELS");
    // When no keys come back it returns at once, and the rows and shifts stay held.
    const std::vector<int64_t> ids = db_.dialect().takeIdentities(db_.sql(), table, held());
    if (ids.empty())
        return;
    // PERSONELSID first, then the columns in the order their values were held.
    QStringList columns{"PERSONELSID"};
    for (const PersonnelColumn& c : PersonnelColumns())
        columns << c.column;
    {
        db::BatchInsert people(db_, "IOPERSONELS", columns);
        // Nothing else runs until the flush: the server stores as rows come.
        people.streamUntilFlush();
        db::RowWriter& out = people.rows();
        const size_t perRow = PersonnelColumns().size();
        auto block = blocks_.begin();
        const char* at = block->bytes.get();
        // The i-th key goes with the i-th held row, and each row reads exactly perRow values.
        for (const int64_t id : ids) {
            // A row never runs over into the next block.
            if (at == block->bytes.get() + block->size) {
                ++block;
                at = block->bytes.get();
            }
            out.integer(id);
            for (size_t c = 0; c < perRow; ++c)
                at = writeHeld(at, out);
            out.endRow();
        }
        people.flush();
    }
    blocks_.clear();

    // A shift row already naming a new key is the employee's first one, which
    // a save updates rather than adds.
    QHash<int64_t, QVariant> firstRow;
    {
        // One range query between the smallest and largest new key, grouped so each employee
        // yields its lowest SHIFPERSONELID, the row a single save would update.
        QSqlQuery q = db_.prepare("SELECT PERSONELSID, MIN(SHIFPERSONELID) FROM IOSHIFPERSONEL WHERE "
                                  "PERSONELSID >= ? AND PERSONELSID <= ? GROUP BY PERSONELSID");
        // ids is not empty here, so both iterators are valid.
        const auto [low, high] = std::minmax_element(ids.begin(), ids.end());
        q.addBindValue(qlonglong(*low));
        q.addBindValue(qlonglong(*high));
        db::Database::run(q);
        while (q.next())
            firstRow.insert(q.value(0).toLongLong(), q.value(1));
    }
    std::optional<QSqlQuery> update;
    db::BatchInsert shiftRows(db_, "IOSHIFPERSONEL", {"SHIFT_NO", "PERSONELSID"});
    // The updates of first rows share the connection; without them the rows stream.
    if (firstRow.isEmpty())
        shiftRows.streamUntilFlush();
    db::RowWriter& out = shiftRows.rows();
    for (size_t i = 0; i < ids.size(); ++i) {
        if (const auto row = firstRow.constFind(ids[i]); row != firstRow.constEnd()) {
            // Prepared once, for the first employee that needs it, then reused.
            if (!update)
                update = db_.prepare("UPDATE IOSHIFPERSONEL SET SHIFT_NO = ? WHERE SHIFPERSONELID = ?");
            update->bindValue(0, shifts_[i]);
            update->bindValue(1, *row);
            db::Database::run(*update);
            continue;
        }
        // Other employees get a new row with their shift, 0 when none was given.
        out.integer(shifts_[i]);
        out.integer(ids[i]);
        out.endRow();
    }
    shiftRows.flush();
    shifts_.clear();
}

void PersonnelService::afterWrite(const services::Record& record, const QVariant& key, bool isNew)
{
    // The photograph is written only when the record carries it; checkPhoto has made an empty one
    // NULL, which clears it.
    if (record.contains(kPhotoField)) {
        QSqlQuery q = database().prepare("UPDATE IOPERSONELS SET PERSONELSAX = ? WHERE PERSONELSID = ?");
        q.addBindValue(record.value(kPhotoField));
        q.addBindValue(key);
        db::Database::run(q);
    }
    // Without a shift field an edit leaves the shift row alone; a new
    // employee always gets one.
    if (!record.contains(kShiftField) && !isNew)
        return;
    // A new employee without the field gets 0, since a missing value's toInt() is 0.
    const int shift = record.value(kShiftField).toInt();
    // The lowest SHIFPERSONELID is the row load() shows, so an edit changes the shift the list
    // displays.
    QSqlQuery first = database().prepare(
        "SELECT SHIFPERSONELID FROM IOSHIFPERSONEL WHERE PERSONELSID = ? ORDER BY SHIFPERSONELID LIMIT 1");
    first.addBindValue(key);
    db::Database::run(first);
    if (first.next()) {
        QSqlQuery q = database().prepare("UPDATE IOSHIFPERSONEL SET SHIFT_NO = ? WHERE SHIFPERSONELID = ?");
        q.addBindValue(shift);
        q.addBindValue(first.value(0));
        db::Database::run(q);
    } else {
        QSqlQuery q = database().prepare("INSERT INTO IOSHIFPERSONEL (SHIFT_NO, PERSONELSID) VALUES (?, ?)");
        q.addBindValue(shift);
        q.addBindValue(key);
        db::Database::run(q);
    }
}

void PersonnelService::beforeRemove(const QVariant& key)
{
    // Deletes every shift row of the employee, not only the first.
    QSqlQuery q = database().prepare("DELETE FROM IOSHIFPERSONEL WHERE PERSONELSID = ?");
    q.addBindValue(key);
    db::Database::run(q);
}

} // namespace qelvan::masterdata

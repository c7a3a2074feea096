// The floor a bulk write is compared with: the same rows into the same table,
// with the same indexes, in one transaction, through the engine's own C
// interface (sqlite3 with one prepared statement reused; libpq with COPY),
// and nothing else.
//   bench_c_floor --db CONNSTR --rows N --table results|punches [--replace] [--binary] [--as-left]
//   bench_c_floor --db CONNSTR --table results|punches --clear   (empties the table)
//   bench_c_floor --db CONNSTR --rows N --table punches --duplicates
//   bench_c_floor --db CONNSTR --rows N --table punches --parse
//   bench_c_floor --db CONNSTR --table personnel --from CONNSTR
// With --parse the rows come from the import benchmark's log file of N
// punches, parsed line by line inside the timed part (card, date-time value,
// Jalali date, HH:MM), as an import must; on SQLite with the program's page
// cache and synchronous setting.
// With --duplicates the rows are there first and the timed part reads the
// stored keys of their days and checks every row against them in a hash, as
// an import of the same punches again must.
// With --table personnel the employees and their shift rows stored by an
// import into the --from database are read before the clock starts, then
// written as they are (keys included) into the --db database: on SQLite
// through one prepared insert per table with the program's page cache and
// synchronous setting, on PostgreSQL by COPY.
// With --binary (result rows on PostgreSQL) the COPY is in the server's
// binary form.
// With --replace the rows are there first and the timed transaction deletes
// them before inserting, as a repeated calculation of the same month does.
// With --as-left the table is taken as the last run left it: nothing is
// deleted or written before the clock (a repeat replaces that run's rows).
//
// The database is created through the program first, so the table and its
// indexes are exactly the program's; the sample row is the program's too.

#include "calc/leave_summary.h"
#include "calc/result_store.h"
#include "calendar/date_time_value.h"
#include "calendar/dz_jalali_calender.h"
#include "calendar/jalali_day_number.h"
#include "db/database.h"
#include "db/endpoint.h"
#include "db/schema.h"
#include "punch_log.h"
#include "punches/log_reader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTextStream>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

namespace {

using namespace qelvan;

// A value in its native form, converted once before the clock starts.
using Native = std::variant<std::monostate, long long, double, std::string>;

struct Sample {
    QString table;
    QStringList columns;
    std::vector<Native> values;
    int personColumn = 0; // varied per row, with the day, for the unique keys
    int dayColumn = 1;
    bool dayIsText = false; // the punch table keys on a Jalali date text
};

Native toNative(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::monostate{};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
    case QMetaType::UInt:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QDateTime:
        return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString();
    default:
        return v.toString().toStdString();
    }
}

Sample resultSample(db::Database& db)
{
    calc::ResultRow row;
    row.CardNo = "00001001";
    row.FullName = "نام نام خانوادگي";
    row.Day = *EncodeJalaliDay(1403, 7, 1);
    row.Date = "1403/07/01";
    row.DayName = "شنبه";
    row.InOut[0] = 8 * 3'600'000;
    row.InOut[1] = 16 * 3'600'000;
    row.Working = 7 * 3'600'000;
    row.Hozor = 8 * 3'600'000;
    // With the leave and mission summary the program writes into each row.
    Sample s{"IOFILEREPORT", calc::ResultColumns() + calc::DaySummaries::columns(), {}};
    const QVariant zero = db.dateTimeParam(0.0);
    for (const QVariant& v : calc::ResultValues(db, row) + QVariantList{zero, 0, 0, 0, zero, 0})
        s.values.push_back(toNative(v));
    s.personColumn = static_cast<int>(s.columns.indexOf("PersonID"));
    s.dayColumn = static_cast<int>(s.columns.indexOf("MDate"));
    return s;
}

Sample punchSample(db::Database& db)
{
    Sample s{"IOFILERECORD", {"CARDNO", "IOMDATE", "IOSDATE", "IOTIME", "SETIOMODE"}, {}};
    const double day = DayNumberToDateTime(*EncodeJalaliDay(1403, 7, 1));
    for (const QVariant& v :
        QVariantList{QString("00001001"), db.dateTimeParam(day), QString("1403/07/01"), QString("08:00"), 0})
        s.values.push_back(toNative(v));
    s.personColumn = 0;
    s.dayColumn = 3; // cards and times vary: distinct punches
    s.dayIsText = true;
    return s;
}

// The row i of the run: its own person and day (or card and time).
void vary(const Sample& s, long long i, std::vector<Native>& row, db::Engine engine)
{
    row = s.values;
    if (s.dayIsText) {
        char card[24];
        std::snprintf(card, sizeof card, "%08lld", 1000 + i / 480);
        row[static_cast<size_t>(s.personColumn)] = std::string(card);
        char time[24];
        std::snprintf(time, sizeof time, "%02lld:%02lld", (i % 480) / 60 + 6, (i % 480) % 60);
        row[static_cast<size_t>(s.dayColumn)] = std::string(time);
        return;
    }
    row[static_cast<size_t>(s.personColumn)] = i / 31 + 1;
    Native& day = row[static_cast<size_t>(s.dayColumn)];
    if (engine == db::Engine::SQLite) {
        day = std::get<double>(day) + static_cast<double>(i % 31);
    } else {
        // The 31 days' texts, made once: the floor's own work is the insert.
        static const std::vector<std::string> texts = [&] {
            const QDateTime base = QDateTime::fromString(
                QString::fromStdString(std::get<std::string>(s.values[static_cast<size_t>(s.dayColumn)])),
                "yyyy-MM-dd HH:mm:ss.zzz");
            std::vector<std::string> t;
            for (int d = 0; d < 31; ++d)
                t.push_back(base.addDays(d).toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString());
            return t;
        }();
        day = texts[static_cast<size_t>(i % 31)];
    }
}

// The row i of the run, into row (which holds the sample's values).
using RowSource = std::function<void(long long i, std::vector<Native>& row)>;

// Reads the punch log's lines in order, the way an import's reader must:
// fields split at tabs, the stamp read digit by digit, each day's Jalali
// date made once.
class LogParser {
public:
    LogParser(std::string text, db::Engine engine)
        : text_(std::move(text))
        , engine_(engine)
    {
    }
    void next(std::vector<Native>& row)
    {
        const size_t end = text_.find('\n', at_);
        const std::string_view line(text_.data() + at_, end - at_);
        at_ = end + 1;
        const size_t tab = line.find('\t');
        const std::string_view stamp = line.substr(tab + 1, 19); // YYYY-MM-DD HH:MM:SS
        auto number = [&](size_t from, size_t digits) {
            int v = 0;
            for (size_t k = 0; k < digits; ++k)
                v = v * 10 + (stamp[from + k] - '0');
            return v;
        };
        const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
        const int hour = number(11, 2), minute = number(14, 2);
        const int64_t days = DaysFromGregorian(year, month, day);
        if (days != lastDay_) {
            lastDay_ = days;
            jalali_ = calendar_.DateTimeToJalali(static_cast<double>(days));
        }
        row[0] = punches::NormaliseCard(line.substr(0, tab));
        char text[64];
        if (engine_ == db::Engine::SQLite) {
            row[1] = static_cast<double>(days) + (hour * 60 + minute) / 1440.0;
        } else {
            std::snprintf(
                text, sizeof text, "%04d-%02d-%02d %02d:%02d:00.000", year, month, day, hour, minute);
            row[1] = std::string(text);
        }
        row[2] = jalali_;
        std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
        row[3] = std::string(text);
        row[4] = 0LL;
    }

private:
    std::string text_;
    db::Engine engine_;
    size_t at_ = 0;
    TDzJalaliCalender calendar_;
    int64_t lastDay_ = -1;
    std::string jalali_;
};

bool check(int rc, sqlite3* db, const char* what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    QTextStream(stderr) << what << ": " << sqlite3_errmsg(db) << '\n';
    return false;
}

bool sqliteFloor(const db::Endpoint& endpoint, const Sample& s, long long rows, bool replace,
    const RowSource& source, bool programSettings = false)
{
    sqlite3* db = nullptr;
    if (!check(sqlite3_open_v2(endpoint.dataSource.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
            db, "open"))
        return false;
    QStringList marks;
    for (qsizetype i = 0; i < s.columns.size(); ++i)
        marks << "?";
    const QByteArray sql
        = ("INSERT INTO " + s.table + " (" + s.columns.join(", ") + ") VALUES (" + marks.join(", ") + ")")
              .toUtf8();
    // The program's own connection settings: its page cache holds a file's
    // punches, which come day by day across every card's part of the indexes.
    if (programSettings)
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL; PRAGMA cache_size=-131072", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    const QByteArray remove = ("DELETE FROM " + s.table).toUtf8();
    bool ok = check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin")
        && (!replace || check(sqlite3_exec(db, remove.constData(), nullptr, nullptr, nullptr), db, "delete"))
        && check(sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr), db, "prepare");
    std::vector<Native> row = s.values;
    for (long long i = 0; ok && i < rows; ++i) {
        source(i, row);
        for (size_t c = 0; c < row.size(); ++c) {
            const int at = static_cast<int>(c) + 1;
            if (const auto* n = std::get_if<long long>(&row[c]))
                sqlite3_bind_int64(insert, at, *n);
            else if (const auto* d = std::get_if<double>(&row[c]))
                sqlite3_bind_double(insert, at, *d);
            else if (const auto* t = std::get_if<std::string>(&row[c]))
                sqlite3_bind_text(insert, at, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(insert, at);
        }
        ok = check(sqlite3_step(insert), db, "insert") && check(sqlite3_reset(insert), db, "reset");
    }
    sqlite3_finalize(insert);
    ok = ok && check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    return ok;
}

// COPY's text form: backslash, tab and line ends escaped, \N for NULL.
void appendCopyField(std::string& line, const Native& v)
{
    if (std::holds_alternative<std::monostate>(v)) {
        line += "\\N";
    } else if (const auto* n = std::get_if<long long>(&v)) {
        line += std::to_string(*n);
    } else if (const auto* d = std::get_if<double>(&v)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", *d);
        line += buffer;
    } else {
        for (char ch : std::get<std::string>(v)) {
            if (ch == '\\' || ch == '\t' || ch == '\n' || ch == '\r')
                line += '\\';
            line += ch == '\t' ? 't' : ch == '\n' ? 'n' : ch == '\r' ? 'r' : ch;
        }
    }
}

bool pgOk(PGresult* r, PGconn* conn, ExecStatusType expected, const char* what)
{
    const bool ok = PQresultStatus(r) == expected;
    if (!ok)
        QTextStream(stderr) << what << ": " << PQerrorMessage(conn) << '\n';
    PQclear(r);
    return ok;
}

PGconn* connect(const db::Endpoint& endpoint)
{
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const QByteArray host = endpoint.dataSource.toUtf8(), port = QByteArray::number(endpoint.port),
                     name = endpoint.catalog.toUtf8(), user = endpoint.user.toUtf8(),
                     password = endpoint.password.toUtf8();
    const char* values[] = {host.constData(), port.constData(), name.constData(), user.constData(),
        password.constData(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        QTextStream(stderr) << "connect: " << PQerrorMessage(conn) << '\n';
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

// One transaction: the delete when replacing, then COPY (in the given
// form) of the rows that appendRow puts after the start bytes, sent every
// 256 KB, then the end bytes.
bool postgresCopy(PGconn* conn, const Sample& s, long long rows, bool replace, const char* options,
    std::string buffer, const std::function<void(long long i, std::string& buffer)>& appendRow,
    std::string_view end = {})
{
    const QByteArray copy
        = ("COPY " + s.table + " (" + s.columns.join(", ") + ") FROM STDIN" + options).toUtf8();
    const QByteArray remove = ("DELETE FROM " + s.table).toUtf8();
    bool ok = pgOk(PQexec(conn, "BEGIN"), conn, PGRES_COMMAND_OK, "begin")
        && (!replace || pgOk(PQexec(conn, remove.constData()), conn, PGRES_COMMAND_OK, "delete"))
        && pgOk(PQexec(conn, copy.constData()), conn, PGRES_COPY_IN, "copy");
    for (long long i = 0; ok && i < rows; ++i) {
        appendRow(i, buffer);
        if (i + 1 == rows)
            buffer += end;
        if (buffer.size() > (1 << 18) || i + 1 == rows) {
            ok = PQputCopyData(conn, buffer.data(), static_cast<int>(buffer.size())) == 1;
            buffer.clear();
        }
    }
    ok = PQputCopyEnd(conn, ok ? nullptr : "stopped") == 1 && ok;
    ok = pgOk(PQgetResult(conn), conn, PGRES_COMMAND_OK, "copy end") && ok;
    ok = ok && pgOk(PQexec(conn, "COMMIT"), conn, PGRES_COMMAND_OK, "commit");
    PQfinish(conn);
    return ok;
}

bool postgresFloor(
    const db::Endpoint& endpoint, const Sample& s, long long rows, bool replace, const RowSource& source)
{
    PGconn* conn = connect(endpoint);
    if (!conn)
        return false;
    std::vector<Native> row = s.values;
    return postgresCopy(conn, s, rows, replace, "", {}, [&](long long i, std::string& buffer) {
        source(i, row);
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                buffer += '\t';
            appendCopyField(buffer, row[c]);
        }
        buffer += '\n';
    });
}

void appendBig(std::string& out, uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A timestamp text as the server's binary timestamp: microseconds from 2000-01-01.
int64_t serverMicros(const std::string& text)
{
    const QDateTime t = QDateTime::fromString(QString::fromStdString(text), "yyyy-MM-dd HH:mm:ss.zzz");
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0));
    return epoch.msecsTo(t) * 1000;
}

// The result rows by COPY's binary form, which the server stores without
// parsing: the sample's values encoded once for their columns' types before
// the clock, each row's person and day encoded as it goes.
bool postgresBinaryFloor(const db::Endpoint& endpoint, const Sample& s, long long rows, bool replace)
{
    PGconn* conn = connect(endpoint);
    if (!conn)
        return false;
    const QByteArray table = s.table.toUtf8();
    const char* params[] = {table.constData()};
    PGresult* types = PQexecParams(conn,
        "SELECT attname, atttypid FROM pg_attribute WHERE attrelid = to_regclass($1) AND attnum > 0", 1,
        nullptr, params, nullptr, nullptr, 0);
    std::vector<unsigned long> oids;
    for (const QString& column : s.columns)
        for (int i = 0; i < PQntuples(types); ++i)
            if (column.toLower().toUtf8() == PQgetvalue(types, i, 0))
                oids.push_back(std::strtoul(PQgetvalue(types, i, 1), nullptr, 10));
    PQclear(types);
    if (oids.size() != static_cast<size_t>(s.columns.size())) {
        QTextStream(stderr) << "binary floor: column types not found\n";
        PQfinish(conn);
        return false;
    }
    auto encode = [](unsigned long oid, const Native& v, std::string& out) {
        if (std::holds_alternative<std::monostate>(v)) {
            appendBig(out, 0xffff'ffffu, 4);
        } else if (const auto* n = std::get_if<long long>(&v)) {
            const int bytes = oid == 21 ? 2 : oid == 23 ? 4 : oid == 16 ? 1 : 8;
            appendBig(out, static_cast<uint64_t>(bytes), 4);
            appendBig(out, static_cast<uint64_t>(*n), bytes);
        } else if (const auto* d = std::get_if<double>(&v)) {
            uint64_t bits = 0;
            std::memcpy(&bits, d, sizeof bits);
            appendBig(out, 8, 4);
            appendBig(out, bits, 8);
        } else if (oid == 1114) {
            appendBig(out, 8, 4);
            appendBig(out, static_cast<uint64_t>(serverMicros(std::get<std::string>(v))), 8);
        } else {
            const std::string& t = std::get<std::string>(v);
            appendBig(out, t.size(), 4);
            out += t;
        }
    };
    std::vector<std::string> fields(oids.size());
    for (size_t c = 0; c < oids.size(); ++c)
        encode(oids[c], s.values[c], fields[c]);
    const auto person = static_cast<size_t>(s.personColumn), day = static_cast<size_t>(s.dayColumn);
    const int personBytes = oids[person] == 21 ? 2 : oids[person] == 23 ? 4 : 8;
    const int64_t firstDay = serverMicros(std::get<std::string>(s.values[day]));

    return postgresCopy(
        conn, s, rows, replace, " (FORMAT binary)", std::string("PGCOPY\n\xff\r\n\0\0\0\0\0\0\0\0\0", 19),
        [&](long long i, std::string& buffer) {
            appendBig(buffer, oids.size(), 2);
            for (size_t c = 0; c < oids.size(); ++c) {
                if (c == person) {
                    appendBig(buffer, static_cast<uint64_t>(personBytes), 4);
                    appendBig(buffer, static_cast<uint64_t>(i / 31 + 1), personBytes);
                } else if (c == day) {
                    appendBig(buffer, 8, 4);
                    appendBig(buffer, static_cast<uint64_t>(firstDay + (i % 31) * 86'400'000'000LL), 8);
                } else {
                    buffer += fields[c];
                }
            }
        },
        "\xff\xff");
}

uint64_t keyOf(std::string_view card, std::string_view date, std::string_view time)
{
    const std::hash<std::string_view> h;
    return h(card) * 1'000'003u ^ h(date) * 31u ^ h(time);
}

// Every row of the run looked up among the stored keys.
bool checkAll(const Sample& s, long long rows, const std::unordered_set<uint64_t>& keys)
{
    std::vector<Native> row;
    long long found = 0;
    for (long long i = 0; i < rows; ++i) {
        vary(s, i, row, db::Engine::SQLite);
        found += keys.count(keyOf(
            std::get<std::string>(row[0]), std::get<std::string>(row[2]), std::get<std::string>(row[3])));
    }
    if (found != rows)
        QTextStream(stderr) << "found " << found << " of " << rows << '\n';
    return found == rows;
}

const char* kKeys = "SELECT CARDNO, IOSDATE, IOTIME FROM IOFILERECORD WHERE IOSDATE >= '1403/07/01' "
                    "AND IOSDATE <= '1403/07/01'";

bool sqliteDuplicates(const db::Endpoint& endpoint, const Sample& s, long long rows)
{
    sqlite3* db = nullptr;
    if (!check(sqlite3_open_v2(endpoint.dataSource.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
            db, "open"))
        return false;
    sqlite3_stmt* select = nullptr;
    bool ok = check(sqlite3_prepare_v2(db, kKeys, -1, &select, nullptr), db, "prepare");
    std::unordered_set<uint64_t> keys;
    auto text = [&](int c) {
        return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(select, c)),
            static_cast<size_t>(sqlite3_column_bytes(select, c)));
    };
    while (ok && sqlite3_step(select) == SQLITE_ROW)
        keys.insert(keyOf(text(0), text(1), text(2)));
    sqlite3_finalize(select);
    sqlite3_close(db);
    return ok && checkAll(s, rows, keys);
}

bool postgresDuplicates(PGconn* conn, const Sample& s, long long rows)
{
    PGresult* r = PQexec(conn, kKeys);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        QTextStream(stderr) << "select: " << PQerrorMessage(conn) << '\n';
        PQclear(r);
        return false;
    }
    std::unordered_set<uint64_t> keys;
    auto text = [&](int row, int c) {
        return std::string_view(PQgetvalue(r, row, c), static_cast<size_t>(PQgetlength(r, row, c)));
    };
    for (int i = 0; i < PQntuples(r); ++i)
        keys.insert(keyOf(text(i, 0), text(i, 1), text(i, 2)));
    PQclear(r);
    return checkAll(s, rows, keys);
}

// The rows of a table as they are stored: every column but the photograph
// and the fingerprints, which an import never writes.
Sample storedRows(db::Database& from, const QString& table, const QStringList& columns,
    std::vector<std::vector<Native>>& rows)
{
    QSqlQuery q = from.prepare("SELECT " + columns.join(", ") + " FROM " + table + " ORDER BY 1");
    db::Database::run(q);
    while (q.next()) {
        std::vector<Native> row;
        for (qsizetype c = 0; c < columns.size(); ++c)
            row.push_back(toNative(q.value(static_cast<int>(c))));
        rows.push_back(std::move(row));
    }
    Sample s{table, columns, rows.empty() ? std::vector<Native>{} : rows.front()};
    return s;
}

// The employees and their shift rows of an import, written again.
int personnelFloor(const QString& connection, const QString& from)
{
    if (connection.isEmpty() || from.isEmpty()) {
        QTextStream(stderr) << "bench_c_floor --db CONNSTR --table personnel --from CONNSTR\n";
        return 2;
    }
    std::vector<std::vector<Native>> employees, shifts;
    Sample employee, shift;
    {
        db::Database source = db::Database::open(from);
        QStringList columns;
        for (const db::ColumnDef& c : db::SchemaTable("IOPERSONELS").columns)
            if (!QStringList{"PERSONELSAX", "PERSONELSFINGER0", "PERSONELSFINGER1", "PERSONELSFINGER2"}
                     .contains(c.name))
                columns << c.name;
        employee = storedRows(source, "IOPERSONELS", columns, employees);
        shift = storedRows(source, "IOSHIFPERSONEL", {"SHIFPERSONELID", "SHIFT_NO", "PERSONELSID"}, shifts);
    }
    db::Engine engine;
    {
        db::Database db = db::Database::open(connection);
        engine = db.dialect().engine();
        db.exec("DELETE FROM IOSHIFPERSONEL");
        db.exec("DELETE FROM IOPERSONELS");
    }
    const db::Endpoint endpoint = db::Endpoint::parse(connection);
    auto write = [&](const Sample& s, const std::vector<std::vector<Native>>& rows) {
        const RowSource stored = [&](long long i, std::vector<Native>& row) { row = rows[size_t(i)]; };
        const auto n = static_cast<long long>(rows.size());
        return engine == db::Engine::SQLite ? sqliteFloor(endpoint, s, n, false, stored, true)
                                            : postgresFloor(endpoint, s, n, false, stored);
    };
    QElapsedTimer timer;
    timer.start();
    if (!write(employee, employees) || !write(shift, shifts))
        return 1;
    QTextStream(stdout) << employees.size() << " employees and " << shifts.size() << " shift rows in "
                        << timer.elapsed() << " ms\n";
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto value = [&](const QString& name) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const QString connection = value("--db");
    const QString table = value("--table").isEmpty() ? "results" : value("--table");
    if (table == "personnel")
        return personnelFloor(connection, value("--from"));
    const long long rows = value("--rows").toLongLong();
    const bool clear = args.contains("--clear");
    if (connection.isEmpty() || (rows <= 0 && !clear) || (table != "results" && table != "punches")) {
        QTextStream(stderr) << "bench_c_floor --db CONNSTR --rows N --table results|punches\n";
        return 2;
    }
    Sample sample;
    db::Engine engine;
    {
        db::Database db = db::Database::open(connection);
        engine = db.dialect().engine();
        sample = table == "results" ? resultSample(db) : punchSample(db);
        if (!args.contains("--as-left"))
            db.exec("DELETE FROM " + sample.table);
    }
    if (clear)
        return 0;
    const db::Endpoint endpoint = db::Endpoint::parse(connection);
    const RowSource varied = [&](long long i, std::vector<Native>& row) { vary(sample, i, row, engine); };
    auto run = [&](bool replace, const RowSource& source) {
        return engine == db::Engine::SQLite ? sqliteFloor(endpoint, sample, rows, replace, source)
                                            : postgresFloor(endpoint, sample, rows, replace, source);
    };
    if (table == "punches" && args.contains("--parse")) {
        // The file is made before the clock starts; reading it is the floor's work.
        LogParser parser(bench::PunchLogFile(rows), engine);
        QElapsedTimer timer;
        timer.start();
        const RowSource parsed = [&](long long, std::vector<Native>& row) { parser.next(row); };
        if (engine == db::Engine::SQLite ? !sqliteFloor(endpoint, sample, rows, false, parsed, true)
                                         : !postgresFloor(endpoint, sample, rows, false, parsed))
            return 1;
        QTextStream(stdout) << rows << " rows in " << timer.elapsed() << " ms\n";
        return 0;
    }
    const bool replace = args.contains("--replace");
    // COPY's binary form, for the result rows on PostgreSQL.
    const bool binary = args.contains("--binary") && table == "results" && engine == db::Engine::PostgreSQL;
    const bool duplicates = table == "punches" && args.contains("--duplicates");
    if ((replace || duplicates) && !args.contains("--as-left") && !run(false, varied))
        return 1;
    PGconn* conn = duplicates && engine == db::Engine::PostgreSQL ? connect(endpoint) : nullptr;
    QElapsedTimer timer;
    timer.start();
    bool ok;
    if (duplicates)
        ok = engine == db::Engine::SQLite ? sqliteDuplicates(endpoint, sample, rows)
                                          : conn && postgresDuplicates(conn, sample, rows);
    else if (binary)
        ok = postgresBinaryFloor(endpoint, sample, rows, replace);
    else
        ok = run(replace, varied);
    if (conn)
        PQfinish(conn);
    if (!ok)
        return 1;
    QTextStream(stdout) << rows << " rows in " << timer.elapsed() << " ms\n";
    return 0;
}

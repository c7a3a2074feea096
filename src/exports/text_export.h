#pragma once

#include "calc/work_selection.h"
#include "exports/export_layouts.h"
#include "reports/report_data.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qelvan::db {
class Database;
}

namespace qelvan::exports {

inline constexpr const char* kSummaryDoneMessage = "عمليات انجام شد";
inline constexpr const char* kNoSummaryLayoutMessage
    = "فرمت خروجي فايل متني ستوني ندارد؛ ابتدا ستون ها را در «تعريف فرمت خروجي فايل متني» (گروه «خروجي فايل» "
      "صفحه "
      "اصلي) تعريف کنيد";
inline constexpr const char* kPunchesDoneMessage = "عمليات به اتمام رسيد";
inline constexpr const char* kNoPunchesMessage = "اطلاعاتي جهت نمايش وجود ندارد";
inline constexpr const char* kNoPunchLayoutMessage
    = "تنظيماتي براي خروجي فايل موجود نمي باشد.لطفا جهت تنظيمات به منوي حضور و غياب و تنظيم  فايل ورود/خروج "
      "مراجعه نماييد";
inline constexpr const char* kNoFileNameMessage = "نام فايل را تعيين نماييد";

// Width n of value v (trimmed): fill text f repeated n times, then the last n
// characters of F + v (right, align 0) or the first n of v + F (left, 1),
// then the separator. A longer value is cut; an empty fill only cuts.
QString PadColumn(const QString& value, int width, const QString& fill, int align, const QString& separator);
// Zeros before v up to n characters, then its last n characters.
QString ZeroPadField(const QString& value, int width);

// The per-person rows a summary file is written from: every column as the
// data stores it and as it shows it, by name without regard to case.
struct SummaryRow {
    int personId = 0;
    QHash<QString, QString> stored; // keys in lower case
    QHash<QString, QString> shown;
};
struct SummaryData {
    QStringList columns;
    QList<SummaryRow> rows;
    bool has(const QString& column) const;
};

// The data of the command "خروجي فايل متني": the totals as plain numbers,
// SumKarkard the days present.
SummaryData SummaryCommandData(const QList<reports::PersonTotals>& totals);
// The per-person totals of the reports, with their display texts (minute
// totals as MinuteSumText); SumKarkard the days of the period less absences.
SummaryData SummaryReportData(const QList<reports::PersonTotals>& totals);

// Days of the person's daily leave of kind 1 lying within the days (the
// MorDestehghaghi column and the dBASE file's MORKHASI_D).
int DailyLeaveDays(db::Database& db, int personId, const calc::DayRange& days);
// Minutes of the person's hourly leave of kind 1 within the days (MORKHASI_T).
int HourlyLeaveMinutes(db::Database& db, int personId, const calc::DayRange& days);

// Refuses, naming the column and its source, a layout row whose source the
// data does not have: checked before anything is written.
void CheckSummaryLayout(const QList<SummaryColumn>& layout, const SummaryData& data);
// The lines of the file, without line ends. `leaveDays` gives a person's
// MorDestehghaghi days.
QStringList SummaryLines(const QList<SummaryColumn>& layout, const SummaryData& data,
    const std::function<int(int personId)>& leaveDays);

// Refuses a summary layout without columns, whose file would hold only
// empty lines, with the window where the columns are defined.
void CheckSummaryLayoutDefined(db::Database& db);

// Writes the stored layout's lines for the data into `path` in the Windows
// Arabic code page with CR LF; the file appears whole or not at all (the
// previous one stays on failure). Throws UserError.
void WriteSummaryTextFile(
    db::Database& db, const QString& path, const SummaryData& data, const calc::DayRange& days);

// The name the save dialog's choice is written under: ".txt" appended, always.
QString WithTextSuffix(const QString& chosen);

// One punch of a punch list.
struct PunchItem {
    QString cardNo;
    QString sDate; // Jalali YYYY/MM/DD
    QString time; // HH:MM
    double mDate = 0; // date-time value, the time as fraction
    int mode = 0; // 0 entry or exit, 1 leave, 2 mission
};

// The punch's line, without line end.
QString PunchLine(const QList<PunchColumn>& layout, const PunchItem& punch);
// Writes one line per punch with the stored punch layout. Throws UserError.
void WritePunchTextFile(db::Database& db, const QString& path, const QList<PunchItem>& punches);
// The checks of a punch list's export button, in order: punches to write, a
// layout, a file name; throws UserError with the message to show.
void CheckPunchExport(db::Database& db, int punchCount, const QString& path);

// The stored punches of the selection's days and persons, by card, date and time.
QList<PunchItem> LoadStoredPunches(db::Database& db, const calc::WorkSelection& selection);

} // namespace qelvan::exports

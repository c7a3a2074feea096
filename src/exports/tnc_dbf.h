#pragma once

#include "calc/work_selection.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

namespace qelvan::db {
class Database;
}

namespace qelvan::exports {

inline constexpr const char* kTncFileName = "TNC.DBF";
inline constexpr const char* kTncDoneMessage = "عمليات با موفقيت انجام شد";
// The language-driver byte of the Windows Arabic code page.
inline constexpr int kArabicLanguageDriver = 0x7E;

// One record of the payroll package's file: a person's totals of the days.
struct TncRecord {
    QString cardNo; // CARD_NO, cut to ten characters by the field
    QString name; // PRE_NAME
    int hozourDay = 0; // days of the period less days absent
    int hozourT = 0; // worked minutes
    int kasrT = 0; // shortfall minutes
    int ezftatilT = 0; // holiday-work minutes
    int ezafeT = 0; // overtime minutes
    int morkhasiT = 0; // minutes of hourly leave of kind 1
    int morkhasiD = 0; // days of daily leave of kind 1
    int mamuriat = 0; // always 0: the package expects the field so
    int gheibatT = 0; // days absent
};

// (done, total) after each person; returning leaves the loop running.
using TncProgress = std::function<void(int done, int total)>;

// The records of the selection's persons, by card number.
QList<TncRecord> LoadTncRecords(db::Database& db, const calc::WorkSelection& selection,
    const TncProgress& progress = {}, const std::atomic<bool>* stop = nullptr);
// Writes the dBASE IV table in the Windows Arabic code page beside `path` and
// renames it over `path` when complete: a failure leaves the previous file.
void WriteTncFile(const QString& path, const QList<TncRecord>& records);

// TNC.DBF in a folder, or the file itself.
QString TncTarget(const QString& fileOrFolder);
// The program's folder when the program may write there; else empty (ask).
QString ProgramFolderIfWritable();

// Loads and writes; returns the number of records. Throws UserError.
int ExportTnc(db::Database& db, const calc::WorkSelection& selection, const QString& fileOrFolder,
    const TncProgress& progress = {}, const std::atomic<bool>* stop = nullptr);

} // namespace qelvan::exports

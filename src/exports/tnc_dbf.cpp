/*
 * Exports per-person totals as a dBASE table through shapelib. LoadTncRecords maps each person's
 * totals and two leave queries to a TncRecord, checking the stop flag and reporting progress
 * between persons. WriteTncFile writes the records to an owner-only temporary .dbf beside the
 * target, checks that the closed file exists, then moves it over the target. ExportTnc resolves a
 * folder to kTncFileName inside it and loads all records before it writes anything, so a stop or a
 * failed load leaves the target as it was.
 */
#include "exports/tnc_dbf.h"

#include "core/code_page.h"
#include "core/user_error.h"
#include "exports/replace_file.h"
#include "exports/text_export.h"
#include "reports/report_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <shapefil.h>

namespace qelvan::exports {

namespace {

// Field indexes follow the order of kFields: 0 is the card, 1 the name, and from 2 on the numbers,
// written in the same order as the write loop's array.
struct Field {
    const char* name;
    DBFFieldType type;
    int width;
};

// Numbers as the dBASE driver stores an int column: eleven digits, no decimals.
constexpr int kNumberWidth = 11;
constexpr Field kFields[] = {
    {"CARD_NO", FTString, 10},
    {"PRE_NAME", FTString, 50},
    {"HOZOUR_DAY", FTInteger, kNumberWidth},
    {"HOZOUR_T", FTInteger, kNumberWidth},
    {"KASR_T", FTInteger, kNumberWidth},
    {"EZFTATIL_T", FTInteger, kNumberWidth},
    {"EZAFE_T", FTInteger, kNumberWidth},
    {"MORKHASI_T", FTInteger, kNumberWidth},
    {"MORKHASI_D", FTInteger, kNumberWidth},
    {"MAMURIAT", FTInteger, kNumberWidth},
    {"GHEIBAT_T", FTInteger, kNumberWidth},
};

// DBFClose is what writes the header, so the handle is also closed when a failure throws.
struct DbfCloser {
    void operator()(DBFInfo* h) const
    {
        if (h)
            DBFClose(h);
    }
};

// The first `width` bytes of the text in the code page, never half a character
// (every character of the code page is one byte).
QByteArray cut(const QString& text, int width)
{
    // The text is encoded before the cut, so the width counts bytes of the code page.
    return EncodeCp1256(text.trimmed()).left(width);
}

// `what` names the library call or the field that failed.
[[noreturn]] void failed(const QString& path, const char* what)
{
    throw UserError(
        "فايل " + QString(kTncFileName).toStdString() + " نوشته نشد: " + path.toStdString(), what);
}

} // namespace

QList<TncRecord> LoadTncRecords(db::Database& db, const calc::WorkSelection& selection,
    const TncProgress& progress, const std::atomic<bool>* stop)
{
    const QList<reports::PersonTotals> totals = reports::LoadPersonTotals(db, selection);
    QList<TncRecord> records;
    int done = 0;
    for (const reports::PersonTotals& t : totals) {
        // The flag is checked before each person; a stop throws, so no partial list is returned.
        if (stop && *stop)
            throw UserError("عمليات متوقف شد");
        TncRecord r;
        r.cardNo = t.cardNo;
        r.name = t.fullName;
        r.hozourDay = t.sumKarkard;
        r.hozourT = static_cast<int>(t.sumWorking);
        r.kasrT = static_cast<int>(t.sumUnderTime);
        r.ezftatilT = static_cast<int>(t.sumOverTimeHoliday);
        r.ezafeT = static_cast<int>(t.sumOverTime);
        // These two leave queries run once per person, on top of the totals.
        r.morkhasiT = HourlyLeaveMinutes(db, t.personId, selection.days);
        r.morkhasiD = DailyLeaveDays(db, t.personId, selection.days);
        r.gheibatT = t.sumGhayeb;
        records << r;
        // Reported after each person, e.g. (3, 10) once three of ten are done.
        if (progress)
            progress(++done, static_cast<int>(totals.size()));
    }
    return records;
}

void WriteTncFile(const QString& path, const QList<TncRecord>& records)
{
    // The library names the file itself (base name + ".dbf"): a base name of
    // our own beside the target, renamed to the target when complete.
    const QString temporary = TemporaryBeside(path, ".dbf");
    TemporaryFile guard(temporary);
    {
        const QByteArray name = QFile::encodeName(temporary);
        // The language driver ID tells readers of the file its code page.
        const QByteArray codePage = "LDID/" + QByteArray::number(kArabicLanguageDriver);
        std::unique_ptr<DBFInfo, DbfCloser> dbf(DBFCreateEx(name.constData(), codePage.constData()));
        if (!dbf)
            failed(path, "DBFCreateEx");
        for (const Field& f : kFields)
            if (DBFAddField(dbf.get(), f.name, f.type, f.width, 0) < 0)
                failed(path, f.name);
        int row = 0;
        for (const TncRecord& r : records) {
            // Each call comes before `&& ok`, so every attribute is still written after an earlier
            // one fails.
            bool ok = DBFWriteStringAttribute(dbf.get(), row, 0, cut(r.cardNo, 10).constData());
            ok = DBFWriteStringAttribute(dbf.get(), row, 1, cut(r.name, 50).constData()) && ok;
            const int numbers[] = {r.hozourDay, r.hozourT, r.kasrT, r.ezftatilT, r.ezafeT, r.morkhasiT,
                r.morkhasiD, r.mamuriat, r.gheibatT};
            int field = 2;
            for (int n : numbers)
                ok = DBFWriteIntegerAttribute(dbf.get(), row, field++, n) && ok;
            // A text cut to its field is written as cut; anything else failed.
            if (!ok && DBFGetRecordCount(dbf.get()) != row + 1)
                failed(path, "DBFWriteAttribute");
            ++row;
        }
        dbf.reset(); // DBFClose writes the header and flushes
    }
    // An absent or empty file after closing means the table never reached the disk; the target is
    // left as it was.
    if (!QFileInfo(temporary).isFile() || QFileInfo(temporary).size() == 0)
        failed(path, "DBFClose");
    ReplaceFile(temporary, path);
    // Released only after the rename; any throw before it lets the guard remove the temporary.
    guard.release();
}

QString TncTarget(const QString& fileOrFolder)
{
    const QFileInfo info(fileOrFolder);
    // An existing folder gets kTncFileName inside it; anything else, a path not yet made included,
    // is used as it is.
    return info.isDir() ? QDir(fileOrFolder).filePath(kTncFileName) : fileOrFolder;
}

QString ProgramFolderIfWritable()
{
    const QString folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty())
        return {};
    // Creating a throwaway file tests whether the folder is writable; QTemporaryFile removes it
    // again when it goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath("~qelvan-XXXXXX"));
    return probe.open() ? folder : QString();
}

int ExportTnc(db::Database& db, const calc::WorkSelection& selection, const QString& fileOrFolder,
    const TncProgress& progress, const std::atomic<bool>* stop)
{
    const QString target = TncTarget(fileOrFolder);
    // Loaded whole before writing, so a stop or a failed query never touches the target.
    const QList<TncRecord> records = LoadTncRecords(db, selection, progress, stop);
    WriteTncFile(target, records);
    return static_cast<int>(records.size());
}

} // namespace qelvan::exports

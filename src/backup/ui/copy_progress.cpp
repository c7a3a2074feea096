/*
 * Copies one database into another with a progress dialog. Both endpoints are parsed first, and a
 * parse error ends the call with a warning. CopyDatabase then runs inside a shell::BackgroundJob
 * bound to the source. The job's progress signal feeds the dialog, and the cancel button asks the
 * job to stop. A local event loop blocks until the job finishes, and an empty error string means
 * success.
 */
#include "backup/ui/copy_progress.h"

#include "backup/copy_database.h"
#include "core/user_error.h"
#include "db/database.h"
#include "shell/background_job.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QProgressDialog>

namespace qelvan::backup::ui {

bool CopyDatabaseWithProgress(QWidget* parent, const QString& source, const QString& target)
{
    db::Endpoint from;
    try {
        from = db::Endpoint::parse(source);
        // The target is parsed only to validate it, so a malformed target is refused before any
        // job starts.
        db::Endpoint::parse(target);
    } catch (const UserError& e) {
        QMessageBox::warning(parent, "انتقال داده ها", QString::fromStdString(e.fullText()));
        return false;
    }
    QProgressDialog progress("انتقال داده ها به بانک اطلاعاتي جديد...", "توقف", 0, 100, parent);
    progress.setWindowTitle("انتقال داده ها");
    progress.setWindowModality(Qt::WindowModal);
    // Zero minimum duration shows the dialog at once. Turning off auto close and auto reset keeps
    // reaching 100 from hiding the dialog before finished arrives; it is closed explicitly after
    // the loop.
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QString done;
    shell::BackgroundJob job(from,
        [target, &done](
            db::Database& db, const std::atomic<bool>& stop, const shell::BackgroundJob::Progress& tell) {
            const CopyReport report = CopyDatabase(db, target, stop, tell);
            const QString text = QString(kCopyDone)
                + QString("\n%1 رديف در %2 جدول").arg(report.rows).arg(report.tables.size());
            // The report text is built inside the job, and storing it in done is left to the
            // returned callback, which captures done by reference.
            return std::function<void()>([&done, text] { done = text; });
        });
    QObject::connect(
        &job, &shell::BackgroundJob::progressed, &progress, [&progress](int percent, const QString& table) {
            progress.setValue(percent);
            if (!table.isEmpty())
                progress.setLabelText("انتقال جدول " + table);
        });
    // Stopping only sets the request; the loop still waits for finished.
    QObject::connect(&progress, &QProgressDialog::canceled, &job, &shell::BackgroundJob::requestStop);
    QEventLoop loop;
    QString error;
    // The finished signal's string is the error; it is empty on success, which picks the
    // information box below.
    QObject::connect(&job, &shell::BackgroundJob::finished, &loop, [&](const QString& e) {
        error = e;
        loop.quit();
    });
    job.start();
    loop.exec();
    progress.close();
    if (!error.isEmpty()) {
        QMessageBox::warning(parent, "انتقال داده ها", error);
        return false;
    }
    QMessageBox::information(parent, "انتقال داده ها", done);
    return true;
}

} // namespace qelvan::backup::ui

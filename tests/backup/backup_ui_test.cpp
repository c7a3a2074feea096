// Backup, restore and the automatic backup driven from the main window, on
// SQLite and, when QELVAN_TEST_PG names a server, on PostgreSQL.

#include "backup/backup.h"
#include "backup/ui/auto_backup_dialog.h"
#include "backup/ui/backup_commands.h"
#include "desktop/main_window.h"
#include "desktop/shell_commands.h"
#include "forms/application_style.h"
#include "sms/sms_config.h"
#include "sms/soap_client.h"
#include "sms/ui/sms_settings_window.h"
#include "support/row_database.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qelvan;
using qelvan::testing::ScratchDatabase;
using qelvan::testing::TestEngine;

class BackupUiTest : public QObject {
    Q_OBJECT

private:
    static db::AppUser everyRight()
    {
        db::AppUser u;
        u.id = 1;
        u.loginName = "clerk";
        u.rights.fill(true);
        return u;
    }

    static QStringList lastNames(db::Database& db)
    {
        QSqlQuery q(db.sql());
        q.exec("SELECT PERSONELSLASTNAMES FROM IOPERSONELS ORDER BY PERSONELSID");
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    static void addPerson(db::Database& db, int id, const QString& name)
    {
        db.exec(
            QString("INSERT INTO IOPERSONELS (PERSONELSID, PERSONELSCODE, PERSONELSLASTNAMES) VALUES (%1, "
                    "'%2', '%3')")
                .arg(id)
                .arg(id, 8, 10, QChar('0'))
                .arg(name));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void restoreFromTheWindowReopensTheDatabaseWithoutARestart_data() { qelvan::testing::AddEngineRows(); }
    void restoreFromTheWindowReopensTheDatabaseWithoutARestart()
    {
        QFETCH(TestEngine, engine);
        if (!qelvan::testing::EngineAvailable(engine))
            QSKIP("QELVAN_TEST_PG is not set");
        ScratchDatabase scratch(engine);
        {
            // The inner scope closes this setup connection before the window opens its own on the
            // same database.
            db::Database made = scratch.open();
            addPerson(made, 1, "پيشين");
        }
        QTemporaryDir dir;
        // The window gets its own connection from the parsed connection string, and acts as a user
        // with every right; with quietMessages set, its messages are recorded in shownMessages.
        desktop::MainWindow w(db::Endpoint::parse(scratch.connectionString()), everyRight());
        w.quietMessages = true;
        // The backup holds only person 1, so person 2, added after it, must be gone once the same
        // file is restored.
        backup::ui::BackupTo(w, dir.filePath("w.bak"));
        QCOMPARE(w.shownMessages.last(), QString(backup::kBackupDone));
        addPerson(w.database(), 2, "پسين");
        QVERIFY(w.runCommand("BtnChangePass")); // a window of the work area, on the connection
        auto* area = w.findChild<QMdiArea*>();
        // Three sub-windows with the password window open; the restore below must close just that
        // one.
        QCOMPARE(area->subWindowList().size(), 3);

        backup::ui::RestoreFrom(w, dir.filePath("w.bak"));
        QCOMPARE(w.shownMessages.last(), QString(backup::kRestoreDone));
        // lastNames reads through w.database() after the restore, so it sees the connection the
        // restore reopened, and only the person from before the backup remains.
        QCOMPARE(lastNames(w.database()), QStringList{"پيشين"});
        QCOMPARE(area->subWindowList().size(), 2); // the window on the old connection closed
        // Writing person 3 and then reading back two names shows the reopened connection takes
        // writes as well as reads.
        addPerson(w.database(), 3, "پس از بازيابي");
        QCOMPARE(lastNames(w.database()).size(), 2);

        // A file that is not a backup: refused with the reason, nothing closed.
        QVERIFY(w.runCommand("BtnChangePass"));
        // The file has the .bak suffix but holds plain text, so the refusal has to come from the
        // file's content and not its name.
        QFile text(dir.filePath("note.bak"));
        text.open(QIODevice::WriteOnly);
        text.write("not a backup");
        text.close();
        backup::ui::RestoreFrom(w, text.fileName());
        // The message must begin with the general failure text and also name the reason.
        QVERIFY(w.shownMessages.last().startsWith(backup::kRestoreFailed));
        QVERIFY(w.shownMessages.last().contains(backup::kNotABackup));
        // Three windows and two names, as before the attempt: a refused restore leaves the windows
        // and the data as they were.
        QCOMPARE(area->subWindowList().size(), 3);
        QCOMPARE(lastNames(w.database()).size(), 2);
    }

    void closingBacksUpWhenSwitchedOnAndSaysWhyWhenItCannot()
    {
        // SQLite only, since this test's behaviour does not depend on the engine.
        ScratchDatabase scratch(TestEngine::SQLite);
        {
            db::Database made = scratch.open();
        }
        // With QStandardPaths in test mode, no setting is stored yet when the dialog is built.
        backup::ui::AutoBackupDialog setting;
        QVERIFY(!setting.enabled()->isChecked()); // missing counts as off
        setting.enabled()->setChecked(true);
        // Accepting the dialog stores the tick, and AutomaticBackupEnabled reads it back.
        setting.accept();
        QVERIFY(backup::AutomaticBackupEnabled());
        const QString folder = backup::AutomaticBackupFolder();
        // The folder is emptied so that the count below sees only the file written when the window
        // closes.
        QDir(folder).removeRecursively();
        {
            desktop::MainWindow w(db::Endpoint::parse(scratch.connectionString()), everyRight());
            w.quietMessages = true;
            // Closing with automatic backup on writes one file and, when that works, shows no
            // message.
            w.close();
            QVERIFY(w.shownMessages.isEmpty());
        }
        const QStringList files = QDir(folder).entryList({"*.bak"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        // Eight digits starting 13 or 14, an underscore, four digits and .bak; a name such as
        // 14030701_0930.bak matches.
        QVERIFY(files[0].contains(QRegularExpression("^1[34]\\d{6}_\\d{4}\\.bak$")));

        // Neither the program's folder nor the user's may hold a Backup
        // folder: the old words and the reason.
        QDir(folder).removeRecursively();
        const QStringList blocked = {QDir(QCoreApplication::applicationDirPath()).filePath("Backup"),
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("Backup")};
        for (const QString& path : blocked) {
            QDir(path).removeRecursively();
            // The parent folder has to exist before the blocking file can be created in it.
            QDir().mkpath(QFileInfo(path).absolutePath());
            // The QFile is destroyed at the end of each pass, which closes it, but the empty file
            // stays on disk.
            QFile blocker(path); // a file where the folder should be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        {
            desktop::MainWindow w(db::Endpoint::parse(scratch.connectionString()), everyRight());
            w.quietMessages = true;
            w.close();
            // Exactly one message: the failure text, a newline, and then a reason that names the
            // Backup folder.
            QCOMPARE(w.shownMessages.size(), 1);
            QVERIFY(w.shownMessages[0].startsWith(QString(backup::kAutoBackupFailed) + "\n"));
            QVERIFY(w.shownMessages[0].contains("Backup"));
        }
        // The blocking files are removed so that later runs can create the folders again.
        for (const QString& path : blocked)
            QFile::remove(path);
        // Once switched off, closing writes nothing and says nothing; the folder emptied above
        // stays empty.
        backup::SetAutomaticBackupEnabled(false);
        {
            desktop::MainWindow w(db::Endpoint::parse(scratch.connectionString()), everyRight());
            w.quietMessages = true;
            w.close();
            QVERIFY(w.shownMessages.isEmpty());
        }
        QVERIFY(QDir(folder).entryList({"*.bak"}, QDir::Files).isEmpty());
    }

    void smsSettingsMaskThePasswordAndKeepWhatWasTyped()
    {
        ScratchDatabase scratch(TestEngine::SQLite);
        db::Database db = scratch.open();
        sms::SmsConfig c;
        c.password = "s3cret";
        c.userName = "office";
        // A stored password and user name give the window something to load.
        sms::SaveSmsConfig(db, c);
        sms::ui::SmsSettingsWindow window(db);
        // The field hides its text with echo mode Password, but still holds the stored password.
        QCOMPARE(window.password()->echoMode(), QLineEdit::Password);
        QCOMPARE(window.password()->text(), QString("s3cret"));
        // The new password is typed before accept, so the value saved must be the typed one and
        // not the loaded one.
        window.password()->setText("new-secret");
        // The password would cross the network in clear: the window says so.
        window.endpoint()->setText("http://sms.example/service.asmx");
        QVERIFY(!window.plainHttpWarning()->isHidden());
        QCOMPARE(window.plainHttpWarning()->text(), QString(sms::kSmsPlainHttp));
        auto edits = window.findChildren<QLineEdit*>();
        // The endpoint field is found here by its placeholder text instead of through endpoint();
        // setting an https address must hide the warning again.
        for (QLineEdit* e : edits)
            if (e->placeholderText() == "https://...")
                e->setText("https://sms.example/service.asmx");
        QVERIFY(window.plainHttpWarning()->isHidden());
        window.accept();
        QCOMPARE(sms::LoadSmsConfig(db).password, QString("new-secret"));
        QCOMPARE(sms::LoadSmsConfig(db).userName, QString("office"));
        // The endpoint is read back through SmsService::load, while the password and user name
        // come from LoadSmsConfig.
        QCOMPARE(sms::SmsService::load().endpoint, QString("https://sms.example/service.asmx"));
    }
};

int main(int argc, char** argv)
{
    // QApplication is used rather than QCoreApplication because the tests build widgets.
    QApplication app(argc, argv);
    forms::SetUpApplication(app);
    // Setting the name after SetUpApplication makes QStandardPaths locations, including
    // AppDataLocation, use this test's name.
    QApplication::setApplicationName("QelvanBackupUiTests");
    BackupUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "backup_ui_test.moc"

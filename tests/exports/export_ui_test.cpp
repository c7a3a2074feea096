// The two layout windows and the export commands driven as a clerk drives
// them, on SQLite and, when QELVAN_TEST_PG names a server, on PostgreSQL.

#include "desktop/shell_commands.h"
#include "exports/export_layouts.h"
#include "exports/ui/export_commands.h"
#include "exports/ui/layout_windows.h"
#include "forms/application_style.h"
#include "forms/command_registry.h"
#include "support/row_database.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qelvan;
using namespace qelvan::exports;
using namespace qelvan::exports::ui;

// Qt Test class; the data-driven slots run once per engine row, open `db_` at the start and reset
// it at the end.
class ExportUiTest : public QObject {
    Q_OBJECT

private:
    qelvan::testing::RowDatabase db_;

    // Assumes the editor is a `QLineEdit` and sets its text directly, without key events.
    static void type(QWidget* box, const QString& text) { static_cast<QLineEdit*>(box)->setText(text); }

    // `setCurrentIndex` alone does not emit `activated`, so the signal is emitted by hand to run
    // the window's handler that refills the format list.
    static void chooseKind(PunchLayoutWindow& w, int kind)
    {
        w.kindBox()->setCurrentIndex(kind);
        emit w.kindBox()->activated(kind);
    }

private slots:
    // Adds one row per engine for the following slot.
    void punchLayoutChecksAndFormats_data() { qelvan::testing::AddEngineRows(); }
    void punchLayoutChecksAndFormats()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        PunchLayoutWindow w(*db_);
        // With `quietMessages` set, each message is read from the `messageShown` spy.
        w.setProperty("quietMessages", true);
        QSignalSpy messages(&w, &forms::DataEntryWindow::messageShown);
        // Editing with no rows yields the no-record message.
        w.action("edit")->trigger();
        QCOMPARE(messages.takeLast().at(0).toString(), QString(kNoRecordMessage));

        // The checks in their order, the row kept in editing after each.
        w.insert();
        // Posting is refused in this order: kind, then row, then width; each refusal names the
        // first missing value.
        QVERIFY(!w.post());
        QCOMPARE(messages.takeLast().at(0).toString(), QString(kNoKindMessage));
        // Index 2 is the Time kind, whose format list has five entries.
        chooseKind(w, 2); // Time
        QCOMPARE(w.formatBox()->count(), 5);
        QCOMPARE(w.formatBox()->itemText(2), QString("ساعت(به دقيقه)"));
        QVERIFY(!w.post());
        QCOMPARE(messages.takeLast().at(0).toString(), QString(kNoRowMessage));
        type(w.editor("Row"), "1");
        QVERIFY(!w.post());
        QCOMPARE(messages.takeLast().at(0).toString(), QString(kNoSpaceMessage));
        // After a refused post the window stays in `Inserting`, so the typed values are kept.
        QCOMPARE(w.mode(), forms::DataEntryWindow::Inserting);
        type(w.editor("Space"), "4");
        // Stored as `FormatNo` 2, with the format's text in `FieldText`, as checked below.
        w.formatBox()->setCurrentIndex(2);
        QVERIFY(w.post());

        // A value kind: the list holds the hint, the value is typed in its place.
        w.insert();
        // Index 7 is the Const kind: its list holds only the hint, and the text typed in its place
        // is stored as `FormatText`.
        chooseKind(w, 7); // Const
        QCOMPARE(w.formatBox()->count(), 1);
        QCOMPARE(w.formatBox()->itemText(0), QString(kTypeValueHint));
        w.formatBox()->setEditText("ABC");
        type(w.editor("Row"), "2");
        type(w.editor("Space"), "3");
        QVERIFY(w.post());
        // After a successful post the window is browsing, so this choice must leave the stored row
        // unchanged.
        chooseKind(w, 0); // the list is not editable while browsing: nothing changes
        QCOMPARE(db_.scalar("SELECT FieldName FROM IOExportIOTextFormat WHERE Row = 1").toString(),
            QString("Time"));
        QCOMPARE(db_.scalar("SELECT FormatNo FROM IOExportIOTextFormat WHERE Row = 1").toInt(), 2);
        QCOMPARE(db_.scalar("SELECT FieldText FROM IOExportIOTextFormat WHERE Row = 1").toString(),
            QString("ساعت و دقيقه"));
        QCOMPARE(db_.scalar("SELECT FormatText FROM IOExportIOTextFormat WHERE Row = 2").toString(),
            QString("ABC"));

        // Opening rows shows the stored format: by index, or the typed value.
        QVERIFY(w.selectRow(0));
        w.edit();
        QCOMPARE(w.formatBox()->currentText(), QString("ساعت(به دقيقه)"));
        w.cancel();
        QVERIFY(w.selectRow(1));
        w.edit();
        QCOMPARE(w.kindBox()->currentIndex(), 7);
        QCOMPARE(w.formatBox()->currentText(), QString("ABC"));
        w.cancel();
        db_.reset();
    }

    void summaryLayoutStoresTheSourceName_data() { qelvan::testing::AddEngineRows(); }
    void summaryLayoutStoresTheSourceName()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        SummaryLayoutWindow w(*db_);
        w.setProperty("quietMessages", true);
        w.insert();
        // On an empty table a new row starts at column 1; after one stored row the next starts at
        // 2.
        QCOMPARE(static_cast<QLineEdit*>(w.editor("ColNo"))->text(), QString("1"));
        auto* sources = static_cast<QComboBox*>(w.editor("fldChoice"));
        QCOMPARE(sources->maxVisibleItems(), 12);
        // The source is chosen by its display text; the table stores its source name,
        // `SumOverTime`.
        sources->setCurrentIndex(sources->findText("اضافه کار"));
        type(w.editor("fldLen"), "6");
        type(w.editor("fillSpaceChar"), "0");
        // The radio buttons map to their index: `rgAlign1` stores `Align` 1 and `rgFormat1` stores
        // `Format` 1.
        w.choice("rgAlign1")->click(); // "چپ"
        w.choice("rgFormat1")->click(); // "ساعت"
        QVERIFY(w.post());
        QCOMPARE(db_.scalar("SELECT fldName FROM IOExportTextFormat").toString(), QString("SumOverTime"));
        QCOMPARE(db_.scalar("SELECT Align FROM IOExportTextFormat").toInt(), 1);
        QCOMPARE(db_.scalar("SELECT Format FROM IOExportTextFormat").toInt(), 1);
        w.insert();
        QCOMPARE(static_cast<QLineEdit*>(w.editor("ColNo"))->text(), QString("2"));
        // A new row falls back to alignment 0.
        QVERIFY(w.choice("rgAlign0")->isChecked());
        w.cancel();
        db_.reset();
    }

    void punchListExportSaysWhatIsMissing_data() { qelvan::testing::AddEngineRows(); }
    void punchListExportSaysWhatIsMissing()
    {
        if (!db_.open())
            QSKIP("QELVAN_TEST_PG is not set");
        QStringList said;
        int asked = 0;
        QString chosen;
        // Counts how often a file name is asked for and returns `chosen`, which is empty until
        // set.
        auto choose = [&] {
            ++asked;
            return chosen;
        };
        auto inform = [&](const QString& m) { said << m; };
        const QList<PunchItem> one{{"1001", "1403/07/15", "07:45", 45571.3, 0}};
        // Four calls, each meeting the next check: empty list, then no layout, then empty file
        // name, then a successful write; the messages arrive in that order.
        ExportPunchList(*db_, {}, choose, inform);
        ExportPunchList(*db_, one, choose, inform);
        // Both refusals come before any file name is asked for.
        QCOMPARE(asked, 0); // no file is asked for before the list and the layout pass
        services::Record r{{"Row", 1}, {"FieldName", "CardNo"}, {"Space", 6}};
        PunchLayoutService(*db_).save(r, true);
        ExportPunchList(*db_, one, choose, inform);
        QTemporaryDir dir;
        chosen = dir.filePath("p.txt");
        ExportPunchList(*db_, one, choose, inform);
        QCOMPARE(said,
            (QStringList{kNoPunchesMessage, kNoPunchLayoutMessage, kNoFileNameMessage, kPunchesDoneMessage}));
        QFile written(chosen);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Card "1001" zero-padded to width 6 gives "001001", followed by CRLF.
        QCOMPARE(written.readAll(), QByteArray("001001\r\n"));
        db_.reset();
    }

    // Not data-driven: each toolbar id must have a built action, and `BtnSepidarExport` must run
    // the same command as `btnExcelExport`.
    void exportGroupCommandsAreBuilt()
    {
        const forms::CommandRegistry& registry = desktop::StandardCommands();
        for (const char* id : {"BtnIOFormat", "RzToolButton59", "btnExcelExport", "BtnSepidarExport",
                 "BtnTorfenegarExport", "lblTextFileExport", "lblTextFileReport"})
            QVERIFY2(registry.action(id) != nullptr, id);
        QCOMPARE(registry.find("BtnSepidarExport")->runs, QString("btnExcelExport"));
    }
};

int main(int argc, char* argv[])
{
    // Widgets need a `QApplication`; the application setup is applied before any window is built.
    QApplication app(argc, argv);
    qelvan::forms::SetUpApplication(app);
    ExportUiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "export_ui_test.moc"

// The in-place grid editor driven as a user drives it, offscreen, on each engine.

#include "db/database.h"
#include "forms/grid_edit_window.h"
#include "masterdata/reference_lists.h"
#include "support/test_database.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

using namespace qelvan;
using namespace qelvan::forms;

namespace {

// Drives the grid editor window offscreen the way a user would, once per engine, and checks both
// what the window shows and what reaches the database. Each test's _data function adds rows tagged
// by engine, optionally with a '/'-separated case, and init opens a fresh scratch database for the
// engine named in the tag. A test builds a GridEditWindow from a table service and a FormDef,
// shows it, edits through setCell or real key events, then compares rowCount, rowRecord and rows
// read back with plain SQL. The model carries an extra new-row line after the stored rows, so its
// row count runs one above the window's rowCount.
const masterdata::ReferenceList& units()
{
    // Dereferenced as found, so every form and service here needs the "units" reference list to
    // exist.
    return *masterdata::FindReferenceList("units");
}

FormDef unitForm()
{
    // The name field is labelled with the list's title; the refusal test builds its expected
    // message from that same title.
    FormDef f;
    f.title = units().title;
    f.fields << FieldDef{"VAHEDSNAME", units().title, FieldKind::Text, true, 250}
             << FieldDef{"VAHEDSCODE", "کد", FieldKind::Text, true, 100};
    return f;
}

// Units whose names starting with "!" are refused, and the row goes back to
// what is stored.
class LockedUnitService : public masterdata::CodeNameService {
public:
    explicit LockedUnitService(db::Database& db)
        : CodeNameService(db, units())
    {
    }

protected:
    void check(Record& record, bool isNew) override
    {
        // The '!' check runs before the base checks, so a locked name is refused whatever else the
        // record holds, and as an UndoingRefusal it makes the window restore the stored row.
        if (record.value("VAHEDSNAME").toString().startsWith('!'))
            throw services::UndoingRefusal("اين واحد قفل است");
        CodeNameService::check(record, isNew);
    }
};

// Work groups: a code given once, a name, a shift chosen by its description.
class GroupService : public services::TableService {
public:
    explicit GroupService(db::Database& db)
        : TableService(db, {"IOGROUPS", "GROUPSID", {"GROUPSCODE", "GROUPSNAME", "SHIFT_NO"}, {}})
    {
    }
};

FormDef groupForm()
{
    FormDef f;
    f.title = "گروه کاري";
    // The trailing true on GROUPSCODE is what the read-only-on-edit test relies on; SHIFT_NO is a
    // lookup into IOSHIFTMASTER that stores SHIFT_NO and shows DESCRIPT.
    f.fields << FieldDef{"GROUPSCODE", "کد", FieldKind::Text, true, 100, {}, true}
             << FieldDef{"GROUPSNAME", "نام", FieldKind::Text, true, 250}
             << FieldDef{"SHIFT_NO", "شيفت", FieldKind::Lookup, true, 0,
                    {"IOSHIFTMASTER", "SHIFT_NO", "DESCRIPT", {}}};
    return f;
}

// Day kinds: the user gives the key, so it is written like the other columns.
class DayKindService : public services::TableService {
public:
    explicit DayKindService(db::Database& db)
        : TableService(db, {"IODAYKINDS", "DayKindID", {"DayKindID", "DayKindText", "Holiday", "Color"}, {}})
    {
    }
};

FormDef dayKindForm()
{
    FormDef f;
    f.title = "نوع روز";
    // The key is an Integer field, so text such as "1x" is refused; Holiday is edited as a check
    // box, and Color is shown by a colour name.
    f.fields << FieldDef{"DayKindID", "کد", FieldKind::Integer, true, 3, {}, true}
             << FieldDef{"DayKindText", "شرح", FieldKind::Text, true, 50}
             << FieldDef{"Holiday", "تعطيل", FieldKind::Bool, true}
             << FieldDef{"Color", "رنگ", FieldKind::Color, true};
    return f;
}

// The cell editor the grid has open, of the given type.
template <class Editor> Editor* openEditor(QTableView* grid)
{
    // Cell editors are children of the grid's viewport; only a visible one counts, and null means
    // no editor of that type is open.
    for (Editor* e : grid->viewport()->findChildren<Editor*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

void addEngineRows(const QStringList& cases = {})
{
    QTest::addColumn<QString>("how");
    // Each engine gets one row tagged by its bare name with an empty how, or one row per case
    // tagged engine/case, e.g. "PostgreSQL/enter" with how "enter".
    for (const char* engine : {"SQLite", "PostgreSQL"}) {
        if (cases.isEmpty())
            QTest::newRow(engine) << QString();
        for (const QString& c : cases)
            QTest::addRow("%s/%s", engine, qPrintable(c)) << c;
    }
}

} // namespace

class GridEditTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<qelvan::testing::ScratchDatabase> scratch_;
    std::unique_ptr<db::Database> db_;

    // Binds values positionally in order, runs the statement and returns the first column of the
    // first row, or a null QVariant when there is none, so INSERTs can go through it too.
    QVariant value(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q = db_->prepare(sql);
        for (const QVariant& b : binds)
            q.addBindValue(b);
        db::Database::run(q);
        return q.next() ? q.value(0) : QVariant();
    }

    int count(const QString& table) { return value("SELECT COUNT(*) FROM " + table).toInt(); }

    void addUnit(const QString& name)
    {
        // Stored as a new record with an empty code before any window is built, so the window
        // under test loads it.
        Record r{{"VAHEDSNAME", name}, {"VAHEDSCODE", QString()}};
        masterdata::CodeNameService(*db_, units()).save(r, true);
    }

    static void prepare(GridEditWindow& w)
    {
        // Refusals are then observed through the messageShown signal, which the tests spy on.
        w.setProperty("quietMessages", true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

    // Types into a cell and posts the row as `how` says: by leaving it for
    // the new-row line, by Enter at the end of the edit, or by the post action.
    static bool typeAndPost(
        GridEditWindow& w, int row, const QString& column, const QString& text, const QString& how)
    {
        QTableView* grid = w.grid();
        // The enter path goes through a real cell editor and fails when no line editor opens; the
        // tests expect Return both to end the edit and to post the row.
        if (how == "enter") {
            const QModelIndex index = grid->model()->index(row, w.columnOf(column));
            grid->setCurrentIndex(index);
            grid->edit(index);
            auto* editor = openEditor<QLineEdit>(grid);
            if (!editor)
                return false;
            editor->setText(text);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents(); // the delegate ends the edit once the key is handled
            return true;
        }
        // "post" triggers the window's post action; any other how moves the current index to the
        // last model row, the new-row line, and leaving the edited row posts it.
        if (!w.setCell(row, column, text))
            return false;
        if (how == "post")
            w.action("post")->trigger();
        else
            grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() - 1, 0));
        return true;
    }

private slots:
    // Test mode points QStandardPaths at separate test locations, away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // The part before the first slash names the engine; any name other than "PostgreSQL" falls
        // back to SQLite.
        const QString engine = QString::fromLatin1(QTest::currentDataTag()).section('/', 0, 0);
        const auto e = engine == "PostgreSQL" ? qelvan::testing::TestEngine::PostgreSQL
                                              : qelvan::testing::TestEngine::SQLite;
        if (!qelvan::testing::EngineAvailable(e))
            QSKIP("QELVAN_TEST_PG is not set");
        scratch_ = std::make_unique<qelvan::testing::ScratchDatabase>(e);
        db_ = std::make_unique<db::Database>(scratch_->open());
    }

    void cleanup()
    {
        // The connection goes before the scratch database it was opened from.
        db_.reset();
        scratch_.reset();
    }

    void aRowIsStoredWhenPosted_data() { addEngineRows({"leaving", "enter", "post"}); }
    void aRowIsStoredWhenPosted()
    {
        QFETCH(QString, how);
        GridEditWindow w(std::make_unique<masterdata::CodeNameService>(*db_, units()), unitForm());
        prepare(w);
        QCOMPARE(w.grid()->model()->rowCount(), 1); // the new-row line

        // Typing the code marks the line changed without storing it, so rowCount stays 0 until the
        // name is posted in one of the three ways.
        QVERIFY(w.setCell(0, "VAHEDSCODE", "12"));
        QVERIFY(w.isRowChanged(0));
        QCOMPARE(w.rowCount(), 0);
        QVERIFY(typeAndPost(w, 0, "VAHEDSNAME", "Payroll", how));
        QCOMPARE(w.rowCount(), 1);
        QVERIFY(!w.isRowChanged(0));
        // Posting gives the row its key VAHEDSID; the query checks that the name and the code
        // typed earlier both reached that one row.
        const QVariant key = w.rowRecord(0).value("VAHEDSID");
        QVERIFY(!key.isNull());
        QCOMPARE(value("SELECT VAHEDSNAME FROM IOVAHEDS WHERE VAHEDSID = ? AND VAHEDSCODE = '12'", {key}),
            QVariant("Payroll"));

        // The stored row edited in place keeps its key.
        QVERIFY(typeAndPost(w, 0, "VAHEDSNAME", "Stores", how));
        QCOMPARE(w.rowCount(), 1);
        QCOMPARE(w.rowRecord(0).value("VAHEDSID"), key);
        QCOMPARE(value("SELECT VAHEDSNAME FROM IOVAHEDS WHERE VAHEDSID = ?", {key}), QVariant("Stores"));
        // A second row here would mean the edit was stored as an insert.
        QCOMPARE(count("IOVAHEDS"), 1);
    }

    void aRefusedRowKeepsWhatWasTypedAndTheCursor_data() { addEngineRows(); }
    void aRefusedRowKeepsWhatWasTypedAndTheCursor()
    {
        GridEditWindow w(std::make_unique<masterdata::CodeNameService>(*db_, units()), unitForm());
        prepare(w);
        QSignalSpy messages(&w, &GridEditWindow::messageShown);
        QVERIFY(w.setCell(0, "VAHEDSCODE", "77"));
        w.grid()->setCurrentIndex(w.grid()->model()->index(1, 0)); // off to the new-row line
        // Leaving tries to post the line; with the name missing, exactly one message built from
        // the list's title is shown and nothing is stored.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), units().title + " را وارد نماييد");
        // The cursor stays on the refused row with its typed code kept.
        QCOMPARE(w.currentRow(), 0);
        QCOMPARE(w.rowRecord(0).value("VAHEDSCODE").toString(), QString("77"));
        QCOMPARE(count("IOVAHEDS"), 0);
        QVERIFY(!w.setCell(1, "VAHEDSCODE", "78")); // no other row is edited meanwhile
        QCOMPARE(w.currentRow(), 0);

        // Completing the name lets the same row post, carrying the code typed before the refusal.
        QVERIFY(w.setCell(0, "VAHEDSNAME", "انبار"));
        QVERIFY(w.postRow());
        QCOMPARE(value("SELECT VAHEDSCODE FROM IOVAHEDS WHERE VAHEDSNAME = ?", {"انبار"}), QVariant("77"));
    }

    void anUndoingRefusalRestoresTheStoredValues_data() { addEngineRows(); }
    void anUndoingRefusalRestoresTheStoredValues()
    {
        addUnit("انبار");
        GridEditWindow w(std::make_unique<LockedUnitService>(*db_), unitForm());
        prepare(w);
        QSignalSpy messages(&w, &GridEditWindow::messageShown);
        // The locked name is refused, the stored name comes back and the row's changed mark
        // clears.
        QVERIFY(w.setCell(0, "VAHEDSNAME", "!انبار"));
        QVERIFY(!w.postRow());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(w.rowRecord(0).value("VAHEDSNAME").toString(), QString("انبار"));
        QVERIFY(!w.isRowChanged(0));

        // A refused new row goes.
        QVERIFY(w.setCell(1, "VAHEDSNAME", "!تازه"));
        // After the refused new line the model holds the stored row plus the new-row line, and the
        // table still holds only the unit added first.
        QVERIFY(!w.postRow());
        QCOMPARE(w.grid()->model()->rowCount(), 2);
        QCOMPARE(count("IOVAHEDS"), 1);
    }

    void theCurrentRowIsRemoved_data() { addEngineRows({"ctrl+delete", "action"}); }
    void theCurrentRowIsRemoved()
    {
        QFETCH(QString, how);
        addUnit("الف");
        addUnit("ب");
        GridEditWindow w(std::make_unique<masterdata::CodeNameService>(*db_, units()), unitForm());
        prepare(w);
        auto remove = [&] {
            if (how == "action")
                w.action("delete")->trigger();
            else
                QTest::keyClick(w.grid(), Qt::Key_Delete, Qt::ControlModifier);
        };
        // Removing the first row deletes it from the table as well, leaving only the second unit
        // in the window and in IOVAHEDS.
        w.grid()->setCurrentIndex(w.grid()->model()->index(0, 0));
        remove();
        QCOMPARE(w.rowCount(), 1);
        QCOMPARE(w.rowRecord(0).value("VAHEDSNAME").toString(), QString("ب"));
        QCOMPARE(value("SELECT VAHEDSNAME FROM IOVAHEDS"), QVariant("ب"));

        w.grid()->setCurrentIndex(w.grid()->model()->index(1, 0)); // the new-row line
        // The new-row line has no stored row, so removing there deletes nothing.
        remove();
        QCOMPARE(count("IOVAHEDS"), 1);
    }

    void aLookupCellStoresTheKeyAndShowsTheText_data() { addEngineRows(); }
    void aLookupCellStoresTheKeyAndShowsTheText()
    {
        for (const auto& [no, text] : {std::pair{7, "صبح"}, std::pair{9, "عصر"}})
            value("INSERT INTO IOSHIFTMASTER (SHIFT_NO, DESCRIPT) VALUES (?, ?)", {no, QString(text)});
        GridEditWindow w(std::make_unique<GroupService>(*db_), groupForm());
        prepare(w);
        QVERIFY(w.setCell(0, "GROUPSCODE", "g1"));
        QVERIFY(w.setCell(0, "GROUPSNAME", "توليد"));

        // Chosen by its text in the cell's list, then Enter.
        const QModelIndex shift = w.grid()->model()->index(0, w.columnOf("SHIFT_NO"));
        w.grid()->setCurrentIndex(shift);
        w.grid()->edit(shift);
        auto* box = openEditor<QComboBox>(w.grid());
        QVERIFY(box);
        // The list holds both inserted shifts and nothing more.
        QCOMPARE(box->count(), 2);
        box->setCurrentIndex(box->findText("عصر"));
        // Return commits the choice and posts the row, so 9 is stored and kept in the record while
        // the cell shows its description.
        QTest::keyClick(box, Qt::Key_Return);
        QCoreApplication::processEvents();

        QCOMPARE(value("SELECT SHIFT_NO FROM IOGROUPS WHERE GROUPSCODE = 'g1'").toInt(), 9);
        QCOMPARE(w.rowRecord(0).value("SHIFT_NO").toInt(), 9);
        QCOMPARE(shift.data().toString(), QString("عصر"));
        QVERIFY(!w.setCell(0, "SHIFT_NO", 8)); // not a shift
    }

    void aCellReadOnlyOnEditIsTypedOnlyInANewRow_data() { addEngineRows(); }
    void aCellReadOnlyOnEditIsTypedOnlyInANewRow()
    {
        GridEditWindow w(std::make_unique<GroupService>(*db_), groupForm());
        prepare(w);
        QAbstractItemModel* m = w.grid()->model();
        // While the row is new its code can change, g1 then g2, and only g2 is stored.
        QVERIFY(w.setCell(0, "GROUPSCODE", "g1"));
        QVERIFY(w.setCell(0, "GROUPSNAME", "اداري"));
        QVERIFY(w.setCell(0, "GROUPSCODE", "g2")); // still not stored
        QVERIFY(w.postRow());

        // After the post column 0, the GROUPSCODE field, is no longer editable and setCell on it
        // fails, while the name still edits and posts.
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!w.setCell(0, "GROUPSCODE", "g3"));
        QVERIFY(w.setCell(0, "GROUPSNAME", "مالي"));
        QVERIFY(w.postRow());
        QCOMPARE(value("SELECT GROUPSCODE FROM IOGROUPS"), QVariant("g2"));
        QVERIFY(m->flags(m->index(1, 0)) & Qt::ItemIsEditable); // the new-row line
    }

    void checkAndColourCellsStoreTheirValues_data() { addEngineRows(); }
    void checkAndColourCellsStoreTheirValues()
    {
        GridEditWindow w(std::make_unique<DayKindService>(*db_), dayKindForm());
        prepare(w);
        QAbstractItemModel* m = w.grid()->model();
        QVERIFY(!w.setCell(0, "DayKindID", "1x"));
        QCOMPARE(m->rowCount(), 1); // nothing taken
        QVERIFY(w.setCell(0, "DayKindID", "12"));
        QVERIFY(w.setCell(0, "DayKindText", "تعطيل رسمي"));
        QVERIFY(w.setCell(0, "Holiday", true));
        QVERIFY(w.setCell(0, "Color", QColor(Qt::red)));
        QVERIFY(w.postRow());
        // True is stored as 1, and red as 0x0000FF, red component in the lowest byte; the cell
        // shows the colour's name.
        QCOMPARE(value("SELECT Holiday FROM IODAYKINDS WHERE DayKindID = 12").toInt(), 1);
        QCOMPARE(value("SELECT Color FROM IODAYKINDS WHERE DayKindID = 12").toInt(), 0x0000FF);
        QCOMPARE(m->index(0, w.columnOf("Color")).data().toString(), QString("قرمز"));

        // Space toggles the check box, Enter stores the row.
        w.grid()->setCurrentIndex(m->index(0, w.columnOf("Holiday")));
        QTest::keyClick(w.grid(), Qt::Key_Space);
        // The toggle shows in the model's check state at once, before anything is stored.
        QCOMPARE(m->index(0, w.columnOf("Holiday")).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QTest::keyClick(w.grid(), Qt::Key_Return);
        QVERIFY(!w.isRowChanged(0));
        // Holiday was stored as 1 above, so 0 here shows the Return posted the toggled value.
        QCOMPARE(value("SELECT Holiday FROM IODAYKINDS WHERE DayKindID = 12").toInt(), 0);
    }
};

QTEST_MAIN(GridEditTest)

#include "grid_edit_test.moc"

// The portal over HTTP on both engines: the permission of every seeded
// address through the role, signing in, forms' tokens, session expiry, the
// limit on sign-in attempts, and an employee kept to their own month.

#include "chromium.h"
#include "portal_harness.h"
#include "support/test_database.h"

#include "calendar/jalali_day_number.h"
#include "db/database.h"
#include "db/users.h"
#include "masterdata/organisation_settings.h"
#include "payroll/payroll_sample.h"
#include "portal/accounts.h"
#include "portal/roles.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace qelvan {
namespace {

using testing::HttpClient;
using testing::PortalHarness;
using testing::Reply;

// The password of every seeded employee except newbie.
constexpr const char* kPassword = "secret-pass-1";
// Stored as the portal's default password; newbie's row holds the value read back through
// PortalDefaultPassword.
constexpr const char* kDefault = "default-pass-1";

struct Person {
    const char* code;
    const char* first;
    const char* last;
    const char* user;
    // Goes into IsActive; 0 makes the sign-in fail.
    int active;
    // A leaving date, or nullptr for an employee who has not left; one who has left cannot sign
    // in.
    const char* left;
};

class PortalTest : public testing::EngineTest {
protected:
    // Order matters: the database is seeded through db_ first and the harness starts last, so the
    // server opens its own connection onto finished data.
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        db_ = std::make_unique<db::Database>(scratch().open());
        masterdata::SetPortalDefaultPassword(*db_, kDefault);
        // Group 1 must exist because every person below is inserted with GROUPSID 1.
        exec("INSERT INTO IOGROUPS (GROUPSCODE, GROUPSNAME) VALUES ('1', 'اداري')");
        const QString hash = db::HashPassword(kPassword);
        const Person people[] = {{"00000101", "علي", "رضايي", "ali", 1, nullptr},
            {"00000102", "مريم", "کريمي", "maryam", 1, nullptr},
            {"00000103", "رضا", "قديمي", "old", 0, nullptr},
            {"00000104", "سارا", "رفته", "gone", 1, "1403/01/15"},
            {"00000105", "نيما", "تازه", "newbie", 1, nullptr},
            {"00000106", "مينا", "آزمون", "matrix", 1, nullptr}};
        for (const Person& p : people) {
            QSqlQuery q
                = db_->prepare("INSERT INTO IOPERSONELS (PERSONELSCODE, PERSONELSFIRSTNAME, "
                               "PERSONELSLASTNAMES, Username, Password, IsActive, PERSONELSTARIKHTARK, "
                               "GROUPSID, PERSONELSTARIKHESTEKHDAM) VALUES (?, ?, ?, ?, ?, ?, ?, 1, "
                               "'1400/01/01')");
            q.addBindValue(p.code);
            q.addBindValue(QString::fromUtf8(p.first));
            q.addBindValue(QString::fromUtf8(p.last));
            q.addBindValue(p.user);
            // newbie gets the stored default password so that sign-in sends them to change it;
            // everyone else gets the hash of kPassword.
            q.addBindValue(QString(p.user) == "newbie" ? masterdata::PortalDefaultPassword(*db_) : hash);
            q.addBindValue(p.active);
            // A typed null string keeps PERSONELSTARIKHTARK NULL for those still employed.
            q.addBindValue(p.left ? QVariant(p.left) : QVariant(QMetaType(QMetaType::QString)));
            db::Database::run(q);
        }
        // Report days 1 to 3 of month 7 of 1403 for the first two employees; the employee with
        // code 00000106 has a punch but no report day.
        for (const char* code : {"00000101", "00000102"})
            for (int day = 1; day <= 3; ++day)
                addDay(code, day);
        // These punch times are the markers the tests look for on pages: 07:55 for ali, 09:41 for
        // maryam and 08:12 for matrix.
        addPunch("00000101", 1, "07:55");
        addPunch("00000102", 2, "09:41");
        addPunch("00000106", 3, "08:12");
        payroll::AddSamplePayroll(*db_);
        harness_ = std::make_unique<PortalHarness>(scratch().connectionString());
    }

    void TearDown() override
    {
        harness_.reset();
        db_.reset();
        EngineTest::TearDown();
    }

    void exec(const QString& sql) { db_->exec(sql); }
    // Returns 0 when no employee has the code.
    int id(const char* code)
    {
        QSqlQuery q = db_->prepare("SELECT PERSONELSID FROM IOPERSONELS WHERE PERSONELSCODE = ?");
        q.addBindValue(code);
        db::Database::run(q);
        return q.next() ? q.value(0).toInt() : 0;
    }
    void addDay(const char* code, int day)
    {
        // Days 1 to 3 of that month are valid, so the encoded day is dereferenced directly.
        const int32_t number = *EncodeJalaliDay(1403, 7, day);
        QSqlQuery q
            = db_->prepare("INSERT INTO IOFILEREPORT (PersonID, CardNo, FullName, MDate, Date, Day, In1, "
                           "Out1, Working, IsGhayeb, DayType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)");
        // Dates are fractional days, so 8.0 / 24 is eight hours: in at 08:00, out at 16:00 and
        // Working of eight hours.
        const double date = DayNumberToDateTime(number);
        q.addBindValue(id(code));
        q.addBindValue(code);
        q.addBindValue(QString("person %1").arg(code));
        q.addBindValue(db_->dateTimeParam(date));
        q.addBindValue(QString::fromStdString(DayNumberToJalali(number)));
        q.addBindValue(QString("day"));
        q.addBindValue(db_->dateTimeParam(date + 8.0 / 24));
        q.addBindValue(db_->dateTimeParam(date + 16.0 / 24));
        q.addBindValue(db_->dateTimeParam(8.0 / 24));
        db::Database::run(q);
    }
    void addPunch(const char* code, int day, const char* time)
    {
        const int32_t number = *EncodeJalaliDay(1403, 7, day);
        QSqlQuery q
            = db_->prepare("INSERT INTO IOFILERECORD (CARDNO, IOMDATE, IOSDATE, IOTIME) VALUES (?, ?, ?, ?)");
        q.addBindValue(code);
        q.addBindValue(db_->dateTimeParam(DayNumberToDateTime(number)));
        q.addBindValue(QString::fromStdString(DayNumberToJalali(number)));
        q.addBindValue(time);
        db::Database::run(q);
    }
    // Saves a role with the given title and permission ids and returns its new id.
    qint64 role(const QString& title, QSet<qint64> permissions)
    {
        portal::Role r;
        r.title = title;
        r.permissions = std::move(permissions);
        return portal::SaveRole(*db_, r);
    }
    void giveRole(const char* code, qint64 roleId) { portal::SetEmployeeRole(*db_, code, roleId); }
    // Signs in with kPassword and expects the 303 redirect; the client is returned with the
    // session cookie in its jar.
    HttpClient signedIn(const char* user)
    {
        HttpClient client(harness_->port());
        const Reply r = client.signIn(user, kPassword);
        EXPECT_EQ(r.status, 303) << user << r.text().toStdString();
        return client;
    }

    std::unique_ptr<db::Database> db_;
    std::unique_ptr<PortalHarness> harness_;
};

// Each seeded permission, granted alone and withheld from a role that has all
// the others; the role is changed between requests, so each request checks it.
TEST_P(PortalTest, EverySeededPermissionGuardsItsAddress)
{
    // The seeded permissions are ids 1 to 15, the same set the cases below cover one by one.
    const QList<portal::Permission> permissions = portal::LoadPermissions(*db_);
    ASSERT_EQ(permissions.size(), 15);
    QSet<qint64> all;
    for (const portal::Permission& p : permissions)
        all.insert(p.id);
    // An empty role that serves as the target of the update and delete pages.
    const qint64 spare = role("نمونه", {});
    struct Case {
        qint64 permission;
        const char* method;
        QString path;
        int allowed; // status when granted
        const char* shows; // text the granted page has
    };
    const QString own = QString("/dbo/Report1/_Report?month=1403/07");
    // Permission 1 answers with a redirect; the own-month page shows matrix's punch 08:12, the
    // slip is a PDF, and the two report lists also answer as CSV.
    const QList<Case> cases{
        {1, "GET", "/General/Home/Index", 303, ""},
        {2, "GET", "/General/Home/_Default", 200, "خوش آمديد"},
        {4, "GET", "/General/Role/_Index", 200, "سطح دسترسي"},
        {5, "GET", "/General/Role/_List", 200, "نمونه"},
        {6, "GET", "/General/Role/_Create", 200, "سطح دسترسي تازه"},
        {7, "GET", QString("/General/Role/_Update?id=%1").arg(spare), 200, "ويرايش سطح دسترسي"},
        {8, "GET", QString("/General/Role/_Delete?id=%1").arg(spare), 200, "حذف شود؟"},
        {10, "GET", own, 200, "08:12"},
        {10, "GET", "/dbo/Report1/_Report/Slip?month=1403/07", 200, "%PDF"},
        {11, "GET", "/dbo/Report1/_Index?date=1403/07/02", 200, "حاضرين"},
        {12, "GET", "/dbo/Report1/_PersonelReport?from=1403/07/01&to=1403/07/30", 200, "00000102"},
        {12, "GET", "/dbo/Report1/_PersonelReport?from=1403/07/01&to=1403/07/30&format=csv", 200, "00000101"},
        {13, "GET", "/dbo/Report1/_EnOutReport?from=1403/07/01&to=1403/07/30", 200, "09:41"},
        {13, "GET", "/dbo/Report1/_EnOutReport?from=1403/07/01&to=1403/07/30&format=csv", 200, "09:41"},
        {14, "GET", "/dbo/Report1/_DeviceReport", 200, "دستگاه"},
        // Headings without a page show in the menu only when granted.
        {3, "MENU", "تنظيمات", 0, ""},
        {9, "MENU", "گزارش", 0, ""},
        {15, "MENU", "ارتباط با دستگاه", 0, ""},
    };
    // A single session is used throughout, so each role change must take effect on the next
    // request without signing in again.
    HttpClient client = signedIn("matrix");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Titles carry the permission and path, so no two saved roles share a title, which the
        // portal refuses.
        const qint64 with = role(QString("با %1 %2").arg(c.permission).arg(c.path), {c.permission});
        QSet<qint64> others = all;
        others.remove(c.permission);
        const qint64 without = role(QString("بي %1 %2").arg(c.permission).arg(c.path), others);
        if (QString(c.method) == "MENU") {
            const QString menu = "<span class=\"heading\">" + c.path + "</span>";
            giveRole("00000106", with);
            // The heading span is present in the menu under the granting role and absent under the
            // role that has every other permission.
            EXPECT_TRUE(client.get("/Account/ChangePassword").text().contains(menu));
            giveRole("00000106", without);
            EXPECT_FALSE(client.get("/Account/ChangePassword").text().contains(menu));
            continue;
        }
        giveRole("00000106", with);
        const Reply granted = client.get(c.path);
        EXPECT_EQ(granted.status, c.allowed);
        EXPECT_TRUE(granted.body.contains(c.shows))
            << granted.text().mid(granted.text().indexOf("<main>")).toStdString();
        giveRole("00000106", without);
        const Reply refused = client.get(c.path);
        // Without its permission each address answers 403 with the refusal message, even though
        // every other permission is held.
        EXPECT_EQ(refused.status, 403);
        EXPECT_TRUE(refused.text().contains("سطح دسترسي شما اين صفحه را باز نمي کند"));
    }

    // The forms' posts are guarded as their pages: nothing changes without the permission.
    auto count = [&](const QString& sql) {
        QSqlQuery q = db_->prepare(sql);
        db::Database::run(q);
        return q.next() ? q.value(0).toInt() : -1;
    };
    // The viewer has everything but 6, 7 and 8, the create, update and delete permissions of the
    // role pages.
    const qint64 viewer = role("بيننده", all - QSet<qint64>{6, 7, 8});
    const qint64 editor = role("ويرايشگر", all);
    giveRole("00000106", viewer);
    // This one token serves every later post of the session.
    QString csrf = client.get("/General/Role/_Index").csrf();
    EXPECT_EQ(client.post("/General/Role/_Create", {{"csrf", csrf}, {"title", "تازه"}}).status, 403);
    EXPECT_EQ(
        client.post("/General/Role/_Update", {{"csrf", csrf}, {"id", QString::number(spare)}, {"title", "x"}})
            .status,
        403);
    EXPECT_EQ(
        client.post("/General/Role/_Delete", {{"csrf", csrf}, {"id", QString::number(spare)}}).status, 403);
    // The refused posts changed nothing: no new titles, and the spare role still exists.
    EXPECT_EQ(count("SELECT COUNT(*) FROM General.Roles WHERE Title IN ('تازه', 'x')"), 0);
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM General.Roles WHERE Id = %1").arg(spare)), 1);

    giveRole("00000106", editor);
    // The permission field repeats once for each granted permission; success redirects with 303.
    EXPECT_EQ(client
                  .post("/General/Role/_Create",
                      {{"csrf", csrf}, {"title", "تازه"}, {"active", "1"}, {"permission", "10"},
                          {"permission", "11"}})
                  .status,
        303);
    // count reads the new role's Id from the first column.
    const qint64 made = count("SELECT Id FROM General.Roles WHERE Title = 'تازه'");
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM General.RolePermissions WHERE RoleId = %1").arg(made)), 2);
    EXPECT_EQ(client
                  .post("/General/Role/_Update",
                      {{"csrf", csrf}, {"id", QString::number(made)}, {"title", "تازه"}, {"permission", "2"}})
                  .status,
        303);
    // After the update only permission 2 is left, so the only row reads 2, and with no active
    // field the role becomes inactive.
    EXPECT_EQ(
        count(QString("SELECT PermissionId FROM General.RolePermissions WHERE RoleId = %1").arg(made)), 2);
    EXPECT_EQ(count(QString("SELECT IsActive FROM General.Roles WHERE Id = %1").arg(made)), 0);
    // A role an employee holds stays; a free one goes with its grants.
    const Reply inUse
        = client.post("/General/Role/_Delete", {{"csrf", csrf}, {"id", QString::number(editor)}});
    // The editor role is held by employee 00000106 and is refused with 400.
    EXPECT_EQ(inUse.status, 400);
    EXPECT_TRUE(inUse.text().contains("حذف نمي شود"));
    EXPECT_EQ(
        client.post("/General/Role/_Delete", {{"csrf", csrf}, {"id", QString::number(made)}}).status, 303);
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM General.RolePermissions WHERE RoleId = %1").arg(made)), 0);
    // A title already taken is refused with its message and the form kept.
    const Reply twice = client.post("/General/Role/_Create", {{"csrf", csrf}, {"title", "بيننده"}});
    EXPECT_EQ(twice.status, 400);
    EXPECT_TRUE(twice.text().contains(portal::kDuplicateRoleTitleMessage));
}

TEST_P(PortalTest, SignInChecksNameActivityLeavingAndPassword)
{
    struct Case {
        const char* user;
        const char* password;
        int status;
        const char* message;
    };
    // Wrong password, unknown name, inactive, departed and empty password all get the same 401
    // message.
    const Case cases[] = {
        {"ali", kPassword, 303, ""},
        {"ALI", kPassword, 303, ""}, // names compare without case
        {"ali", "wrong-password", 401, portal::kWrongSignInMessage},
        {"nobody", kPassword, 401, portal::kWrongSignInMessage},
        {"old", kPassword, 401, portal::kWrongSignInMessage}, // not active
        {"gone", kPassword, 401, portal::kWrongSignInMessage}, // has left
        {"ali", "", 401, portal::kWrongSignInMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.password);
        HttpClient client(harness_->port());
        const Reply r = client.signIn(c.user, c.password);
        EXPECT_EQ(r.status, c.status);
        if (c.status == 303) {
            EXPECT_EQ(r.header("location"), "/General/Home/_Default");
            const QByteArray cookie = client.lastSetCookie();
            // The session cookie must be HttpOnly, SameSite=Strict, limited by Max-Age and scoped
            // to the whole site.
            for (const char* part : {"HttpOnly", "SameSite=Strict", "Max-Age=", "Path=/"})
                EXPECT_TRUE(cookie.contains(part)) << cookie.toStdString();
            // Signed in but holding no role yet, so the own-month report is refused.
            EXPECT_EQ(client.get("/dbo/Report1/_Report?month=1403/07").status, 403); // no role yet
        } else {
            EXPECT_TRUE(r.text().contains(c.message));
            // A failed sign-in leaves no session, so home redirects.
            EXPECT_EQ(client.get("/General/Home/_Default").status, 303);
        }
    }
    // A session of an employee made inactive ends at the next request.
    const qint64 reader = role("خواننده", {2, 10});
    giveRole("00000101", reader);
    HttpClient ali = signedIn("ali");
    EXPECT_EQ(ali.get("/General/Home/_Default").status, 200);
    // The change is made in the database directly, so the session check must read the employee's
    // state on every request.
    exec("UPDATE IOPERSONELS SET IsActive = 0 WHERE PERSONELSCODE = '00000101'");
    const Reply after = ali.get("/General/Home/_Default");
    EXPECT_EQ(after.status, 303);
    EXPECT_EQ(after.header("location"), "/Account/SignIn");
}

TEST_P(PortalTest, TheDefaultPasswordMustBeChangedFirst)
{
    giveRole("00000105", role("خواننده", {2, 10}));
    HttpClient client(harness_->port());
    const Reply signedIn = client.signIn("newbie", kDefault);
    EXPECT_EQ(signedIn.status, 303);
    // Signing in with the default password lands on the change form, and other pages redirect
    // there too.
    EXPECT_EQ(signedIn.header("location"), "/Account/ChangePassword");
    EXPECT_EQ(client.get("/dbo/Report1/_Report").header("location"), "/Account/ChangePassword");
    const QString csrf = client.get("/Account/ChangePassword").csrf();
    struct Change {
        const char* current;
        const char* fresh;
        const char* repeated;
        const char* message;
    };
    // Each refusal returns 400 with its own message: wrong current password, too short, the two
    // entries differ, or the same as the default.
    const Change refused[] = {
        {"not-it-at-all", "brand-new-pass", "brand-new-pass", portal::kWrongCurrentPasswordMessage},
        {kDefault, "short", "short", portal::kShortPasswordMessage},
        {kDefault, "brand-new-pass", "brand-new-pasz", portal::kPasswordsDifferMessage},
        {kDefault, kDefault, kDefault, portal::kSameAsDefaultMessage},
    };
    for (const Change& c : refused) {
        const Reply r = client.post("/Account/ChangePassword",
            {{"csrf", csrf}, {"current", c.current}, {"fresh", c.fresh}, {"repeated", c.repeated}});
        EXPECT_EQ(r.status, 400);
        EXPECT_TRUE(r.text().contains(c.message)) << c.message;
    }
    EXPECT_EQ(client
                  .post("/Account/ChangePassword",
                      {{"csrf", csrf}, {"current", kDefault}, {"fresh", "brand-new-pass"},
                          {"repeated", "brand-new-pass"}})
                  .status,
        303);
    EXPECT_EQ(client.get("/dbo/Report1/_Report").status, 200);
    HttpClient again(harness_->port());
    // The new password now leads home directly.
    EXPECT_EQ(again.signIn("newbie", "brand-new-pass").header("location"), "/General/Home/_Default");
    // The default no longer signs newbie in.
    EXPECT_EQ(HttpClient(harness_->port()).signIn("newbie", kDefault).status, 401);
}

TEST_P(PortalTest, FormsWithoutTheirTokenAreRefused)
{
    // Every page permission except 3, 9 and 15, the menu-only headings.
    giveRole("00000101", role("همه", {1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}));
    // The sign-in form's own token.
    HttpClient stranger(harness_->port());
    // Even the sign-in post needs its form's token, and without it no session is made.
    const Reply noToken = stranger.post("/Account/SignIn", {{"username", "ali"}, {"password", kPassword}});
    EXPECT_EQ(noToken.status, 403);
    EXPECT_EQ(stranger.get("/General/Home/_Default").status, 303);

    HttpClient client = signedIn("ali");
    const QString csrf = client.get("/General/Role/_Create").csrf();
    // The token is 64 characters of the hex the csrf pattern matches.
    ASSERT_EQ(csrf.size(), 64);
    // An empty token, an all-zero one and the real one with its last character altered are each
    // refused for create and for sign-out alike.
    for (const QString& token : {QString(), QString("0").repeated(64), csrf.left(63) + "x"}) {
        EXPECT_EQ(client.post("/General/Role/_Create", {{"csrf", token}, {"title", "بي نشان"}}).status, 403);
        EXPECT_EQ(client.post("/Account/SignOut", {{"csrf", token}}).status, 403);
    }
    QSqlQuery q = db_->prepare("SELECT COUNT(*) FROM General.Roles WHERE Title = 'بي نشان'");
    db::Database::run(q);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_EQ(client.get("/General/Home/_Default").status, 200); // still signed in
    EXPECT_EQ(client.post("/Account/SignOut", {{"csrf", csrf}}).status, 303);
    EXPECT_EQ(client.get("/General/Home/_Default").status, 303);
}

TEST_P(PortalTest, SessionsEndAfterIdleTimeAndAfterTheirLongestLife)
{
    giveRole("00000101", role("خواننده", {2, 10}));
    HttpClient idle = signedIn("ali");
    // A request after 19 idle minutes passes; the next comes 21 minutes later and is sent back to
    // sign in, so the idle limit lies between them.
    harness_->clock().advanceMinutes(19);
    EXPECT_EQ(idle.get("/dbo/Report1/_Report").status, 200);
    harness_->clock().advanceMinutes(21);
    const Reply expired = idle.get("/dbo/Report1/_Report");
    EXPECT_EQ(expired.status, 303);
    EXPECT_EQ(expired.header("location"), "/Account/SignIn");

    HttpClient busy = signedIn("ali");
    // Requests every 15 minutes keep the session from going idle; the last successful one comes at
    // 465 minutes and the one at 481 minutes fails, so the session's longest life ends between the
    // two.
    for (int hour = 0; hour < 8; ++hour) {
        EXPECT_EQ(busy.get("/General/Home/_Default").status, 200);
        harness_->clock().advanceMinutes(15);
        EXPECT_EQ(busy.get("/General/Home/_Default").status, 200);
        harness_->clock().advanceMinutes(15);
        EXPECT_EQ(busy.get("/General/Home/_Default").status, 200);
        harness_->clock().advanceMinutes(15);
        EXPECT_EQ(busy.get("/General/Home/_Default").status, 200);
        harness_->clock().advanceMinutes(15);
    }
    harness_->clock().advanceMinutes(1);
    EXPECT_EQ(busy.get("/General/Home/_Default").status, 303);
}

TEST_P(PortalTest, SignInAttemptsAreLimitedPerUserAndPerAddress)
{
    // Per user: five failures, then even the right password waits.
    HttpClient client(harness_->port(), "198.51.100.7");
    // Five wrong passwords for one name, then the right one is refused with 429 and a wait in
    // minutes.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(client.signIn("ali", "wrong-password").status, 401);
    const Reply locked = client.signIn("ali", kPassword);
    EXPECT_EQ(locked.status, 429);
    EXPECT_TRUE(locked.text().contains("دقيقه ديگر"));
    // Another name from another client still signs in, so the lock is per user.
    EXPECT_EQ(HttpClient(harness_->port()).signIn("maryam", kPassword).status, 303); // others go on
    // After 16 minutes the lock has lifted.
    harness_->clock().advanceMinutes(16);
    EXPECT_EQ(client.signIn("ali", kPassword).status, 303);

    // Per address: twenty failures over many names; X-Forwarded-For is not
    // trusted without a proxy, so all come from 127.0.0.1.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(
            HttpClient(harness_->port(), QByteArray::number(i)).signIn(QString("guess%1").arg(i), "x").status,
            401);
    // After twenty failures from one address, even a correct sign-in from it is refused.
    EXPECT_EQ(HttpClient(harness_->port()).signIn("maryam", kPassword).status, 429);
}

TEST_P(PortalTest, AnEmployeeReadsOnlyTheirOwnMonth)
{
    // Permissions 2 and 10 only: home and the own month.
    const qint64 own = role("کارمند", {2, 10});
    giveRole("00000101", own);
    const QString other = QString::number(id("00000102"));
    HttpClient ali = signedIn("ali");
    const Reply mine = ali.get("/dbo/Report1/_Report?month=1403/07");
    EXPECT_EQ(mine.status, 200);
    EXPECT_TRUE(mine.text().contains("علي رضايي"));
    EXPECT_TRUE(mine.text().contains("07:55"));
    // Only ali's punch shows, never maryam's.
    EXPECT_FALSE(mine.text().contains("09:41"));
    // Naming one's own id explicitly is allowed.
    EXPECT_EQ(
        ali.get("/dbo/Report1/_Report?month=1403/07&person=" + QString::number(id("00000101"))).status, 200);
    // Another's id, for the page or the slip, id 0, a negative id and an id with trailing letters
    // are all refused, and none leaks a name, a punch or a PDF.
    for (const QString& path : {"/dbo/Report1/_Report?month=1403/07&person=" + other,
             "/dbo/Report1/_Report/Slip?month=1403/07&person=" + other,
             QString("/dbo/Report1/_Report?person=0"), QString("/dbo/Report1/_Report?person=-1"),
             QString("/dbo/Report1/_Report?person=" + other + "abc")}) {
        SCOPED_TRACE(path.toStdString());
        const Reply r = ali.get(path);
        EXPECT_EQ(r.status, 403);
        EXPECT_FALSE(r.text().contains("مريم"));
        EXPECT_FALSE(r.text().contains("09:41"));
        EXPECT_FALSE(r.body.startsWith("%PDF"));
    }
    // Those who may see everybody's report may open another's month.
    giveRole("00000101", role("مدير", {2, 10, 12}));
    const Reply theirs = ali.get("/dbo/Report1/_Report?month=1403/07&person=" + other);
    EXPECT_EQ(theirs.status, 200);
    EXPECT_TRUE(theirs.text().contains("مريم کريمي"));
    EXPECT_TRUE(theirs.text().contains("09:41"));
}

TEST_P(PortalTest, NoPasswordOrTokenReachesTheLogOrAPage)
{
    giveRole("00000101", role("خواننده", {2, 10}));
    HttpClient client(harness_->port());
    // A failed sign-in then a successful one, so both passwords have passed through the log.
    client.signIn("ali", "typed-wrong-1");
    client.signIn("ali", kPassword);
    const QByteArray token = client.cookie();
    const Reply home = client.get("/General/Home/_Default");
    // The session token from the cookie never appears in a page.
    EXPECT_FALSE(home.body.contains(token));
    const QString hash = [&] {
        QSqlQuery q = db_->prepare("SELECT Password FROM IOPERSONELS WHERE PERSONELSCODE = '00000101'");
        db::Database::run(q);
        return q.next() ? q.value(0).toString() : QString();
    }();
    // The stored password is a hash, and the hash is itself among the strings no log line may
    // hold.
    EXPECT_TRUE(db::IsPasswordHash(hash));
    const QStringList log = harness_->logLines();
    EXPECT_FALSE(log.isEmpty());
    for (const QString& line : log)
        for (const QString& secret :
            {QString(kPassword), QString("typed-wrong-1"), QString::fromLatin1(token), hash})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    // Every page carries these three headers.
    for (const char* header : {"content-security-policy", "x-frame-options", "cache-control"})
        EXPECT_FALSE(home.header(header).isEmpty()) << header;
}

// A real browser signs in through the form and reads the own-month page.
TEST_P(PortalTest, ABrowserSignsInAndReadsTheOwnMonth)
{
    // Skipped, not failed, where the browser is not present.
    if (browser::Chromium::executable().isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    giveRole("00000101", role("کارمند", {2, 10}));
    browser::Chromium chromium;
    QString error;
    ASSERT_TRUE(chromium.start(&error)) << error.toStdString();
    const QString base = QString("http://127.0.0.1:%1").arg(harness_->port());
    chromium.navigate(base + "/dbo/Report1/_Report?month=1403/07");
    // An anonymous visit to the report is sent to the sign-in page.
    EXPECT_EQ(chromium.evaluate("location.pathname"), "/Account/SignIn");
    // Fills the name and password and submits the form, so the page's own hidden token goes along
    // with them.
    chromium.evaluateAndWait(QString("document.querySelector('[name=username]').value='ali';"
                                     "document.querySelector('[name=password]').value='%1';"
                                     "document.querySelector('.signin form').submit()")
                                 .arg(kPassword));
    EXPECT_EQ(chromium.evaluate("location.pathname"), "/General/Home/_Default");
    // The session cookie is out of the page's reach.
    EXPECT_EQ(chromium.evaluate("document.cookie"), "");
    chromium.navigate(base + "/dbo/Report1/_Report?month=1403/07");
    const QString page = chromium.evaluate("document.body.innerText");
    EXPECT_TRUE(page.contains("علي رضايي")) << page.toStdString();
    EXPECT_TRUE(page.contains("07:55"));
    // 1403/07/02 is one of ali's report days.
    EXPECT_TRUE(page.contains("1403/07/02"));
    EXPECT_EQ(chromium.evaluate("document.dir"), "rtl");
}

// Runs every PortalTest case once on each database engine.
QELVAN_INSTANTIATE_ENGINES(PortalTest);

} // namespace
} // namespace qelvan

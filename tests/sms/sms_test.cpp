/*
 * Tests the SMS work summary end to end: the message text built from a person's totals and the
 * config flags, the SendSms SOAP envelope, sending to a selection of people through loopback SOAP
 * servers, the command-line `sms` command, and the check for a plain-http address. Parameters and
 * Parameter parse a captured request body back into named values, so the tests check what the
 * server received rather than raw bytes. SmsSendingTest seeds five people over three days plus a
 * saved account. Its send() joins SendWorkSummaries to PostSendSms with a 5000 ms deadline. Every
 * fixture test runs once per database engine.
 */
#include "sms/soap_client.h"
#include "sms/work_summary.h"

#include "calendar/date_time_value.h"
#include "calendar/jalali_day_number.h"
#include "cli/cli_runner.h"
#include "db/database.h"
#include "sms/soap_server.h"
#include "support/test_database.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace qelvan::sms {
namespace {

using testing::EngineTest;
using testing::LoopbackSoapServer;

// Given to SendSmsEnvelope and SoapAction in these tests; Parameters expects the SendSms element
// in this namespace, and the loopback server's success reply uses the same literal.
const QString kNamespace = "http://example.test/sms/";

// The parameters of the SendSms element, by name, in the order sent.
std::vector<std::pair<QString, QString>> Parameters(const QByteArray& body)
{
    std::vector<std::pair<QString, QString>> out;
    QXmlStreamReader xml(body);
    // Once SendSms has started, every later start element counts as a parameter. readElementText
    // reads up to the matching end tag, so each value comes back as one decoded string, character
    // references included.
    bool inside = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("SendSms")) {
            inside = true;
            EXPECT_EQ(xml.namespaceUri().toString(), kNamespace);
        } else if (inside && xml.isStartElement()) {
            const QString name = xml.name().toString();
            out.emplace_back(name, xml.readElementText());
        }
    }
    // A malformed envelope fails the calling test, and the parser's message is shown.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

QString Parameter(const QByteArray& body, const QString& name)
{
    for (const auto& [n, v] : Parameters(body))
        if (n == name)
            return v;
    // A sentinel rather than an empty string, because an empty cBody or m_SchedulDate is a value
    // the tests expect.
    return "<missing>";
}

TEST(WorkSummaryText, LinesInOrderEachEndedByACarriageReturn)
{
    // Totals are in minutes: 4215 prints as 70:15, 61 as 01:01, and 600 as 10:00.
    reports::PersonTotals t;
    t.sumWorking = 4215;
    t.sumOverTime = 61;
    t.sumDelay = 0;
    t.sumMamoryat = 600;
    SmsConfig none;
    EXPECT_EQ(ComposeWorkSummary(none, t), ""); // all off: an empty message

    SmsConfig worked;
    worked.karkard = true;
    EXPECT_EQ(ComposeWorkSummary(worked, t), QString("کارکرد:  70:15\r"));

    SmsConfig full;
    full.title1 = "شرکت نمونه";
    full.footer2 = "پايان";
    full.karkard = full.ezafKol = full.kasrAv = full.mamoriat = true;
    // Title and footer each take a line of their own. The zero delay still prints its label, with
    // nothing after the colon. Every line ends in \r and none in \n.
    EXPECT_EQ(ComposeWorkSummary(full, t),
        QString("شرکت نمونه\rکارکرد:  70:15\rاض.کل:  01:01\rتاخير:\rماموريت:  10:00\rپايان\r"));
    EXPECT_FALSE(ComposeWorkSummary(full, t).contains('\n'));
}

TEST(SendSmsRequest, FourteenParametersInOrderInUtf8WithTheCarriageReturnsKept)
{
    SmsConfig account;
    account.userName = "user";
    account.password = "p<&>w";
    account.domain = "d.example";
    // The password carries <, & and >, so it only matches after parsing if the envelope escapes
    // it. The body's \r must reach cBody unchanged.
    const QByteArray body = SendSmsEnvelope(kNamespace, account, "0912", "سلام\rدوم\r");
    const auto params = Parameters(body);
    const QStringList expected = {"cUserName", "cPassword", "cBody", "cSmsnumber", "cGetid", "nCMessage",
        "nTypeSent", "m_SchedulDate", "cDomainname", "cFromNumber", "nSpeedsms", "nPeriodmin", "cstarttime",
        "cEndTime"};
    QStringList names, values;
    for (const auto& [n, v] : params) {
        names << n;
        values << v;
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(values,
        (QStringList{
            "user", "p<&>w", "سلام\rدوم\r", "0912", "0", "1", "1", "", "d.example", "", "0", "0", "", ""}));
    // The Persian text sits in the raw body as UTF-8 bytes, not as character references.
    EXPECT_TRUE(body.contains(QString("سلام").toUtf8()));
    // The SOAPAction value is the namespace followed directly by the method name.
    EXPECT_EQ(SoapAction(kNamespace, "SendSms"), "http://example.test/sms/SendSms");
}

// Five people, each with three days of work on 1403/07/01–03, plus an enabled account with only
// karkard switched on. Each test builds its own server.
class SmsSendingTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The engine is unavailable for this run, so nothing is seeded.
        if (IsSkipped())
            return;
        db_ = std::make_unique<db::Database>(scratch().open());
        // Dereferenced unchecked: the fixture relies on 1403/07/01 being a valid date.
        first_ = *EncodeJalaliDay(1403, 7, 1);
        // 1 and 5 are sent; 2 is refused by the service; 3 has left; 4 has no number.
        person(1, "09120000001", true, 1405);
        person(2, "09120000002", true, 100);
        person(3, "09120000003", false, 200);
        person(4, "", true, 300);
        person(5, "09120000005", true, 0);
        SmsConfig c;
        c.enabled = true;
        c.userName = "office";
        c.password = "s3cret-pass";
        c.domain = "example";
        c.karkard = true;
        SaveSmsConfig(*db_, c);
    }

    // Adds one person plus one IOFILEREPORT row for each of the three days. The card is the id
    // padded to eight digits, so 1 becomes 00000001. Working is stored as a fraction of a day, so
    // 1405 minutes is 1405/1440 ≈ 0.976, and three days total 4215 minutes.
    void person(int id, const QString& mobile, bool active, int workedPerDay)
    {
        QSqlQuery q = db_->prepare("INSERT INTO IOPERSONELS (PERSONELSID, PERSONELSCODE, PERSONELSFIRSTNAME, "
                                   "PERSONELSLASTNAMES, PERSONELSMOB, IsActive) VALUES (?, ?, ?, ?, ?, ?)");
        const QString card = QString("%1").arg(id, 8, 10, QChar('0'));
        for (const QVariant& v :
            QVariantList{id, card, "نام", QString("نفر %1").arg(id), mobile, active ? 1 : 0})
            q.addBindValue(v);
        db::Database::run(q);
        for (int day = 0; day < 3; ++day) {
            QSqlQuery r = db_->prepare("INSERT INTO IOFILEREPORT (PersonID, CardNo, FullName, MDate, "
                                       "Working) VALUES (?, ?, ?, ?, ?)");
            r.addBindValue(id);
            r.addBindValue(card);
            r.addBindValue(QString("نفر %1").arg(id));
            r.addBindValue(db_->dateTimeParam(DayNumberToDateTime(first_ + day)));
            r.addBindValue(db_->dateTimeParam(workedPerDay / 1440.0));
            db::Database::run(r);
        }
    }

    // The three seeded days, with an empty second argument.
    calc::WorkSelection selection() { return calc::ResolveSelection(*db_, {first_, first_ + 2}, {}); }

    SmsOutcome send(const SmsService& service)
    {
        // Reloaded on every call, so a test that changes the config with SaveSmsConfig changes
        // what the next send uses.
        const SmsConfig account = LoadSmsConfig(*db_);
        // The cancel flag, held false so that no run is cut short.
        const std::atomic<bool> never{false};
        return SendWorkSummaries(
            *db_, selection(),
            [&](const QString& number, const QString& message) {
                PostSendSms(service, account, number, message, 5000);
            },
            never);
    }

    std::unique_ptr<db::Database> db_;
    int32_t first_ = 0;
};

TEST_P(SmsSendingTest, AFaultForOnePersonDoesNotStopTheOthersAndIsReported)
{
    // Person 2's number gets a SOAP fault; the other numbers are accepted.
    LoopbackSoapServer server({"09120000002"});
    const SmsOutcome outcome = send({server.url(), kNamespace});
    // Persons 1 and 5 are sent. Person 3 (inactive) and person 4 (no number) are skipped. Person 2
    // fails, and the run still goes on to person 5.
    EXPECT_EQ(outcome.sent, 2);
    EXPECT_EQ(outcome.skipped, 2);
    EXPECT_EQ(outcome.failed, 1);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].personId, 2);
    EXPECT_EQ(outcome.failures[0].name, "نفر 2");
    EXPECT_TRUE(outcome.failures[0].reason.contains("شماره مسدود است"))
        << outcome.failures[0].reason.toStdString();
    EXPECT_TRUE(outcome.summaryText().contains("نفر 2"));

    const auto requests = server.requests();
    // Only the three people with an active record and a number produce a request; the skipped two
    // never reach the server.
    ASSERT_EQ(requests.size(), 3u);
    QStringList numbers;
    for (const testing::SoapRequest& r : requests) {
        numbers << Parameter(r.body, "cSmsnumber");
        // The path and the absolute request line come from the url() the server reports.
        EXPECT_TRUE(r.head.startsWith("POST /sms/service.asmx HTTP/1.1"));
        EXPECT_TRUE(r.head.contains("SOAPAction: \"http://example.test/sms/SendSms\""))
            << r.head.toStdString();
        EXPECT_TRUE(r.head.toLower().contains("content-type: text/xml; charset=utf-8"));
        EXPECT_EQ(Parameter(r.body, "cUserName"), "office");
        EXPECT_EQ(Parameter(r.body, "cDomainname"), "example");
    }
    // The one who left gets nothing; nor does the one without a number.
    EXPECT_EQ(numbers, (QStringList{"09120000001", "09120000002", "09120000005"}));
    // 3 × 1405 = 4,215 minutes: two spaces, 70:15, a carriage return.
    EXPECT_TRUE(requests[0].body.contains(QString("کارکرد:  70:15&#13;").toUtf8()));
    EXPECT_EQ(Parameter(requests[0].body, "cBody"), QString("کارکرد:  70:15\r"));
    // Person 5 worked 0 minutes per day: the label stays, with no time after it.
    EXPECT_EQ(Parameter(requests[2].body, "cBody"), QString("کارکرد:\r")); // a zero total
}

TEST_P(SmsSendingTest, AllFlagsOffStillSendsAnEmptyMessageAndSwitchedOffSendsNothing)
{
    LoopbackSoapServer server;
    SmsConfig c = LoadSmsConfig(*db_);
    c.karkard = false;
    SaveSmsConfig(*db_, c);
    EXPECT_EQ(send({server.url(), kNamespace}).sent, 3);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (const testing::SoapRequest& r : requests)
        EXPECT_EQ(Parameter(r.body, "cBody"), "");

    c.enabled = false;
    SaveSmsConfig(*db_, c);
    EXPECT_TRUE(send({server.url(), kNamespace}).switchedOff);
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_P(SmsSendingTest, AServiceThatDoesNotAnswerFailsEveryoneWithTheReason)
{
    quint16 closedPort = 0;
    {
        // The probe listens on a free port and closes when this scope ends, so the port most
        // likely refuses the later connections.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }
    // Each of the three people fails on its own, each with a reason.
    const SmsOutcome outcome = send({QString("http://127.0.0.1:%1/x").arg(closedPort), kNamespace});
    EXPECT_EQ(outcome.sent, 0);
    EXPECT_EQ(outcome.failed, 3);
    for (const SmsFailure& f : outcome.failures)
        EXPECT_FALSE(f.reason.isEmpty());
    EXPECT_EQ(send({"", kNamespace}).failed, 3); // no address set
}

TEST_P(SmsSendingTest, CommandLineDryRunPrintsMessagesNotThePasswordAndAFailureExitsOne)
{
    const QString db = scratch().connectionString();
    // Port 9 is never contacted, because a dry run sends nothing.
    const auto dry = testing::runCli({"--db", db, "sms", "--from", "1403/07/01", "--to", "1403/07/03",
        "--endpoint", "http://127.0.0.1:9/none", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err.toStdString();
    // Dry-run output is each number followed by its message on the next line. Inactive person 3 is
    // left out.
    EXPECT_TRUE(dry.out.contains("09120000001\nکارکرد:  70:15\n")) << dry.out.toStdString();
    EXPECT_FALSE(dry.out.contains("09120000003"));
    EXPECT_FALSE(dry.out.contains("s3cret-pass"));
    EXPECT_FALSE(dry.err.contains("s3cret-pass"));

    LoopbackSoapServer server({"09120000002"});
    const auto real = testing::runCli({"--db", db, "sms", "--from", "1403/07/01", "--to", "1403/07/03",
        "--endpoint", server.url(), "--namespace", kNamespace});
    // One failed person makes the command exit with status 1.
    EXPECT_EQ(real.status, 1);
    EXPECT_TRUE(real.err.contains(kSmsPlainHttp)) << real.err.toStdString(); // the address is http://
    EXPECT_FALSE(dry.err.contains(kSmsPlainHttp)); // nothing was sent
    // Sent 2, skipped 2, failed 1, the same counts as the library-level test. Each failure is
    // listed as name, id in parentheses, then the reason.
    EXPECT_TRUE(real.out.contains("ارسال شد: 2، رد شد: 2، ناموفق: 1")) << real.out.toStdString();
    EXPECT_TRUE(real.out.contains("نفر 2 (2): ")) << real.out.toStdString();
    EXPECT_FALSE(real.out.contains("s3cret-pass"));
    EXPECT_EQ(server.requests().size(), 3u);
}

// A service whose reply has no end, announces 600 MB or trickles in is cut
// off at the ceiling or the deadline, with a Persian reason for each person,
// and nobody counts as sent.
TEST_P(SmsSendingTest, RepliesWithoutEndOrTrickledInAreCutOffWithAPersianReason)
{
    using Mode = testing::MisbehavingSoapServer::Mode;
    // A 1 s deadline and a 64 KiB ceiling. The expected reasons take 64 for the ceiling and 1 for
    // the deadline, in seconds.
    constexpr int kDeadlineMs = 1000;
    constexpr qint64 kCeiling = 64 * 1024;
    struct Case {
        const char* name;
        Mode mode;
        QString reason;
    };
    // An endless reply and a 600 MB announcement both run into the ceiling. A drip of one byte
    // every 200 ms keeps a 1000-byte body unfinished past the deadline.
    const Case cases[] = {
        {"endless", Mode::Endless, QString(kSmsReplyTooLarge).arg(64)},
        {"announced as 600 MB", Mode::AnnouncedHuge, QString(kSmsReplyTooLarge).arg(64)},
        {"a byte every 200 ms", Mode::Drip, QString(kSmsTimedOut).arg(1)},
    };
    const SmsConfig account = LoadSmsConfig(*db_);
    const std::atomic<bool> never{false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MisbehavingSoapServer server(c.mode);
        const SmsService service{server.url(), kNamespace};
        QElapsedTimer took;
        took.start();
        const SmsOutcome outcome = SendWorkSummaries(
            *db_, selection(),
            [&](const QString& number, const QString& message) {
                PostSendSms(service, account, number, message, kDeadlineMs, kCeiling);
            },
            never);
        EXPECT_EQ(outcome.sent, 0);
        EXPECT_EQ(outcome.failed, 3);
        for (const SmsFailure& f : outcome.failures)
            EXPECT_EQ(f.reason, QString(kSmsSendFailed) + ": " + c.reason);
        // Three requests, each within its deadline and a little more.
        EXPECT_LT(took.elapsed(), 3 * kDeadlineMs + 3000);
        // The server sent well under 64 MiB, so the client stopped reading long before 600 MB.
        EXPECT_LT(server.bytesSent(), 64LL << 20);
    }
}

TEST(SmsEndpoint, AnAddressThePasswordWouldCrossInClearIsNamed)
{
    // Leading spaces and an upper-case scheme still count as plain http. https, an empty address
    // and an address with no scheme do not.
    const std::pair<const char*, bool> cases[] = {
        {"http://sms.example/service.asmx", true},
        {" HTTP://sms.example/x", true},
        {"https://sms.example/service.asmx", false},
        {"", false},
        {"sms.example", false},
    };
    for (const auto& [endpoint, plain] : cases)
        EXPECT_EQ(IsPlainHttp(endpoint), plain) << endpoint;
}

// Runs every SmsSendingTest once for each database engine the macro provides.
QELVAN_INSTANTIATE_ENGINES(SmsSendingTest);

} // namespace
} // namespace qelvan::sms

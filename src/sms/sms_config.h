#pragma once

#include <QString>

namespace qelvan::db {
class Database;
}

namespace qelvan::sms {

// The first row of SMSConfig: the provider account and what a work summary
// holds.
struct SmsConfig {
    bool enabled = false; // SMSEnable
    QString userName;
    QString password; // never shown, logged or printed
    QString domain;
    QString title1, title2, footer1, footer2;
    bool karkard = false; // SKarkard: worked time
    bool tatil = false; // STatil: holiday work
    bool ezafAv = false; // SEzafAv: overtime before the shift
    bool ezafAkh = false; // SEzafAkh: overtime after the shift
    bool ezafKol = false; // SEzafKol: total overtime
    bool kasrAv = false; // SKasrAv: lateness
    bool kasrAkh = false; // SKasrAkh: early leaving
    bool kasrKol = false; // SKasrKol: total shortfall
    bool morkhasi = false; // SMorkhasi: leave
    bool mamoriat = false; // SMamoriat: mission
};

// The first row; a default (sending off) when the table is empty.
SmsConfig LoadSmsConfig(db::Database& db);
// Writes the first row (making it when there is none), leaving its other
// columns as they are.
void SaveSmsConfig(db::Database& db, const SmsConfig& config);

// Where the provider's service answers: deployment settings of this
// workstation (QSettings "Nardis"/"Qelvan": SmsEndpoint, SmsNamespace).
struct SmsService {
    QString endpoint; // the service's address, not its description document
    QString xmlNamespace = "http://tempuri.org/";

    static SmsService load();
    void save() const;
};

} // namespace qelvan::sms

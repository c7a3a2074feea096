#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace qelvan::portal {

// Milliseconds on a clock that only moves forward; tests move it by hand.
using Clock = std::function<int64_t()>;
Clock SteadyClock();

// A random token of 32 bytes as 64 hexadecimal characters (libsodium).
QByteArray RandomToken();
// Equal texts in a time that does not depend on where they differ.
bool SameToken(const QByteArray& a, const QByteArray& b);

struct Session {
    QByteArray token;
    QByteArray csrf; // every form of the session carries it
    int personId = 0; // 0 until signed in
    bool mustChangePassword = false;
    int64_t created = 0;
    int64_t lastSeen = 0;
};

struct SessionLimits {
    int64_t idleMs = 20 * 60 * 1000; // signed in, without a request
    int64_t absoluteMs = 8 * 60 * 60 * 1000; // signed in, at most
    int64_t anonymousMs = 15 * 60 * 1000; // the sign-in form's session
    int maxSessions = 100'000; // the oldest go first beyond this
};

// The sessions of the running server, kept in memory only: a restart signs
// everybody out. Not thread-safe: the server's thread alone uses it.
class SessionStore {
public:
    SessionStore(SessionLimits limits, Clock clock);

    // A session for the sign-in form.
    Session& startAnonymous();
    // The live session of a token, its last use now; none when unknown or
    // expired (an expired one is removed).
    Session* find(const QByteArray& token);
    // Signing in gets a new token: a token seen before signing in is never
    // the signed-in one.
    Session& signIn(const QByteArray& oldToken, int personId, bool mustChangePassword);
    void remove(const QByteArray& token);
    // Every session of a person (after a password change elsewhere).
    void removePerson(int personId, const QByteArray& except = {});
    int size() const { return static_cast<int>(sessions_.size()); }
    const SessionLimits& limits() const { return limits_; }
    int64_t now() const { return clock_(); }

private:
    bool expired(const Session& s, int64_t now) const;
    void makeRoom();
    Session& add(int personId);

    SessionLimits limits_;
    Clock clock_;
    QHash<QByteArray, Session> sessions_;
    int64_t lastSweep_ = 0;
};

// Failed sign-ins counted per user name and per address over a window;
// past the limit, further tries are refused without looking at the password
// until the window of the oldest failure has passed.
struct SignInLimits {
    int perUser = 5;
    int perAddress = 20;
    int64_t windowMs = 15 * 60 * 1000;
};

class SignInLimiter {
public:
    SignInLimiter(SignInLimits limits, Clock clock);
    // Milliseconds to wait before a try is allowed; 0 when allowed now.
    int64_t waitFor(const QString& user, const QString& address);
    void failed(const QString& user, const QString& address);
    void succeeded(const QString& user);

private:
    int64_t waitOf(QList<int64_t>& failures, int limit, int64_t now) const;

    SignInLimits limits_;
    Clock clock_;
    QHash<QString, QList<int64_t>> users_;
    QHash<QString, QList<int64_t>> addresses_;
};

} // namespace qelvan::portal

/*
 * Keeps the portal's sessions in memory and throttles failed sign-ins. SessionStore maps each
 * token to a Session; expired sessions go when find meets them, in a sweep at most once a minute,
 * or by eviction when the store is full. SignInLimiter keeps failure times per lower-cased user
 * name and per address and computes a wait from them. Both read time only through the injected
 * Clock.
 */
#include "portal/sessions.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace qelvan::portal {

Clock SteadyClock()
{
    // Milliseconds since steady_clock's epoch: only differences between two readings mean
    // anything.
    return [] {
        return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
    };
}

QByteArray RandomToken()
{
    // sodium_init may be called on each token; it fails only with a negative result.
    if (sodium_init() < 0)
        throw std::runtime_error("sodium_init failed");
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // 32 random bytes become 64 hexadecimal characters.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex();
}

bool SameToken(const QByteArray& a, const QByteArray& b)
{
    // Different lengths return at once, so only the length can show in the timing; two empty
    // tokens never match.
    return a.size() == b.size() && !a.isEmpty()
        && sodium_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

SessionStore::SessionStore(SessionLimits limits, Clock clock)
    : limits_(limits)
    , clock_(std::move(clock))
{
}

bool SessionStore::expired(const Session& s, int64_t now) const
{
    // A sign-in form's session expires by age alone; a signed-in one by idleness or total age.
    // With the defaults, a request every 10 minutes keeps a session alive until 8 hours after it
    // was made.
    if (s.personId == 0)
        return now - s.created > limits_.anonymousMs;
    return now - s.lastSeen > limits_.idleMs || now - s.created > limits_.absoluteMs;
}

void SessionStore::makeRoom()
{
    const int64_t now = clock_();
    // A sweep of the expired ones at most once a minute, or when full.
    if (now - lastSweep_ > 60'000 || size() >= limits_.maxSessions) {
        // lastSweep_ starts at 0, so the first call sweeps once the clock is past one minute.
        lastSweep_ = now;
        for (auto it = sessions_.begin(); it != sessions_.end();)
            it = expired(*it, now) ? sessions_.erase(it) : std::next(it);
    }
    while (size() >= limits_.maxSessions) {
        // Anonymous sessions go before signed-in ones, older before newer.
        auto oldest = sessions_.begin();
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
            if (std::pair(it->personId != 0, it->lastSeen)
                < std::pair(oldest->personId != 0, oldest->lastSeen))
                oldest = it;
        sessions_.erase(oldest);
    }
}

Session& SessionStore::add(int personId)
{
    makeRoom();
    Session s;
    s.token = RandomToken();
    s.csrf = RandomToken();
    s.personId = personId;
    s.created = s.lastSeen = clock_();
    // The reference points into the hash and stays valid only until the hash next changes.
    return *sessions_.insert(s.token, s);
}

Session& SessionStore::startAnonymous()
{
    return add(0);
}

Session* SessionStore::find(const QByteArray& token)
{
    if (token.isEmpty())
        return nullptr;
    const auto it = sessions_.find(token);
    if (it == sessions_.end())
        return nullptr;
    const int64_t now = clock_();
    if (expired(*it, now)) {
        sessions_.erase(it);
        return nullptr;
    }
    // Each successful lookup moves lastSeen, which extends the idle limit but never the absolute
    // one.
    it->lastSeen = now;
    return &*it;
}

Session& SessionStore::signIn(const QByteArray& oldToken, int personId, bool mustChangePassword)
{
    // The old token is dropped first, so a token handed out before signing in can never reach the
    // signed-in session.
    remove(oldToken);
    Session& s = add(personId);
    s.mustChangePassword = mustChangePassword;
    return s;
}

void SessionStore::remove(const QByteArray& token)
{
    sessions_.remove(token);
}

void SessionStore::removePerson(int personId, const QByteArray& except)
{
    // An empty except matches no token, because every token is 64 characters, so every session of
    // the person goes.
    for (auto it = sessions_.begin(); it != sessions_.end();)
        it = it->personId == personId && it->token != except ? sessions_.erase(it) : std::next(it);
}

SignInLimiter::SignInLimiter(SignInLimits limits, Clock clock)
    : limits_(limits)
    , clock_(std::move(clock))
{
}

int64_t SignInLimiter::waitOf(QList<int64_t>& failures, int limit, int64_t now) const
{
    // Failures are appended in clock order, so after pruning the list is oldest first.
    failures.erase(std::remove_if(failures.begin(), failures.end(),
                       [&](int64_t t) { return now - t >= limits_.windowMs; }),
        failures.end());
    if (failures.size() < limit)
        return 0;
    // Allowed again when enough of the failures have left the window.
    return failures[failures.size() - limit] + limits_.windowMs - now;
}

int64_t SignInLimiter::waitFor(const QString& user, const QString& address)
{
    const int64_t now = clock_();
    int64_t wait = 0;
    // The user name is lower-cased, as in failed and succeeded; the larger of the two waits wins.
    if (auto it = users_.find(user.toLower()); it != users_.end())
        wait = std::max(wait, waitOf(*it, limits_.perUser, now));
    if (auto it = addresses_.find(address); it != addresses_.end())
        wait = std::max(wait, waitOf(*it, limits_.perAddress, now));
    return wait;
}

void SignInLimiter::failed(const QString& user, const QString& address)
{
    const int64_t now = clock_();
    users_[user.toLower()].append(now);
    addresses_[address].append(now);
    // Forget the names and addresses whose failures have all aged out, so
    // that guessed names do not pile up.
    if (users_.size() + addresses_.size() > 100'000) {
        // last() is the newest failure, so an entry goes once even its newest has left the window.
        for (auto* map : {&users_, &addresses_})
            for (auto it = map->begin(); it != map->end();)
                it = (it->isEmpty() || now - it->last() >= limits_.windowMs) ? map->erase(it) : std::next(it);
    }
}

void SignInLimiter::succeeded(const QString& user)
{
    // Only the user's failures are cleared; the address keeps its count.
    users_.remove(user.toLower());
}

} // namespace qelvan::portal

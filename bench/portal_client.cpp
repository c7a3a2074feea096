// Many signed-in clients of the portal at once, each on its own keep-alive
// connection: requests per second, median and 99th-percentile latency per
// page. Plain POSIX sockets, so that the client costs little beside the server.
//
//   bench_portal_client --port P --clients N --seconds S [--think-ms T]
//       (--static PATH | --users FILE --password-file FILE PATH...)
// FILE holds one user name a line; client i signs in as line i and reads the
// PATHs in turn. With --think-ms a client waits between 0 and 2T ms (T on
// average) after each page, as a person reading it; without, it asks again at
// once and the figures are those of a saturated server.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Holds one keep-alive loopback connection. buffer keeps bytes received past the end of the last
// response, and cookie holds the session value last set by the server, which every later request
// sends.
struct Connection {
    int port = 0;
    int fd = -1;
    std::string cookie;
    std::string buffer;

    ~Connection() { close(); }
    // Closing twice is harmless because fd is reset to -1.
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // On a failed connect the socket is closed and fd returns to -1, so the next request tries
    // again from scratch.
    bool open()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close();
            return false;
        }
        // TCP_NODELAY sends each small request at once instead of holding it back under Nagle's
        // algorithm, which would add delay to the measured latency.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Bytes left from a previous socket cannot belong to this one.
        buffer.clear();
        return true;
    }
    // Status, and the body in `body`; 0 on a broken connection.
    int request(
        const std::string& method, const std::string& path, const std::string& form, std::string& body)
    {
        // A second attempt covers a keep-alive socket the server has already closed: the first
        // send or read fails, the socket is closed, and the second attempt reconnects. If both
        // attempts fail, the result is 0.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (fd < 0 && !open())
                return 0;
            std::string r = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            if (!cookie.empty())
                r += "Cookie: qelvan_session=" + cookie + "\r\n";
            if (method == "POST")
                r += "Content-Type: application/x-www-form-urlencoded\r\n";
            // Content-Length is always sent; it is 0 for a GET with an empty form.
            r += "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form;
            // MSG_NOSIGNAL turns writing to a closed peer into an error return instead of a
            // SIGPIPE that would end the process. A partial send also counts as failure.
            if (::send(fd, r.data(), r.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(r.size())) {
                close();
                continue;
            }
            const int status = read(body);
            if (status != 0)
                return status;
            close();
        }
        return 0;
    }
    // Reads until the header block ends, then until the whole body is in the buffer, and consumes
    // exactly one response. Anything after it stays in buffer for the next call. It returns 0 when
    // the peer closes first.
    int read(std::string& body)
    {
        size_t headEnd;
        char chunk[65536];
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return 0;
            buffer.append(chunk, static_cast<size_t>(n));
        }
        const std::string head = buffer.substr(0, headEnd);
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        // A response without Content-Length is taken to have an empty body.
        size_t length = 0;
        if (const size_t at = lower.find("content-length:"); at != std::string::npos)
            length = std::stoul(lower.substr(at + 15));
        // Lowercasing keeps offsets unchanged, so the match found in lower is cut from head with
        // its case intact. 27 is the length of the matched prefix, and 15 that of
        // "content-length:".
        if (const size_t at = lower.find("set-cookie: qelvan_session="); at != std::string::npos) {
            const size_t start = at + 27;
            cookie = head.substr(start, head.find(';', start) - start);
        }
        while (buffer.size() < headEnd + 4 + length) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return 0;
            buffer.append(chunk, static_cast<size_t>(n));
        }
        body = buffer.substr(headEnd + 4, length);
        buffer.erase(0, headEnd + 4 + length);
        if (lower.find("connection: close") != std::string::npos)
            close();
        // Offset 9 skips "HTTP/1.1 ", so "HTTP/1.1 303 See Other" gives 303.
        return std::atoi(head.c_str() + 9);
    }
};

// Percent-encodes every byte except letters, digits, '-', '_' and '.'. For example, a space
// becomes %20 and '@' becomes %40. hex has room for the three characters plus the terminator.
std::string encode(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.')
            out += static_cast<char>(c);
        else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Holds latencies of 200 responses only. Any other status, including 0 for a broken connection,
// counts as a failure.
struct Sample {
    std::vector<double> ms;
    long failures = 0;
};

} // namespace

int main(int argc, char** argv)
{
    int port = 8080;
    int clients = 200;
    double seconds = 20;
    int thinkMs = 0;
    std::string usersFile, passwordFile, staticPath;
    std::vector<std::string> paths;
    // Any argument that is not an option is taken as a page path.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        if (a == "--port")
            port = std::stoi(next());
        else if (a == "--clients")
            clients = std::stoi(next());
        else if (a == "--seconds")
            seconds = std::stod(next());
        else if (a == "--think-ms")
            thinkMs = std::stoi(next());
        else if (a == "--users")
            usersFile = next();
        else if (a == "--password-file")
            passwordFile = next();
        else if (a == "--static")
            staticPath = next();
        else
            paths.push_back(a);
    }
    std::vector<std::string> users;
    std::string password;
    // Sign-in mode needs at least one user line per client, a non-empty first password line, and
    // at least one path. Static mode skips sign-in and requests the one path.
    if (staticPath.empty()) {
        std::ifstream u(usersFile);
        for (std::string line; std::getline(u, line);)
            if (!line.empty())
                users.push_back(line);
        std::ifstream p(passwordFile);
        std::getline(p, password);
        if (static_cast<int>(users.size()) < clients || password.empty() || paths.empty()) {
            std::fprintf(stderr, "need %d users, a password and paths\n", clients);
            return 2;
        }
    } else
        paths = {staticPath};

    // Each thread writes only its own map, so no lock is needed. The maps are merged after every
    // thread has joined.
    std::vector<std::map<std::string, Sample>> results(static_cast<size_t>(clients));
    std::atomic<int> signedIn{0};
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Connection conn;
            conn.port = port;
            std::string body;
            if (staticPath.empty()) {
                // The sign-in page supplies the csrf token: 64 characters after the 19-character
                // attribute prefix, or empty when it is not found.
                conn.request("GET", "/Account/SignIn", "", body);
                const size_t at = body.find("name=\"csrf\" value=\"");
                const std::string csrf = at == std::string::npos ? "" : body.substr(at + 19, 64);
                const int status = conn.request("POST", "/Account/SignIn",
                    "csrf=" + csrf + "&username=" + encode(users[static_cast<size_t>(c)])
                        + "&password=" + encode(password),
                    body);
                // A client that fails to sign in is only reported. It still runs, and its non-200
                // replies count as failures.
                if (status != 303)
                    std::fprintf(stderr, "client %d could not sign in (%d)\n", c, status);
            }
            // A server that has run a while has built the pages it shares (the
            // day's dashboard); its first build is paid once, not measured.
            if (c == 0)
                for (const std::string& path : paths)
                    conn.request("GET", path, "", body);
            // Each client counts itself ready and then waits for go, so the measured window starts
            // only after every client has signed in.
            ++signedIn;
            while (!go)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Seeding with c + 1 gives each client different pauses that repeat from run to run.
            std::mt19937 random(static_cast<unsigned>(c) + 1);
            std::uniform_int_distribution<int> think(0, 2 * thinkMs);
            // Clients that think start spread over one pause.
            if (thinkMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(think(random) / 2));
            // Starting at n = c spreads clients over the paths. For example, with 3 paths, client
            // 4 starts on the second path.
            for (size_t n = static_cast<size_t>(c); !stop; ++n) {
                const std::string& path = paths[n % paths.size()];
                const auto start = Clock::now();
                const int status = conn.request("GET", path, "", body);
                // The latency includes any reconnect made inside request.
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                Sample& s = results[static_cast<size_t>(c)][path];
                if (status == 200)
                    s.ms.push_back(ms);
                else
                    ++s.failures;
                if (thinkMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(think(random)));
            }
        });
    }
    while (signedIn < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The clock starts when go is set, and the window ends when stop is set. Requests that finish
    // after stop are recorded but fall outside elapsed.
    const auto start = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (std::thread& t : threads)
        t.join();

    std::printf("%-45s %9s %9s %9s %9s %8s\n", "page", "requests", "req/s", "median_ms", "p99_ms", "failed");
    for (const std::string& path : paths) {
        std::vector<double> all;
        long failures = 0;
        for (auto& r : results) {
            // Indexing with [] creates an empty Sample for a client that never reached this path,
            // which adds nothing.
            Sample& s = r[path];
            all.insert(all.end(), s.ms.begin(), s.ms.end());
            failures += s.failures;
        }
        std::sort(all.begin(), all.end());
        auto at = [&](double q) {
            // Takes the element at index q × size, capped at the last one. For example, with 200
            // samples the median is index 100 and the 99th percentile index 198.
            return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(q * all.size()))];
        };
        // req/s counts successful requests only, divided by the measured window.
        std::printf("%-45s %9zu %9.0f %9.1f %9.1f %8ld\n", path.c_str(), all.size(), all.size() / elapsed,
            at(0.5), at(0.99), failures);
    }
    return 0;
}

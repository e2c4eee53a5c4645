#pragma once

#include "base/secret.h"
#include "base/stop.h"
#include "base/url.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <vector>

/// The blocking HTTP client. It speaks http and https only, obeys `https_proxy`, always verifies certificates, and
/// neither follows redirects nor decompresses. A stop request ends any wait at once, a name look-up included.
namespace base::http {

struct Error {
    enum class Kind {
        /// Name look-up, connection, TLS, a time-out or a broken answer.
        Transport,
        Cancelled,
        /// The body is, or is declared to be, longer than the limit.
        TooLarge,
    };

    Kind kind;
    /// Technical English text.
    std::string message;
};

template <class T>
using Result = std::expected<T, Error>;

struct Header {
    std::string name;
    std::string value;
};

struct Request {
    Url url;
    std::string method = "GET";
    std::vector<Header> headers;
    /// Sent as "Authorization: Bearer …".
    std::optional<Secret> bearer;
    std::optional<Secret> body;
    /// For the whole exchange, from connecting to the last byte of the body.
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
};

/// The status and the headers of an answer.
struct Head {
    int status = 0;
    std::vector<Header> headers;
    /// The length that the body is declared to have.
    std::optional<std::uint64_t> content_length;

    bool ok() const { return status >= 200 && status <= 299; }
    /// The first header of that name, in any case.
    std::optional<std::string_view> header(std::string_view name) const;
    /// The Location of a 301, 302, 303, 307 or 308; resolve it with `Url::join`.
    std::optional<std::string_view> redirect() const;
};

struct Response : Head {
    Secret body;
};

/// The certificates that HTTPS trusts. With neither a file nor text, it is whatever the TLS library was built to trust.
struct TrustStore {
    /// A file of PEM certificates.
    std::filesystem::path file;
    /// PEM certificates in memory, taken when there is no file.
    std::string pem;
};

struct Options {
    std::string user_agent;
    /// Includes the TLS handshake.
    std::chrono::milliseconds connect_timeout = std::chrono::seconds(10);
    /// Pass `platform::trust_store()`.
    TrustStore trust_store;
};

class Pool;
class Transfer;

/// An answer whose head has arrived and whose body is still to be read. Dropping it abandons the rest.
class Stream {
public:
    explicit Stream(std::unique_ptr<Transfer> transfer);
    Stream(Stream&&) noexcept;
    ~Stream();

    const Head& head() const;

    /// The next piece of the body, valid until the next call; empty at the end.
    Result<std::string_view> read();

    /// The rest of the body, which may be `limit` bytes long at most.
    Result<Secret> read_all(std::uint64_t limit);

private:
    std::unique_ptr<Transfer> transfer_;
};

/// Any number of threads may use a client at once. Copies share the connections that are kept open for reuse.
class Client {
public:
    explicit Client(Options options);

    /// Sends the request and waits for the head of the answer, whatever its status. `stop` also governs the reads.
    Result<Stream> open(Request request, base::StopToken stop) const;

    /// `open`, then the whole body of at most `limit` bytes.
    Result<Response> send(Request request, std::uint64_t limit, base::StopToken stop) const;

private:
    std::shared_ptr<Pool> pool_;
};

} // namespace base::http

#include "base/http.h"

#include "base/stop.h"
#include "base/text.h"
#include "base/try.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace base::http {
namespace {

struct Release {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
    void operator()(curl_slist* lines) const {
        for (const curl_slist* line = lines; line; line = line->next)
            OPENSSL_cleanse(line->data, std::strlen(line->data));
        curl_slist_free_all(lines);
    }
};

/// Carries one transfer at a time and keeps its connections, one to a host, for the next.
using Multi = std::unique_ptr<CURLM, Release>;

std::unexpected<Error> transport_error(std::string message) {
    return std::unexpected(Error{Error::Kind::Transport, std::move(message)});
}

} // namespace

class Pool {
public:
    explicit Pool(Options options) : options_(std::move(options)) {
        [[maybe_unused]] static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    }

    const Options& options() const { return options_; }

    Multi take() {
        const std::scoped_lock lock(mutex_);
        if (idle_.empty())
            return Multi(curl_multi_init());
        Multi multi = std::move(idle_.back());
        idle_.pop_back();
        return multi;
    }

    void give_back(Multi multi) {
        const std::scoped_lock lock(mutex_);
        if (multi && idle_.size() < max_idle)
            idle_.push_back(std::move(multi));
    }

private:
    static constexpr std::size_t max_idle = 4;

    const Options options_;
    std::mutex mutex_;
    std::vector<Multi> idle_;
};

/// One exchange. It advances only while its owner waits for the head or for a piece of the body.
class Transfer {
public:
    Transfer(std::shared_ptr<Pool> pool, Request request, base::StopToken stop)
        : pool_(std::move(pool)), request_(std::move(request)), stop_(std::move(stop)) {}

    ~Transfer() {
        curl_multi_remove_handle(multi_.get(), easy_);
        curl_easy_cleanup(easy_);
        pool_->give_back(std::move(multi_));
    }

    Result<void> start() {
        if (!multi_ || !easy_)
            return transport_error("out of memory");
        describe_connection();
        TRY(describe_request());
        if (refused_option_ != CURLE_OK)
            return transport_error(curl_easy_strerror(refused_option_));
        if (const CURLMcode code = curl_multi_add_handle(multi_.get(), easy_))
            return transport_error(curl_multi_strerror(code));

        TRY(run_until([&] { return head_complete_; }));
        if (!head_complete_)
            return failure();
        curl_off_t length = -1;
        curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length >= 0)
            head_.content_length = length;
        return {};
    }

    const Head& head() const { return head_; }

    Result<std::string_view> read() {
        if (handed_out_)
            received_.clear();
        handed_out_ = false;
        TRY(run_until([&] { return !received_.empty(); }));
        if (received_.empty() && outcome_ != CURLE_OK)
            return failure();
        handed_out_ = true;
        return received_.view();
    }

private:
    void set(CURLoption option, auto value) {
        if (const CURLcode code = curl_easy_setopt(easy_, option, value))
            refused_option_ = code;
    }

    void describe_connection() {
        const Options& options = pool_->options();
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_USERAGENT, options.user_agent.c_str());
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(request_.timeout.count()));
        set(CURLOPT_NOSIGNAL, 1L);
        // Without this, abandoning a transfer waits for the thread that is looking up its host.
        set(CURLOPT_QUICK_EXIT, 1L);
        set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        set(CURLOPT_ERRORBUFFER, error_text_.data());
        set(CURLOPT_HEADERFUNCTION, &Transfer::on_header);
        set(CURLOPT_HEADERDATA, this);
        set(CURLOPT_WRITEFUNCTION, &Transfer::on_body);
        set(CURLOPT_WRITEDATA, this);
        trust(options.trust_store);
        // Plain HTTP is for servers on this computer; a proxy must not get to read it.
        if (request_.url.scheme() == "http")
            set(CURLOPT_PROXY, "");
    }

    /// Once certificates are given, no file or folder that the TLS library was built to look in is read as well.
    void trust(const TrustStore& store) {
        if (!store.file.empty()) {
            set(CURLOPT_CAINFO, store.file.c_str());
        } else if (!store.pem.empty()) {
            // curl keeps a copy of its own, which overrides its built-in file.
            curl_blob certificates{
                .data = const_cast<char*>(store.pem.data()), .len = store.pem.size(), .flags = CURL_BLOB_COPY};
            set(CURLOPT_CAINFO_BLOB, &certificates);
        } else {
            return;
        }
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }

    Result<void> describe_request() {
        set(CURLOPT_URL, request_.url.text().c_str());
        set(CURLOPT_PATH_AS_IS, 1L);
        set(CURLOPT_CUSTOMREQUEST, request_.method.c_str());
        if (request_.body) {
            set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body->size()));
            set(CURLOPT_POSTFIELDS, request_.body->c_str());
            TRY(add_header("Expect:", ""));
        }
        for (const auto& [name, value] : request_.headers)
            TRY(add_header(name + ": ", value));
        if (request_.bearer)
            TRY(add_header("Authorization: Bearer ", request_.bearer->view()));
        set(CURLOPT_HTTPHEADER, header_lines_.get());
        return {};
    }

    Result<void> add_header(std::string_view start, std::string_view rest) {
        Secret line(start);
        line.append(rest);
        if (text::has_control(line.view()))
            return transport_error("invalid header value");
        curl_slist* lines = curl_slist_append(header_lines_.get(), line.c_str());
        if (!lines)
            return transport_error("out of memory");
        if (!header_lines_)
            header_lines_.reset(lines);
        return {};
    }

    /// Returns when `ready` holds or the transfer is over.
    Result<void> run_until(auto ready) {
        const base::StopCallback wake(stop_, [&] { curl_multi_wakeup(multi_.get()); });
        const auto done = [&] { return ready() || outcome_; };
        while (!stop_.stop_requested()) {
            if (done())
                return {};
            int count = 0;
            CURLMcode code = curl_multi_perform(multi_.get(), &count);
            if (const CURLMsg* message = curl_multi_info_read(multi_.get(), &count))
                outcome_ = message->data.result;
            if (code == CURLM_OK && !done())
                code = curl_multi_poll(multi_.get(), nullptr, 0, poll_ms, nullptr);
            if (code != CURLM_OK)
                return transport_error(curl_multi_strerror(code));
        }
        return std::unexpected(Error{Error::Kind::Cancelled, "cancelled"});
    }

    std::unexpected<Error> failure() const {
        if (outcome_ == CURLE_OK)
            return transport_error("incomplete answer");
        return transport_error(error_text_.front() ? error_text_.data() : curl_easy_strerror(*outcome_));
    }

    /// False when the head has grown beyond all reason.
    bool take_header(std::string_view line) {
        if (head_complete_)
            return true;
        if (text::trim(line).empty()) {
            long status = 0;
            curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
            head_.status = static_cast<int>(status);
            head_complete_ = status >= 200;
        } else if (line.starts_with("HTTP/")) {
            head_.headers.clear();
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            head_.headers.push_back(
                {std::string(line.substr(0, colon)), std::string(text::trim(line.substr(colon + 1)))});
        }
        head_bytes_ += line.size();
        return head_bytes_ <= max_head_bytes;
    }

    static std::size_t on_header(char* data, std::size_t, std::size_t size, void* transfer) {
        return static_cast<Transfer*>(transfer)->take_header({data, size}) ? size : 0;
    }

    static std::size_t on_body(char* data, std::size_t, std::size_t size, void* transfer) {
        static_cast<Transfer*>(transfer)->received_.append({data, size});
        return size;
    }

    static constexpr int poll_ms = 10'000;
    static constexpr std::size_t max_head_bytes = 256 * 1024;

    const std::shared_ptr<Pool> pool_;
    const Request request_;
    const base::StopToken stop_;

    Multi multi_ = pool_->take();
    CURL* const easy_ = curl_easy_init();
    std::unique_ptr<curl_slist, Release> header_lines_;
    CURLcode refused_option_ = CURLE_OK;
    std::array<char, CURL_ERROR_SIZE> error_text_{};

    Head head_;
    std::size_t head_bytes_ = 0;
    bool head_complete_ = false;
    Secret received_;
    bool handed_out_ = false;
    std::optional<CURLcode> outcome_;
};

std::optional<std::string_view> Head::header(std::string_view name) const {
    for (const auto& header : headers)
        if (text::equal_ignoring_ascii_case(header.name, name))
            return header.value;
    return std::nullopt;
}

std::optional<std::string_view> Head::redirect() const {
    const bool redirects = (status >= 301 && status <= 303) || status == 307 || status == 308;
    return redirects ? header("Location") : std::nullopt;
}

Stream::Stream(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
Stream::Stream(Stream&&) noexcept = default;
Stream::~Stream() = default;

const Head& Stream::head() const {
    return transfer_->head();
}

Result<std::string_view> Stream::read() {
    return transfer_->read();
}

Result<Secret> Stream::read_all(std::uint64_t limit) {
    const std::unexpected too_large(Error{Error::Kind::TooLarge, "the answer is too large"});
    if (head().content_length > limit)
        return too_large;
    Secret body;
    while (true) {
        const std::string_view piece = TRY(read());
        if (piece.empty())
            return body;
        if (piece.size() > limit - body.size())
            return too_large;
        body.append(piece);
    }
}

Client::Client(Options options) : pool_(std::make_shared<Pool>(std::move(options))) {}

Result<Stream> Client::open(Request request, base::StopToken stop) const {
    auto transfer = std::make_unique<Transfer>(pool_, std::move(request), std::move(stop));
    TRY(transfer->start());
    return Stream(std::move(transfer));
}

Result<Response> Client::send(Request request, std::uint64_t limit, base::StopToken stop) const {
    Stream stream = TRY(open(std::move(request), std::move(stop)));
    Secret body = TRY(stream.read_all(limit));
    return Response{stream.head(), std::move(body)};
}

} // namespace base::http

#include "news/feed.h"

#include "base/embedded.h"
#include "base/json_record.h"
#include "base/text.h"
#include "base/url.h"

namespace news {
namespace {

namespace text = base::text;

struct RemotePost {
    std::string date;
    std::string title;
    std::string body;
    std::string heading;
    std::string note;
    std::string note_heading;
    std::string url;

    static constexpr json::Record json_record{"Post"};
    static void json_fields(auto& self, auto& field) {
        field("date", self.date);
        field("title", self.title);
        field("body", self.body);
        field("heading", self.heading, json::Presence::Defaulted);
        field("note", self.note, json::Presence::Defaulted);
        field("note_heading", self.note_heading, json::Presence::Defaulted);
        field("url", self.url, json::Presence::Defaulted);
    }
};

struct RemoteFeed {
    std::vector<RemotePost> posts;

    static constexpr json::Record json_record{"Feed"};
    static void json_fields(auto& self, auto& field) { field("posts", self.posts); }
};

struct Limit {
    std::string_view key;
    std::string RemotePost::*field;
    /// In Unicode scalars.
    std::size_t length;
    bool breaks_lines;
};

constexpr Limit limits[] = {
    {"date", &RemotePost::date, 60, false},        {"title", &RemotePost::title, 160, false},
    {"heading", &RemotePost::heading, 120, false}, {"body", &RemotePost::body, 1600, true},
    {"note", &RemotePost::note, 800, true},        {"note_heading", &RemotePost::note_heading, 120, false},
};

bool is_line_break(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\u2028' || c == U'\u2029';
}

Result<void> check_text(std::string_view text, const Limit& limit, std::size_t number) {
    const std::u32string scalars = text::scalars(text);
    if (scalars.size() > limit.length)
        return invalid("Новость {}: «{}» длиннее {} символов", number, limit.key, limit.length);
    for (const char32_t c : scalars) {
        if (is_line_break(c) && !limit.breaks_lines)
            return invalid("Новость {}: в «{}» не может быть переноса строки", number, limit.key);
        if (!is_line_break(c) && c != U'\t' && text::is_control(c))
            return invalid("Новость {}: в «{}» есть управляющий символ", number, limit.key);
    }
    return {};
}

/// A line ends the same way wherever the text was written.
std::string with_line_feeds(std::string_view text) {
    return text::replace_all(text::replace_all(text, "\r\n", "\n"), "\r", "\n");
}

Result<Post> read_post(const RemotePost& remote, std::size_t number) {
    for (const Limit& limit : limits)
        TRY(check_text(remote.*limit.field, limit, number));
    const auto url = base::Url::parse(remote.url);
    return Post{.date = remote.date,
                .title = remote.title,
                .heading = remote.heading,
                .body = with_line_feeds(remote.body),
                .note = with_line_feeds(remote.note),
                .note_heading = remote.note_heading,
                .url = url && https_link(remote.url) ? url->text() : std::string()};
}

} // namespace

bool https_link(std::string_view link) {
    const auto url = base::Url::parse(link);
    return url && url->scheme() == "https" && !url->host().empty() && !url->has_credentials();
}

Result<std::vector<Post>> parse(std::string_view bytes) {
    if (bytes.size() > max_document_size)
        return invalid("Лента новостей больше {} КиБ", max_document_size >> 10);
    if (!text::is_utf8(bytes))
        return invalid("Лента новостей не в UTF-8");
    const auto feed = json::from_text<RemoteFeed>(bytes);
    if (!feed)
        return invalid("Лента новостей повреждена: {}", feed.error().message);
    if (feed->posts.size() > max_posts)
        return invalid("В ленте больше {} новостей", max_posts);

    std::vector<Post> posts;
    for (std::size_t index = 0; index < feed->posts.size(); ++index) {
        Post post = TRY(read_post(feed->posts[index], index + 1));
        posts.push_back(std::move(post));
    }
    return posts;
}

std::vector<Post> built_in() {
    // Its test keeps it readable.
    auto posts = parse(base::embedded("news/built_in.json"));
    return posts ? std::move(*posts) : std::vector<Post>();
}

} // namespace news

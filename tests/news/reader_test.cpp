#include "news/load.h"

#include "base/deployment.h"
#include "base/stop.h"
#include "base/url.h"
#include "sandbox/services/news_feed.h"
#include "support/results.h"
#include "support/sandbox.h"
#include "support/wait.h"

#include <future>

namespace news {
namespace {

using namespace std::chrono_literals;
using support::failed;
using support::must;
using Sent = sandbox::NewsFeed::Post;
namespace fault = sandbox::fault;

const base::Url address = *base::Url::parse(deployment::news_url);

/// So many Cyrillic letters, two bytes each.
std::string letters(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "ж";
    return text;
}

Sent post(const Sent& changes = {}) {
    Sent sent{.date = "1 марта", .title = "Заголовок", .body = "Текст"};
    for (auto field :
         {&Sent::date, &Sent::title, &Sent::body, &Sent::heading, &Sent::note, &Sent::note_heading, &Sent::url})
        if (!(changes.*field).empty())
            sent.*field = changes.*field;
    return sent;
}

class Reader : public testing::Test {
protected:
    Reader() { box.enter(); }

    Result<std::vector<Post>> read(const Limits& limits = {}) { return fetch(address, {}, limits); }

    Result<std::vector<Post>> read(const std::vector<Sent>& posts) {
        feed.publish(posts);
        return read();
    }

    support::Sandbox box;
    sandbox::NewsFeed& feed = box.add<sandbox::NewsFeed>();
};

TEST_F(Reader, ReadsEveryFieldOfThePostsAsSent) {
    const auto posts = must(read());

    ASSERT_EQ(posts.size(), 3);
    const Sent sent = sandbox::NewsFeed::standard_posts()[0];
    EXPECT_EQ(posts[0], (Post{.date = sent.date,
                              .title = sent.title,
                              .heading = sent.heading,
                              .body = sent.body,
                              .note = sent.note,
                              .note_heading = sent.note_heading,
                              .url = sandbox::NewsFeed::page("pack-1-4")}));
    EXPECT_EQ(posts[1].title, "Техработы");
    EXPECT_TRUE(posts[1].heading.empty() && posts[1].note.empty() && posts[1].url.empty());

    const auto seen = box.requests(deployment::news_url);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].method, "GET");
}

TEST_F(Reader, KeepsOnlyHttpsLinksAsTheyWillBeRequested) {
    const std::pair<std::string, std::string> links[] = {
        {"https://Example.org:443/a/%2e%2e/b", "https://example.org/b"},
        {"https://example.org/news?id=4#top", "https://example.org/news?id=4#top"},
        {"http://example.org/", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"/news/relative", ""},
        {"https://user:secret@example.org/", ""},
        {"https://", ""},
    };
    std::vector<Sent> sent;
    for (const auto& [link, kept] : links)
        sent.push_back(post({.url = link}));

    const auto posts = must(read(sent));
    ASSERT_EQ(posts.size(), std::size(links));
    for (std::size_t i = 0; i < posts.size(); ++i) {
        EXPECT_EQ(posts[i].url, links[i].second) << links[i].first;
        EXPECT_EQ(https_link(links[i].first), !links[i].second.empty()) << links[i].first;
    }
}

TEST_F(Reader, TakesTextsUpToTheirLimitsInCharactersAndLineBreaksInTheTwoLongOnes) {
    const auto posts = must(read({post({.date = letters(60),
                                        .title = letters(160),
                                        .body = letters(1598) + "\r\n",
                                        .heading = letters(120),
                                        .note = "а\rб\u2028в\tг",
                                        .note_heading = letters(120)})}));
    EXPECT_EQ(posts.at(0).body, letters(1598) + "\n");
    EXPECT_EQ(posts.at(0).note, "а\nб\u2028в\tг");
    EXPECT_EQ(must(read(std::vector<Sent>(max_posts, post()))).size(), max_posts);
    EXPECT_TRUE(must(read(std::vector<Sent>())).empty());
}

TEST_F(Reader, OneFaultAnywhereRefusesTheWholeFeed) {
    const std::vector<std::pair<std::string, std::vector<Sent>>> cases = {
        {"«date» длиннее 60 символов", {post(), post({.date = letters(61)})}},
        {"«title» длиннее 160 символов", {post({.title = letters(161)})}},
        {"«heading» длиннее 120 символов", {post({.heading = letters(121)})}},
        {"«body» длиннее 1600 символов", {post({.body = letters(1601)})}},
        {"«note» длиннее 800 символов", {post({.note = letters(801)})}},
        {"«note_heading» длиннее 120 символов", {post({.note_heading = letters(121)})}},
        {"в «title» не может быть переноса строки", {post({.title = "две\nстроки"})}},
        {"в «date» не может быть переноса строки", {post({.date = "1\r2"})}},
        {"в «heading» не может быть переноса строки", {post({.heading = "а\u2029б"})}},
        {"в «note_heading» не может быть переноса строки", {post({.note_heading = "а\nб"})}},
        {"в «body» есть управляющий символ", {post({.body = std::string("звонок\a")})}},
        {"в «title» есть управляющий символ", {post({.title = std::string("\x1b[31m")})}},
        {"В ленте больше 50 новостей", std::vector<Sent>(max_posts + 1, post())},
    };
    for (const auto& [message, posts] : cases)
        EXPECT_TRUE(failed(read(posts), ErrorKind::Invalid, message)) << message;

    const std::pair<std::string, std::string> documents[] = {
        {"no title", R"({"posts": [{"date": "1", "body": "b"}]})"},
        {"no date", R"({"posts": [{"title": "t", "body": "b"}]})"},
        {"no body", R"({"posts": [{"date": "1", "title": "t"}]})"},
        {"a number for a text", R"({"posts": [{"date": 1, "title": "t", "body": "b"}]})"},
        {"a null link", R"({"posts": [{"date": "1", "title": "t", "body": "b", "url": null}]})"},
        {"no posts", R"({"news": []})"},
        {"posts in an object", R"({"posts": {"date": "1", "title": "t", "body": "b"}})"},
        {"a list alone", R"([])"},
        {"a repeated key", R"({"posts": [], "posts": []})"},
        {"cut short", R"({"posts": [)"},
        {"not UTF-8", "{\"posts\": [{\"date\": \"\xff\", \"title\": \"t\", \"body\": \"b\"}]}"},
    };
    for (const auto& [name, bytes] : documents) {
        feed.publish_bytes(bytes);
        EXPECT_TRUE(failed(read(), ErrorKind::Invalid, "Лента новостей")) << name;
    }
}

TEST_F(Reader, RefusesMoreThan256KibWhetherDeclaredOrNot) {
    const std::string document = json::compact(sandbox::NewsFeed::document({post()}));
    feed.publish_bytes(document + std::string(max_document_size - document.size(), ' '));
    EXPECT_TRUE(read());

    feed.publish_bytes(document + std::string(max_document_size - document.size() + 1, ' '));
    EXPECT_TRUE(failed(read(), ErrorKind::Invalid, "больше 256 КиБ"));
    box.inject(deployment::news_url, fault::NoLength{});
    EXPECT_TRUE(failed(read(), ErrorKind::Invalid, "больше 256 КиБ"));
}

TEST_F(Reader, RefusesARedirectAndEveryOtherFailedAnswer) {
    const std::string elsewhere = "https://" + std::string(deployment::community_host) + "/elsewhere.json";
    box.serve(elsewhere, json::compact(sandbox::NewsFeed::document({post()})), "application/json");
    box.inject(deployment::news_url, fault::Redirect{elsewhere}, 1);
    EXPECT_TRUE(failed(read(), ErrorKind::Network, "переходы не допускаются"));
    EXPECT_TRUE(box.requests(elsewhere).empty());

    box.inject(deployment::news_url, fault::Status{503}, 1);
    EXPECT_TRUE(failed(read(), ErrorKind::Network, "кодом 503"));
    box.inject(deployment::news_url, fault::Drop{10}, 1);
    EXPECT_TRUE(failed(read(), ErrorKind::Network));
    box.remove(deployment::news_url);
    EXPECT_TRUE(failed(read(), ErrorKind::Network, "кодом 404"));
}

TEST_F(Reader, AStalledServerTimesOut) {
    for (const fault::Stall stall : {fault::Stall{}, fault::Stall{20}}) {
        box.inject(deployment::news_url, stall, 1);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(failed(read({.total = 300ms}), ErrorKind::Network));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        box.release();
    }
}

TEST_F(Reader, AStopEndsAStalledLoadAtOnceAndReportsNothing) {
    box.inject(deployment::news_url, fault::Stall{});
    base::StopSource stop;
    // No limit of its own ends it meanwhile, so that only the stop can.
    auto loaded = std::async(
        std::launch::async, [&] { return load(deployment::news_url, stop.get_token(), {.connect = 1h, .total = 1h}); });
    ASSERT_TRUE(support::eventually([&] { return box.stalled() == 1; }));

    stop.request_stop();
    ASSERT_TRUE(support::eventually([&] { return loaded.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(loaded.get(), std::nullopt);
}

TEST_F(Reader, FallsBackOnTheBuiltInFeedWithItsNotice) {
    const auto good = load(deployment::news_url, {});
    ASSERT_TRUE(good);
    EXPECT_EQ(good->posts.size(), 3);
    EXPECT_TRUE(good->notice.empty() && !good->problem);

    box.inject(deployment::news_url, fault::Status{500}, 1);
    const auto fallen_back = load(deployment::news_url, {});
    ASSERT_TRUE(fallen_back);
    EXPECT_EQ(fallen_back->posts, built_in());
    EXPECT_EQ(fallen_back->notice, "Не удалось обновить новости. Показана сохранённая лента.");
    EXPECT_THAT(fallen_back->problem.value().message, testing::HasSubstr("кодом 500"));

    const auto plain = load("http://" + std::string(deployment::community_host) + "/news.json", {});
    EXPECT_EQ(plain.value().posts, built_in());
    EXPECT_TRUE(box.requests().size() == 2);
}

TEST(BuiltInFeed, WelcomesThePlayerInOneOrTwoPostsWithoutLinks) {
    const auto posts = built_in();
    ASSERT_TRUE(posts.size() == 1 || posts.size() == 2);
    for (const Post& post : posts)
        EXPECT_TRUE(!post.title.empty() && !post.body.empty() && post.url.empty());
}

} // namespace
} // namespace news

#include "ui/news/news_model.h"

#include "base/stop.h"
#include "ui/chrome/shell_model.h"
#include "ui/core/convert.h"

#include <fmt/core.h>

namespace ui {
namespace {

NewsPost row_of(const news::Post& post) {
    return {.body = to_qt(post.body),
            .date = to_qt(post.date),
            .heading = to_qt(post.heading),
            .note = to_qt(post.note),
            .note_heading = to_qt(post.note_heading),
            .title = to_qt(post.title),
            .url = to_qt(post.url)};
}

} // namespace

NewsModel::NewsModel(ShellModel& shell, std::string feed_url, SocialPages social)
    : shell_(shell), feed_url_(std::move(feed_url)), social_(std::move(social)) {
    connect(&shell_, &ShellModel::navigated, this, [this](ShellModel::Page page) {
        if (page == ShellModel::Page::News)
            reload_news();
    });
}

void NewsModel::reload_news() {
    if (news_loading_)
        return;
    set_news_loading(true);
    // The previous load has already reported, so this waits for nothing.
    loader_ = base::Thread([this, post = post, address = feed_url_](const base::StopToken& stop) {
        if (auto loaded = news::load(address, stop))
            post([this, loaded = std::move(*loaded)]() mutable { news_loaded(std::move(loaded)); });
    });
}

void NewsModel::news_loaded(news::Loaded loaded) {
    if (loaded.problem)
        fmt::print(stderr, "Launcher news: {}\n", loaded.problem->message);
    // After a failure the posts on show are worth more than the built-in ones.
    if (loaded.notice.empty() || posts_.rows().empty()) {
        std::vector<NewsPost> rows;
        rows.reserve(loaded.posts.size());
        for (const news::Post& post : loaded.posts)
            rows.push_back(row_of(post));
        posts_.assign(std::move(rows));
    }
    set_news_notice(to_qt(loaded.notice));
    set_news_loading(false);
}

void NewsModel::open_news_link(const QString& url) {
    if (news::https_link(url.toStdString()))
        shell_.open_link(url);
}

void NewsModel::open_social_link(const QString& keyword) {
    const std::pair<const char*, const std::string*> pages[] = {
        {"donatex", &social_.donatex},
        {"discord", &social_.discord},
        {"twitch", &social_.twitch},
        {"telegram", &social_.telegram},
    };
    for (const auto& [name, address] : pages)
        if (keyword == name)
            shell_.open_link(to_qt(*address));
}

} // namespace ui

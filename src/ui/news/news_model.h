#pragma once

#include "base/stop.h"
#include "news/load.h"
#include "ui/core/view_model.h"
#include "ui/news/post_list.h"

#include <thread>

namespace ui {

class ShellModel;

/// The news page and the community's buttons on the home page. The feed is read anew on every visit to the page.
class NewsModel : public ui::ViewModel {
    Q_OBJECT
    MODEL_SINGLETON(NewsModel, News)

    Q_PROPERTY(ui::PostList* news_posts READ news_posts CONSTANT FINAL)
    /// A load of the feed is running.
    MODEL_PROPERTY(bool, news_loading, false)
    /// Empty after a successful load; otherwise says that the built-in feed stands in for the community's.
    MODEL_PROPERTY(QString, news_notice, {})

public:
    /// The community's pages behind the buttons of the home page.
    struct SocialPages {
        std::string donatex;
        std::string discord;
        std::string twitch;
        std::string telegram;
    };

    NewsModel(ShellModel& shell, std::string feed_url, SocialPages social);

    PostList* news_posts() { return &posts_; }

    /// Starts a load unless one is running.
    Q_INVOKABLE void reload_news();
    /// Opens a post's link in the browser, if it is an https one.
    Q_INVOKABLE void open_news_link(const QString& url);
    /// Opens the community's page on "donatex", "discord", "twitch" or "telegram"; any other keyword does nothing.
    Q_INVOKABLE void open_social_link(const QString& keyword);

private:
    void news_loaded(news::Loaded loaded);

    ShellModel& shell_;
    std::string feed_url_;
    SocialPages social_;
    PostList posts_{this};
    /// Last, so that a load is stopped, at once, before what it reports to goes.
    base::Thread loader_;
};

} // namespace ui

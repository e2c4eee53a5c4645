#include "base/deployment.h"
#include "news/load.h"
#include "sandbox/services/news_feed.h"
#include "support/window/harness.h"
#include "ui/core/convert.h"

#include <QQuickItem>

namespace {

using namespace std::chrono_literals;
using sandbox::NewsFeed;
using testing::ElementsAre;
using testing::IsEmpty;
using Page = ui::ShellModel::Page;
namespace fault = sandbox::fault;

const QString more = "Читать подробнее";
const QString notice = ui::to_qt(news::fallback_notice);
const QString first_title = ui::to_qt(NewsFeed::standard_posts()[0].title);

QString welcome() {
    return ui::to_qt(news::built_in().at(0).title);
}

QString link(std::string_view name) {
    return ui::to_qt(NewsFeed::page(name));
}

class NewsTest : public support::WindowTest {
protected:
    void SetUp() override {
        start();
        launcher().game.close_install_folder();
    }

    ui::NewsModel& model() { return launcher().news; }

    /// Opens the news section and waits for its load to end.
    void open_news() {
        click("Новости");
        ASSERT_TRUE(wait_until([&] { return !model().news_loading(); }));
        settle();
    }

    /// The visible texts, without the controls of the same name.
    QList<QQuickItem*> labels(const QString& text) {
        QList<QQuickItem*> found;
        const std::function<void(QQuickItem*)> visit = [&](QQuickItem* parent) {
            for (QQuickItem* child : parent->childItems()) {
                if (!child->isVisible())
                    continue;
                if (child->inherits("QQuickText") && child->property("text").toString() == text)
                    found << child;
                visit(child);
            }
        };
        visit(window().contentItem());
        return found;
    }

    void send_key(QEvent::Type type, bool repeated = false) {
        QKeyEvent event(type, Qt::Key_Return, {}, "\n", repeated);
        QCoreApplication::sendEvent(&window(), &event);
    }

    QRectF place(const QQuickItem& item) { return item.mapRectToScene({0, 0, item.width(), item.height()}); }

    NewsFeed& feed = box.add<NewsFeed>();
};

using NewsPage = NewsTest;

TEST_F(NewsPage, ShowsEveryPartOfThePostsAtBothWindowSizes) {
    open_news();
    for (const char* text : {"Описание обновлений", "12 марта 2025", "Что изменилось", "Важно", "Техработы",
                             "Сервер перезапустится в 04:00 по Москве.", "Итоги строительного конкурса"})
        EXPECT_TRUE(appears(text)) << text;
    EXPECT_TRUE(appears(first_title));
    EXPECT_EQ(labels(more).size(), 2);
    EXPECT_FALSE(find("Повторить") || find("Загрузка новостей…") || find(welcome()));

    EXPECT_EQ(rect_of("Описание обновлений").topLeft(), QPointF(120, 80));
    EXPECT_EQ(rect_of("12 марта 2025"), QRectF(120, 152, 1016, 20));
    EXPECT_EQ(rect_of("Лента новостей"), QRectF(120, 152, 1016, 484));
    screenshot("news");

    resize(1000, 600);
    EXPECT_EQ(rect_of("12 марта 2025").width(), 816);
    // The long title wraps at this width, and the card below moves down with it.
    const QRectF title = place(*labels(first_title).at(0));
    EXPECT_GT(title.height(), 64);
    EXPECT_GT(rect_of("Что изменилось").top(), title.bottom() + 19);
    screenshot("news_small");

    click("Главная");
    click("Новости");
    EXPECT_EQ(item("Лента новостей").property("contentY").toDouble(), 0);
}

TEST_F(NewsPage, ALinkOpensByMouseByKeyboardAndAccessiblyOnceAPress) {
    open_news();
    click(more);
    EXPECT_THAT(opened_links(), ElementsAre(link("contest")));
    EXPECT_NE(focused(), more);

    tab_to(more);
    press(Qt::Key_Space);
    // A held key repeats its release too.
    send_key(QEvent::KeyPress);
    for (int repeat = 0; repeat < 3; ++repeat) {
        send_key(QEvent::KeyRelease, true);
        send_key(QEvent::KeyPress, true);
    }
    send_key(QEvent::KeyRelease);
    EXPECT_THAT(opened_links(), ElementsAre(link("contest"), link("pack-1-4"), link("pack-1-4")));

    screenshot("news_link_focused");
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), more);
    press(Qt::Key_Return);
    activate_accessibly(more);
    EXPECT_EQ(opened_links().mid(3), QStringList({link("contest"), link("contest")}));
}

TEST_F(NewsPage, TheKeyboardScrollsTheList) {
    resize(1000, 600);
    open_news();
    auto& list = item("Лента новостей");
    tab_to("Лента новостей");
    press(Qt::Key_End);
    const double bottom = list.property("contentY").toDouble();
    EXPECT_GT(bottom, 0);
    screenshot("news_end");
    press(Qt::Key_Up);
    EXPECT_EQ(list.property("contentY").toDouble(), bottom - 40);
    press(Qt::Key_Home);
    EXPECT_EQ(list.property("contentY").toDouble(), 0);
}

TEST_F(NewsPage, OnlyHttpsLinksGetAButtonOrOpen) {
    feed.publish({{.date = "1", .title = "Ссылки", .body = "—", .url = "http://www.tavrelholm.example/"},
                  {.date = "2", .title = "Скрипт", .body = "—", .url = "javascript:alert(1)"}});
    open_news();
    EXPECT_TRUE(appears("Скрипт"));
    EXPECT_FALSE(find(more));

    model().open_news_link("http://www.tavrelholm.example/");
    model().open_news_link("file:///etc/passwd");
    EXPECT_THAT(opened_links(), IsEmpty());
    model().open_news_link(link("contest"));
    EXPECT_THAT(opened_links(), ElementsAre(link("contest")));
}

TEST_F(NewsPage, WithTheServerDownTheBuiltInFeedShowsUntilARetryReadsIt) {
    box.inject(deployment::news_url, fault::Status{503});
    open_news();
    EXPECT_TRUE(appears(notice));
    EXPECT_TRUE(appears(welcome()));
    EXPECT_FALSE(find(first_title));
    EXPECT_EQ(rect_of(notice).width(), 908);
    EXPECT_EQ(rect_of("Повторить"), QRectF(1036, 124, 100, 22));
    screenshot("news_offline");

    box.clear_faults();
    tab_to("Повторить");
    press(Qt::Key_Space);
    EXPECT_EQ(focused(), "main_focus");
    EXPECT_TRUE(disappears(notice));
    EXPECT_TRUE(appears(first_title));
    EXPECT_FALSE(find(welcome()) || find("Повторить"));
}

TEST_F(NewsPage, AFailedRefreshKeepsThePostsOnShow) {
    open_news();
    click("Главная");
    box.inject(deployment::news_url, fault::Drop{});
    open_news();
    EXPECT_TRUE(appears(notice));
    EXPECT_TRUE(appears(first_title));
    EXPECT_FALSE(find(welcome()));
}

TEST_F(NewsPage, ALoadInProgressShowsItsLineAndDoesNotHoldUpClosing) {
    box.inject(deployment::news_url, fault::Stall{});
    click("Новости");
    EXPECT_TRUE(appears("Загрузка новостей…"));
    EXPECT_EQ(rect_of("Загрузка новостей…"), QRectF(120, 124, 1016, 22));
    EXPECT_FALSE(find("Повторить"));
    model().reload_news();
    ASSERT_TRUE(wait_until([&] { return box.stalled() == 1; }));
    EXPECT_EQ(box.requests(deployment::news_url).size(), 1);

    const auto closing = std::chrono::steady_clock::now();
    stop();
    // Well before the load's own time limit would end it.
    EXPECT_LT(std::chrono::steady_clock::now() - closing, news::Limits{}.total / 2);
}

using SocialLinks = NewsTest;

TEST_F(SocialLinks, TheHomePageLeadsToTheCommunitysFourPages) {
    const std::tuple<QString, double, std::string_view> buttons[] = {
        {"DonateX", 8.8667, deployment::donatex_url},
        {"Discord", 36.2, deployment::discord_url},
        {"Twitch", 63.5333, deployment::twitch_url},
        {"Telegram", 90.8667, deployment::telegram_url},
    };
    for (const auto& [name, x, address] : buttons) {
        const QRectF button = rect_of(name);
        EXPECT_NEAR(button.x(), 96 + x, 0.01) << name.toStdString();
        EXPECT_NEAR(button.y(), 64 + 5.0667, 0.01);
        EXPECT_NEAR(button.width(), 21.8667, 0.01);
        EXPECT_TRUE(labels(name).isEmpty()) << "a tooltip before any hover";

        hover(name);
        ASSERT_EQ(labels(name).size(), 1) << name.toStdString();
        const QRectF tooltip = place(*labels(name)[0]->parentItem());
        EXPECT_NEAR(tooltip.x(), 96 + x, 0.01);
        EXPECT_NEAR(tooltip.y(), 64 + 36, 0.01);
        click(name);
        EXPECT_EQ(opened_links().last(), ui::to_qt(address));
    }
    screenshot("social_links");
    EXPECT_EQ(opened_links().size(), 4);
    resize(1000, 600);
    EXPECT_NEAR(rect_of("Twitch").x(), 96 + 63.5333, 0.01);
    hover("Twitch");
    screenshot("social_links_small");

    model().open_social_link("youtube");
    model().open_social_link("Discord");
    EXPECT_EQ(opened_links().size(), 4);

    click("Новости");
    EXPECT_TRUE(disappears("Discord"));
}

TEST_F(SocialLinks, WorkByKeyboardAndForAssistiveTools) {
    tab_to("DonateX");
    EXPECT_EQ(labels("DonateX").size(), 1) << "the tooltip of the focused button";
    press(Qt::Key_Space);
    EXPECT_EQ(opened_links(), QStringList{ui::to_qt(deployment::donatex_url)});

    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "Discord");
    EXPECT_TRUE(labels("DonateX").isEmpty());
    hover("Telegram");
    EXPECT_EQ(labels("Discord").size(), 1);
    EXPECT_EQ(labels("Telegram").size(), 1);
    screenshot("social_links_focused");

    // A click leaves the focus but hides its ring, and the tooltip with it once the pointer goes.
    click("Discord");
    EXPECT_EQ(focused(), "Discord");
    hover("Telegram");
    EXPECT_TRUE(labels("Discord").isEmpty());
    press(Qt::Key_Shift);
    EXPECT_EQ(labels("Discord").size(), 1);

    activate_accessibly("Telegram");
    EXPECT_EQ(opened_links().last(), ui::to_qt(deployment::telegram_url));
    EXPECT_EQ(opened_links().size(), 3);
}

} // namespace

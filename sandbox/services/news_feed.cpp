#include "sandbox/services/news_feed.h"

#include "base/deployment.h"

#include <fmt/format.h>

namespace sandbox {

NewsFeed::NewsFeed(Sandbox& box) : box_(box) {
    publish(standard_posts());
}

std::vector<NewsFeed::Post> NewsFeed::standard_posts() {
    return {
        {.date = "12 марта 2025",
         .title = "Сборка 1.4: новые биомы, переработанная торговля и ночные ярмарки в столице",
         .body = "Мы обновили сборку сообщества. Лаунчер скачает изменения сам при следующем нажатии «Играть»: "
                 "старые миры и постройки сохранятся, а настройки модов останутся вашими.\n"
                 "На северных островах появились хвойные болота и каменные пустоши, в пещерах стало темнее. "
                 "Жители деревень теперь торгуют по сезонам, а кузнецы берут заказы на зачарование.\n"
                 "По пятницам на площади столицы открывается ночная ярмарка с лавками игроков.",
         .heading = "Что изменилось",
         .note = "Перед обновлением сделайте копию своих ресурспаков, если меняли их вручную.",
         .note_heading = "Важно",
         .url = page("pack-1-4")},
        {.date = "5 марта 2025", .title = "Техработы", .body = "Сервер перезапустится в 04:00 по Москве."},
        {.date = "28 февраля 2025",
         .title = "Итоги строительного конкурса",
         .body = "Спасибо всем, кто прислал работы! Победители получат награды при следующем входе.",
         .url = page("contest")},
    };
}

json::Value NewsFeed::document(const std::vector<Post>& posts) {
    json::Array items;
    for (const Post& post : posts) {
        json::Object item{{"date", post.date}, {"title", post.title}, {"body", post.body}};
        for (const auto& [key, value] : {std::pair{"heading", &post.heading},
                                         {"note", &post.note},
                                         {"note_heading", &post.note_heading},
                                         {"url", &post.url}})
            if (!value->empty())
                item.set(key, *value);
        items.push_back(std::move(item));
    }
    return json::Object{{"posts", std::move(items)}};
}

void NewsFeed::publish(const std::vector<Post>& posts) {
    publish_bytes(json::pretty(document(posts)));
}

void NewsFeed::publish_bytes(std::string bytes) {
    box_.serve(deployment::news_url, std::move(bytes), "application/json");
}

std::string NewsFeed::page(std::string_view name) {
    return fmt::format("https://www.tavrelholm.example/news/{}", name);
}

} // namespace sandbox

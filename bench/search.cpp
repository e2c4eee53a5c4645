#include "bench.h"

#include "sandbox/services/addon_catalog.h"
#include "ui/appearance/appearance_model.h"
#include "ui/chrome/shell_model.h"

#include <fmt/format.h>

#include <QCoreApplication>

#include <random>

namespace bench {
namespace {

constexpr int catalog_size = 150;
constexpr double frame_ms = 1000.0 / 60;

/// The largest catalog there can be, all on one tab, with descriptions of nearly the greatest length.
std::vector<sandbox::AddonCatalog::Addon> full_catalog() {
    constexpr std::array words{"текстуры", "анимации", "деревья", "камень",  "мягкие", "тени",      "освещение",
                               "вода",     "для",      "блоков",  "деревни", "пещеры", "realistic", "shader"};
    std::minstd_rand random;
    const auto phrase = [&](std::size_t bytes) {
        std::string text;
        while (text.size() < bytes)
            text.append(words[random() % words.size()]).append(" ");
        return text;
    };

    const std::string picture = sandbox::standard_addons().front().picture;
    std::vector<sandbox::AddonCatalog::Addon> addons;
    for (int index = 0; index < catalog_size; ++index) {
        const std::string id = fmt::format("pack-{}", index);
        addons.push_back({id, phrase(30), phrase(380), "resource", "textures", false, {{id + ".zip"}}, picture});
    }
    return addons;
}

/// The costliest kind of keystroke: every word is misspelt, so each has to be compared with every word of every item,
/// and the last letter turns an empty list into a nearly full one.
double last_keystroke(ui::AppearanceModel& model) {
    const QString phrase = "мягкое асвещение дерквни";
    model.set_appearance_search(phrase.chopped(1));
    const double took = timed([&] { model.set_appearance_search(phrase); })();
    if (model.appearance_items()->rowCount() < catalog_size / 2)
        throw std::runtime_error("the search found too little");
    return took;
}

const Benchmark search("search", [] {
    sandbox::Sandbox box;
    box.add<sandbox::AddonCatalog>().publish(full_catalog());
    box.enter();

    int argc = 0;
    const QCoreApplication application(argc, nullptr);
    ui::ShellModel shell({});
    ui::AppearanceModel model(shell);
    model.appearance_action("refresh");
    while (model.busy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    return compare([&] { return last_keystroke(model); }, [] { return frame_ms; }, 51);
});

} // namespace
} // namespace bench

#include "sandbox/services/profiles.h"
#include "support/window/sandbox_harness.h"

#include <QQuickItem>

namespace {

using Page = ui::ShellModel::Page;

class Keyboard : public support::SandboxWindowTest {
protected:
    /// The window's picture of `area` once it is the same in several frames on end, as once a fade has ended: its
    /// first frame still shows where it starts from.
    QImage still_picture(const QRect& area) {
        QImage picture = window().grabWindow().copy(area);
        for (int frames = 0, unchanged = 0; frames < 600; ++frames) {
            settle();
            QImage next = window().grabWindow().copy(area);
            unchanged = next == picture ? unchanged + 1 : 0;
            if (unchanged == 4)
                return picture;
            picture = std::move(next);
        }
        ADD_FAILURE() << "the picture keeps changing";
        return picture;
    }

    /// One walk of Tab from the window's holder round the page: how many controls it reached, and those around which
    /// the picture stays the same whether they have the keyboard or not, in the order of Tab.
    struct Walk {
        std::size_t reached = 0;
        QStringList unmarked;
    };

    Walk walk() {
        QQuickItem& holder = item("main_focus");
        holder.forceActiveFocus();
        const QRect window_area(QPoint(), window().size());
        Walk walk;
        std::vector<QQuickItem*> reached;
        for (int presses = 0; presses < 200; ++presses) {
            press(Qt::Key_Tab);
            QQuickItem* control = window().activeFocusItem();
            if (!control || std::ranges::find(reached, control) != reached.end())
                break;
            reached.push_back(control);
            const QString name = focused().isEmpty() ? QString(control->metaObject()->className()) : focused();
            const QRect around =
                control->mapRectToScene({0, 0, control->width(), control->height()}).toRect().adjusted(-8, -8, 8, 8);
            const QRect area = around.intersected(window_area);
            const QImage marked = still_picture(area);
            holder.forceActiveFocus();
            if (still_picture(area) == marked)
                walk.unmarked << name;
            control->forceActiveFocus(Qt::TabFocusReason);
        }
        walk.reached = reached.size();
        return walk;
    }

    /// A walk of the page while the launcher does no work. The background check of the modpack, every thirty seconds,
    /// disables the controls of the game folder while it runs, and a slow machine's walk may take longer than that: a
    /// walk that such work came upon is made again.
    Walk quiet_walk() {
        Walk last;
        for (int walks = 0; walks < 3; ++walks) {
            EXPECT_TRUE(wait_until([&] {
                return !launcher().game.game_busy() && !launcher().appearance.busy() && !launcher().news.news_loading();
            }));
            settle();
            int work = 0;
            const auto counts = [&work] { ++work; };
            const QMetaObject::Connection connections[] = {
                QObject::connect(&launcher().game, &ui::GameModel::game_busy_changed, counts),
                QObject::connect(&launcher().appearance, &ui::AppearanceModel::busy_changed, counts),
                QObject::connect(&launcher().news, &ui::NewsModel::news_loading_changed, counts)};
            last = walk();
            for (const auto& connection : connections)
                QObject::disconnect(connection);
            if (work == 0)
                break;
        }
        return last;
    }

    sandbox::ProfileService& profiles = box.add<sandbox::ProfileService>(accounts);
};

TEST_F(Keyboard, EveryControlThatTakesItShowsItOnEveryPage) {
    const std::pair<const char*, Page> pages[] = {{"Главная", Page::Home},
                                                  {"Настройки", Page::Settings},
                                                  {"Профиль", Page::Profile},
                                                  {"Дополнения", Page::Appearance},
                                                  {"Новости", Page::News}};
    sign_in();
    for (const QSize size : {QSize(1000, 600), QSize(1200, 700)}) {
        resize(size.width(), size.height());
        for (const auto& [button, page] : pages) {
            click(button);
            ASSERT_TRUE(wait_until([&] { return launcher().shell.current_page() == page; }));
            const Walk walk = quiet_walk();
            EXPECT_GT(walk.reached, 5U) << button << " at " << size.width();
            EXPECT_THAT(walk.unmarked, testing::IsEmpty()) << button << " at " << size.width();
        }
    }
}

} // namespace

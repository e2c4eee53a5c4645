#include "support/accessibility/bus.h"
#include "support/window/sandbox_harness.h"

namespace {

using namespace std::chrono_literals;
using sandbox::AccountService;
using support::AccessibilityBus;
using Screen = ui::AuthModel::Screen;
using testing::Contains;
using testing::Not;
namespace fault = sandbox::fault;

constexpr auto email = AccountService::player_email;
constexpr auto new_email = "new@tavrelholm.example";
constexpr auto new_password = "новый пароль";

class AccountForms : public support::SandboxWindowTest {
protected:
    ui::AuthModel& auth() { return launcher().auth; }
    qreal form_height() { return rect_of("auth_form").height(); }
    QString mailed_code(const char* address) { return QString::fromStdString(accounts.mailed_code(address)); }
    std::size_t requests(std::string_view path) { return box.requests(AccountService::address(path)).size(); }

    void open_registration() {
        start();
        click("Зарегистрироваться");
        ASSERT_TRUE(appears("Регистрация"));
    }

    void fill_registration(const QString& nickname) {
        type("Ваш никнейм", nickname);
        type("Логин (email)", new_email);
        type("Пароль", new_password);
        type("Повторите пароль", new_password);
    }

    void accept_terms() { click("Я принимаю условия Пользовательского соглашения"); }

    /// The names that a screen reader finds in the window.
    QStringList heard() {
        QStringList names;
        aside([&] {
            AccessibilityBus bus(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
            names = bus.names(bus.own_tree());
        });
        return names;
    }

    /// Whether a screen reader finds a button of that name.
    bool heard_as_button(const QString& name) {
        bool found = false;
        aside([&] {
            AccessibilityBus bus(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
            found = bus.find_name(bus.own_tree(), name, "push button").has_value();
        });
        return found;
    }

    /// What a screen reader says has the keyboard; empty when nothing it knows of has it.
    QString focus_heard() {
        QString name;
        aside([&] {
            AccessibilityBus bus(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
            if (const QStringList focused = bus.focused(bus.own_tree()); !focused.isEmpty())
                name = focused.back();
        });
        return name;
    }

    /// Waits until a screen reader hears that the control of that name has the keyboard: it is told over the bus,
    /// after the window has moved it.
    testing::AssertionResult focus_heard_on(const QString& name) {
        QString heard;
        if (wait_until([&] { return (heard = focus_heard()) == name; }, std::chrono::seconds(30)))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "a screen reader hears the keyboard on «" << heard.toStdString() << "»";
    }

    /// Holds the screen at both window sizes for a look.
    void photograph(const QString& name) {
        resize(1000, 600);
        screenshot("auth_" + name + "_small");
        resize(1200, 700);
        screenshot("auth_" + name);
    }
};

TEST_F(AccountForms, APlayerRegistersStaysSignedInAndSignsOut) {
    open_registration();
    EXPECT_EQ(form_height(), 470);
    fill_registration("player");
    press(Qt::Key_Return);
    EXPECT_FALSE(auth().auth_busy()) << "the agreement is not accepted yet";
    accept_terms();
    photograph("register");
    click("Зарегистрироваться");
    ASSERT_TRUE(appears("Никнейм недоступен. Выберите другой."));
    EXPECT_EQ(auth().auth_password() + auth().auth_password_repeat(), "");

    fill_registration("Newcomer");
    press(Qt::Key_Return);
    ASSERT_TRUE(appears("Подтвердите почту"));
    type("Код из письма", mailed_code(new_email) == "000000" ? "000001" : "000000");
    click("Подтвердить");
    ASSERT_TRUE(appears("Неверный или просроченный код. Проверьте письмо или запросите новый."));
    photograph("confirm");
    type("Код из письма", mailed_code(new_email));
    press(Qt::Key_Return);
    ASSERT_TRUE(gets_signed_in());

    start();
    ASSERT_TRUE(gets_signed_in());
    EXPECT_EQ(auth().account_nickname(), "Newcomer");
    EXPECT_EQ(auth().account_email_state(), ui::AuthModel::EmailState::Confirmed);

    auth().sign_out();
    ASSERT_TRUE(appears("Вы вышли из аккаунта."));
    EXPECT_EQ(auth().account_nickname(), "");
    start();
    EXPECT_TRUE(appears("Вход"));
    EXPECT_EQ(accounts.session_count(), 0U);
}

TEST_F(AccountForms, APlayerRecoversAPassword) {
    start();
    type("Логин (email)", email);
    click("Забыли пароль?");
    ASSERT_TRUE(appears("Восстановление доступа"));
    EXPECT_EQ(form_height(), 258);
    photograph("recover");
    click("Восстановить пароль");
    ASSERT_TRUE(appears("Подтверждение восстановления"));
    photograph("recovery_code");
    type("Код из письма", mailed_code(email));
    click("Подтвердить");

    ASSERT_TRUE(appears("От 8 до 128 символов"));
    EXPECT_EQ(form_height(), 324);
    type("Повтор нового пароля", new_password);
    type("Новый пароль", new_password);
    photograph("new_password");
    click("Сохранить пароль");
    ASSERT_TRUE(appears("Пароль изменён. Войдите с новым паролем."));

    type("Пароль", AccountService::player_password);
    press(Qt::Key_Return);
    ASSERT_TRUE(appears("Неверный email или пароль."));
    EXPECT_THAT(heard(), Not(Contains("Пароль изменён. Войдите с новым паролем."))) << "the answer before";
    photograph("sign_in");
    // The field has the keyboard again, and is empty.
    type(new_password);
    press(Qt::Key_Return);
    EXPECT_TRUE(gets_signed_in());
}

TEST_F(AccountForms, NothingIsSentWithBadInputsOrWhileARequestRuns) {
    start();
    click("Войти");
    EXPECT_TRUE(appears("Введите email."));
    EXPECT_TRUE(appears("Введите пароль."));
    EXPECT_EQ(form_height(), 324 + 2 * 30);

    box.inject(AccountService::address("/v1/login"), fault::Stall{});
    type("Логин (email)", email);
    type("Пароль", AccountService::player_password);
    press(Qt::Key_Return);
    ASSERT_TRUE(wait_until([&] { return box.stalled() == 1; }));
    EXPECT_EQ(form_height(), 324);
    for (const auto* name : {"Подождите…", "Пароль", "Забыли пароль?", "Зарегистрироваться"})
        EXPECT_FALSE(item(name).isEnabled()) << name;
    activate_accessibly("Подождите…");
    auth().auth_show_screen(Screen::Register);
    EXPECT_EQ(auth().auth_screen(), Screen::SignIn);

    box.release();
    ASSERT_TRUE(gets_signed_in());
    EXPECT_EQ(requests("/v1/login"), 1U);
}

TEST_F(AccountForms, TheLongestFormScrollsInTheSmallestWindowAndWorksByKeyboard) {
    open_registration();
    resize(1000, 600);
    tab_to("Ваш никнейм");
    for (const auto* next :
         {"Логин (email)", "Пароль", "Повторите пароль", "Я принимаю условия Пользовательского соглашения",
          "Пользовательского", "соглашения", "Войти"}) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), QString(next));
    }
    click("соглашения");
    EXPECT_TRUE(wait_until([&] { return opened_links().size() == 1; }));

    accept_terms();
    click("Зарегистрироваться");
    ASSERT_TRUE(appears("Повторите пароль."));
    screenshot("auth_register_messages_small");
    tab_to("Ваш никнейм");
    // From the form's start, where the messages leave the link out of sight.
    item("auth_scroll").setProperty("contentY", 0);
    settle();
    EXPECT_GT(rect_of("Войти").bottom(), 600);
    tab_to("Войти");
    EXPECT_LE(rect_of("Войти").bottom(), 600);

    press(Qt::Key_Space);
    ASSERT_TRUE(appears("Вход"));
    EXPECT_GE(rect_of("Tavrel Launcher").top(), 0);
    tab_to("Зарегистрироваться");
    press(Qt::Key_Return);
    ASSERT_TRUE(appears("Регистрация"));
    EXPECT_FALSE(item("Зарегистрироваться").isEnabled()) << "the agreement is accepted anew on every visit";
}

TEST_F(AccountForms, TheRegistrationButtonThatHasTheKeyboardStaysWholeAsTheMessagesGrowTheForm) {
    open_registration();
    resize(1000, 600);
    accept_terms();
    tab_to("Зарегистрироваться");
    press(Qt::Key_Return);
    for (const char* message :
         {"Введите никнейм: от 3 до 16 символов.", "Введите email.", "Введите пароль.", "Повторите пароль."})
        ASSERT_TRUE(appears(message));
    settle();
    EXPECT_EQ(focused(), "Зарегистрироваться");
    EXPECT_TRUE(item("Зарегистрироваться").property("focus_visible").toBool());
    const QRectF shown = rect_of("auth_scroll").intersected(QRectF(0, 0, 1000, 600));
    EXPECT_TRUE(shown.contains(rect_of("Зарегистрироваться"))) << "the button is cut at the window's edge";
    screenshot("auth_register_button_focused_small");
}

TEST_F(AccountForms, TheRailLeadsBackToTheSignInFormOnlyWhereItIsNotShown) {
    const QString back = "Вернуться ко входу";
    start();
    ASSERT_TRUE(appears("Вход"));
    // On the sign-in form itself the icon is no control: not told as one, not lit, and passed over by Tab.
    EXPECT_FALSE(item(back).isEnabled());
    EXPECT_FALSE(heard_as_button(back));
    const QStringList rail_heard = heard();
    for (const char* hidden : {"Главная", "Настройки", "Дополнения", "Новости"})
        EXPECT_THAT(rail_heard, Not(Contains(QString(hidden)))) << "a hidden button or its tooltip is heard";
    hover(back);
    EXPECT_FALSE(item(back).property("hovered").toBool());
    QStringList reached;
    for (int presses = 0; presses < 12; ++presses) {
        press(Qt::Key_Tab);
        reached << focused();
    }
    EXPECT_THAT(reached, Contains("Зарегистрироваться"));
    EXPECT_THAT(reached, Not(Contains(back)));
    photograph("sign_in_rail");

    const std::pair<const char*, const char*> screens[] = {{"Зарегистрироваться", "Регистрация"},
                                                           {"Забыли пароль?", "Восстановление доступа"}};
    for (const auto& [link, title] : screens) {
        click(link);
        ASSERT_TRUE(appears(title));
        EXPECT_TRUE(heard_as_button(back)) << title;
        click(back);
        EXPECT_TRUE(appears("Вход")) << title;
        EXPECT_FALSE(item(back).isEnabled()) << title;
    }

    // From the code confirmation, by the keyboard, once the request that led there has ended.
    click("Зарегистрироваться");
    fill_registration("Newcomer");
    accept_terms();
    click("Зарегистрироваться");
    ASSERT_TRUE(appears("Если регистрация доступна, на указанный адрес отправлен код."));
    tab_to(back);
    EXPECT_TRUE(item(back).property("focus_visible").toBool());
    photograph("confirm_rail");
    press(Qt::Key_Space);
    EXPECT_TRUE(appears("Вход"));
    EXPECT_EQ(auth().auth_screen(), Screen::SignIn);
    EXPECT_TRUE(focus_heard_on("Логин (email)")) << "the keyboard is left on the form";
    photograph("back_to_sign_in_by_key");
}

TEST_F(AccountForms, ACyrillicNicknameIsToldToChangeItsLetters) {
    open_registration();
    fill_registration("Вечерний_Игрок");
    accept_terms();
    click("Зарегистрироваться");
    ASSERT_TRUE(appears("Разрешены латинские буквы, цифры и _."));
    EXPECT_THAT(heard(), Not(Contains("Введите никнейм: от 3 до 16 символов.")));
    EXPECT_EQ(requests("/v1/register"), 0U);
    // The card keeps its last row in the window, the message under the nickname notwithstanding.
    for (const QSize size : {QSize(1000, 600), QSize(1200, 700)}) {
        resize(size.width(), size.height());
        const QRectF window_rect(QPointF(), size);
        EXPECT_TRUE(window_rect.contains(rect_of("auth_panel"))) << size.width();
        EXPECT_TRUE(window_rect.contains(rect_of("Есть аккаунт?"))) << size.width();
        EXPECT_TRUE(window_rect.contains(rect_of("Войти"))) << size.width();
    }
    photograph("register_cyrillic_nickname");
}

TEST_F(AccountForms, EachAnswerTakesThePlaceOfTheOneBefore) {
    const QString sent = "Если регистрация доступна, на указанный адрес отправлен код.";
    const QString sent_again = "Если отправка доступна, новый код отправлен.";
    const QString not_six_digits = "Введите шестизначный код из письма.";
    const QString wrong_code = "Неверный или просроченный код. Проверьте письмо или запросите новый.";
    accounts.set_policy({.resend_wait = 0s});
    open_registration();
    fill_registration("Newcomer");
    accept_terms();
    click("Зарегистрироваться");
    ASSERT_TRUE(appears(sent));

    // A code that the form itself refuses, then one that the service refuses.
    type("Код из письма", "12345");
    press(Qt::Key_Return);
    ASSERT_TRUE(appears(not_six_digits));
    EXPECT_THAT(heard(), Not(Contains(sent)));
    auth().set_auth_resend_seconds(0);
    click("Отправить код повторно");
    ASSERT_TRUE(appears(sent_again));
    EXPECT_THAT(heard(), Not(Contains(not_six_digits)));
    type("Код из письма", mailed_code(new_email) == "000000" ? "000001" : "000000");
    press(Qt::Key_Return);
    ASSERT_TRUE(appears(wrong_code));
    EXPECT_THAT(heard(), Not(Contains(sent_again)));
    photograph("confirm_refused");

    // The notice of a sign-out, then a sign-in that the form refuses and one that the service refuses.
    type("Код из письма", mailed_code(new_email));
    press(Qt::Key_Return);
    ASSERT_TRUE(gets_signed_in());
    auth().sign_out();
    ASSERT_TRUE(appears("Вы вышли из аккаунта."));
    click("Войти");
    ASSERT_TRUE(appears("Введите пароль."));
    EXPECT_THAT(heard(), Not(Contains("Вы вышли из аккаунта.")));
    type("Пароль", "не тот пароль");
    press(Qt::Key_Return);
    ASSERT_TRUE(appears("Неверный email или пароль."));
    EXPECT_THAT(heard(), Not(Contains("Введите пароль.")));
}

TEST_F(AccountForms, OnceTheFormHasGoneTheKeyboardIsOnThePagesFirstControl) {
    start();
    type("Логин (email)", email);
    type("Пароль", AccountService::player_password);
    press(Qt::Key_Return);
    ASSERT_TRUE(gets_signed_in());
    const QString play = item("main_button").property("text").toString();
    EXPECT_TRUE(focus_heard_on(play));
    photograph("signed_in_by_keyboard");

    // A password change given up leads back to the profile page.
    click("Профиль");
    click("password_link");
    click("Продолжить");
    ASSERT_TRUE(appears("Восстановление доступа"));
    tab_to("Вернуться назад");
    press(Qt::Key_Return);
    ASSERT_TRUE(gets_signed_in());
    ASSERT_EQ(launcher().shell.current_page(), ui::ShellModel::Page::Profile);
    EXPECT_TRUE(focus_heard_on("Увеличить"));

    // The launcher's own check as it starts leaves the keyboard to the window, so that no key meant for something
    // else presses a button.
    start();
    ASSERT_TRUE(gets_signed_in());
    EXPECT_EQ(focused(), "main_focus");
}

TEST_F(AccountForms, TheCodeCanBeSentAgainOnceTheCountdownEnds) {
    accounts.set_policy({.resend_wait = 0s});
    open_registration();
    fill_registration("Newcomer");
    accept_terms();
    click("Зарегистрироваться");
    ASSERT_TRUE(appears("Подтвердите почту"));
    EXPECT_FALSE(item(QString("Повторная отправка через %1 с").arg(auth().auth_resend_seconds())).isEnabled());

    auth().set_auth_resend_seconds(2);
    click("Отправить код повторно");
    ASSERT_TRUE(appears("Если отправка доступна, новый код отправлен."));
    EXPECT_GT(auth().auth_resend_seconds(), 2);
    click("Вернуться назад");
    EXPECT_TRUE(appears("Регистрация"));
    EXPECT_EQ(auth().auth_nickname(), "Newcomer");
}

TEST_F(AccountForms, AFailedCheckOffersARetryAndTheSignInForm) {
    sign_in();
    const auto refresh = AccountService::address("/v1/session/refresh");
    box.inject(refresh, fault::Drop{}, 1);
    box.inject(refresh, fault::Stall{}, 1);
    start();
    ASSERT_TRUE(appears("Сервер недоступен. Проверьте подключение и попробуйте снова."));
    EXPECT_TRUE(appears("Перейти ко входу"));
    photograph("check_failed");

    click("Повторить проверку");
    ASSERT_TRUE(wait_until([&] { return box.stalled() == 1; }));
    EXPECT_TRUE(appears("Подождите…"));
    EXPECT_THAT(texts(), Not(Contains("Перейти ко входу")));
    box.release();
    ASSERT_TRUE(gets_signed_in());

    auth().auth_show_screen(Screen::ReturnToSignIn);
    ASSERT_TRUE(appears("Вернитесь ко входу с электронной почтой."));
    EXPECT_THAT(texts(), Not(Contains("Повторить проверку")));
    click("Перейти ко входу");
    EXPECT_TRUE(appears("Вход"));
}

TEST_F(AccountForms, ARenewalUpdatesTheAccountButLeavesThePasswordChangeOpen) {
    accounts.set_policy({.access_lifetime = 31s});
    sign_in();
    auth().start_password_change();
    accounts.edit_account(email, [](auto& account) {
        account.nickname = "Renamed";
        account.created_at = 1'700'006'399;
    });
    ASSERT_TRUE(wait_until([&] { return auth().account_nickname() == "Renamed"; }));
    EXPECT_EQ(auth().account_created(), "14.11.2023");
    EXPECT_EQ(auth().auth_screen(), Screen::Recover);
    EXPECT_EQ(auth().auth_email(), email);
    EXPECT_TRUE(appears("Изменение пароля подтверждается кодом из письма. После смены все сессии будут завершены."));
}

TEST_F(AccountForms, APlayerWhoChangesTheirMindAboutANewPasswordStaysSignedIn) {
    sign_in();
    auth().start_password_change();
    ASSERT_TRUE(appears("Восстановление доступа"));
    click("Вернуться назад");
    ASSERT_TRUE(gets_signed_in());
    EXPECT_EQ(launcher().shell.current_page(), ui::ShellModel::Page::Profile);
    EXPECT_EQ(auth().account_email(), email);

    const auto reach_new_password = [&] {
        auth().start_password_change();
        click("Восстановить пароль");
        ASSERT_TRUE(appears("Подтверждение восстановления"));
        type("Код из письма", mailed_code(email));
        click("Подтвердить");
        ASSERT_TRUE(appears("От 8 до 128 символов"));
    };
    ASSERT_NO_FATAL_FAILURE(reach_new_password());
    click("Вернуться назад");
    ASSERT_TRUE(gets_signed_in());
    EXPECT_EQ(accounts.session_count(), 1U);

    // Once the password has changed, the way back is the sign-in form, as for any recovery.
    ASSERT_NO_FATAL_FAILURE(reach_new_password());
    type("Новый пароль", new_password);
    type("Повтор нового пароля", new_password);
    click("Сохранить пароль");
    ASSERT_TRUE(appears("Пароль изменён. Войдите с новым паролем."));
    EXPECT_FALSE(auth().auth_changing_password());
    click("Забыли пароль?");
    ASSERT_TRUE(appears("Восстановление доступа"));
    EXPECT_THAT(texts(), Not(Contains("Вернуться назад")));
}

TEST_F(AccountForms, ATaskOvertakenByASignOutShowsNothing) {
    sign_in();
    box.inject(AccountService::address("/v1/game/identity"), fault::Stall{});
    bool shown = false;
    ASSERT_TRUE(auth().run([&](auth::TaskContext& context) {
        std::ignore = context.call("GET", "/v1/game/identity", {});
        return [&] { shown = true; };
    }));
    ASSERT_TRUE(wait_until([&] { return box.stalled() == 1; }));
    EXPECT_FALSE(auth().run({})) << "one request at a time";
    auth().sign_out();
    box.release();
    ASSERT_TRUE(appears("Вы вышли из аккаунта."));
    EXPECT_FALSE(shown);
}

TEST_F(AccountForms, WithoutAUsableServiceTheMainViewOpensAtOnce) {
    qputenv("TAVREL_AUTH_URL", "https://localhost/");
    start();
    EXPECT_TRUE(launcher().shell.signed_in());
    EXPECT_FALSE(launcher().shell.account_service_available());
    EXPECT_FALSE(auth().auth_busy());
    EXPECT_EQ(requests("/v1/*"), 0U);
}

} // namespace

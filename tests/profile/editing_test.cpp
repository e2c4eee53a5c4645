#include "profile/editing.h"

#include "auth/http.h"
#include "profile/cache.h"
#include "sandbox/services/profiles.h"
#include "support/files.h"
#include "support/results.h"
#include "support/sandbox.h"
#include "support/skins/skins.h"

#include <sys/stat.h>

namespace profile {
namespace {

using namespace support;
using sandbox::AccountService;
using testing::HasSubstr;
using testing::StartsWith;

constexpr skin::Rgba red{255, 0, 0, 255};
constexpr skin::Rgba blue{0, 0, 255, 255};

/// A real session at the sandbox, without the account thread and the keyring.
class Session : public auth::TaskContext {
public:
    Session() {
        const json::Value session = must(
            call("POST", "/v1/login",
                 json::Object{{"email", AccountService::player_email}, {"password", AccountService::player_password}}));
        token_ = *session["access_token"].as_string();
        account = must(json::from_value<auth::User>(session["user"]));
    }

    auth::Result<auth::User> user() override { return account; }
    const std::string& base_url() const override { return base_; }
    auth::Result<json::Value> call(std::string_view method, std::string_view path, const json::Value& body) override {
        return client_.call(method, path, body, token_);
    }
    void replace_user(auth::User user) override { account = std::move(user); }
    void report(auth::UiStep) override {}

    auth::User account;

private:
    std::string base_ = AccountService::address("/");
    auth::http::Client client_ = must(auth::http::Client::create(base_));
    std::string token_;
};

class ProfileEditing : public testing::Test {
protected:
    ProfileEditing() {
        box.enter();
        session.emplace();
    }

    /// Returns the status line, with a mark before an error, and keeps the skin that the page would show.
    std::string ask(const Request& request) {
        interim.clear();
        const Update update = handle_request(state, *session, request,
                                             [&](Update early) { interim.push_back(std::get<SkinChanged>(early)); });
        return std::visit(
            [&]<class Kind>(const Kind& result) -> std::string {
                if constexpr (std::same_as<Kind, Failed>) {
                    return "! " + result.message;
                } else if constexpr (std::same_as<Kind, NicknameChanged>) {
                    return result.user.nickname;
                } else {
                    view = result.view;
                    return result.message;
                }
            },
            update);
    }

    std::string load(const std::string& png) {
        write_file(folder / "skin.png", png);
        return ask(LoadSkin{folder / "skin.png"});
    }

    skin::Rgba colour() const { return view.image.at(8, 8); }
    fs::path cache_file() const { return *cache_path(session->base_url(), session->account.id); }
    std::vector<sandbox::Request> saves() const { return box.requests(AccountService::address("/v1/profile/skin")); }

    void answer_once(std::string_view path, const json::Value& body) {
        box.inject(AccountService::address(path), sandbox::fault::Status{200, json::compact(body)}, 1);
    }

    TempDir folder;
    support::Sandbox box;
    AccountService& accounts = box.add<AccountService>();
    sandbox::ProfileService& profiles = box.add<sandbox::ProfileService>(accounts);
    std::optional<Session> session;
    State state;
    SkinView view;
    std::vector<SkinChanged> interim;
};

TEST_F(ProfileEditing, ASkinReachesTheServiceOnlyWhenSaved) {
    const std::string png = plain_skin(Qt::red);
    EXPECT_THAT(load(png), StartsWith("Предпросмотр."));
    EXPECT_EQ(ask(Save{}), "! Сначала обновите профиль с сервера.");
    EXPECT_EQ(ask(Refresh{}), "Предпросмотр сохранён. Изменения ещё не отправлены.");
    EXPECT_EQ(ask(SetModel{"slim"}), "Тип модели изменён в предпросмотре.");
    EXPECT_TRUE(view.pending && view.custom && view.saved);
    EXPECT_TRUE(saves().empty());

    EXPECT_EQ(ask(Save{}), "Скин сохранён в аккаунте Tavrel.");
    EXPECT_FALSE(view.pending);
    EXPECT_EQ(must(json::from_value<StoredSkin>(accounts.account().skin)), custom_skin(png, "slim", 1));
    EXPECT_EQ(ask(Save{}), "Скин уже сохранён.");
    EXPECT_EQ(saves().size(), 1);
}

TEST_F(ProfileEditing, TheStandardSkinIsNeverUploaded) {
    profiles.save_elsewhere(plain_skin(Qt::red));
    ask(Refresh{});
    EXPECT_THAT(ask(Standard{}), StartsWith("Предпросмотр стандартного скина"));
    ask(Save{});
    ask(SetModel{"slim"});
    ask(Save{});

    const auto sent = saves();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].method + sent[0].body, R"(DELETE{"expected_revision":1,"model":"classic"})");
    EXPECT_EQ(sent[1].method + sent[1].body, R"(PUT{"expected_revision":2,"model":"slim"})");
    EXPECT_FALSE(view.custom || view.pending);
}

TEST_F(ProfileEditing, AnEditThatChangesNothingIsNoEdit) {
    profiles.save_elsewhere(to_png(coordinate_picture()));
    ask(Refresh{});
    ask(SetModel{"slim"});
    EXPECT_EQ(ask(SetModel{"classic"}), "");
    EXPECT_FALSE(view.pending);
    EXPECT_EQ(load(to_png(coordinate_picture().convertToFormat(QImage::Format_RGB888))), "");
    EXPECT_FALSE(view.pending);
}

TEST_F(ProfileEditing, AnotherDevicesSkinIsNotOverwrittenAndThePreviewIsNotLost) {
    ask(Refresh{});
    load(plain_skin(Qt::red));
    profiles.save_elsewhere(plain_skin(Qt::blue));

    EXPECT_THAT(ask(Save{}), StartsWith("! Скин уже изменён"));
    EXPECT_THAT(ask(Refresh{}), StartsWith("Скин изменён на другом устройстве."));
    EXPECT_EQ(colour(), red);
    ask(SetModel{"slim"});
    EXPECT_THAT(ask(Save{}), StartsWith("! Скин уже изменён"));

    EXPECT_EQ(ask(Discard{}), "Несохранённые изменения скина отменены.");
    EXPECT_EQ(colour(), blue);
}

TEST_F(ProfileEditing, ASaveWhoseAnswerWasLostIsRecognisedOnRefresh) {
    ask(Refresh{});
    load(plain_skin(Qt::red));
    box.inject(AccountService::address("/v1/profile/skin"), sandbox::fault::Drop{}, 1);
    EXPECT_THAT(ask(Save{}), StartsWith("! Сервер недоступен."));
    EXPECT_EQ(ask(Refresh{}), "");
    EXPECT_FALSE(view.pending);
    EXPECT_EQ(colour(), red);
}

TEST_F(ProfileEditing, BadInputLeavesTheEditAlone) {
    load(plain_skin(Qt::red, 32));
    ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    using namespace std::string_literals;

    EXPECT_EQ(ask(LoadSkin{folder / "missing.png"}), "! Не удалось открыть выбранный PNG.");
    EXPECT_EQ(ask(LoadSkin{folder / "skin.png\0.txt"s}), "! Не удалось открыть выбранный PNG.");
    EXPECT_EQ(ask(LoadSkin{folder.path()}), "! Выберите PNG-файл.");
    EXPECT_EQ(ask(LoadSkin{folder / "pipe.png"}), "! Выберите PNG-файл.");
    EXPECT_THAT(load(plain_skin(Qt::blue) + std::string(1 << 20, 'x')), HasSubstr("не больше 256 КБ"));
    EXPECT_EQ(ask(SetModel{"Slim"}), "! Выберите Classic или Slim.");
    EXPECT_THAT(ask(SetModel{"slim"}), StartsWith("! Скин 64×32"));

    EXPECT_EQ(ask(SetModel{"classic"}), "");
    EXPECT_TRUE(view.pending);
    EXPECT_EQ(colour(), red);
}

TEST_F(ProfileEditing, AnswersAreCheckedBeforeTheyAreBelieved) {
    ask(Refresh{});
    load(plain_skin(Qt::red));
    auth::User stranger = session->account;
    stranger.id = "someone-else";
    StoredSkin forged = standard_skin(1);
    forged.sha256 = std::string(64, '0');
    const auto profile_of = [](const auth::User& user, const StoredSkin& skin) {
        return json::Object{{"user", json::to_value(user)}, {"skin", json::to_value(skin)}};
    };

    const std::tuple<Request, const char*, json::Value, const char*> cases[] = {
        {Refresh{}, "/v1/profile", json::Object{}, "неполный профиль"},
        {Refresh{}, "/v1/profile", profile_of(stranger, standard_skin(1)), "к другому аккаунту"},
        {Refresh{}, "/v1/profile", profile_of(session->account, forged), "контрольная сумма скина"},
        {Save{}, "/v1/profile/skin", json::Object{}, "ответ сохранения скина"},
        {Save{}, "/v1/profile/skin", json::to_value(forged), "контрольная сумма скина"},
        {ChangeNickname{"Fresh"}, "/v1/profile/nickname", json::Object{}, "ответ изменения никнейма"},
        {ChangeNickname{"Fresh"}, "/v1/profile/nickname", json::to_value(session->account), "неверное подтверждение"},
        {ChangeNickname{"Player"}, "/v1/profile/nickname", json::to_value(stranger), "неверное подтверждение"},
    };
    for (const auto& [request, path, answer, message] : cases) {
        answer_once(path, answer);
        EXPECT_THAT(ask(request), testing::AllOf(StartsWith("! "), HasSubstr(message)));
    }
    EXPECT_EQ(state.saved_revision(), 0);
    EXPECT_TRUE(state.pending());
}

TEST_F(ProfileEditing, ANicknameChangesOnlyFromTheOneThatThePlayerSaw) {
    EXPECT_EQ(ask(ChangeNickname{"Игрок", "Player"}), "! Разрешены латинские буквы, цифры и _.");
    EXPECT_THAT(ask(ChangeNickname{"Fresh", "Stale"}), StartsWith("! Никнейм уже изменён"));
    EXPECT_EQ(ask(ChangeNickname{"Fresh", "Player"}), "Fresh");
    EXPECT_EQ(accounts.account().nickname, "Fresh");
    EXPECT_EQ(session->account.nickname, "Fresh");
}

TEST_F(ProfileEditing, TheCacheStandsInForTheServiceButOnlyForItsOwner) {
    profiles.save_elsewhere(plain_skin(Qt::red));
    ask(Refresh{});
    box.inject(AccountService::address("/v1/profile"), sandbox::fault::Drop{});
    const std::string good = read_file(cache_file());

    state = {};
    EXPECT_THAT(ask(Refresh{}), StartsWith("! "));
    ASSERT_EQ(interim.size(), 1);
    EXPECT_THAT(interim[0].message, StartsWith("Скин из кэша."));
    EXPECT_EQ(interim[0].view.image.at(8, 8), red);

    const auto changed = [&](const char* key, json::Value value) {
        json::Value cache = must(json::parse(good));
        cache.as_object()->set(key, std::move(value));
        return json::compact(cache);
    };
    for (const std::string& bad :
         {changed("format", 2), changed("origin", "https://other.example/"), changed("user_id", "someone-else"),
          changed("skin", json::to_value(StoredSkin{})), good + std::string(128 * 1024, ' '), good.substr(9)}) {
        write_file(cache_file(), bad);
        state = {};
        ask(Refresh{});
        EXPECT_TRUE(interim.empty()) << bad.substr(0, 200);
    }

    load(plain_skin(Qt::blue));
    session->account.id = "someone-else";
    ask(Refresh{});
    EXPECT_FALSE(state.saved() || state.pending());
}

TEST_F(ProfileEditing, ACacheThatCannotBeWrittenFailsNothing) {
    write_file(folder / "file", "");
    setenv("TAVREL_PROFILE_CACHE", (folder / "file").c_str(), 1);
    // With the cause, which is the system's.
    const std::string warning = "Скин сохранён на сервере, но локальный кэш недоступен для записи: Ошибка файлов: ";
    EXPECT_THAT(ask(Refresh{}), StartsWith(warning));
    load(plain_skin(Qt::red));
    EXPECT_THAT(ask(Save{}), StartsWith(warning));
    EXPECT_FALSE(view.pending);
    unsetenv("TAVREL_PROFILE_CACHE");
}

} // namespace
} // namespace profile

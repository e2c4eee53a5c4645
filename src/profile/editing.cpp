#include "profile/editing.h"

#include "auth/form_errors.h"
#include "game/files.h"
#include "profile/cache.h"
#include "profile/skin/decode.h"

namespace profile {
namespace {

using auth::fail;
using auth::Result;

struct Response {
    auth::User user;
    StoredSkin skin;

    static constexpr json::Record json_record{"Response", json::UnknownKeys::Ignore, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("user", self.user);
        field("skin", self.skin);
    }
};

/// Stops one byte past the size of the largest skin, which is enough for the decoder to refuse it.
Result<std::string> read_png(const std::filesystem::path& path) {
    // Opening a pipe would otherwise wait for a writer.
    const auto file = base::Descriptor::open(path, O_RDONLY | O_NONBLOCK);
    if (!file || path.native().contains('\0'))
        return fail("Не удалось открыть выбранный PNG.");
    const auto unreadable = fail("Не удалось прочитать PNG.");
    const auto metadata = game::files::metadata(*file);
    if (!metadata)
        return unreadable;
    if (!metadata->is_file())
        return fail("Выберите PNG-файл.");

    std::string bytes(skin::max_png_bytes + 1, '\0');
    std::size_t length = 0;
    while (length < bytes.size()) {
        const auto piece = file->read(std::span(bytes).subspan(length));
        if (!piece)
            return unreadable;
        if (piece->empty())
            break;
        length += piece->size();
    }
    bytes.resize(length);
    return bytes;
}

/// Has one call operator for each kind of request.
class Handler {
public:
    Handler(State& state, auth::TaskContext& account, const Interim& interim)
        : state_(state), account_(account), interim_(interim) {}

    Result<Update> run(const Request& request) {
        const auth::User user = TRY(account_.user());
        state_.set_owner(user.id);
        return std::visit(*this, request);
    }

    Result<Update> operator()(Refresh) {
        show_cached_skin();
        Response profile = TRY(fetch_profile());
        state_.set_saved(std::move(profile.skin));
        const auto cached = cache_saved_skin();
        const SkinView view = TRY(state_.skin_view());
        account_.replace_user(profile.user);
        return Loaded{std::move(profile.user), view, cached ? describe_kept_edit() : cached.error().message};
    }

    Result<Update> operator()(const LoadSkin& request) {
        const std::string png = TRY(read_png(request.path));
        const StoredSkin shown = state_.shown().skin;
        TRY(skin::decode(png, shown.slim()));
        return preview({custom_skin(png, shown.model, state_.saved_revision())},
                       "Предпросмотр. Нажмите «Сохранить», чтобы отправить скин в Tavrel.");
    }

    Result<Update> operator()(const SetModel& request) {
        if (!is_model(request.model))
            return fail("Выберите Classic или Slim.");
        PendingSkin edit = state_.shown();
        if (edit.skin.model == request.model)
            return skin_changed("");
        edit.skin.model = request.model;
        TRY(check_stored_skin(edit.skin));
        return preview(std::move(edit), "Тип модели изменён в предпросмотре.");
    }

    Result<Update> operator()(Standard) {
        return preview({.skin = standard_skin(state_.saved_revision()), .reset = true},
                       "Предпросмотр стандартного скина Tavrel. Нажмите «Сохранить» для применения.");
    }

    Result<Update> operator()(Discard) {
        state_.discard_pending();
        return skin_changed("Несохранённые изменения скина отменены.");
    }

    Result<Update> operator()(Save) {
        if (!state_.saved())
            return fail("Сначала обновите профиль с сервера.");
        if (!state_.pending())
            return skin_changed("Скин уже сохранён.");
        StoredSkin confirmed = TRY(send_edit(*state_.pending()));
        state_.discard_pending();
        state_.set_saved(std::move(confirmed));
        const auto cached = cache_saved_skin();
        return skin_changed(cached ? "Скин сохранён в аккаунте Tavrel." : cached.error().message);
    }

    Result<Update> operator()(const ChangeNickname& request) {
        if (const auto error = auth::form_errors::nickname_error(request.nickname); !error.empty())
            return fail(std::string(error));
        const json::Object body{{"nickname", request.nickname}, {"expected_nickname", request.expected}};
        const json::Value reply = TRY(account_.call("POST", "/v1/profile/nickname", body));
        const auto user = json::from_value<auth::User>(reply);
        if (!user)
            return fail("Некорректный ответ изменения никнейма.");
        if (user->id != state_.owner() || user->nickname != request.nickname)
            return fail("Сервер вернул неверное подтверждение никнейма.");
        account_.replace_user(*user);
        return NicknameChanged{*user};
    }

private:
    Result<Update> skin_changed(std::string message) const {
        const SkinView view = TRY(state_.skin_view());
        return SkinChanged{view, std::move(message)};
    }

    /// `message` is for an edit that changes something.
    Result<Update> preview(PendingSkin edit, const char* message) {
        state_.set_pending(std::move(edit));
        return skin_changed(state_.pending() ? message : "");
    }

    void show_cached_skin() {
        auto cached = state_.saved() ? std::nullopt : read_cache(account_.base_url(), state_.owner());
        if (!cached)
            return;
        state_.set_saved(std::move(*cached));
        if (const auto update = skin_changed("Скин из кэша. Обновляю данные с сервера…"))
            interim_(*update);
    }

    Result<> cache_saved_skin() const { return write_cache(account_.base_url(), state_.owner(), *state_.saved()); }

    Result<Response> fetch_profile() {
        const json::Value reply = TRY(account_.call("GET", "/v1/profile", {}));
        const auto profile = json::from_value<Response>(reply);
        if (!profile)
            return fail("Backend вернул неполный профиль.");
        if (profile->user.id != state_.owner() || !auth::form_errors::nickname_error(profile->user.nickname).empty())
            return fail("Профиль сервера относится к другому аккаунту.");
        TRY(check_stored_skin(profile->skin));
        return *profile;
    }

    std::string describe_kept_edit() const {
        if (!state_.pending())
            return "";
        if (state_.pending()->skin.revision != state_.saved_revision())
            return "Скин изменён на другом устройстве. Предпросмотр сохранён; отмените изменения для получения новой версии.";
        return "Предпросмотр сохранён. Изменения ещё не отправлены.";
    }

    Result<StoredSkin> send_edit(const PendingSkin& edit) {
        json::Object body{{"model", edit.skin.model}, {"expected_revision", edit.skin.revision}};
        if (edit.skin.custom)
            body.set("png_base64", edit.skin.png_base64);
        const json::Value reply = TRY(account_.call(edit.reset ? "DELETE" : "PUT", "/v1/profile/skin", body));
        const auto confirmed = json::from_value<StoredSkin>(reply);
        if (!confirmed)
            return fail("Некорректный ответ сохранения скина.");
        TRY(check_stored_skin(*confirmed));
        return *confirmed;
    }

    State& state_;
    auth::TaskContext& account_;
    const Interim& interim_;
};

} // namespace

Update handle_request(State& state, auth::TaskContext& account, const Request& request, const Interim& interim) {
    const auto update = Handler(state, account, interim).run(request);
    return update ? *update : Failed{update.error().message};
}

} // namespace profile

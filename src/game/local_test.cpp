#include "game/local_test.h"

#include "base/text.h"

#include <cstdlib>

namespace game::local_test {

namespace {

/// Empty when the variable is unset or holds no text.
std::string_view variable(const char* name) {
    const char* value = std::getenv(name);
    return value && base::text::is_utf8(value) ? value : "";
}

} // namespace

Result<void> resolve() {
    const std::string_view local_test = variable("TAVREL_LOCAL_TEST");
    if (!local_test.empty() && local_test != "0" && local_test != "1")
        return fail(ErrorKind::GameConfiguration,
                    "Для developer-режима задайте TAVREL_LOCAL_TEST=1 или удалите переменную.");
    if (variable("TAVREL_SKINS_TEST") == "1")
        return fail(
            ErrorKind::GameConfiguration,
            "Изолированная проверка скинов требует отдельную fixture-сборку, HTTPS 127.0.0.1:38841 и тестовый сервер 127.0.0.1:25580.");
    if (local_test == "1")
        return fail(
            ErrorKind::GameConfiguration,
            "Tavrel Local Test требует отдельную developer-сборку, HTTPS backend 127.0.0.1:38741 и зарегистрированный private-test сервер 127.0.0.1:25579. Публичный запуск не изменён.");
    return {};
}

} // namespace game::local_test

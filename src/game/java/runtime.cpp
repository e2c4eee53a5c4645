#include "game/java/runtime.h"

#include "base/text.h"
#include "game/diagnostics.h"
#include "game/files.h"
#include "game/java/command.h"
#include "platform/file_names.h"

namespace game::java {

namespace {

constexpr std::chrono::seconds probe_limit{10};

std::optional<std::string_view> property(std::string_view properties, std::string_view name) {
    for (const auto line : base::text::split(properties, '\n')) {
        const auto equals = line.find('=');
        if (equals != std::string_view::npos && base::text::trim(line.substr(0, equals)) == name)
            return base::text::trim(line.substr(equals + 1));
    }
    return std::nullopt;
}

/// The messages of the failures are the bare reasons.
Result<Runtime> run_probe(const fs::path& java, const Cancel& cancel) {
    if (!java.is_absolute())
        return invalid("укажите полный путь java");
    std::error_code error;
    const auto resolved = fs::canonical(java, error);
    if (error)
        return invalid("{}", platform::error_text(error));

    auto question = command(resolved);
    question.arguments = {"-XshowSettings:properties", "-version"};
    const auto answer = platform::run(std::move(question), probe_limit, cancel.token());
    if (!answer && answer.error() == std::errc::timed_out)
        return invalid("нет ответа за 10 секунд");
    if (!answer)
        return invalid("{}", platform::error_text(answer.error()));
    if (!answer->status.success())
        return invalid("процесс проверки завершился с кодом {}", answer->status.text());
    return parse_properties(resolved, base::text::lossy_utf8(answer->errors));
}

} // namespace

Result<Runtime> parse_properties(const fs::path& java, std::string_view properties) {
    if (property(properties, "java.specification.version") != "21")
        return invalid("Нужна Java21; выбранный runtime имеет другую версию.");
    const auto architecture = property(properties, "os.arch").value_or("");
    if (architecture != "aarch64" && architecture != "arm64")
        return invalid("Нужна Java 21 ARM64.");
    return Runtime{.java = java,
                   .version = std::string(property(properties, "java.version").value_or("21")),
                   .architecture = std::string(architecture)};
}

Result<Runtime> probe(const fs::path& java, const Cancel& cancel) {
    TRY(cancel.check());
    auto runtime = run_probe(java, cancel);
    if (runtime)
        return runtime;
    TRY(cancel.check());
    return fail(ErrorKind::Java, "Java «{}»: {}", files::java_path(java), runtime.error().message);
}

Result<Runtime> check_candidate(const profile::Store& store, std::string_view source, const fs::path& java,
                                const Cancel& cancel) {
    auto runtime = probe(java, cancel);
    json::Object fields{{"source", source}, {"path", files::java_path(runtime ? runtime->java : java)}};
    if (runtime) {
        fields.set("result", "compatible");
        fields.set("version", runtime->version);
        fields.set("architecture", runtime->architecture);
    } else {
        fields.set("result", "rejected");
        fields.set("error_kind", name(runtime.error().kind));
        fields.set("reason", runtime.error().message);
    }
    diagnostics::record(store, "java.check", std::move(fields));
    return runtime;
}

bool written_alike(const fs::path& a, const fs::path& b) {
    const auto components = [](const fs::path& path) {
        std::vector<fs::path> kept(path.begin(), path.end());
        std::erase_if(kept, [](const fs::path& component) { return component.empty() || component == "."; });
        return kept;
    };
    return components(a) == components(b);
}

bool equivalent_path(const fs::path& a, const fs::path& b) {
    if (written_alike(a, b))
        return true;
    const auto real_a = files::canonical_path(a);
    const auto real_b = files::canonical_path(b);
    return real_a && real_b && *real_a == *real_b;
}

} // namespace game::java

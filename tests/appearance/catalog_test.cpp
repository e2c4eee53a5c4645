#include "fixture.h"

#include "appearance/catalog_images.h"
#include "base/deployment.h"
#include "game/files.h"

namespace appearance::catalog {
namespace {

namespace fault = sandbox::fault;

const base::Url address = *base::Url::parse("https://host.example/catalog.json");
const std::string digest(64, 'a');

json::Object with(json::Object object, const json::Object& changes) {
    for (const auto& [key, value] : changes)
        object.set(key, value);
    return object;
}

json::Value download(const json::Object& changes = {}) {
    return with({{"filename", "A.zip"},
                 {"sha256", digest},
                 {"size", 22},
                 {"url", "/files/" + digest + "/a.zip"},
                 {"license", "MIT"}},
                changes);
}

json::Value entry(const json::Object& changes = {}) {
    return with({{"id", "a"},
                 {"title", "A"},
                 {"description", ""},
                 {"source", ""},
                 {"kind", "resource"},
                 {"recommended", true},
                 {"filename", "A.zip"},
                 {"category", "textures"}},
                changes);
}

json::Value entry_with_download(const json::Object& changes) {
    return entry({{"downloads", json::Array{download(changes)}}});
}

Result<std::vector<Entry>> parse_items(const json::Array& items, int format = 1) {
    return parse(json::compact(json::Object{{"format", format}, {"items", items}}), address);
}

TEST(CatalogDocument, ResolvesAddressesAndReadsTags) {
    const auto entries = must(parse_items({
        entry({{"image", "pictures/a.png"}, {"downloads", json::Array{download()}}}),
        entry({{"id", "b"}, {"kind", "shader"}, {"category", "optimization"}}),
        entry({{"id", "c"}, {"kind", "mod"}, {"filename", "c.jar"}, {"category", "vr"}}),
    }));

    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].image, "https://host.example/pictures/a.png");
    EXPECT_EQ(entries[0].downloads.at(0).url, "https://host.example/files/" + digest + "/a.zip");
    EXPECT_TRUE(entries[1].kind == game::addon_formats::Kind::ShaderPack && entries[1].tags.optimization &&
                !entries[1].tags.vr);
    EXPECT_TRUE(entries[2].kind == game::addon_formats::Kind::Mod && entries[2].tags.vr && entries[2].tags.recommended);
}

TEST(CatalogDocument, OneFaultRefusesAllOfIt) {
    const std::string file = "/files/" + digest + "/a.zip";
    const std::map<std::string, json::Array> cases{
        {"unknown field", {entry({{"extra", 1}}), entry_with_download({{"extra", 1}})}},
        {"Некорректный ID или имя файла в каталоге",
         {entry({{"id", "A"}}), entry({{"id", std::string(81, 'a')}}), entry({{"id", "first"}}), entry({{"title", ""}}),
          entry({{"filename", "FIRST.zip"}}), entry({{"filename", "a.ZIP"}}), entry({{"filename", "../a.zip"}}),
          entry({{"filename", "a\\b.zip"}}), entry({{"kind", "mod"}, {"filename", ".jar"}})}},
        {"Неизвестный тип каталога", {entry({{"kind", "world"}})}},
        {"Tavrel Auth нельзя добавлять", {entry({{"kind", "mod"}, {"filename", "Tavrel_Auth.jar"}})}},
        {"Обязательный ZIP не отображается", {entry({{"id", "required-copperline-coins"}})}},
        {"Обязательный ZIP нельзя переопределять", {entry({{"filename", "copperline_coin_pack.zip"}})}},
        {"Тотем Korvash нельзя переопределять", {entry({{"id", "totem-korvash"}})}},
        {"Некорректная ссылка на автора",
         {entry({{"source", "http://a.example"}}), entry({{"source", "https://u@a.example"}})}},
        {"Неизвестная категория", {entry({{"category", "vr"}})}},
        {"Изображение должно находиться", {entry({{"image", "//other.example/a.png"}})}},
        {"Слишком много файлов", {entry({{"downloads", json::Array{download(), download()}}})}},
        {"Не найден основной файл", {entry_with_download({{"filename", "a.zip"}})}},
        {"Некорректный файл дополнения",
         {entry_with_download({{"size", 21}}), entry_with_download({{"sha256", std::string(64, 'A')}}),
          entry_with_download({{"license", "  "}})}},
        {"Недоверенный URL дополнения",
         {entry_with_download({{"url", "https://other.example" + file}}), entry_with_download({{"url", file + "?"}}),
          entry_with_download({{"url", "http://host.example" + file}}),
          entry_with_download({{"url", "https://host.example:8443" + file}}),
          entry_with_download({{"url", "/files/" + std::string(64, 'b') + "/a.zip"}}),
          entry_with_download({{"url", "/files/" + digest + "/%2e%2e/a.zip"}})}},
    };
    const json::Value first = entry({{"id", "first"}, {"filename", "first.zip"}});
    for (const auto& [message, items] : cases)
        for (const auto& item : items)
            EXPECT_TRUE(failed(parse_items({first, item}), ErrorKind::Invalid, message)) << json::compact(item);

    EXPECT_TRUE(failed(parse_items({first}, 2), ErrorKind::Invalid, "версия или размер"));
    EXPECT_TRUE(failed(parse_items(json::Array(151, first)), ErrorKind::Invalid, "версия или размер"));
    EXPECT_TRUE(failed(parse(std::string(max_document_size + 1, ' '), address), ErrorKind::Invalid, "Слишком большой"));
}

using Catalog = AddonTest;

TEST_F(Catalog, FallsBackOnTheLastValidCopyAndIsEmptyWithoutOne) {
    const std::pair<sandbox::Fault, const char*> cases[] = {
        {fault::Status{404}, "Сервер не вернул допустимый файл каталога"},
        {fault::Redirect{std::string(deployment::catalog_url)}, "Сервер не вернул допустимый файл каталога"},
        {fault::Status{200, std::string(max_document_size + 1, ' ')}, "Сервер не вернул допустимый файл каталога"},
        {fault::Status{200, R"({"format":2,"items":[]})"}, "Некорректная версия или размер каталога"},
    };
    for (const auto& [trouble, message] : cases) {
        box.inject(deployment::catalog_url, trouble, 2);
        EXPECT_EQ(support::message_of(refresh(dir / "no cache", {})), message);
        EXPECT_THAT(entries(), IsEmpty());
        EXPECT_TRUE(support::succeeded(refresh(store.cache_dir(), {})));
        EXPECT_EQ(entries().size(), server.addons().size());
    }

    box.serve(deployment::catalog_url, std::string(max_document_size + 1, ' '));
    box.inject(deployment::catalog_url, fault::NoLength{});
    EXPECT_EQ(support::message_of(refresh(dir / "no cache", {})), "Файл каталога превышает допустимый размер");
}

TEST_F(Catalog, KeepsOnlySmallPngPicturesAndFetchesEachOnce) {
    const auto& good = server.addon("moonlit");
    const auto& jpeg = server.addon("clear-sky");
    const auto& huge = server.addon("mossy-stone");
    box.inject(jpeg.picture_url(), fault::Status{200, "\xff\xd8\xff\xe0 a JPEG"}, 1);
    box.serve(huge.picture_url(), huge.picture + std::string(1'000'001 - huge.picture.size(), 'x'));

    must(refresh_with_images(store.cache_dir(), {}));
    EXPECT_FALSE(cached_image(store.cache_dir(), jpeg.picture_url()));
    must(refresh_with_images(store.cache_dir(), {}));

    EXPECT_EQ(read_file(cached_image(store.cache_dir(), good.picture_url()).value()), good.picture);
    EXPECT_EQ(box.requests(good.picture_url()).size(), 1);
    EXPECT_TRUE(cached_image(store.cache_dir(), jpeg.picture_url()));
    EXPECT_FALSE(cached_image(store.cache_dir(), huge.picture_url()));
}

TEST_F(Catalog, KeepsOnlyThePicturesThatTheCatalogNamesAndLeavesALinkedFolderAsItIs) {
    const std::string dropped = server.addon("moonlit").picture_url();
    const std::string kept = server.addon("clear-sky").picture_url();
    const std::string earlier = "https://host.example/images/earlier.png";
    const fs::path no_cache = dir / "no cache";
    write_file(image_path(no_cache, earlier), "\x89PNG\r\n\x1a\n of an earlier catalog");
    write_file(image_path(store.cache_dir(), earlier), "\x89PNG\r\n\x1a\n of an earlier catalog");

    box.inject(deployment::catalog_url, fault::Status{404}, 1);
    EXPECT_FALSE(support::succeeded(refresh_with_images(no_cache, {})));
    EXPECT_TRUE(cached_image(no_cache, earlier));
    const fs::path linked = dir / "linked";
    fs::create_directories(linked);
    fs::create_directory_symlink(no_cache / "appearance-images", linked / "appearance-images");
    must(refresh_with_images(linked, {}));
    EXPECT_THAT(files_in(no_cache / "appearance-images"),
                ElementsAre(Pair(image_path({}, earlier).filename().string(), testing::_)));
    EXPECT_TRUE(cached_image(linked, earlier));
    EXPECT_FALSE(cached_image(linked, kept));
    box.clear_requests();

    must(refresh_with_images(store.cache_dir(), {}));
    EXPECT_FALSE(game::files::is_present(image_path(store.cache_dir(), earlier)));
    EXPECT_TRUE(cached_image(store.cache_dir(), dropped));

    auto addons = server.addons();
    std::erase_if(addons, [](const auto& addon) { return addon.id == "moonlit"; });
    server.publish(std::move(addons));
    must(refresh_with_images(store.cache_dir(), {}));
    EXPECT_FALSE(game::files::is_present(image_path(store.cache_dir(), dropped)));
    EXPECT_TRUE(cached_image(store.cache_dir(), kept));
    EXPECT_EQ(box.requests(kept).size(), 1);
}

} // namespace
} // namespace appearance::catalog

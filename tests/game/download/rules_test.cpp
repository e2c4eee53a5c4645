#include "game/download/file_download.h"
#include "support/files.h"
#include "support/results.h"

namespace game::download {
namespace {

using namespace support;

TEST(AllowList, AdmitsOnlyPlainHttpsToListedPlaces) {
    const auto downloader = Downloader::installer();
    for (const char* url : {"https://LIBRARIES.minecraft.net:443/a", "https://api.adoptium.net/v3?os=mac",
                            "https://github.com/adoptium/temurin21-binaries/releases/download/x"})
        EXPECT_TRUE(succeeded(downloader.validate(url))) << url;
    for (const char* url :
         {"http://cdn.modrinth.com/a", "https://user@cdn.modrinth.com/a", "https://cdn.modrinth.com/a#",
          "https://cdn.modrinth.com:8443/a", "https://a.cdn.modrinth.com/a", "https://cdn.modrinth.com.evil.example/a",
          "https://evil.example\\@cdn.modrinth.com/a",
          "https://github.com/adoptium/temurin21-binaries/releases/download",
          "https://github.com/adoptium/temurin21-binaries/releases/download/%2e%2e/%2e%2e/x"})
        EXPECT_TRUE(failed(downloader.validate(url), ErrorKind::Invalid, "не входит в список доверенных")) << url;
    EXPECT_TRUE(failed(downloader.validate("data:,a"), ErrorKind::Invalid, "доверенных: неизвестный"));
    EXPECT_EQ(message_of(downloader.validate("nonsense")), "Некорректный адрес загрузки.");
}

TEST(AllowList, AScopedDownloaderKeepsToItsOrigin) {
    const auto downloader = Downloader::scoped(base::Url::parse("https://pack.example/a/manifest.json").value());
    EXPECT_TRUE(succeeded(downloader.validate("https://pack.example:443/elsewhere")));
    for (const char* url : {"http://pack.example/a", "https://pack.example:8443/a", "https://pack.example/a?",
                            "https://pack.example/a#", "https://user@pack.example/a", "https://cdn.modrinth.com/a"})
        EXPECT_EQ(message_of(downloader.validate(url)), "Файл модпака находится вне доверенного источника.") << url;
}

TEST(HttpError, OnlyPassingTroubleIsANetworkError) {
    for (const int status : {408, 429, 500, 599})
        EXPECT_EQ(http_error(status).kind, ErrorKind::Network) << status;
    for (const int status : {302, 404, 499, 600})
        EXPECT_EQ(http_error(status).kind, ErrorKind::Invalid) << status;
}

TEST(ContentRange, MustContinueThePartialFile) {
    EXPECT_TRUE(succeeded(validate_range("bytes 100-999/1000", 100, 1000)));
    EXPECT_TRUE(succeeded(validate_range("bytes +100-100/101", 100, std::nullopt)));
    for (const char* header : {"", "items 100-999/1000", "bytes 100-999", "bytes 100/1000", "bytes 100/9-9"})
        EXPECT_EQ(message_of(validate_range(header, 100, 1000)), "Недопустимый Content-Range.") << header;
    for (const char* header : {"bytes 0-999/1000", "bytes 100-99/1000", "bytes 100-1000/1000", "bytes 100-999/1001",
                               "bytes 100-999/*", "bytes -999/1000"})
        EXPECT_EQ(message_of(validate_range(header, 100, 1000)), "Сервер вернул другой диапазон файла.") << header;
}

TEST(Checksum, ComparesAFileWithEitherDigest) {
    const TempDir dir;
    write_file(dir / "file", "abc");
    const auto sha1 = Checksum::sha1("A9993E364706816ABA3E25717850C26C9CD0D89D");
    const auto sha256 = Checksum::sha256("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(must(sha1.verify(dir / "file", {})));
    EXPECT_TRUE(must(sha256.verify(dir / "file", {})));
    EXPECT_FALSE(must(Checksum::sha1(std::string(40, '0')).verify(dir / "file", {})));
    EXPECT_FALSE(must(sha1.verify(dir / "missing", {})));
    for (const auto& bad : {Checksum::sha256(sha1.text), Checksum::sha1(std::string(40, 'g'))})
        EXPECT_EQ(message_of(bad.verify(dir / "missing", {})), "Некорректная контрольная сумма.");
}

} // namespace
} // namespace game::download

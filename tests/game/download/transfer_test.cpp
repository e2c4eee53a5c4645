#include "game/download/downloader.h"
#include "game/files.h"
#include "sandbox/archives.h"
#include "sandbox/sandbox.h"
#include "support/files.h"
#include "support/results.h"
#include "support/sandbox.h"
#include "support/wait.h"

#include <future>

namespace game::download {
namespace {

using namespace support;
using testing::ElementsAre;
namespace fault = sandbox::fault;

const std::string host = "https://libraries.minecraft.net/";

struct Download : testing::Test {
    static Downloader entered(sandbox::Sandbox& box) {
        box.enter();
        return Downloader::installer();
    }

    Job publish(const std::string& name, const std::string& bytes) {
        box.serve(host + name, bytes);
        return {host + name, dir / name, Checksum::sha1(base::sha1(bytes)), bytes.size()};
    }

    std::vector<Job> publish_many(int count) {
        std::vector<Job> jobs;
        for (int i = 0; i < count; ++i)
            jobs.push_back(publish("many/" + std::to_string(i), sandbox::noise(std::to_string(i), 1000)));
        return jobs;
    }

    Result<void> run(std::vector<Job> jobs) {
        return downloader.batch(std::move(jobs), "Файлы", cancel, [&](Progress report) { reports.push_back(report); });
    }

    std::future<Result<void>> start(std::vector<Job> jobs) {
        return std::async(std::launch::async, [this, jobs] { return run(jobs); });
    }

    /// The Range header of every request since the last call.
    std::vector<std::string> ranges() {
        std::vector<std::string> result;
        for (const auto& request : box.requests())
            result.push_back(request.header("Range"));
        box.clear_requests();
        return result;
    }

    bool arrived() const { return read_file(job.target) == content && !fs::exists(partial); }

    support::Sandbox box;
    TempDir dir;
    Downloader downloader = entered(box);
    Cancel cancel;
    std::vector<Progress> reports;
    const std::string content = sandbox::noise("client", 300'000);
    Job job = publish("lib/client.jar", content);
    const fs::path partial = dir / "lib/.client.jar.part";
};

TEST_F(Download, AFetchRetriesOnlyWhatMayPass) {
    box.serve(host + "a.json", "[1]\n");
    box.inject(host + "a.json", fault::Status{503}, 1);
    box.inject(host + "a.json", fault::Drop{2}, 1);
    EXPECT_EQ(json::compact(must(downloader.fetch_json(host + "a.json", cancel))), "[1]");
    EXPECT_EQ(box.requests().back().header("Accept-Encoding"), "identity");
    EXPECT_EQ(ranges().size(), 3U);

    EXPECT_TRUE(failed(downloader.fetch_json(host + "missing", cancel), ErrorKind::Invalid, "HTTP 404."));
    EXPECT_EQ(ranges().size(), 1U);

    box.inject(host + "a.json", fault::Status{503});
    EXPECT_TRUE(failed(downloader.fetch_json(host + "a.json", cancel), ErrorKind::Network, "HTTP 503."));
    EXPECT_EQ(ranges().size(), 3U);
}

TEST_F(Download, AFetchHoldsToItsLimitDeclaredOrNot) {
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(must(downloader.fetch_bytes(job.url, content.size(), cancel)), content);
        EXPECT_EQ(message_of(downloader.fetch_bytes(job.url, content.size() - 1, cancel)),
                  "Слишком большой файл метаданных.");
        box.inject(job.url, fault::NoLength{});
    }
}

TEST_F(Download, FollowsFiveRedirectsAndNoMore) {
    box.serve(host + "0", "end");
    for (int hop = 1; hop <= 6; ++hop)
        box.inject(host + std::to_string(hop), fault::Redirect{std::to_string(hop - 1)});
    EXPECT_EQ(must(downloader.fetch_bytes(host + "5", 10, cancel)), "end");
    EXPECT_TRUE(failed(downloader.fetch_bytes(host + "6", 10, cancel), ErrorKind::Network, "Too many redirects"));

    const auto scoped = Downloader::scoped(base::Url::parse(host).value());
    EXPECT_TRUE(failed(scoped.fetch_bytes(host + "1", 10, cancel), ErrorKind::Invalid, "HTTP 302."));
}

TEST_F(Download, NeverContactsAnUntrustedRedirectTarget) {
    box.serve("https://evil.example/file", content);
    box.inject(job.url, fault::Redirect{"https://evil.example/file"});
    EXPECT_TRUE(failed(run({job}), ErrorKind::Network, "Untrusted redirect destination"));
    EXPECT_TRUE(box.requests("https://evil.example/*").empty());
}

TEST_F(Download, ReplacesAStaleTargetAndThenLeavesItAlone) {
    write_file(job.target, std::string(content.size(), 'x'));
    must(run({job}));
    EXPECT_TRUE(arrived());
    EXPECT_THAT(ranges(), ElementsAre(""));

    job.size.reset();
    must(run({job}));
    EXPECT_THAT(ranges(), ElementsAre());
    EXPECT_EQ(reports.back().total_bytes, std::nullopt);
    EXPECT_EQ(reports.back().done_bytes, content.size());
    EXPECT_EQ(reports.back().bytes_per_second, 0);
}

TEST_F(Download, ResumesAfterACutConnectionAlsoThroughARedirect) {
    const std::string storage = "https://objects.githubusercontent.com/file";
    box.serve(storage, content);
    box.inject(job.url, fault::Drop{1000}, 1);
    box.inject(job.url, fault::Redirect{storage});
    must(run({job}));
    EXPECT_TRUE(arrived());
    EXPECT_THAT(ranges(), ElementsAre("", "bytes=1000-", "bytes=1000-"));
}

TEST_F(Download, CancellationWakesAStalledTransferAndTheNextRunResumes) {
    box.inject(job.url, fault::Stall{1000}, 1);
    auto result = start({job});
    EXPECT_TRUE(eventually([&] { return fs::exists(partial) && fs::file_size(partial) == 1000; }));
    cancel.request(CancelMode::Stop);
    EXPECT_TRUE(failed(result.get(), ErrorKind::Cancelled));
    EXPECT_FALSE(fs::exists(job.target));

    cancel = Cancel();
    must(run({job}));
    EXPECT_TRUE(arrived());
    EXPECT_THAT(ranges(), ElementsAre("", "bytes=1000-"));
}

TEST_F(Download, MakesTheBestOfWhateverPartialFileItFinds) {
    struct Case {
        const char* name;
        std::string found;
        std::vector<std::string> ranges;
    };
    for (const auto& [name, found, expected] : {
             Case{"complete", content, {}},
             Case{"too long", content + "x", {""}},
             Case{"complete but wrong", std::string(content.size(), 'x'), {"bytes=300000-", ""}},
             Case{"a wrong beginning", "xxx", {"bytes=3-", ""}},
         }) {
        fs::remove(job.target);
        write_file(partial, found);
        EXPECT_TRUE(succeeded(run({job})) && arrived()) << name;
        EXPECT_EQ(ranges(), expected) << name;
    }
}

TEST_F(Download, StartsAgainWhenTheServerIgnoresTheRange) {
    write_file(partial, content.substr(0, 100));
    box.inject(job.url, fault::IgnoreRange{});
    must(run({job}));
    EXPECT_TRUE(arrived());
    EXPECT_THAT(ranges(), ElementsAre("bytes=100-"));
}

TEST_F(Download, AnAnswerThatDoesNotFitIsFinalAndSparesThePartialFile) {
    write_file(partial, content.substr(0, 100));
    for (const auto& [misbehaviour, message] : std::vector<std::pair<sandbox::Fault, std::string>>{
             {fault::WrongRange{}, "Сервер вернул другой диапазон файла."},
             {fault::Status{206, "x"}, "Сервер не подтвердил диапазон загрузки."},
             {fault::Status{200, "a sign-in page"}, "Размер ответа не совпадает с метаданными."},
         }) {
        box.inject(job.url, misbehaviour, 1);
        EXPECT_TRUE(failed(run({job}), ErrorKind::Integrity, message));
        EXPECT_EQ(read_file(partial), content.substr(0, 100));
    }
}

TEST_F(Download, WritesNoMoreThanTheExpectedSize) {
    box.serve(job.url, content + "x");
    box.inject(job.url, fault::NoLength{});
    EXPECT_TRUE(failed(run({job}), ErrorKind::Integrity, "Ответ превысил ожидаемый размер файла."));
    EXPECT_LE(fs::file_size(partial), content.size());
}

TEST_F(Download, WrongBytesNeverReachTheTarget) {
    write_file(job.target, "old");
    box.inject(job.url, fault::WrongBytes{});
    EXPECT_TRUE(failed(run({job}), ErrorKind::Integrity, "Контрольная сумма файла не совпала: client.jar"));
    EXPECT_THAT(ranges(), ElementsAre("", "", ""));
    EXPECT_EQ(read_file(job.target), "old");
    EXPECT_EQ(read_file(partial), "");
}

TEST_F(Download, WritesThroughNothingPlantedInItsWay) {
    const fs::path victim = dir / "lib/victim";
    write_file(victim, "precious");
    for (const auto& place : {job.target, partial}) {
        fs::create_symlink(victim, place);
        EXPECT_EQ(message_of(run({job})), "Символьная ссылка в управляемой папке.");
        fs::remove(place);
    }
    fs::create_hard_link(victim, partial);
    EXPECT_EQ(message_of(run({job})), "У частичной загрузки обнаружена жёсткая ссылка.");
    fs::remove(partial);
    fs::create_directory(partial);
    EXPECT_EQ(message_of(run({job})), "Частичная загрузка должна быть обычным файлом.");
    EXPECT_EQ(read_file(victim), "precious");
}

TEST_F(Download, ABadListOrAFullDiskIsRefusedBeforeAnyRequest) {
    const auto after_a_good_job = [&](const Job& last) { return message_of(run({job, last})); };
    EXPECT_EQ(after_a_good_job({job.url, job.target, job.checksum, 1}), "Противоречивые метаданные одного файла.");
    EXPECT_EQ(after_a_good_job({job.url, dir / "b", Checksum::sha1("abc")}), "Некорректная контрольная сумма.");
    EXPECT_EQ(after_a_good_job({"nonsense", dir / "b", job.checksum}), "Некорректный адрес загрузки.");
    job.size = UINT64_MAX / 2;
    EXPECT_TRUE(failed(run({job}), ErrorKind::NoSpace));
    EXPECT_EQ(box.connections(), 0U);
}

TEST_F(Download, ABatchRunsFourAtATimeOverFourConnections) {
    auto jobs = publish_many(30);
    jobs.push_back(jobs.front());
    box.inject(host + "*", fault::Stall{});
    auto result = start(jobs);
    EXPECT_TRUE(eventually([&] { return box.stalled() >= 4; }));
    EXPECT_EQ(box.requests().size(), 4U);
    box.clear_faults();

    ASSERT_TRUE(succeeded(result.get()));
    EXPECT_EQ(box.requests().size(), 30U);
    EXPECT_EQ(box.connections(), 4U);
    EXPECT_EQ(must(files::walk_files(dir.path(), cancel)).size(), 30U);
    EXPECT_THAT(reports.front(), testing::FieldsAre(30'000, "Файлы", "", 0, 0, 30, 0));
    EXPECT_THAT(reports.back(), testing::FieldsAre(30'000, "Файлы", "", 30'000, 30, 30, testing::Gt(0)));
}

TEST_F(Download, TheFirstFailureEndsTheBatchWithoutWaitingForTheRest) {
    const auto jobs = publish_many(6);
    box.inject(jobs[1].url, fault::Status{404});
    box.inject(host + "*", fault::Stall{10});
    EXPECT_TRUE(failed(run(jobs), ErrorKind::Invalid, "HTTP 404."));
    EXPECT_TRUE(box.requests(jobs[4].url).empty());
    EXPECT_FALSE(cancel.cancelled());
}

} // namespace
} // namespace game::download

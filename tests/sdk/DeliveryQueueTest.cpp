// The persisted queue every SDK stand-in sends from: what an answer acknowledges, what a damaged file
// keeps, and that nothing acknowledged comes back after a restart.

#include "sdk/delivery/DeliveryQueue.h"

#include "engine/backend/HeadlessHost.h"
#include "engine/log/LogCapture.h"
#include "engine/net/HttpModule.h"
#include "engine/net/ScriptedHttpClient.h"
#include "engine/serialize/JsonText.h"
#include "tests/sdk/ServicesTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using nlohmann::ordered_json;

/// A headless context whose HTTP is a script, with the services at a URL and a queue file in a folder.
struct ScriptedQueue {
    engine::test::TempFolder folder;
    std::string file = folder / "sdk/test.jsonl";
    engine::HeadlessHost host{{.seed = 1, .dataFolder = folder.Path()}};
    engine::ScriptedHttpClient* client = nullptr;
    services_test::ServicesConfigGuard guard;

    ScriptedQueue() {
        sdk::ServicesConfig::UseUrl("http://services.test");
        auto scripted = std::make_unique<engine::ScriptedHttpClient>();
        client = scripted.get();
        engine::Http::Install(host.engine(), std::move(scripted));
    }

    /// No gap: these cases are about what is sent, not when (the gathering has a test of its own).
    sdk::DeliveryQueueSettings Settings(std::size_t batchSize = 50) const {
        return {.sdkName = "test", .file = file, .batchSize = batchSize, .retrySeconds = 5, .sendGap = 0};
    }

    /// Flushes, then steps a frame so the answer is handled.
    void FlushOnce(sdk::DeliveryQueue& queue) {
        queue.Flush(engine::Engine::Current().time().realtimeSinceStartup, true);
        host.Step();
    }
};

std::vector<std::string> NamesOf(const std::vector<ordered_json>& records) {
    std::vector<std::string> names;
    for (const auto& record : records) {
        names.push_back(record.at("name").get<std::string>());
    }
    return names;
}

/// The names in each request's batch, in the order the requests went.
std::vector<std::vector<std::string>> BatchesOf(const engine::ScriptedHttpClient& client) {
    std::vector<std::vector<std::string>> batches;
    for (const engine::HttpRequest& request : client.Requests()) {
        std::vector<std::string> names;
        const ordered_json body = engine::ParseJsonText(request.body);
        for (const auto& record : body.at("events")) {
            names.push_back(record.at("name").get<std::string>());
        }
        batches.push_back(std::move(names));
    }
    return batches;
}

void PushNamed(sdk::DeliveryQueue& queue, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        queue.Push(ordered_json{{"name", name}});
    }
}

/// How many records each answer of the services acknowledges, of a batch of five.
struct AnswerCase {
    const char* what;
    engine::HttpResponse answer;
    std::size_t left;
};

TEST(DeliveryQueue, OnlyWhatTheServicesSayTheyStoredLeavesTheQueue) {
    const std::vector<AnswerCase> cases{
        {"all stored", engine::HttpResponse::Ok(R"({"accepted": 5})"), 0},
        {"the first two stored", engine::HttpResponse::Ok(R"({"accepted": 2})"), 3},
        {"refused", engine::HttpResponse::Status(500, R"({"error": "full"})"), 5},
        {"no answer", engine::HttpResponse::Failed("Connection refused"), 5},
        {"an answer cut off", engine::HttpResponse::Ok(R"({"accep)"), 5},
        {"an answer without a count", engine::HttpResponse::Ok("{}"), 5},
        {"a count that is no number", engine::HttpResponse::Ok(R"({"accepted": "5"})"), 5},
    };
    for (const AnswerCase& c : cases) {
        ScriptedQueue setup;
        setup.client->SetResponder([&](const engine::HttpRequest&) { return c.answer; });
        {
            sdk::DeliveryQueue queue(setup.Settings());
            PushNamed(queue, {"a", "b", "c", "d", "e"});
            setup.FlushOnce(queue);
            EXPECT_EQ(queue.PendingCount(), c.left) << c.what;
            ASSERT_EQ(setup.client->RequestCount(), 1u) << c.what;
            const ordered_json body = engine::ParseJsonText(setup.client->Requests()[0].body);
            EXPECT_EQ(body.at("sdk"), "test") << c.what;
            EXPECT_EQ(body.at("events").size(), 5u) << c.what;
        }
        // What was acknowledged stays acknowledged in the file; the rest is there to send again.
        sdk::DeliveryQueue reopened(setup.Settings());
        EXPECT_EQ(reopened.PendingCount(), c.left) << c.what;
    }
}

TEST(DeliveryQueue, AFailedSendWaitsBeforeTheNextTryAndThenSendsTheSameRecords) {
    ScriptedQueue setup;
    bool refuse = true;
    setup.client->SetResponder([&](const engine::HttpRequest& request) {
        if (refuse) {
            return engine::HttpResponse::Status(503);
        }
        const auto count = engine::ParseJsonText(request.body).at("events").size();
        return engine::HttpResponse::Ok(fmt::format(R"({{"accepted": {}}})", count));
    });
    sdk::DeliveryQueue queue(setup.Settings());
    PushNamed(queue, {"a", "b"});
    setup.FlushOnce(queue);
    setup.FlushOnce(queue);
    EXPECT_EQ(setup.client->RequestCount(), 1u) << "no new try before the retry wait is over";

    refuse = false;
    setup.host.StepSeconds(5.1);
    setup.FlushOnce(queue);
    ASSERT_EQ(setup.client->RequestCount(), 2u);
    const auto requests = setup.client->Requests();
    EXPECT_EQ(engine::ParseJsonText(requests[0].body).at("events"),
              engine::ParseJsonText(requests[1].body).at("events"))
        << "the same records, with the same ids, go again";
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(DeliveryQueue, NothingIsSentWhileTheNetworkIsUnreachableAndBatchesKeepTheirSize) {
    ScriptedQueue setup;
    setup.client->SetResponder([](const engine::HttpRequest& request) {
        const auto count = engine::ParseJsonText(request.body).at("events").size();
        return engine::HttpResponse::Ok(fmt::format(R"({{"accepted": {}}})", count));
    });
    sdk::DeliveryQueue queue(setup.Settings(2));
    PushNamed(queue, {"a", "b", "c"});
    queue.Flush(0, false);
    setup.host.Step();
    EXPECT_EQ(setup.client->RequestCount(), 0u);

    setup.FlushOnce(queue);
    setup.FlushOnce(queue);
    ASSERT_EQ(setup.client->RequestCount(), 2u);
    EXPECT_EQ(engine::ParseJsonText(setup.client->Requests()[0].body).at("events").size(), 2u);
    EXPECT_EQ(NamesOf({engine::ParseJsonText(setup.client->Requests()[1].body).at("events")[0]}),
              (std::vector<std::string>{"c"}));
    EXPECT_EQ(queue.PendingCount(), 0u);
}

// Records gather for the gap after a send (on the queue's own clock, not the frame's), a full batch does not
// wait, and a failed send still waits its retry delay whatever the gap says.
TEST(DeliveryQueue, RecordsGatherForTheGapAfterASendUnlessABatchIsFull) {
    ScriptedQueue setup;
    bool refuse = false;
    setup.client->SetResponder([&](const engine::HttpRequest& request) {
        if (refuse) {
            return engine::HttpResponse::Status(503);
        }
        const auto count = engine::ParseJsonText(request.body).at("events").size();
        return engine::HttpResponse::Ok(fmt::format(R"({{"accepted": {}}})", count));
    });
    double clock = 100;
    sdk::DeliveryQueueSettings settings = setup.Settings(3);
    settings.sendGap = 1;
    settings.clock = [&clock] { return clock; };
    sdk::DeliveryQueue queue(settings);
    using Batches = std::vector<std::vector<std::string>>;

    PushNamed(queue, {"a"});
    setup.FlushOnce(queue);
    EXPECT_EQ(BatchesOf(*setup.client), (Batches{{"a"}})) << "the first send does not wait";

    // Pushed within the gap, over several frames: one batch once the gap since the send is over.
    for (const char* name : {"b", "c"}) {
        clock += 0.3;
        PushNamed(queue, {name});
        setup.FlushOnce(queue);
    }
    EXPECT_EQ(setup.client->RequestCount(), 1u);
    clock = 100.99;
    setup.FlushOnce(queue);
    EXPECT_EQ(setup.client->RequestCount(), 1u) << "counted from the last send, not from the records' pushes";
    clock = 101;
    setup.FlushOnce(queue);
    EXPECT_EQ(BatchesOf(*setup.client), (Batches{{"a"}, {"b", "c"}}));

    // A full batch leaves at once; what is left of it waits for the gap.
    clock += 0.1;
    PushNamed(queue, {"d", "e", "f", "g"});
    setup.FlushOnce(queue);
    setup.FlushOnce(queue);
    EXPECT_EQ(BatchesOf(*setup.client), (Batches{{"a"}, {"b", "c"}, {"d", "e", "f"}}));
    clock += 1;
    setup.FlushOnce(queue);
    EXPECT_EQ(BatchesOf(*setup.client).back(), (std::vector<std::string>{"g"}));

    // A refused batch waits the retry delay (the frames' real time) even once the gap is over, then goes
    // again whole and in order.
    refuse = true;
    clock += 1;
    PushNamed(queue, {"h", "i"});
    setup.FlushOnce(queue);
    ASSERT_EQ(setup.client->RequestCount(), 5u);
    refuse = false;
    clock += 10;
    setup.FlushOnce(queue);
    EXPECT_EQ(setup.client->RequestCount(), 5u) << "the retry delay still runs";
    setup.host.StepSeconds(5.1);
    setup.FlushOnce(queue);
    EXPECT_EQ(BatchesOf(*setup.client).back(), (std::vector<std::string>{"h", "i"}));
    EXPECT_EQ(queue.PendingCount(), 0u);
}

/// A queue file damaged in some way, and the records that survive it.
struct DamageCase {
    const char* what;
    std::string tail;
    std::vector<std::string> kept;
};

TEST(DeliveryQueue, ADamagedQueueFileLosesOnlyItsDamagedPartWithAnErrorLine) {
    std::string garbage(300, '\x7f');
    const std::vector<DamageCase> cases{
        {"a torn last line", R"({"seq": 3, "record": {"name": "c", "i)", {"a", "b"}},
        {"garbage in between",
         "\x01\x02 not json\n" + std::string(R"({"seq": 3, "record": {"name": "c"}})") + "\n",
         {"a", "b", "c"}},
        {"a line of the wrong shape",
         R"({"seq": "x", "record": 5})"
         "\n",
         {"a", "b"}},
        {"an enormous tail", garbage + garbage + "\n", {"a", "b"}},
        // Counting on from the top of the range would overflow: such numbers are damage.
        {"sequence numbers out of range",
         R"({"seq": 9223372036854775807, "record": {"name": "x"}})"
         "\n"
         R"({"ack": 18446744073709551615})"
         "\n",
         {"a", "b"}},
    };
    for (const DamageCase& c : cases) {
        ScriptedQueue setup;
        {
            sdk::DeliveryQueue queue(setup.Settings());
            PushNamed(queue, {"a", "b"});
        }
        {
            std::ofstream out(setup.file, std::ios::binary | std::ios::app);
            out << c.tail;
        }
        sdk::DeliveryQueueSettings settings = setup.Settings();
        if (c.tail.size() > 500) {
            std::ifstream in(setup.file, std::ios::binary | std::ios::ate);
            settings.maxFileBytes = static_cast<std::size_t>(in.tellg()) - 200;
        }
        engine::LogCapture log(engine::LogLevel::Error);
        sdk::DeliveryQueue queue(settings);
        EXPECT_EQ(NamesOf(queue.Pending()), c.kept) << c.what;
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << c.what;
        EXPECT_TRUE(log.Contains("test | its queue file")) << c.what;

        // The file was rewritten with what survived: reading it again finds no damage.
        log.Clear();
        queue.Push(ordered_json{{"name", "later"}});
        sdk::DeliveryQueue again(settings);
        std::vector<std::string> expected = c.kept;
        expected.push_back("later");
        EXPECT_EQ(NamesOf(again.Pending()), expected) << c.what;
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << c.what;
    }
}

// A file holding more than the queue keeps (written with a larger bound) gives up its oldest records, as
// Push would have, and is rewritten with the rest.
TEST(DeliveryQueue, AFileBeyondTheBoundKeepsItsNewestRecords) {
    ScriptedQueue setup;
    {
        sdk::DeliveryQueue queue(setup.Settings());
        PushNamed(queue, {"a", "b", "c", "d", "e"});
    }
    sdk::DeliveryQueueSettings settings = setup.Settings();
    settings.maxPending = 3;
    engine::LogCapture log(engine::LogLevel::Warning);
    sdk::DeliveryQueue queue(settings);
    EXPECT_EQ(NamesOf(queue.Pending()), (std::vector<std::string>{"c", "d", "e"}));
    EXPECT_TRUE(log.Contains("the oldest 2 are dropped"));
    sdk::DeliveryQueue again(settings);
    EXPECT_EQ(NamesOf(again.Pending()), (std::vector<std::string>{"c", "d", "e"}));
}

} // namespace

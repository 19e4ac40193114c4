// The scenario download against real servers on 127.0.0.1: bodies bounded as they arrive, the
// time-out over the whole fetch, and the failures that a server can cause.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <fstream>
#include <string>

#include "core/scenario_httpserver.h"
#include "platform/ui/forms.h"
#include "platform/net/http.h"
#include "support/qt_app.h"

namespace {

// The address sanitizer keeps freed memory in its quarantine, so there the resident peak tells
// nothing about what the client holds.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPeakMeansHeld = false;
#else
constexpr bool kPeakMeansHeld = true;
#endif
#else
constexpr bool kPeakMeansHeld = true;
#endif

using vesk::test::ScenarioHttpServer;
using vesk::test::StreamingHttpServer;

// A field of /proc/self/status, in bytes.
size_t StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size() + 1, key + ":") == 0) return std::stoull(line.substr(key.size() + 1)) * 1024;
    return 0;
}

// Starts a new peak of resident memory from what is resident now.
bool ResetPeakResident() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

constexpr size_t kMiB = size_t{1} << 20;

std::string Bytes(size_t size) {
    std::string bytes(size, 0);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

enum class Framing { Length, Chunked, CloseDelimited };

const char* Name(Framing f) {
    return f == Framing::Length ? "with its length" : f == Framing::Chunked ? "chunked" : "ended by the close";
}

std::string Head(Framing f, size_t length) {
    switch (f) {
        case Framing::Length: return StreamingHttpServer::LengthHead(length);
        case Framing::Chunked: return StreamingHttpServer::ChunkedHead();
        case Framing::CloseDelimited: return StreamingHttpServer::CloseDelimitedHead();
    }
    return {};
}

// Sends bytes in pieces of at most piece bytes, framed as f asks.
bool SendBody(Framing f, const StreamingHttpServer::Send& send, std::string_view bytes, size_t piece) {
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const std::string_view part = bytes.substr(at, piece);
        if (!send(f == Framing::Chunked ? StreamingHttpServer::Chunk(part) : std::string(part))) return false;
    }
    return f != Framing::Chunked || send("0\r\n\r\n");
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override { TestApplication(); }
    TNMHTTP http;
};

TEST_F(HttpTest, AnEndlessBodyAtFullSpeedStopsAtTheLimitWithoutPilingUp) {
    // Room enough that only the limit can end the fetch, however busy the machine.
    http.TimeOut = 60000;
    for (Framing framing : {Framing::Chunked, Framing::CloseDelimited}) {
        SCOPED_TRACE(Name(framing));
        const std::string piece(64 << 10, 'a');
        StreamingHttpServer server(Head(framing, 0), [&](const auto& send, const auto&) {
            const std::string framed = framing == Framing::Chunked ? StreamingHttpServer::Chunk(piece) : piece;
            while (send(framed)) {
            }
        });
        ASSERT_TRUE(server.Listening());
        if (!ResetPeakResident()) GTEST_SKIP() << "/proc/self/clear_refs cannot reset the peak here";
        const size_t before = StatusBytes("VmHWM");
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(http.Get(server.Url("/endless.zns")));
        const size_t growth = StatusBytes("VmHWM") - before;
        std::printf("endless %s body: peak resident grew by %.1f MiB (limit %zu MiB) in %lld ms, %zu MiB sent\n",
                    Name(framing), double(growth) / kMiB, http.MaxBodyBytes / kMiB,
                    static_cast<long long>(clock.elapsed()), server.BodyBytesSent() / kMiB);
        if (kPeakMeansHeld) EXPECT_LT(growth, http.MaxBodyBytes + 16 * kMiB);
        EXPECT_LT(clock.elapsed(), http.TimeOut) << "refused by the limit, not ended by the time-out";
        EXPECT_TRUE(http.Body.empty());
        EXPECT_EQ(http.Body.capacity(), std::string().capacity()) << "the refused body's memory is given back";
    }
}

TEST_F(HttpTest, ABodyAtTheLimitLoadsAndOneByteMoreFails) {
    // Larger than the network layer's read buffer, so the limit falls between reads.
    const size_t limit = 3 * TNMHTTP::kReadBufferBytes + 5;
    http.MaxBodyBytes = limit;
    for (Framing framing : {Framing::Length, Framing::Chunked, Framing::CloseDelimited}) {
        for (size_t size : {limit, limit + 1}) {
            SCOPED_TRACE(std::string(Name(framing)) + ", " + std::to_string(size) + " bytes");
            // Every byte value, NUL included, stays as it came.
            const std::string body = Bytes(size);
            StreamingHttpServer server(Head(framing, size), [&](const auto& send, const auto&) {
                SendBody(framing, send, body, 10000);
            });
            const bool loaded = http.Get(server.Url("/a.zns"));
            EXPECT_EQ(loaded, size <= limit);
            EXPECT_EQ(http.Body == body, size <= limit);
            if (!loaded) EXPECT_TRUE(http.Body.empty());
        }
    }
}

// Bodies of sizes around the network layer's read buffer, sent at once or in small pieces: every
// byte is taken, the last ones too, however the end of the reply comes.
TEST_F(HttpTest, EveryBodyArrivesWholeWhateverItsSize) {
    const size_t buffer = TNMHTTP::kReadBufferBytes;
    for (Framing framing : {Framing::Length, Framing::Chunked, Framing::CloseDelimited}) {
        for (size_t size : {size_t{0}, size_t{1}, buffer - 1, buffer, buffer + 1, 2 * buffer, 5 * buffer + 3}) {
            for (size_t piece : {size_t{1000}, size * 2 + 1}) {
                SCOPED_TRACE(std::string(Name(framing)) + ", " + std::to_string(size) + " bytes in pieces of " +
                             std::to_string(piece));
                const std::string body = Bytes(size);
                StreamingHttpServer server(Head(framing, size), [&](const auto& send, const auto&) {
                    SendBody(framing, send, body, piece);
                });
                ASSERT_TRUE(server.Listening());
                EXPECT_TRUE(http.Get(server.Url("/whole.zns")));
                EXPECT_EQ(http.Body.size(), size);
                EXPECT_TRUE(http.Body == body);
            }
        }
    }
}

TEST_F(HttpTest, ATrickledBodyTimesOutWhenTheWholeFetchTookTheTimeOut) {
    http.TimeOut = 1500;
    // A byte far more often than the time-out, for far longer than it: only a time-out over the
    // whole fetch ends this. The server gives up after 30 s, and the body would then be whole.
    const size_t bytes = 150;
    for (Framing framing : {Framing::Length, Framing::Chunked}) {
        SCOPED_TRACE(Name(framing));
        StreamingHttpServer server(Head(framing, bytes), [&](const auto& send, const auto& pause) {
            for (size_t i = 0; i < bytes; ++i)
                if (!send(framing == Framing::Chunked ? StreamingHttpServer::Chunk("a") : "a") || !pause(200)) return;
            if (framing == Framing::Chunked) send("0\r\n\r\n");
        });
        ResetPeakResident();
        const size_t before = StatusBytes("VmHWM");
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(http.Get(server.Url("/trickle.zns")), EngineError);
        const qint64 took = clock.elapsed();
        std::printf("trickled %s body: failed after %lld ms, peak resident grew by %.1f MiB\n", Name(framing),
                    static_cast<long long>(took), double(StatusBytes("VmHWM") - before) / kMiB);
        EXPECT_GE(took, http.TimeOut);
        EXPECT_GT(server.BodyBytesSent(), 0u) << "bytes came in before the time-out";
        EXPECT_TRUE(http.Body.empty());
    }
}

TEST_F(HttpTest, ServerFaultsFailTheFetch) {
    ScenarioHttpServer server;
    server.Set("/loop.zns", {302, "", "Location: /loop.zns\r\n", false});
    server.Set("/gone.zns", {404, "<html>gone</html>", "", false});
    StreamingHttpServer shortBody(StreamingHttpServer::LengthHead(100),
                                  [](const auto& send, const auto&) { send(std::string(10, 'a')); });
    struct Case {
        const char* what;
        std::string url;
        bool throws, failureEvent;
    } const cases[] = {
        {"redirect loop", server.Url("/loop.zns"), true, false},
        {"failure status", server.Url("/gone.zns"), false, true},
        {"body shorter than its length", shortBody.Url("/short.zns"), true, false},
        {"port out of range", "http://127.0.0.1:99999/x.zns", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool failed = false;
        http.OnFailure = [&] { failed = true; };
        bool result = false;
        bool threw = false;
        try {
            result = http.Get(c.url);
        } catch (const EngineError&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws);
        EXPECT_FALSE(result);
        EXPECT_EQ(failed, c.failureEvent);
        EXPECT_TRUE(http.Body.empty());
    }
}

}  // namespace

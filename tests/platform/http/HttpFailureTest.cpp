#include "platform/http/CurlHttpSession.h"
#include "platform/http/TransferFailure.h"
#include "tests/platform/http/FakeResolver.h"
#include "tests/platform/http/RawServer.h"

#include <cerrno>
#include <curl/curl.h>

namespace tavik {

namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

std::optional<TransportError> failureOf(HttpSession& session, const HttpRequest& request) {
    try {
        session.send(request, {});
    } catch (const TransportError& error) {
        return error;
    }
    return std::nullopt;
}

std::optional<TransportFailure> failureKind(HttpSession& session, const std::string& url,
                                            std::chrono::milliseconds timeout = 5s) {
    HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    const auto error = failureOf(session, request);
    return error ? std::optional(error->failure) : std::nullopt;
}

RawServer::Script breakingOff(std::string reply) {
    return [reply = std::move(reply)](Peer& peer) {
        peer.readRequest();
        peer.write(reply);
    };
}

} // namespace

TEST(HttpFailure, BrokenAnswersAreNoLossOfTheNetwork) {
    const auto session = makeHttpSession();
    const std::string replies[] = {
        "",
        "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nten bytes.",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabc",
        "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\nplain",
        "ICY 200 OK\r\n\r\nno HTTP at all",
    };
    for (const std::string& reply : replies) {
        RawServer server(breakingOff(reply));
        EXPECT_EQ(failureKind(*session, server.url()), TransportFailure::other) << reply;
    }
    RawServer server([](Peer& peer) {
        peer.readRequest();
        peer.reset();
    });
    EXPECT_EQ(failureKind(*session, server.url()), TransportFailure::other);
}

TEST(HttpFailure, TellsWhyNobodyAnswered) {
    const auto session = makeHttpSession([] { return true; });
    const auto offline = makeHttpSession([] { return false; });
    const std::string refused = refusedUrl();
    for (HttpSession* each : {session.get(), offline.get()})
        EXPECT_EQ(failureKind(*each, refused), TransportFailure::cannotConnectToHost);
    EXPECT_EQ(failureKind(*session, "http://nowhere.test/"), TransportFailure::cannotFindHost);
    EXPECT_EQ(failureKind(*offline, "http://nowhere.test/"),
              TransportFailure::notConnectedToInternet);
}

TEST(HttpFailure, TimesOutAtEveryStage) {
    const auto session = makeHttpSession();
    StalledLookups stalled;
    FullListener full;
    RawServer silent([](Peer& peer) { peer.waitForEnd(); });
    RawServer dripping([](Peer& peer) {
        peer.write("HTTP/1.1 200 OK\r\n\r\n");
        while (peer.write("x"))
            std::this_thread::sleep_for(10ms);
    });
    for (const std::string& url :
         {std::string("http://stalled.test/"), full.url("http"), silent.url(), dripping.url()}) {
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(failureKind(*session, url, 200ms), TransportFailure::timedOut) << url;
        const auto taken = std::chrono::steady_clock::now() - begin;
        EXPECT_GE(taken, 190ms) << url;
        EXPECT_LT(taken, 1s) << url;
    }
}

TEST(HttpFailure, TakesNothingButWebAddresses) {
    const auto session = makeHttpSession();
    for (const char* url : {"", "example.com", "/path", "file:///etc/passwd", "ftp://127.0.0.1/",
                            "gopher://127.0.0.1/", "http://", "http://a b/", "javascript:1",
                            "http://127.0.0.1:99999/"})
        EXPECT_EQ(failureKind(*session, url), TransportFailure::badUrl) << url;
    EXPECT_EQ(failureKind(*session, std::string("http://127.0.0.1/\0x", 19)),
              TransportFailure::badUrl);
}

TEST(HttpFailure, RefusesHeadersThatWouldSmuggleOthers) {
    RawServer server(answering(okReply("")));
    const auto session = makeHttpSession();
    const HttpRequest::Header headers[] = {{"x-api-key", "key\nX-Other: 1"},
                                           {"x-api-key", "key\r\n\r\nGET / HTTP/1.1"},
                                           {"x-api\n-key", "key"},
                                           {"x-api-key", std::string("key\0", 4)}};
    for (const auto& header : headers) {
        HttpRequest request;
        request.url = server.url();
        request.headers = {header};
        const auto error = failureOf(*session, request);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->failure, TransportFailure::other);
    }
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST(HttpFailure, KeepsSecretsOutOfItsTexts) {
    RawServer cutting(breakingOff("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nsecret"));
    const auto session = makeHttpSession([] { return true; });
    for (const std::string& url : {cutting.url("/secret?q=secret"), refusedUrl() + "?q=secret",
                                   std::string("http://secret:secret@nowhere.test/secret")}) {
        HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = {{"x-api-key", "secret"}};
        request.body = "secret";
        const auto error = failureOf(*session, request);
        ASSERT_TRUE(error);
        EXPECT_THAT(error->what(), Not(HasSubstr("secret")));
    }
}

// What a test cannot bring about on every machine: the same errors as the library reports them.
TEST(HttpFailure, JudgesByTheSystemsErrorAndTheRoutes) {
    using enum TransportFailure;
    const struct {
        FailedTransfer failed;
        TransportFailure online, offline;
    } cases[] = {
        {{CURLE_COULDNT_CONNECT, ENETUNREACH, "h"}, cannotConnectToHost, notConnectedToInternet},
        {{CURLE_COULDNT_CONNECT, EHOSTUNREACH, "h"}, cannotConnectToHost, notConnectedToInternet},
        {{CURLE_COULDNT_CONNECT, ECONNREFUSED, "h"}, cannotConnectToHost, cannotConnectToHost},
        {{CURLE_COULDNT_CONNECT, EACCES, "h"}, dataNotAllowed, dataNotAllowed},
        {{CURLE_COULDNT_CONNECT, ETIMEDOUT, "h"}, timedOut, notConnectedToInternet},
        {{CURLE_RECV_ERROR, 0, "h"}, other, networkConnectionLost},
        {{CURLE_RECV_ERROR, 0, "localhost", true}, other, other},
        {{CURLE_SSL_CONNECT_ERROR, 0, "h"}, secureConnectionFailed, networkConnectionLost},
        {{CURLE_PEER_FAILED_VERIFICATION, 0, "h"}, secureConnectionFailed, secureConnectionFailed},
    };
    for (const auto& [failed, online, offline] : cases) {
        EXPECT_EQ(transportError(failed, [] { return true; }).failure, online) << failed.code;
        EXPECT_EQ(transportError(failed, [] { return false; }).failure, offline) << failed.code;
    }
}

} // namespace tavik

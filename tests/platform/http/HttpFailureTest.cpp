#include "platform/http/CurlHttpSession.h"
#include "platform/http/TransferFailure.h"
#include "tests/platform/http/HttpTest.h"
#include "tools/stand-ins/http/RawServer.h"

#include <cerrno>
#include <curl/curl.h>

namespace tavik {

namespace {

using enum TransportFailure;
using testing::HasSubstr;
using testing::Not;

class HttpFailure : public HttpTest {
protected:
    const std::unique_ptr<HttpSession> online = makeHttpSession([] { return true; });
    const std::unique_ptr<HttpSession> offline = makeHttpSession([] { return false; });
    const std::string refused = "http://127.0.0.1:" + std::to_string(refusingPort());
};

} // namespace

TEST_F(HttpFailure, BrokenAnswersAreNoLossOfTheNetwork) {
    for (const std::string reply : {
             "",
             "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nten bytes.",
             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabc",
             "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\nplain",
             "ICY 200 OK\r\n\r\nno HTTP at all",
         }) {
        RawServer server(answeringOnce(reply));
        EXPECT_EQ(failureKind(get(server.url())), other) << reply;
    }
    RawServer server([](Peer& peer) {
        peer.readRequest();
        peer.reset();
    });
    EXPECT_EQ(failureKind(get(server.url())), other);
}

TEST_F(HttpFailure, TellsWhyNobodyAnswered) {
    const HttpRequest unknown = get("http://nowhere.test/");
    EXPECT_EQ(failureOf(*online, get(refused)).failure, cannotConnectToHost);
    EXPECT_EQ(failureOf(*offline, get(refused)).failure, cannotConnectToHost);
    EXPECT_EQ(failureOf(*online, unknown).failure, cannotFindHost);
    EXPECT_EQ(failureOf(*offline, unknown).failure, notConnectedToInternet);
}

TEST_F(HttpFailure, TakesNothingButWebAddresses) {
    for (const char* url : {"", "example.com", "/path", "file:///etc/passwd", "ftp://127.0.0.1/",
                            "gopher://127.0.0.1/", "http://", "http://a b/", "javascript:1",
                            "http://127.0.0.1:99999/"})
        EXPECT_EQ(failureKind(get(url)), badUrl) << url;
    EXPECT_EQ(failureKind(get(std::string("http://127.0.0.1/\0x", 19))), badUrl);
}

TEST_F(HttpFailure, RefusesHeadersThatWouldSmuggleOthers) {
    PageServer server;
    const HttpRequest::Header headers[] = {{"x-api-key", "key\nX-Other: 1"},
                                           {"x-api-key", "key\r\n\r\nGET / HTTP/1.1"},
                                           {"x-api\n-key", "key"},
                                           {"x-api-key", std::string("key\0", 4)}};
    for (const auto& header : headers)
        EXPECT_EQ(failureKind({.url = server.url(), .headers = {header}}), other);
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(HttpFailure, KeepsSecretsOutOfItsTexts) {
    RawServer cutting(answeringOnce("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nsecret"));
    for (const std::string& url : {cutting.url("/secret?q=secret"), refused + "?q=secret",
                                   std::string("http://secret:secret@nowhere.test/secret")}) {
        HttpRequest request = post(url, "secret");
        request.headers = {{"x-api-key", "secret"}};
        EXPECT_THAT(failureOf(*online, request).what(), Not(HasSubstr("secret")));
    }
}

// What a test cannot bring about on every machine: the same errors as the library reports them.
TEST_F(HttpFailure, JudgesByTheSystemsErrorAndTheRoutes) {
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
    for (const auto& each : cases) {
        EXPECT_EQ(transportError(each.failed, [] { return true; }).failure, each.online);
        EXPECT_EQ(transportError(each.failed, [] { return false; }).failure, each.offline);
    }
}

} // namespace tavik

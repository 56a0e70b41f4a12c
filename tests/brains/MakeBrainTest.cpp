#include "brains/MakeBrain.h"
#include "app/Log.h"
#include "app/Paths.h"
#include "brains/BrainKey.h"
#include "brains/SystemPrompt.h"
#include "tests/brains/FakeHttpSession.h"
#include "tests/support/SimulatedClock.h"
#include "tools/stand-ins/services/TemporaryFolder.h"

#include <filesystem>

namespace tavik {

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr auto anyReply = R"({"choices":[{"message":{"content":"Yes."}}],"content":[]})";

// A home folder of its own, and the keys of all four providers in the environment.
class MakeBrainTest : public testing::Test {
protected:
    MakeBrainTest() {
        setenv("HOME", home.path().c_str(), 1);
        for (const char* variable : variables)
            setenv(variable, (std::string("key-of-") + variable).c_str(), 1);
    }
    ~MakeBrainTest() override {
        forgetKeys();
        setenv("HOME", oldHome.c_str(), 1);
    }

    void forgetKeys() {
        for (const char* variable : variables)
            unsetenv(variable);
    }

    void writeKeyFile(const std::string& provider, std::string_view content) {
        std::filesystem::create_directories(home.file(".vessa"));
        writeFile(legacyKeyPath(provider), content);
    }

    // Lets the chosen brain send a chat request.
    HttpRequest chatRequest() {
        const auto brain = makeBrain(defaults, http, clock);
        if (!brain) {
            ADD_FAILURE() << "no brain";
            return {};
        }
        http.answer(200, anyReply);
        brain->chat({UserMessage{"hi"}}, {}, {});
        return http.requests.back();
    }

    const char* const variables[4]{"ANTHROPIC_API_KEY", "OPENAI_API_KEY", "XAI_API_KEY",
                                   "GEMINI_API_KEY"};
    const std::string oldHome = tavikHome();
    const TemporaryFolder home;
    UserDefaults defaults{home.file("settings.json")};
    FakeHttpSession http;
    SimulatedClock clock;
};

} // namespace

TEST_F(MakeBrainTest, BuildsTheClientOfEachProvider) {
    const struct {
        const char *provider, *label, *url, *variable;
    } cases[] = {
        {"anthropic", "anthropic/claude-haiku-4-5-20251001",
         "https://api.anthropic.com/v1/messages", "ANTHROPIC_API_KEY"},
        {"openai", "openai/gpt-4o-mini", "https://api.openai.com/v1/chat/completions",
         "OPENAI_API_KEY"},
        {"xai", "xai/grok-2-latest", "https://api.x.ai/v1/chat/completions", "XAI_API_KEY"},
        {"gemini", "gemini/gemini-3.5-flash-lite",
         "https://generativelanguage.googleapis.com/v1beta/openai/chat/completions",
         "GEMINI_API_KEY"},
        {"mistral", "gemini/gemini-3.5-flash-lite",
         "https://generativelanguage.googleapis.com/v1beta/openai/chat/completions",
         "GEMINI_API_KEY"},
    };
    for (const auto& [provider, label, url, variable] : cases) {
        defaults.set("provider", provider);
        EXPECT_EQ(makeBrain(defaults, http, clock)->label(), label);
        const HttpRequest request = chatRequest();
        EXPECT_EQ(request.url, url);
        EXPECT_THAT(request.headers.at(0).second,
                    testing::EndsWith(std::string("key-of-") + variable));
    }
}

TEST_F(MakeBrainTest, FollowsTheSettings) {
    chatRequest();
    Json body = http.sentBody();
    EXPECT_EQ(body["reasoning_effort"], "low");
    EXPECT_EQ(body["messages"][0]["content"], systemPrompt("concise"));

    defaults.set("provider", "openai");
    defaults.set("brainModel", " gpt-5.6 \n");
    defaults.set("brainEffort", "max");
    defaults.set("verbosity", "detailed");
    chatRequest();
    body = http.sentBody();
    EXPECT_EQ(body["model"], "gpt-5.6");
    EXPECT_EQ(body["reasoning_effort"], "max");
    EXPECT_EQ(body["messages"][0]["content"], systemPrompt("detailed"));

    defaults.set("brainModel", "   ");
    chatRequest();
    EXPECT_EQ(http.sentBody()["model"], "gpt-4o-mini");
    EXPECT_FALSE(http.sentBody().contains("reasoning_effort"));
}

TEST_F(MakeBrainTest, SendsKeysOnlyWhereTheyAreSafe) {
    defaults.set("provider", "openai");
    const std::string publicHost = "https://api.openai.com";
    const std::pair<std::string, std::string> cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:8080/", "http://localhost:8080"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"https://gateway.example/openai/", "https://gateway.example/openai"},
        {"", publicHost},
        {"http://gateway.example", publicHost},
        {"http://localhost.example", publicHost},
        {"http://127.0.0.1@gateway.example", publicHost},
        {"https://user:word@gateway.example", publicHost},
        {"https://gateway.example/?q=", publicHost},
        {"https://gateway.example/#", publicHost},
        {"ftp://127.0.0.1", publicHost},
        {"gateway.example", publicHost},
        {"https://", publicHost},
        {"https://gateway .example", publicHost},
        {"https://gateway.example\r\nX: y", publicHost},
    };
    TavikLog::clearHistory();
    for (const auto& [setting, host] : cases) {
        defaults.set("openaiHost", setting);
        EXPECT_EQ(chatRequest().url, host + "/v1/chat/completions") << setting;
        const auto brain = makeBrain(defaults, http, clock);
        http.answer(200, R"({"output":[]})");
        sentenceOf([&] { brain->webSearch("weather", {}); });
        EXPECT_EQ(http.requests.back().url, host + "/v1/responses") << setting;
    }
    TavikLog::flush();
    const std::string lines = readFile(TavikLog::path());
    EXPECT_THAT(lines, HasSubstr("[brain] the setting \"openaiHost\" is neither"));
    EXPECT_THAT(lines, Not(HasSubstr("word")));
}

TEST_F(MakeBrainTest, FindsTheKey) {
    writeKeyFile("openai", "from the file");
    EXPECT_EQ(brainKey("openai", "OPENAI_API_KEY"), "key-of-OPENAI_API_KEY");
    setenv("OPENAI_API_KEY", "", 1);
    EXPECT_EQ(brainKey("openai", "OPENAI_API_KEY"), "from the file");
    forgetKeys();
    const std::pair<std::string, std::optional<std::string>> files[] = {
        {"  from the file\r\n\n", "from the file"},
        {" \n", std::nullopt},
        {"\xff\xfe key", std::nullopt},
    };
    for (const auto& [content, key] : files) {
        writeKeyFile("openai", content);
        EXPECT_EQ(brainKey("openai", "OPENAI_API_KEY"), key);
    }
    EXPECT_EQ(brainKey("xai", "XAI_API_KEY"), std::nullopt);
}

TEST_F(MakeBrainTest, MakesNoneWithoutAKey) {
    forgetKeys();
    writeKeyFile("openai", "another provider's");
    EXPECT_EQ(makeBrain(defaults, http, clock), nullptr);
    defaults.set("provider", "openai");
    EXPECT_NE(makeBrain(defaults, http, clock), nullptr);
}

TEST_F(MakeBrainTest, PreparesTheConnectionToTheChosenProviderOnly) {
    defaults.set("provider", "xai");
    prepareBrain(defaults, http);
    defaults.set("xaiHost", "http://127.0.0.1:8080/");
    prepareBrain(defaults, http);
    forgetKeys();
    prepareBrain(defaults, http);
    EXPECT_THAT(http.prepared, testing::ElementsAre("https://api.x.ai", "http://127.0.0.1:8080"));
}

} // namespace tavik

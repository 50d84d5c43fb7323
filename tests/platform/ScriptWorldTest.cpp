// Scripts in a world of their own on the real WebKit, against the test site:
// values and messages come back as JSON through the message loop, worlds do
// not share globals, and nothing reaches a handler once its browser or its
// world is gone, however many calls were still pending.
#include "platform/CertificateTrust.h"
#include "platform/ScriptWorld.h"
#include "platform/WebKitBrowser.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WebKitFixture.h"

#include <wx/frame.h>
#include <wx/weakref.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::ComRef;
using platform::HResult;
using platform::ICoreWebView2;
using platform::ICoreWebView2Controller;
using platform::ICoreWebView2NavigationCompletedEventArgs;
using platform::ScriptWorld;
using testing_support::kLoadTimeout;
using testing_support::kSettle;
using testing_support::RunFor;
using testing_support::RunUntil;
using testing_support::U16;

// Keeps the web process busy long enough for the view to go meanwhile.
constexpr const char* kBusyScript = "const end = Date.now() + 400; while (Date.now() < end) {} 'done'";

class ScriptWorldTest : public testing_support::WebKitFixture {
protected:
    void SetUp() override
    {
        OpenFrame(wxSize(800, 600));
        const Browser& browser = AddBrowser({0, 0, 780, 560});
        ASSERT_TRUE(browser.view);
        m_controller = browser.controller;
        m_browser = browser.view;
    }

    void TearDown() override
    {
        m_browser.Reset();
        m_controller.Reset();
        WebKitFixture::TearDown();
    }

    int Completions() const { return m_browsers.front().completions; }

    void Load(const std::string& path)
    {
        const int before = Completions();
        ASSERT_EQ(m_browser->Navigate(U16("https://" + Site().Hosts().kr + path)), HResult::Ok);
        ASSERT_TRUE(RunUntil([&] { return Completions() > before; }, kLoadTimeout));
    }

    // What `code` gives in `world`, waited for.
    static std::optional<std::string> ValueOf(ScriptWorld& world, const std::string& code)
    {
        std::optional<std::optional<std::string>> result;
        world.Evaluate(code, [&](std::optional<std::string> json) { result = std::move(json); });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }, kLoadTimeout)) << code;
        return result.value_or(std::nullopt);
    }

    ComRef<ICoreWebView2Controller> m_controller;
    ComRef<ICoreWebView2> m_browser;
};

TEST_F(ScriptWorldTest, ValuesComeBackAsJsonAfterTheCallReturns)
{
    Load("/ko-kr/game/");
    ScriptWorld world(m_browser.Get(), "talvern-test");
    ASSERT_TRUE(world.IsAttached());

    struct Case {
        const char* code;
        std::optional<std::string> json;
    };
    const Case cases[] = {
        {"1 + 1", "2"},        {"document.body.dataset.edition", "\"ko-kr\""}, {"({a: [1, 'b']})", "{\"a\":[1,\"b\"]}"},
        {"undefined", "null"}, {"throw new Error('no')", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueOf(world, c.code), c.json) << c.code;

    bool called = false;
    world.Evaluate("2", [&](std::optional<std::string>) { called = true; });
    EXPECT_FALSE(called) << "the value arrived inside the call";
}

TEST_F(ScriptWorldTest, WorldsShareTheDocumentButNotTheirGlobals)
{
    Load("/ko-kr/game/");
    ScriptWorld ours(m_browser.Get(), "talvern-test");
    ScriptWorld other(m_browser.Get(), "talvern-other");
    ValueOf(ours, "window.talvernProbe = 7; document.body.dataset.probe = 'seen'; 0");

    EXPECT_EQ(ValueOf(ours, "window.talvernProbe"), "7");
    EXPECT_EQ(ValueOf(other, "typeof window.talvernProbe"), "\"undefined\"");
    EXPECT_EQ(ValueOf(other, "document.body.dataset.probe"), "\"seen\"");
}

TEST_F(ScriptWorldTest, UserScriptsPostMessagesFromEveryLaterDocument)
{
    ScriptWorld world(m_browser.Get(), "talvern-test");
    std::vector<std::string> messages;
    ASSERT_TRUE(world.AddMessageHandler("probe", [&](std::string json) { messages.push_back(std::move(json)); }));
    EXPECT_FALSE(world.AddMessageHandler("probe", [](std::string) {})) << "a name is taken once";
    world.AddUserScript("window.webkit.messageHandlers.probe.postMessage({page: document.body.dataset.page})",
                        ScriptWorld::RunAt::DocumentEnd);

    Load("/ko-kr/game/");
    Load("/ko-kr/game/news/");
    ASSERT_TRUE(RunUntil([&] { return messages.size() >= 2; }, kLoadTimeout));
    // A message beyond these two, one posted twice say, would come within this.
    RunFor(kSettle);
    EXPECT_EQ(messages, (std::vector<std::string>{R"({"page":"home"})", R"({"page":"news"})"}));
}

TEST_F(ScriptWorldTest, DroppedWorldTakesBackItsScriptsAndHandlers)
{
    std::vector<std::string> messages;
    {
        ScriptWorld world(m_browser.Get(), "talvern-test");
        world.AddMessageHandler("probe", [&](std::string json) { messages.push_back(std::move(json)); });
        world.AddUserScript("window.webkit.messageHandlers.probe.postMessage(1)", ScriptWorld::RunAt::DocumentStart);
    }
    ScriptWorld again(m_browser.Get(), "talvern-test");
    EXPECT_TRUE(again.AddMessageHandler("probe", [&](std::string json) { messages.push_back("again " + json); }));
    Load("/ko-kr/game/");
    // A script left behind would have posted before the load completed; this is for a late message.
    RunFor(kSettle);
    EXPECT_TRUE(messages.empty());
}

// Each way of leaving calls pending: the browser closed, its window
// destroyed with the frame, or the world dropped. Nothing may crash and no
// handler may run.
TEST_F(ScriptWorldTest, PendingCallsEndQuietlyWhenTheirViewOrWorldGoes)
{
    enum class Leave { CloseBrowser, DestroyFrame, DropWorld };
    for (const Leave leave : {Leave::CloseBrowser, Leave::DestroyFrame, Leave::DropWorld}) {
        SCOPED_TRACE(static_cast<int>(leave));
        if (!m_frame)
            SetUp();
        Load("/ko-kr/game/");
        int results = 0;
        auto world = std::make_unique<ScriptWorld>(m_browser.Get(), "talvern-test");
        world->AddMessageHandler("probe", [&](std::string) { ++results; });
        for (int i = 0; i < 3; ++i)
            world->Evaluate(kBusyScript, [&](std::optional<std::string>) { ++results; });
        world->Evaluate("window.webkit.messageHandlers.probe.postMessage(1)",
                        [&](std::optional<std::string>) { ++results; });
        switch (leave) {
        case Leave::CloseBrowser:
            m_controller->Close();
            EXPECT_FALSE(world->IsAttached());
            break;
        case Leave::DestroyFrame:
            m_frame->Destroy();
            RunUntil([this] { return !m_frame; }, 5s);
            EXPECT_FALSE(world->IsAttached());
            break;
        case Leave::DropWorld: {
            world.reset();
            // The page runs scripts one after another: once another world's
            // call has come back, the dropped world's ones have run too.
            ScriptWorld other(m_browser.Get(), "talvern-other");
            EXPECT_EQ(ValueOf(other, "'after'"), "\"after\"");
            break;
        }
        }
        // Longer than the busy calls take: a result or a message that was
        // still to come would have come by now.
        RunFor(kSettle);
        EXPECT_EQ(results, 0);
        world.reset();
        TearDown();
    }
}

TEST_F(ScriptWorldTest, ClosedBrowserGivesADetachedWorld)
{
    m_controller->Close();
    ScriptWorld world(m_browser.Get(), "talvern-test");
    EXPECT_FALSE(world.IsAttached());
    bool called = false;
    world.Evaluate("1", [&](std::optional<std::string>) { called = true; });
    world.AddUserScript("1", ScriptWorld::RunAt::DocumentEnd);
    EXPECT_FALSE(world.AddMessageHandler("probe", [&](std::string) { called = true; }));
    // A call answered later after all would be answered within this.
    RunFor(kSettle);
    EXPECT_FALSE(called);
}

} // namespace

// What the browser layer reports of a page besides its completions, on the
// real WebKit against the test site: moves within the document told from
// loads while the page's process and the program are held up around the
// engine's signals, without the page noticing, steps through the history
// with how far they went, and typing into the page's fields.
#include "platform/CertificateTrust.h"
#include "platform/WebKitBrowser.h"
#include "tests/faults/EngineProcesses.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WebKitFixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::ComRef;
using platform::HResult;
using platform::ICoreWebView2;
using platform::ICoreWebView2Controller;
using platform::ICoreWebView2NavigationCompletedEventArgs;
using platform::NavigationEvent;
using Kind = NavigationEvent::Kind;
using testing_support::kLoadTimeout;
using testing_support::kSettle;
using testing_support::Narrow;
using testing_support::RunFor;
using testing_support::RunUntil;
using testing_support::U16;

struct Reported {
    Kind kind;
    std::string uri;
    site::NavigationCause initiator;
    bool addsHistoryEntry;
    int historyOffset;
};

const char* NameOf(Kind kind)
{
    switch (kind) {
    case Kind::UserInput:
        return "UserInput";
    case Kind::Starting:
        return "Starting";
    case Kind::Redirected:
        return "Redirected";
    case Kind::Committed:
        return "Committed";
    case Kind::SameDocument:
        return "SameDocument";
    case Kind::InputTyped:
        return "InputTyped";
    case Kind::PageRead:
        return "PageRead";
    case Kind::Dropped:
        return "Dropped";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& out, const Reported& event)
{
    return out << NameOf(event.kind) << " " << event.uri << " offset " << event.historyOffset
               << (event.addsHistoryEntry ? " new entry" : "");
}

// The kinds reported, leaving out clicks and keys and what the documents said
// of their counterparts once parsed.
std::vector<Kind> KindsOf(const std::vector<Reported>& events)
{
    std::vector<Kind> kinds;
    for (const Reported& event : events)
        if (event.kind != Kind::UserInput && event.kind != Kind::PageRead)
            kinds.push_back(event.kind);
    return kinds;
}

class PageSignalsTest : public testing_support::WebKitFixture {
protected:
    void SetUp() override
    {
        OpenFrame(wxSize(800, 600));
        const Browser& browser = AddBrowser({0, 0, 780, 560});
        ASSERT_TRUE(browser.view);
        m_controller = browser.controller;
        m_browser = browser.view;
        platform::EventRegistrationToken token;
        m_browser->add_NavigationEvent(platform::MakeCallback<ICoreWebView2*, const NavigationEvent*>(
                                           [this](ICoreWebView2*, const NavigationEvent* event) {
                                               m_events.push_back({event->kind, Narrow(event->url), event->cause,
                                                                   event->addsHistoryEntry, event->historyOffset});
                                               return HResult::Ok;
                                           }),
                                       &token);
    }

    void TearDown() override
    {
        m_browser.Reset();
        m_controller.Reset();
        WebKitFixture::TearDown();
    }

    int Completions() const { return m_browsers.front().completions; }

    static std::string Page(int number)
    {
        return "https://" + Site().Hosts().kr + "/ko-kr/game/signals/page?n=" + std::to_string(number);
    }

    void Load(const std::string& url)
    {
        const int before = Completions();
        ASSERT_EQ(m_browser->Navigate(U16(url)), HResult::Ok);
        ASSERT_TRUE(RunUntil([&] { return Completions() > before; }, kLoadTimeout)) << url;
    }

    WebKitWebView* Native() const { return platform::NativeWebViewOf(m_browser.Get()); }

    // Runs `code` in the page's own world, as its scripts do, without
    // waiting for it.
    void InPage(const std::string& code) const
    {
        webkit_web_view_evaluate_javascript(Native(), code.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    wxWebView* WebView() const
    {
        for (wxWindow* child : m_frame->GetChildren())
            if (auto* webView = wxDynamicCast(child, wxWebView))
                return webView;
        return nullptr;
    }

    std::string ValueInPage(const std::string& code) const
    {
        wxString result;
        WebView()->RunScript(code, &result);
        return result.utf8_string();
    }

    // Waits for the first event since `from` that `matches`.
    bool WaitForEvent(std::size_t from, const std::function<bool(const Reported&)>& matches)
    {
        return RunUntil(
            [&] {
                for (std::size_t at = from; at < m_events.size(); ++at)
                    if (matches(m_events[at]))
                        return true;
                return false;
            },
            kLoadTimeout);
    }

    bool WaitForEvent(std::size_t from, Kind kind, const std::string& uri)
    {
        return WaitForEvent(from, [&](const Reported& event) { return event.kind == kind && event.uri == uri; });
    }

    std::vector<Reported> EventsSince(std::size_t from) const
    {
        return {m_events.begin() + static_cast<std::ptrdiff_t>(from), m_events.end()};
    }

    ComRef<ICoreWebView2Controller> m_controller;
    ComRef<ICoreWebView2> m_browser;
    std::vector<Reported> m_events;
};

// Holds up the page's processes or the program itself whenever the engine
// tells of an address or a load, in turns, for as long as it lives.
class EngineHolder {
public:
    explicit EngineHolder(WebKitWebView* view) : m_view(view)
    {
        g_signal_connect(view, "notify::uri", G_CALLBACK(&EngineHolder::OnSignal), this);
        g_signal_connect(view, "load-changed", G_CALLBACK(&EngineHolder::OnSignal), this);
        g_signal_connect(view, "notify::is-loading", G_CALLBACK(&EngineHolder::OnSignal), this);
    }
    ~EngineHolder()
    {
        g_signal_handlers_disconnect_by_data(m_view, this);
        Continue(m_stopped);
    }
    EngineHolder(const EngineHolder&) = delete;
    EngineHolder& operator=(const EngineHolder&) = delete;

    // The page's processes as they are now, for the next round.
    void NextRound(int round)
    {
        m_round = round;
        m_processes = faults::EngineProcesses();
    }

private:
    static void OnSignal(WebKitWebView*, void*, void* self) { static_cast<EngineHolder*>(self)->HoldUp(); }

    static void Continue(const std::vector<pid_t>& processes)
    {
        for (const pid_t process : processes)
            ::kill(process, SIGCONT);
    }

    void HoldUp()
    {
        ++m_signals;
        if ((m_round + m_signals) % 2 == 0) {
            // The page's process stops while the program takes in what it
            // had sent already; it goes on a turn or two of the loop later.
            for (const pid_t process : m_processes)
                ::kill(process, SIGSTOP);
            m_stopped = m_processes;
            ContinueAfter(1 + m_round % 5, m_processes);
        } else {
            // The program is held while the page's process runs ahead, for
            // a time that varies by round: part of the timings this test
            // varies on purpose, not a wait for anything.
            std::this_thread::sleep_for(std::chrono::milliseconds(3 * (m_round % 7)));
        }
    }

    static void ContinueAfter(int turns, std::vector<pid_t> processes)
    {
        wxTheApp->CallAfter([turns, processes = std::move(processes)] {
            if (turns > 1)
                ContinueAfter(turns - 1, processes);
            else
                Continue(processes);
        });
    }

    WebKitWebView* m_view;
    int m_round = 0;
    int m_signals = 0;
    std::vector<pid_t> m_processes;
    std::vector<pid_t> m_stopped;
};

TEST_F(PageSignalsTest, MovesAndLoadsAreToldApartWhileTheEngineIsHeldUp)
{
    ASSERT_NO_FATAL_FAILURE(Load(Page(0)));
    // Whatever the first load reports late comes before the rounds count events.
    RunFor(kSettle);
    EngineHolder holder(Native());
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        holder.NextRound(round);
        const std::string page = Page(round);
        SCOPED_TRACE("round " + std::to_string(round));

        const std::string part = "part-" + std::to_string(1 + round % 3);
        std::size_t from = m_events.size();
        // In turns the page's own move and one asked for through the layer.
        if (round % 2 == 0)
            InPage("location.hash = '" + part + "'");
        else
            ASSERT_EQ(m_browser->Navigate(U16(page + "#" + part)), HResult::Ok);
        ASSERT_TRUE(WaitForEvent(from, Kind::SameDocument, page + "#" + part));
        EXPECT_EQ(KindsOf(EventsSince(from)), std::vector{Kind::SameDocument}) << "a fragment move";
        EXPECT_TRUE(m_events.back().addsHistoryEntry);

        const std::string routed = page + "&route=" + std::to_string(round);
        from = m_events.size();
        InPage("history.pushState(null, '', location.search + '&route=" + std::to_string(round) + "')");
        ASSERT_TRUE(WaitForEvent(from, Kind::SameDocument, routed));
        EXPECT_EQ(KindsOf(EventsSince(from)), std::vector{Kind::SameDocument}) << "a route";

        from = m_events.size();
        const int completions = Completions();
        // In turns a link of the page and a load asked for through the layer.
        if (round % 2 == 0)
            InPage("document.getElementById('next').click()");
        else
            ASSERT_EQ(m_browser->Navigate(U16(Page(round + 1))), HResult::Ok);
        ASSERT_TRUE(RunUntil([&] { return Completions() > completions; }, kLoadTimeout));
        EXPECT_EQ(KindsOf(EventsSince(from)), (std::vector{Kind::Starting, Kind::Committed})) << "a link load";
        EXPECT_TRUE(WaitForEvent(from, Kind::Committed, Page(round + 1)));
    }
    // Anything reported late would come now.
    const std::size_t last = m_events.size();
    RunFor(kSettle);
    EXPECT_EQ(KindsOf(EventsSince(last)), std::vector<Kind>{});
    // Every page was asked for once: no move was taken for a load.
    std::size_t pagesAsked = 0;
    for (const testing_support::SiteRequest& request : Site().Requests())
        pagesAsked += request.path.starts_with("/ko-kr/game/signals/page") ? 1 : 0;
    EXPECT_EQ(pagesAsked, static_cast<std::size_t>(kRounds + 1));
}

// The moves are the page's own, made without the test's scripts, which would
// count as the user's gesture themselves.
TEST_F(PageSignalsTest, WatchingAPageGivesItNoGestureAndLeavesItsHistoryCallsAsTheyWere)
{
    Site().ClearRequests();
    ASSERT_NO_FATAL_FAILURE(Load(Page(1) + "&moves=1"));
    const std::string report = "/ko-kr/game/signals/report?";
    std::string reported;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const testing_support::SiteRequest& request : Site().Requests())
                if (request.path.starts_with(report))
                    reported = request.path.substr(report.size());
            return !reported.empty();
        },
        kLoadTimeout));
    EXPECT_EQ(reported, "active=false&state=2&result=undefined");
    EXPECT_TRUE(WaitForEvent(0, Kind::SameDocument, Page(1) + "&moves=1&route=2#part-1"));
}

class HistoryStepsTest;

// One step and what it is to report: its kind, where it lands and how far it went.
struct Step {
    const char* name;
    std::function<void(HistoryStepsTest&)> take;
    Kind kind;
    std::string lands;
    int offset;
};

class HistoryStepsTest : public PageSignalsTest {
public:
    ICoreWebView2& Browser() const { return *m_browser; }
    void Run(const std::string& code) const { InPage(code); }

protected:
    // Takes each step in turn and checks what it reported.
    void TakeSteps(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            const std::size_t from = m_events.size();
            step.take(*this);
            ASSERT_TRUE(WaitForEvent(from, step.kind, step.lands));
            for (const Reported& event : EventsSince(from)) {
                if (event.kind == step.kind && event.uri == step.lands) {
                    EXPECT_EQ(event.historyOffset, step.offset) << event;
                    EXPECT_FALSE(event.addsHistoryEntry) << event;
                }
            }
        }
        // A late report of the last step, or a completion of one, comes within this.
        RunFor(kSettle);
    }
};

std::function<void(HistoryStepsTest&)> InPageStep(std::string code)
{
    return [code = std::move(code)](HistoryStepsTest& test) { test.Run(code); };
}

std::function<void(HistoryStepsTest&)> LayerStep(HResult (ICoreWebView2::*step)())
{
    return [step](HistoryStepsTest& test) { EXPECT_EQ((test.Browser().*step)(), HResult::Ok); };
}

std::function<void(HistoryStepsTest&)> LayerSteps(int offset)
{
    return [offset](HistoryStepsTest& test) { EXPECT_EQ(test.Browser().GoThroughHistory(offset), HResult::Ok); };
}

TEST_F(HistoryStepsTest, LoadsReportHowFarTheyWentThroughTheHistory)
{
    for (int page = 1; page <= 3; ++page)
        ASSERT_NO_FATAL_FAILURE(Load(Page(page)));
    std::u16string entry;
    EXPECT_EQ(m_browser->get_HistoryEntrySource(-2, &entry), HResult::Ok);
    EXPECT_EQ(Narrow(entry), Page(1));
    EXPECT_EQ(m_browser->get_HistoryEntrySource(1, &entry), HResult::InvalidArg);
    EXPECT_EQ(m_browser->GoThroughHistory(1), HResult::InvalidArg);
    EXPECT_EQ(m_browser->GoThroughHistory(-9), HResult::InvalidArg);

    TakeSteps({
        {"Back through the layer", LayerStep(&ICoreWebView2::GoBack), Kind::Committed, Page(2), -1},
        {"Forward through the layer", LayerStep(&ICoreWebView2::GoForward), Kind::Committed, Page(3), 1},
        {"two back through the layer", LayerSteps(-2), Kind::Committed, Page(1), -2},
        {"the page's history.go(2)", InPageStep("history.go(2)"), Kind::Committed, Page(3), 2},
        {"the page's history.back()", InPageStep("history.back()"), Kind::Committed, Page(2), -1},
        {"a new page", [](HistoryStepsTest& test) { test.Browser().Navigate(U16(Page(4))); }, Kind::Committed, Page(4),
         0},
    });
}

TEST_F(HistoryStepsTest, StepsThroughTheLayerAreTheLayersOwnAndCompleteOnce)
{
    ASSERT_NO_FATAL_FAILURE(Load(Page(1)));
    ASSERT_NO_FATAL_FAILURE(Load(Page(2)));
    const std::size_t from = m_events.size();
    const int completions = Completions();
    ASSERT_EQ(m_browser->GoThroughHistory(-1), HResult::Ok);
    ASSERT_TRUE(WaitForEvent(from, Kind::Committed, Page(1)));
    ASSERT_TRUE(RunUntil([&] { return Completions() > completions; }, kLoadTimeout));
    // A second completion of the step would come within this.
    RunFor(kSettle);
    EXPECT_EQ(Completions(), completions + 1);
    const std::vector<Reported> events = EventsSince(from);
    ASSERT_EQ(KindsOf(events), (std::vector{Kind::Starting, Kind::Committed}));
    EXPECT_EQ(events.front().initiator, site::NavigationCause::Program);
}

TEST_F(HistoryStepsTest, RoutesReportHowFarTheyWentThroughTheHistory)
{
    ASSERT_NO_FATAL_FAILURE(Load(Page(1)));
    const auto route = [](const std::string& name) { return Page(1) + "&route=" + name; };
    const auto routeTo = [](const std::string& name) {
        return "location.search.split('&')[0] + '&route=" + name + "'";
    };
    for (const char* name : {"a", "b"}) {
        const std::size_t from = m_events.size();
        Run("history.pushState({}, '', " + routeTo(name) + ")");
        ASSERT_TRUE(WaitForEvent(from, Kind::SameDocument, route(name)));
        EXPECT_TRUE(m_events.back().addsHistoryEntry);
        EXPECT_EQ(m_events.back().historyOffset, 0);
    }
    const int completions = Completions();
    TakeSteps({
        {"Back through the layer", LayerStep(&ICoreWebView2::GoBack), Kind::SameDocument, route("a"), -1},
        {"the page's history.back()", InPageStep("history.back()"), Kind::SameDocument, Page(1), -1},
        {"two forward through the layer", LayerSteps(2), Kind::SameDocument, route("b"), 2},
        {"the page's history.go(-1)", InPageStep("history.go(-1)"), Kind::SameDocument, route("a"), -1},
        {"Forward through the layer", LayerStep(&ICoreWebView2::GoForward), Kind::SameDocument, route("b"), 1},
        {"a route in place of the current one", InPageStep("history.replaceState({}, '', " + routeTo("c") + ")"),
         Kind::SameDocument, route("c"), 0},
    });
    // Steps within the document complete nothing and leave nothing under
    // way: the next load is the user's link.
    EXPECT_EQ(Completions(), completions);
    const std::size_t from = m_events.size();
    InPage("document.getElementById('next').click()");
    ASSERT_TRUE(WaitForEvent(from, Kind::Committed, Page(2)));
    ASSERT_EQ(KindsOf(EventsSince(from)).front(), Kind::Starting);
    EXPECT_EQ(EventsSince(from).front().initiator, site::NavigationCause::User);
}

class InputTypedTest : public PageSignalsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(InputTypedTest, TypingIsReportedOnceAndScriptsSettingValuesAreNot)
{
    const std::string field = GetParam();
    ASSERT_NO_FATAL_FAILURE(Load(Page(1)));
    const std::size_t from = m_events.size();
    // A script's value and a made-up input event are no typing; the route
    // after them shows that all they reported has arrived.
    InPage("const f = document.getElementById('" + field +
           "');"
           "if (f.isContentEditable) f.textContent = 'set'; else f.value = 'set';"
           "f.dispatchEvent(new InputEvent('input', {bubbles: true})); history.pushState(null, '', '?n=1&mark=1');");
    ASSERT_TRUE(WaitForEvent(from, Kind::SameDocument, Page(1) + "&mark=1"));
    EXPECT_EQ(KindsOf(EventsSince(from)), std::vector{Kind::SameDocument});

    // Into the field as the user goes there: the pointer's window has the
    // keyboard.
    wxUIActionSimulator input;
    const std::string centre = ValueInPage("const r = document.getElementById('" + field +
                                           "').getBoundingClientRect(); Math.round(r.left + r.width / 2) + ',' + "
                                           "Math.round(r.top + r.height / 2)");
    const auto comma = centre.find(',');
    ASSERT_NE(comma, std::string::npos) << centre;
    input.MouseMove(
        WebView()->ClientToScreen({std::stoi(centre.substr(0, comma)), std::stoi(centre.substr(comma + 1))}));
    testing_support::PaceInput();
    const std::size_t beforeClick = m_events.size();
    input.MouseClick();
    // The page's scripts are not run while the loop is waited in: wxWidgets'
    // script runner nests a loop of its own.
    ASSERT_TRUE(WaitForEvent(beforeClick, [](const Reported& event) { return event.kind == Kind::UserInput; }));
    ASSERT_EQ(ValueInPage("document.activeElement.id"), field);
    input.Text("ab");
    ASSERT_TRUE(WaitForEvent(from, [](const Reported& event) { return event.kind == Kind::InputTyped; }));
    const std::size_t typed = m_events.size();
    input.Text("cd");
    // Both keys have reached the page before the route after them.
    const auto keys = [&] {
        return std::ranges::count_if(EventsSince(typed), [](const Reported& e) { return e.kind == Kind::UserInput; });
    };
    ASSERT_TRUE(RunUntil([&] { return keys() >= 2; }, kLoadTimeout));
    InPage("history.pushState(null, '', '?n=1&mark=2')");
    ASSERT_TRUE(WaitForEvent(typed, Kind::SameDocument, Page(1) + "&mark=2"));
    EXPECT_EQ(KindsOf(EventsSince(from)), (std::vector{Kind::SameDocument, Kind::InputTyped, Kind::SameDocument}));
}

INSTANTIATE_TEST_SUITE_P(Fields, InputTypedTest, ::testing::Values("field", "notes", "editable"));

} // namespace

// The browser layer on the real WebKit, against the project's test site:
// creation through the layer's free functions, one completion per navigation
// whatever WebKit reports around it, and teardown.
#include "platform/CertificateTrust.h"
#include "platform/WebView2.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WebKitFixture.h"

#include <gmock/gmock.h>
#include <wx/frame.h>
#include <wx/webview.h>
#include <wx/weakref.h>

#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::ComRef;
using platform::HResult;
using platform::ICoreWebView2;
using platform::ICoreWebView2Controller;
using platform::ICoreWebView2Environment;
using platform::ICoreWebView2NavigationCompletedEventArgs;
using platform::Rect;
using testing_support::RunFor;
using testing_support::RunUntil;

using testing_support::ClosedPort;
using testing_support::kLoadTimeout;
using testing_support::kSettle;
using testing_support::Narrow;
using testing_support::U16;

// One recorded NavigationCompleted event. The handler in CreateBrowser copies these values out
// while it runs, so a test can look at them once the event is over.
struct Completion {
    bool isSuccess;
    std::string source;
    platform::WebErrorStatus cause;
};

// Lets GoogleTest print a completion by its outcome and address, both after a failed assertion and
// through PrintToString for the whole vector. The cause is left out of the text.
std::ostream& operator<<(std::ostream& out, const Completion& completion)
{
    return out << (completion.isSuccess ? "success at " : "failure at ") << completion.source;
}

// Holds one browser per test. Creation is left to each test through CreateBrowser rather than done
// in SetUp, because one test passes its own creation handler and another has to create the browser
// inside a death test's child process.
class WebKitBackendTest : public testing_support::WebKitFixture {
protected:
    void SetUp() override
    {
        // What the site saw is each test's own: earlier tests load the same pages.
        Site().ClearRequests();
        // Larger than the 800 x 600 that CreateBrowser gives the browser, so the browser fits
        // inside the frame.
        OpenFrame(wxSize(900, 700));
    }

    void TearDown() override
    {
        // The test's references go before the base fixture takes its own part down. A test may
        // have reset them already, and then these calls work on empty references.
        m_webView.Reset();
        m_controller.Reset();
        WebKitFixture::TearDown();
    }

    // Environment, controller and browser through the layer, every completion
    // recorded; each step must complete later than its call returns.
    void CreateBrowser(const std::function<void(ICoreWebView2Controller&)>& onCreated = {})
    {
        // False while a creation call is still on the stack and true once it has returned. The
        // handlers read it by reference, so a completion made inside the call fails their
        // EXPECT_TRUE. It is set back to false before the second call.
        bool returned = false;
        ComRef<ICoreWebView2Environment> environment;
        const auto options = platform::MakeRef<platform::ICoreWebView2EnvironmentOptions>();
        options->put_TargetCompatibleBrowserVersion(u"97.0.1072.54");
        options->put_AllowSingleSignOnUsingOSPrimaryAccount(false);
        ASSERT_EQ(platform::CreateCoreWebView2EnvironmentWithOptions(
                      nullptr, nullptr, options.Get(),
                      platform::MakeCallback<HResult, ICoreWebView2Environment*>(
                          [&](HResult result, ICoreWebView2Environment* created) {
                              EXPECT_TRUE(returned) << "environment completed inside the call";
                              EXPECT_EQ(result, HResult::Ok);
                              environment = ComRef<ICoreWebView2Environment>(created);
                              return HResult::Ok;
                          })),
                  HResult::Ok);
        returned = true;
        // Waits for the object and not just for the handler to run: a completion that brings a
        // null environment leaves the condition false, and the assertion fails at the timeout.
        ASSERT_TRUE(RunUntil([&] { return bool(environment); }, kLoadTimeout));

        returned = false;
        // A flag of its own, because a null controller must end this wait too; the assertion on
        // m_controller further down then reports it.
        bool controllerCompleted = false;
        ASSERT_EQ(environment->CreateCoreWebView2Controller(
                      m_frame, platform::MakeCallback<HResult, ICoreWebView2Controller*>(
                                   [&](HResult result, ICoreWebView2Controller* controller) {
                                       EXPECT_TRUE(returned) << "controller completed inside the call";
                                       EXPECT_EQ(result, HResult::Ok);
                                       controllerCompleted = true;
                                       // Runs inside the completion handler, before the controller
                                       // is stored in m_controller, so a test can act on the
                                       // browser at the earliest moment it is handed out.
                                       if (controller && onCreated)
                                           onCreated(*controller);
                                       m_controller = ComRef<ICoreWebView2Controller>(controller);
                                       return HResult::Ok;
                                   })),
                  HResult::Ok);
        returned = true;
        ASSERT_TRUE(RunUntil([&] { return controllerCompleted; }, kLoadTimeout));
        // A creation handler may have closed the browser, and a closed one answers
        // get_CoreWebView2 with InvalidState. Such a test therefore gets m_controller alone:
        // m_webView stays empty and no completions are recorded.
        if (onCreated)
            return;
        ASSERT_TRUE(m_controller);
        ASSERT_EQ(m_controller->get_CoreWebView2(&m_webView), HResult::Ok);
        ASSERT_TRUE(m_webView);

        // Receives the registration's token, which is not kept: the tests leave the handler
        // registered.
        platform::EventRegistrationToken token;
        ASSERT_EQ(m_webView->add_NavigationCompleted(
                      platform::MakeCallback<ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>(
                          [this](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) {
                              EXPECT_EQ(sender, m_webView.Get());
                              Completion completion{};
                              EXPECT_EQ(args->get_IsSuccess(&completion.isSuccess), HResult::Ok);
                              EXPECT_EQ(args->get_WebErrorStatus(&completion.cause), HResult::Ok);
                              // The source is read during the event, so each record holds the
                              // address the browser gave at that completion, even if the test
                              // navigates on afterwards.
                              std::u16string source;
                              EXPECT_EQ(sender->get_Source(&source), HResult::Ok);
                              completion.source = Narrow(source);
                              m_completions.push_back(completion);
                              return HResult::Ok;
                          }),
                      &token),
                  HResult::Ok);
        // The four numbers are left, top, right and bottom edges, not a position and a size. With
        // the left and top at 0 the two readings agree, here 800 x 600.
        ASSERT_EQ(m_controller->put_Bounds({0, 0, 800, 600}), HResult::Ok);
    }

    // Waits for `count` completions, then a little longer in case more come.
    void WaitForCompletions(std::size_t count)
    {
        // The count is the total in m_completions since it was last cleared, not the number of new
        // ones: a test that waits for 1 and then for its next completion passes 2. A timeout is a
        // non-fatal failure here, so callers assert the size before they index the vector.
        EXPECT_TRUE(RunUntil([&] { return m_completions.size() >= count; }, kLoadTimeout))
            << "only " << m_completions.size() << " of " << count << " completions came";
        // Without this extra time a second completion for the same navigation could come after the
        // size was checked, and "exactly one" would prove nothing.
        RunFor(kSettle);
    }

    // Brings the browser to a known page and leaves m_completions empty, so that a test counts its
    // own navigations from zero. A failed ASSERT returns from this method alone, which is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void LoadHome()
    {
        ASSERT_EQ(m_webView->Navigate(U16(KrUrl("/ko-kr/game/"))), HResult::Ok);
        WaitForCompletions(1);
        ASSERT_EQ(m_completions.size(), 1u);
        ASSERT_TRUE(m_completions[0].isSuccess) << m_completions[0];
        m_completions.clear();
    }

    // Finds the browser's window through the frame's child list, without going through the layer.
    // It returns null when no child is a wxWebView, which the teardown tests use as proof that the
    // window is gone. The frame itself must still exist.
    wxWebView* WebViewWindow() const
    {
        for (wxWindow* child : m_frame->GetChildren())
            if (auto* webView = wxDynamicCast(child, wxWebView))
                return webView;
        return nullptr;
    }

    // Runs the script through wxWebView directly and hands its result back as text, so a number
    // such as history.length arrives as digits. The browser window must exist, since the pointer
    // is used unchecked.
    std::string RunScript(const std::string& script) const
    {
        wxString result;
        WebViewWindow()->RunScript(script, &result);
        return result.utf8_string();
    }

    // The page's answer to `script` once it is `expected`, or the last one.
    std::string WaitForScriptResult(const std::string& script, const std::string& expected) const
    {
        std::string result;
        // The script runs again on each check, so it must be harmless to repeat. Each answer is
        // stored before it is compared; after a timeout the caller's EXPECT_EQ can then show what
        // the page really said.
        RunUntil(
            [&] {
                result = RunScript(script);
                return result == expected;
            },
            kLoadTimeout);
        return result;
    }

    // Waits until the page has drawn a frame since the call: what it shows
    // is on the screen.
    void WaitUntilDrawn() const
    {
        // An animation frame callback runs before its frame is painted, so one callback alone
        // would be too early. The second is called for the following frame, when the first has
        // been through painting, and leaves a mark in the page that can be polled.
        RunScript("requestAnimationFrame(() => requestAnimationFrame(() => { document.body.dataset.drawn = 'yes'; }))");
        EXPECT_EQ(WaitForScriptResult("document.body.dataset.drawn", "yes"), "yes") << "the page drew nothing";
    }

    // Together with m_webView these are the test's references to the browser; releasing both is
    // one of the ways of teardown tested below.
    ComRef<ICoreWebView2Controller> m_controller;
    ComRef<ICoreWebView2> m_webView;
    // In order of arrival since the last clear. Tests clear it between steps so that indexes and
    // counts refer to one step.
    std::vector<Completion> m_completions;
};

TEST_F(WebKitBackendTest, CreatesABrowserInTheSharedContextThatReportsNothingBeforeItsFirstNavigation)
{
    const platform::DCompositionCreateDevice2Fn factory = platform::FindDCompositionCreateDevice2();
    ASSERT_NE(factory, nullptr);
    // A second lookup must give the same function pointer.
    EXPECT_EQ(platform::FindDCompositionCreateDevice2(), factory);
    ComRef<platform::IDCompositionDevice> device;
    EXPECT_EQ(factory(nullptr, &device), HResult::Ok);
    EXPECT_TRUE(device);

    ASSERT_NO_FATAL_FAILURE(CreateBrowser());
    ASSERT_NE(WebViewWindow(), nullptr);
    // The native backend is the WebKitWebView under the wx window. Its context is compared by
    // identity with WebKit's default one, so a browser that made its own context would fail here.
    EXPECT_EQ(webkit_web_view_get_context(WEBKIT_WEB_VIEW(WebViewWindow()->GetNativeBackend())),
              webkit_web_context_get_default());
    // With an empty history both moves still return Ok: having nowhere to go is not an error to
    // the caller.
    EXPECT_EQ(m_webView->GoBack(), HResult::Ok);
    EXPECT_EQ(m_webView->GoForward(), HResult::Ok);
    // Nothing to go to: no completion comes, however long it is waited for.
    RunFor(kSettle);
    EXPECT_TRUE(m_completions.empty()) << testing::PrintToString(m_completions);
}

TEST_F(WebKitBackendTest, EachHomePageLoadsWithOneSuccessfulCompletion)
{
    ASSERT_NO_FATAL_FAILURE(CreateBrowser());
    // The same browser goes from one site to the other, so the second round also covers leaving a
    // loaded page. The list is cleared each time, which keeps the expected count at 1.
    for (const std::string& home : {KrUrl("/ko-kr/game/"), UsUrl("/en-us/game/")}) {
        SCOPED_TRACE(home);
        m_completions.clear();
        ASSERT_EQ(m_webView->Navigate(U16(home)), HResult::Ok);
        WaitForCompletions(1);
        ASSERT_EQ(m_completions.size(), 1u);
        EXPECT_TRUE(m_completions[0].isSuccess);
        EXPECT_EQ(m_completions[0].source, home);
        std::u16string source;
        EXPECT_EQ(m_webView->get_Source(&source), HResult::Ok);
        EXPECT_EQ(Narrow(source), home);
    }
}

TEST_F(WebKitBackendTest, BrowserCoversTheBoundsItIsGiven)
{
    ASSERT_NO_FATAL_FAILURE(CreateBrowser());
    ASSERT_NO_FATAL_FAILURE(LoadHome());
    // The second rectangle starts away from the origin so that edges cannot pass for sizes: 10,
    // 20, 610, 420 must give a window at (10, 20) of 600 x 400, where taking the right edge as the
    // width would give 610.
    for (const Rect& bounds : {Rect{0, 0, 800, 600}, Rect{10, 20, 610, 420}}) {
        SCOPED_TRACE(testing::Message() << bounds.left << "," << bounds.top << "," << bounds.right << ","
                                        << bounds.bottom);
        ASSERT_EQ(m_controller->put_Bounds(bounds), HResult::Ok);
        const int width = bounds.right - bounds.left;
        const int height = bounds.bottom - bounds.top;
        EXPECT_EQ(WebViewWindow()->GetRect(), wxRect(bounds.left, bounds.top, width, height));
        // The page learns of its new size some time after the window has it, so the inner size is
        // polled rather than read once.
        EXPECT_EQ(WaitForScriptResult("window.innerWidth + 'x' + window.innerHeight",
                                      std::to_string(width) + "x" + std::to_string(height)),
                  std::to_string(width) + "x" + std::to_string(height));
    }
}

// One row of the outcome table. A row sets either linkId or target. A row with a link must also
// set source, since there is no target to expect instead, and a row with a reason must set
// engineMessage, which is then compared.
struct OutcomeCase {
    // Becomes part of the test's name, so it must be unique in the table and hold just letters,
    // digits or underscores.
    const char* name;
    // Followed from the Korean home page: a link id to click, or a URL to
    // navigate to with {kr}, {us} and {closed} filled in.
    const char* linkId;
    // Used when linkId is null. It is also the address the browser is expected to report, unless
    // source says otherwise.
    const char* target;
    bool isSuccess;
    // Where the browser ends up, when not at the target.
    const char* source;
    // What the page shows: its data-page, or our own error page.
    const char* shown;
    // Our error page's reason, in Korean, and the engine's words below it:
    // their first line, and what the second line holds if there is one.
    const char* reason = nullptr;
    // Compared with the whole first line, whereas the reason need just occur somewhere in the
    // page's text.
    const char* engineMessage = nullptr;
    // Compared for successful rows as well, which leave it at Unknown.
    platform::WebErrorStatus cause = platform::WebErrorStatus::Unknown;
    // When null, the engine's message must consist of its first line alone.
    const char* engineWords = nullptr;
    // What the page tells of trusting the site's certificate, if anything.
    const char* hint = nullptr;
};

const OutcomeCase kOutcomes[] = {
    {"LinkClick", "to-news", nullptr, true, "https://{kr}/ko-kr/game/news/", "news"},
    {"Redirect", nullptr, "https://{kr}/ko-kr/game/old/", true, "https://{kr}/ko-kr/game/news/", "news"},
    {"NotFound", nullptr, "https://{us}/en-us/game/kr-only/", false, nullptr, "talvern-load-error",
     "페이지를 찾을 수 없습니다.", "HTTP 404", platform::WebErrorStatus::HttpError},
    {"ServerError", nullptr, "https://{kr}/ko-kr/game/500/", false, nullptr, "talvern-load-error",
     "서버에 내부 오류가 생겼습니다.", "HTTP 500", platform::WebErrorStatus::HttpError},
    {"ConnectionRefused", nullptr, "https://127.0.0.2:{closed}/ko-kr/game/", false, nullptr, "talvern-load-error",
     "서버에 연결할 수 없습니다.", "연결할 수 없습니다: 연결이 거부되었습니다",
     platform::WebErrorStatus::ConnectionRefused},
    // The engine puts a blank page in place of this one, without a failure of its own.
    {"BlockedPort", nullptr, "https://127.0.0.2:1/ko-kr/game/", false, nullptr, "talvern-load-error",
     "포트는 보안을 위해 막혀 있어", "제한된 네트워크 포트는 쓸 수 없습니다", platform::WebErrorStatus::BlockedPort},
    {"UnknownHost", nullptr, "https://kr.talvern.invalid/ko-kr/game/", false, nullptr, "talvern-load-error",
     "서버의 주소를 찾을 수 없습니다.", "“kr.talvern.invalid”의 주소를 찾을 수 없습니다: 그런 이름이 없습니다",
     platform::WebErrorStatus::HostNameNotResolved},
    {"CertificateNotTrustedForThatName", nullptr, "https://[::ffff:7f00:2]:{port}/ko-kr/game/", false, nullptr,
     "talvern-load-error", "서버의 인증서를 신뢰할 수 없어", "받아들일 수 없는 TLS 인증서입니다",
     platform::WebErrorStatus::CertificateIsInvalid, nullptr, "TALVERN_EXTRA_CERTIFICATE"},
    // An error the program has no words of its own for: the engine's are kept.
    {"MissingLocalFile", nullptr, "file:///nonexistent/talvern.html", false, nullptr, "talvern-load-error",
     "페이지를 불러오는 중에 오류가 생겼습니다.",
     "브라우저 엔진이 알린 오류 (원문):", platform::WebErrorStatus::Unknown, "/nonexistent/talvern.html"},
};

// GoogleTest prints a parameter through this; without it the struct would appear as a dump of its
// bytes.
void PrintTo(const OutcomeCase& outcome, std::ostream* out)
{
    *out << outcome.name;
}

class WebKitOutcomeTest : public WebKitBackendTest, public ::testing::WithParamInterface<OutcomeCase> {
protected:
    // Works on its own copy of the text and replaces the first occurrence of each placeholder, so
    // a row should use each at most once.
    static std::string Fill(std::string text)
    {
        // All four values are worked out on each call, whether the text uses them or not. The port
        // is what follows the colon in the Korean host: for "site:8443" the colon is at 4, and the
        // text from 5 on is "8443".
        const std::pair<std::string, std::string> fields[] = {
            {"{kr}", Site().Hosts().kr},
            {"{us}", Site().Hosts().us},
            {"{closed}", std::to_string(ClosedPort())},
            {"{port}", Site().Hosts().kr.substr(Site().Hosts().kr.find(':') + 1)},
        };
        for (const auto& [field, value] : fields)
            if (const auto at = text.find(field); at != std::string::npos)
                text.replace(at, field.size(), value);
        return text;
    }
};

TEST_P(WebKitOutcomeTest, GivesExactlyOneCompletion)
{
    const OutcomeCase& outcome = GetParam();
    ASSERT_NO_FATAL_FAILURE(CreateBrowser());
    ASSERT_NO_FATAL_FAILURE(LoadHome());

    std::string expectedSource;
    // A click starts the navigation from within the page, as a user does; the other rows start it
    // through the layer's Navigate.
    if (outcome.linkId) {
        RunScript(std::string("document.getElementById('") + outcome.linkId + "').click()");
    } else {
        const std::string target = Fill(outcome.target);
        // Reuses the filled text instead of filling it a second time, so the expected address has
        // the same port as the one navigated to, whatever a later ClosedPort call would return.
        expectedSource = target;
        ASSERT_EQ(m_webView->Navigate(U16(target)), HResult::Ok);
    }
    // Needed where the browser ends elsewhere: the Redirect row asks for old/ and must end at
    // news/. Failed rows leave it null, because the browser must go on reporting the address that
    // failed even while the error page is shown.
    if (outcome.source)
        expectedSource = Fill(outcome.source);

    WaitForCompletions(1);
    ASSERT_EQ(m_completions.size(), 1u) << testing::PrintToString(m_completions);
    EXPECT_EQ(m_completions[0].isSuccess, outcome.isSuccess) << m_completions[0];
    EXPECT_EQ(m_completions[0].cause, outcome.cause) << m_completions[0];
    bool showsErrorPage = false;
    EXPECT_EQ(m_webView->get_IsShowingErrorPage(&showsErrorPage), HResult::Ok);
    // A reason in the row doubles as the sign that the error page is expected.
    EXPECT_EQ(showsErrorPage, outcome.reason != nullptr);
    // The site's pages name themselves in data-page. The error page is known by the id of its
    // body, which the script falls back to when data-page is missing.
    EXPECT_EQ(WaitForScriptResult("document.body.dataset.page || document.body.id", outcome.shown), outcome.shown);
    std::u16string source;
    EXPECT_EQ(m_webView->get_Source(&source), HResult::Ok);
    EXPECT_EQ(Narrow(source), expectedSource);
    if (outcome.reason) {
        EXPECT_EQ(RunScript("document.documentElement.lang"), "ko");
        EXPECT_EQ(RunScript("document.querySelector('h1').textContent"), "페이지를 열 수 없습니다");
        EXPECT_EQ(RunScript("document.getElementById('address').textContent"), expectedSource);
        EXPECT_THAT(RunScript("document.getElementById('reason').textContent"), testing::HasSubstr(outcome.reason));
        // innerText gives line breaks as the page lays them out, where textContent would ignore
        // those made by elements; the split into lines below depends on it.
        const std::string engineMessage = RunScript("document.getElementById('engine-message').innerText");
        // With no line break find returns npos, and substr then takes the whole message. "HTTP
        // 404" is thus its own first line, and the comparison in the else branch holds.
        const std::string firstLine = engineMessage.substr(0, engineMessage.find('\n'));
        EXPECT_EQ(firstLine, outcome.engineMessage);
        if (outcome.engineWords)
            EXPECT_THAT(engineMessage.substr(firstLine.size()), testing::HasSubstr(outcome.engineWords));
        else
            EXPECT_EQ(engineMessage, firstLine);
        // The empty object stands in when the page has no hint element, so the script gives an
        // empty text instead of throwing. The check works both ways: rows without a hint must not
        // mention the variable. For this check it matters whether the row's hint is set, not what
        // it says.
        EXPECT_EQ(
            RunScript("(document.getElementById('hint') || {}).textContent || ''").find("TALVERN_EXTRA_CERTIFICATE") !=
                std::string::npos,
            outcome.hint != nullptr);
    }
}

// Our error page in place of a page the server did not find stays in the
// history in that page's place, and a screenshot of it is kept as
// talvern-error-page.png in the test's directory of the build tree.
TEST_F(WebKitBackendTest, ErrorPageTakesTheFailedPagesPlace)
{
    ASSERT_NO_FATAL_FAILURE(CreateBrowser());
    ASSERT_NO_FATAL_FAILURE(LoadHome());
    // The failed navigation may add one entry and the error page none: from a length of 1 the
    // result must be 2, while an error page with an entry of its own would make it 3.
    const std::string history = RunScript("history.length");
    ASSERT_EQ(m_webView->Navigate(U16(KrUrl("/ko-kr/game/kr-missing/"))), HResult::Ok);
    WaitForCompletions(1);
    ASSERT_EQ(WaitForScriptResult("document.body.id", "talvern-load-error"), "talvern-load-error");
    EXPECT_EQ(RunScript("history.length"), std::to_string(std::stoi(history) + 1));

    // The screenshot is cut from the root window, so another window lying over the frame would end
    // up in the picture.
    m_frame->Raise();
    WaitUntilDrawn();
    // Screen coordinates, because the crop is measured from the corner of the root window and not
    // of the frame.
    const wxRect area = WebViewWindow()->GetScreenRect();
    const std::string file = "talvern-error-page.png";
    // Removes the picture of an earlier run, which could otherwise satisfy the size check below.
    // Removing a file that does not exist is no error.
    std::filesystem::remove(file);
    const std::string command = "import -window root -crop " + std::to_string(area.width) + "x" +
                                std::to_string(area.height) + "+" + std::to_string(area.x) + "+" +
                                std::to_string(area.y) + " +repage " + file;
    // Needs ImageMagick's import command on the path. The file name is relative, so the picture
    // lands in the directory the test runs in.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(std::filesystem::file_size(file) > 0);

    m_completions.clear();
    // One step back must reach the home page. If the error page had been added after the failed
    // page, this step would land on the failed page's entry instead.
    ASSERT_EQ(m_webView->GoBack(), HResult::Ok);
    WaitForCompletions(1);
    EXPECT_EQ(WaitForScriptResult("document.body.dataset.page", "home"), "home");
}

INSTANTIATE_TEST_SUITE_P(Navigations, WebKitOutcomeTest, ::testing::ValuesIn(kOutcomes),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(WebKitBackendTest, MovesWithinThePageCompleteNothing)
{
    ASSERT_NO_FATAL_FAILURE(CreateBrowser());
    ASSERT_NO_FATAL_FAILURE(LoadHome());
    // Each move is waited for in the page itself, as a user would.
    RunScript("document.getElementById('to-section').click()");
    EXPECT_EQ(WaitForScriptResult("location.hash", "#section"), "#section");
    // Differs from the current address in its fragment alone, so it moves within the page although
    // it goes through Navigate.
    ASSERT_EQ(m_webView->Navigate(U16(KrUrl("/ko-kr/game/#news-list"))), HResult::Ok);
    EXPECT_EQ(WaitForScriptResult("location.hash", "#news-list"), "#news-list");
    ASSERT_EQ(m_webView->GoBack(), HResult::Ok);
    EXPECT_EQ(WaitForScriptResult("location.hash", "#section"), "#section");
    // A completion of any of the moves would come within this.
    RunFor(kSettle);
    EXPECT_TRUE(m_completions.empty()) << testing::PrintToString(m_completions);
    std::u16string source;
    EXPECT_EQ(m_webView->get_Source(&source), HResult::Ok);
    EXPECT_EQ(Narrow(source), KrUrl("/ko-kr/game/#section"));

    // A real page load afterwards must still complete once. This shows that the silence above did
    // not come from a handler that no longer reports, and that the earlier moves left no
    // completion behind.
    ASSERT_EQ(m_webView->Navigate(U16(KrUrl("/ko-kr/game/news/"))), HResult::Ok);
    WaitForCompletions(1);
    ASSERT_EQ(m_completions.size(), 1u);
    EXPECT_TRUE(m_completions[0].isSuccess);
}

TEST_F(WebKitBackendTest, GoesBackAndForwardWithOneCompletionEach)
{
    ASSERT_NO_FATAL_FAILURE(CreateBrowser());
    ASSERT_NO_FATAL_FAILURE(LoadHome());
    ASSERT_EQ(m_webView->Navigate(U16(KrUrl("/ko-kr/game/news/"))), HResult::Ok);
    WaitForCompletions(1);
    // Drops the completion of the news page, so that the two entries checked below belong to the
    // moves back and forward.
    m_completions.clear();

    ASSERT_EQ(m_webView->GoBack(), HResult::Ok);
    WaitForCompletions(1);
    ASSERT_EQ(m_webView->GoForward(), HResult::Ok);
    // The total since the clear: one for going back and one for going forward.
    WaitForCompletions(2);
    // Already at the newest page: nothing to do.
    ASSERT_EQ(m_webView->GoForward(), HResult::Ok);
    // A completion of the extra GoForward would arrive in this time and make the count below
    // three.
    RunFor(kSettle);

    ASSERT_EQ(m_completions.size(), 2u);
    EXPECT_TRUE(m_completions[0].isSuccess);
    EXPECT_EQ(m_completions[0].source, KrUrl("/ko-kr/game/"));
    EXPECT_TRUE(m_completions[1].isSuccess);
    EXPECT_EQ(m_completions[1].source, KrUrl("/ko-kr/game/news/"));
}

// The parameter tells whether the slow load has reached the server when the next navigation
// replaces it. False sends the second Navigate right after the first.
class WebKitSupersedeTest : public WebKitBackendTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebKitSupersedeTest, ANavigationDuringASlowLoadCancelsIt)
{
    const bool slowLoadReachedTheServer = GetParam();
    ASSERT_NO_FATAL_FAILURE(CreateBrowser());
    ASSERT_NO_FATAL_FAILURE(LoadHome());
    ASSERT_EQ(m_webView->Navigate(U16(KrUrl("/ko-kr/game/slow/?ms=5000"))), HResult::Ok);
    if (slowLoadReachedTheServer) {
        ASSERT_TRUE(WaitForKrArrival("/ko-kr/game/slow/?ms=5000"));
    }
    ASSERT_EQ(m_webView->Navigate(U16(KrUrl("/ko-kr/game/news/"))), HResult::Ok);

    // Both navigations must complete, in the order they were started: the replaced one first and
    // without success, then the new one. A replaced navigation is not dropped silently.
    WaitForCompletions(2);
    ASSERT_EQ(m_completions.size(), 2u);
    EXPECT_FALSE(m_completions[0].isSuccess) << m_completions[0];
    EXPECT_TRUE(m_completions[1].isSuccess) << m_completions[1];
    EXPECT_EQ(m_completions[1].source, KrUrl("/ko-kr/game/news/"));
}

INSTANTIATE_TEST_SUITE_P(SlowLoad, WebKitSupersedeTest, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "AfterItReachedTheServer" : "BeforeItStarted"; });

TEST_F(WebKitBackendTest, AKilledWebProcessEndsThePendingNavigationUnsuccessfully)
{
    ASSERT_NO_FATAL_FAILURE(CreateBrowser());
    ASSERT_NO_FATAL_FAILURE(LoadHome());
    ASSERT_EQ(m_webView->Navigate(U16(KrUrl("/ko-kr/game/slow/?ms=3000"))), HResult::Ok);
    // The process must be killed while the load is under way, so the test first waits until the
    // server has the request.
    ASSERT_TRUE(WaitForKrArrival("/ko-kr/game/slow/?ms=3000"));
    webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(WebViewWindow()->GetNativeBackend()));

    // Waits on the list directly instead of through WaitForCompletions, because the time to settle
    // has to start after the server's answer, further down.
    EXPECT_TRUE(RunUntil([this] { return !m_completions.empty(); }, kLoadTimeout)) << "no completion came";
    // Nor does the page's answer, once it is given, complete the navigation again.
    EXPECT_TRUE(WaitForKrAnswer("/ko-kr/game/slow/?ms=3000"));
    RunFor(kSettle);
    ASSERT_EQ(m_completions.size(), 1u);
    EXPECT_FALSE(m_completions[0].isSuccess);
}

// Every call on a browser that is gone.
void ExpectEveryCallRefused(ICoreWebView2Controller& controller, ICoreWebView2& webView)
{
    // The caller still holds references to both objects, so they outlive the browser they stood
    // for. Each call must return InvalidState, including a Close on a browser that is already
    // closed.
    ComRef<ICoreWebView2> browser;
    EXPECT_EQ(controller.get_CoreWebView2(&browser), HResult::InvalidState);
    EXPECT_EQ(controller.put_Bounds({0, 0, 100, 100}), HResult::InvalidState);
    EXPECT_EQ(controller.Close(), HResult::InvalidState);
    EXPECT_EQ(webView.Navigate(u"https://127.0.0.2/"), HResult::InvalidState);
    EXPECT_EQ(webView.GoBack(), HResult::InvalidState);
    EXPECT_EQ(webView.GoForward(), HResult::InvalidState);
    std::u16string source;
    EXPECT_EQ(webView.get_Source(&source), HResult::InvalidState);
    platform::EventRegistrationToken token;
    EXPECT_EQ(webView.add_NavigationCompleted(
                  platform::MakeCallback<ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>(
                      [](auto*, auto*) { return HResult::Ok; }),
                  &token),
              HResult::InvalidState);
}

// The ways a browser can go while a load is under way.
enum class Teardown { Close, ParentDestroyed, LastReferenceReleased };

// Each way of teardown runs the same test: a load is pending at the server when the browser goes,
// so its answer comes when nobody should hear of it.
class WebKitTeardownTest : public WebKitBackendTest, public ::testing::WithParamInterface<Teardown> {};

TEST_P(WebKitTeardownTest, NothingArrivesAfterTheBrowserIsGone)
{
    ASSERT_NO_FATAL_FAILURE(CreateBrowser());
    ASSERT_NO_FATAL_FAILURE(LoadHome());
    ASSERT_EQ(m_webView->Navigate(U16(KrUrl("/ko-kr/game/slow/?ms=2000"))), HResult::Ok);
    ASSERT_TRUE(WaitForKrArrival("/ko-kr/game/slow/?ms=2000"));

    switch (GetParam()) {
    case Teardown::Close:
        EXPECT_EQ(m_controller->Close(), HResult::Ok);
        break;
    case Teardown::ParentDestroyed:
        m_frame->Destroy();
        // wxWidgets puts off the deletion of a top-level window until events are handled, so the
        // frame is still there when Destroy returns. The test goes on once m_frame has become
        // null.
        ASSERT_TRUE(RunUntil([this] { return !m_frame; }, 5s));
        break;
    case Teardown::LastReferenceReleased:
        // Both references must be released for the last one to be gone.
        m_webView.Reset();
        m_controller.Reset();
        break;
    }
    // After ParentDestroyed there is no frame whose children could be searched.
    if (m_frame) {
        EXPECT_EQ(WebViewWindow(), nullptr);
    }
    // Skipped after LastReferenceReleased, which leaves no object to call. In the other two cases
    // both references are still held.
    if (m_controller)
        ExpectEveryCallRefused(*m_controller, *m_webView);
    // Not even once the page is answered.
    EXPECT_TRUE(WaitForKrAnswer("/ko-kr/game/slow/?ms=2000"));
    RunFor(kSettle);
    // Unlike a killed web process, which ends the pending navigation with a failure, a browser
    // that is gone reports no completion at all.
    EXPECT_TRUE(m_completions.empty()) << testing::PrintToString(m_completions);
}

INSTANTIATE_TEST_SUITE_P(Ways, WebKitTeardownTest,
                         ::testing::Values(Teardown::Close, Teardown::ParentDestroyed, Teardown::LastReferenceReleased),
                         [](const auto& test) {
                             // Each name becomes the last part of a test name; a new way of
                             // teardown needs a case here as well as a value in the list above.
                             switch (test.param) {
                             case Teardown::Close:
                                 return "Close";
                             case Teardown::ParentDestroyed:
                                 return "ParentDestroyed";
                             case Teardown::LastReferenceReleased:
                                 return "LastReferenceReleased";
                             }
                             return "";
                         });

TEST_F(WebKitBackendTest, ABrowserClosedByItsCreationHandlerLeavesNothingBehind)
{
    ASSERT_NO_FATAL_FAILURE(
        CreateBrowser([](ICoreWebView2Controller& controller) { EXPECT_EQ(controller.Close(), HResult::Ok); }));
    // Whatever the creation would still have done shows within this.
    RunFor(kSettle);
    EXPECT_EQ(WebViewWindow(), nullptr);
    // The controller object is still there, because CreateBrowser took its reference after the
    // handler had closed the browser; it must refuse calls like any closed one.
    ASSERT_TRUE(m_controller);
    ComRef<ICoreWebView2> browser;
    EXPECT_EQ(m_controller->get_CoreWebView2(&browser), HResult::InvalidState);
}

// wxWidgets answers the engine's request for a new window with the opening
// view itself, which the engine aborts on at once: the reason the program
// answers that request itself (see platform/PageRequests).
TEST_F(WebKitBackendTest, WxWidgetsOwnAnswerToWindowOpenAbortsTheEngine)
{
    // In this style the child process starts the test program afresh and runs this test up to the
    // death statement, instead of going on from a fork of a process that already has GTK and
    // WebKit threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passes when the child dies of SIGABRT and its error output contains "WindowFeatures", so an
    // abort for some other reason does not count.
    EXPECT_EXIT(
        {
            CreateBrowser();
            LoadHome();
            RunScript("window.open('/ko-kr/game/news/'); 0");
            // The engine aborts this process while the loop runs; a run that
            // gets past the deadline exits cleanly, and the test fails.
            RunUntil([] { return false; }, testing_support::kEventTimeout);
            std::exit(0);
        },
        testing::KilledBySignal(SIGABRT), "WindowFeatures");
}

} // namespace

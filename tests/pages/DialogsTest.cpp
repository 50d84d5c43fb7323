// Script dialogs and logins in the running application, on the real WebKit
// against the test site: the question of a page in either edition reaches the
// user with its edition and host named, the view that asks is brought to the
// front first, the answer reaches the page, and following goes on afterwards.
// Once through the program's own dialog, which is photographed.
#include "browser/TALVERNView.h"
#include "res/CommandIds.h"
#include "shell/MainFrame.h"
#include "shell/PageDialogWindows.h"
#include "shell/TALVERNApp.h"
#include "tests/pages/PageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcscreen.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

using namespace pages_test;
using platform::ScriptDialogAnswer;
using platform::ScriptDialogKind;
using platform::ScriptDialogRequest;
using site::RegionKr;
using site::RegionUs;
using testing_support::RunUntil;

using ScriptDialogs = PageRequestsTest;

const ScriptDialogRequest* ScriptRequestOf(const Question& question)
{
    return std::get_if<ScriptDialogRequest>(&question.request);
}

struct DialogCase {
    const char* kind;
    ScriptDialogKind expected;
    ScriptDialogAnswer answer;
    // What the page shows once answered.
    const char* shown;
};

const DialogCase kDialogCases[] = {
    {"alert", ScriptDialogKind::Alert, {true, {}}, "ok"},
    {"confirm", ScriptDialogKind::Confirm, {true, {}}, "true"},
    {"confirm", ScriptDialogKind::Confirm, {false, {}}, "false"},
    {"prompt", ScriptDialogKind::Prompt, {true, wxString(L"입력한 답")}, "입력한 답"},
    {"prompt", ScriptDialogKind::Prompt, {false, {}}, "null"},
};

// Each page raises its dialog while it loads, in both editions, which load at
// once: each asks in turn, in whichever order its page came, and a hidden
// view is shown for its question.
TEST_F(ScriptDialogs, BothEditionsAskInTurnEachShownAndAnswered)
{
    for (const DialogCase& c : kDialogCases) {
        SCOPED_TRACE(std::string(c.kind) + " answered " + c.shown);
        ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/news/"));
        m_dialogs->questions.clear();
        m_dialogs->answers = {c.answer, c.answer};
        const std::string path = std::string("game/requests/dialog/?kind=") + c.kind + "&in=both";
        ASSERT_TRUE(app_test::Click(*m_kr, "to-home"));
        ASSERT_TRUE(WaitForBoth("game/"));
        m_kr->Browser()->Navigate(site::Utf16FromAscii(Url(RegionKr, path)));
        ASSERT_TRUE(WaitForBoth(path));
        ASSERT_EQ(m_dialogs->questions.size(), 2u);
        EXPECT_NE(m_dialogs->questions[0].asker.region, m_dialogs->questions[1].asker.region);
        for (const Question& question : m_dialogs->questions) {
            const site::SiteRegion region = question.asker.region;
            const ScriptDialogRequest* request = ScriptRequestOf(question);
            ASSERT_TRUE(request);
            EXPECT_EQ(request->kind, c.expected);
            EXPECT_EQ(question.inFront, region) << "the asking view was not in front";
            EXPECT_EQ(question.asker.host.utf8_string(),
                      region == RegionKr ? app_test::Site().Hosts().kr : app_test::Site().Hosts().us);
            EXPECT_EQ(request->message.utf8_string(),
                      std::string(c.kind) + (region == RegionKr ? " from ko-kr" : " from en-us"));
            EXPECT_EQ(PageText(View(region), "answer"), c.shown);
        }
    }
    // Following goes on.
    ASSERT_TRUE(app_test::Click(*m_kr, "to-news"));
    EXPECT_TRUE(WaitForBoth("game/news/"));
}

TEST_F(ScriptDialogs, HiddenViewIsShownForItsQuestionAndKeepsFollowing)
{
    const std::string path = "game/requests/dialog/?kind=confirm&in=en-us";
    m_dialogs->answers = {ScriptDialogAnswer{true, {}}};
    m_kr->Browser()->Navigate(site::Utf16FromAscii(Url(RegionKr, path)));
    ASSERT_TRUE(WaitForBoth(path));
    ASSERT_EQ(m_dialogs->questions.size(), 1u);
    EXPECT_EQ(m_dialogs->questions[0].asker.region, RegionUs);
    EXPECT_EQ(m_dialogs->questions[0].inFront, RegionUs);
    EXPECT_EQ(PageText(*m_us, "answer"), "true");
    EXPECT_EQ(CountRequests(RegionUs, "game/requests/answered?kind=confirm&value=true"), 1u);
    // The user goes back to the Korean view and on; the US view follows.
    ShowInFront(*m_kr);
    ASSERT_TRUE(app_test::Click(*m_kr, "to-news"));
    EXPECT_TRUE(WaitForBoth("game/news/"));
}

class LeavingTest : public PageRequestsTest {
protected:
    // The US view on the page that asks before it is left, clicked into so
    // that it may ask, and the Korean view in front again on its news page.
    void HiddenUsPageThatAsks()
    {
        ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/requests/leave/"));
        ASSERT_NO_FATAL_FAILURE(Click(*m_us, "heading"));
        ShowInFront(*m_kr);
        ASSERT_EQ(ViewInFront(), RegionKr);
        m_dialogs->questions.clear();
    }
};

TEST_F(LeavingTest, StayingKeepsTheHiddenPageAndLeavingFollows)
{
    ASSERT_NO_FATAL_FAILURE(HiddenUsPageThatAsks());
    m_dialogs->answers = {ScriptDialogAnswer{false, {}}};
    m_kr->OnGoHome();
    ASSERT_TRUE(RunUntil([&] { return m_dialogs->questions.size() == 1; }, app_test::kLoadTimeout));
    EXPECT_EQ(ScriptRequestOf(m_dialogs->questions[0])->kind, ScriptDialogKind::BeforeUnload);
    EXPECT_EQ(m_dialogs->questions[0].asker.region, RegionUs);
    EXPECT_EQ(m_dialogs->questions[0].inFront, RegionUs);
    app_test::WaitForRest();
    EXPECT_EQ(PageText(*m_us, "leave-to-news"), "news") << "the US page was left";
    EXPECT_EQ(CountRequests(RegionUs, "game/"), 0u);

    // The refused navigation holds nothing up: the very next Korean page is
    // followed, the US page asks again and is left this time, and following
    // goes on from there.
    ASSERT_TRUE(app_test::Click(*m_kr, "to-news"));
    ASSERT_TRUE(WaitForBoth("game/news/"));
    EXPECT_EQ(m_dialogs->questions.size(), 2u);
    ASSERT_TRUE(app_test::Click(*m_kr, "to-article"));
    EXPECT_TRUE(WaitForBoth("game/news/1?tab=a"));
    EXPECT_EQ(m_dialogs->questions.size(), 2u);
}

// The program's own dialog, found among the open windows while it is shown.
CPageDialog* OpenPageDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CPageDialog*>(window); dialog && dialog->IsShown())
            return dialog;
    return nullptr;
}

void Press(CPageDialog& dialog, int button)
{
    wxCommandEvent click(wxEVT_BUTTON, button);
    click.SetEventObject(dialog.FindWindow(button));
    dialog.GetEventHandler()->ProcessEvent(click);
}

wxString TextOf(const wxWindow& dialog, const char* name)
{
    const auto* control = dynamic_cast<const wxStaticText*>(wxWindow::FindWindowByName(name, &dialog));
    return control ? control->GetLabel() : wxString();
}

bool SaveScreenshot(const wxWindow& window, const wxString& file)
{
    const wxRect area = window.GetScreenRect();
    wxBitmap picture(area.width, area.height);
    wxMemoryDC into(picture);
    wxScreenDC screen;
    into.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    into.SelectObject(wxNullBitmap);
    return picture.SaveFile(file, wxBITMAP_TYPE_PNG);
}

TEST_F(LeavingTest, TheProgramsOwnDialogNamesTheEditionAndLeaves)
{
    ASSERT_NO_FATAL_FAILURE(HiddenUsPageThatAsks());
    wxGetApp().m_pageDialogs = std::make_unique<CPageDialogWindows>();
    m_dialogs = nullptr;

    // Inside the dialog's own message loop: read it, photograph it, and
    // press its leave button.
    wxString caption;
    wxString heading;
    wxString leave;
    bool saved = false;
    bool pressed = false;
    std::optional<site::SiteRegion> inFront;
    wxTimer watcher;
    watcher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CPageDialog* dialog = OpenPageDialog();
        if (!dialog || pressed)
            return;
        dialog->Raise();
        dialog->Update();
        wxYield();
        caption = dialog->GetTitle();
        heading = TextOf(*dialog, "page-dialog-heading");
        inFront = ViewInFront();
        auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(wxID_OK));
        leave = button ? button->GetLabel() : wxString();
        saved = SaveScreenshot(*dialog, TALVERN_ARTIFACT_DIR "/before-unload-dialog.png");
        pressed = true;
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        click.SetEventObject(button);
        dialog->GetEventHandler()->ProcessEvent(click);
    });
    watcher.Start(300);
    m_kr->OnGoHome();
    EXPECT_TRUE(WaitForBoth("game/"));
    watcher.Stop();

    ASSERT_TRUE(pressed) << "no dialog was shown";
    const std::string host = app_test::Site().Hosts().us;
    EXPECT_EQ(caption.utf8_string(), "미국판 - " + host);
    EXPECT_EQ(heading.utf8_string(), "미국판(" + host + ") 페이지에서 나가시겠습니까?");
    EXPECT_EQ(leave, wxString(L"나가기"));
    EXPECT_EQ(inFront, RegionUs);
    EXPECT_TRUE(saved) << "no screenshot";
}

// How many dialogs the loop page has had answered so far.
int AnswersOf(const CTALVERNView& view)
{
    return std::atoi(app_test::RunScript(view, "document.getElementById('answers').textContent").value_or("0").c_str());
}

// Enough answers beyond those the user saw to tell a loop answered at once.
constexpr int kSilentAnswers = 50;

struct LoopCase {
    const char* kind;
    // What the page gets once its dialogs are blocked.
    const char* blocked;
};

const LoopCase kLoopCases[] = {{"alert", "ok"}, {"confirm", "false"}, {"prompt", "null"}};

// The page asks again the moment it is answered. The third question offers
// the way out; once taken, the page's questions are answered at once and the
// status bar says so, Home leaves the page as ever, and the same page loaded
// anew asks again.
TEST_F(ScriptDialogs, ALoopOnceBlockedIsAnsweredAtOnceUntilTheNextDocument)
{
    m_dialogs->blockWhenOffered = true;
    for (const LoopCase& c : kLoopCases) {
        SCOPED_TRACE(c.kind);
        const std::string path = std::string("game/requests/dialog-loop/?kind=") + c.kind + "&in=ko-kr";
        m_kr->Browser()->Navigate(site::Utf16FromAscii(Url(RegionKr, path)));
        ASSERT_TRUE(RunUntil([&] { return AnswersOf(*m_kr) > 3 + kSilentAnswers; }, app_test::kLoadTimeout))
            << AnswersOf(*m_kr) << " answers";
        ASSERT_EQ(m_dialogs->questions.size(), 3u);
        EXPECT_FALSE(m_dialogs->questions[0].offeredToBlock);
        EXPECT_FALSE(m_dialogs->questions[1].offeredToBlock);
        EXPECT_TRUE(m_dialogs->questions[2].offeredToBlock);
        EXPECT_EQ(PageText(*m_kr, "answer"), c.blocked);
        EXPECT_EQ(StatusText(), wxString(L"한국판 페이지의 대화 상자를 막았습니다"));

        m_kr->OnGoHome();
        ASSERT_TRUE(WaitForBoth("game/"));
        m_kr->Browser()->Navigate(site::Utf16FromAscii(Url(RegionKr, path)));
        EXPECT_TRUE(RunUntil([&] { return m_dialogs->questions.size() == 6; }, app_test::kLoadTimeout))
            << "the page loaded anew was still blocked";
        ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/"));
        m_dialogs->questions.clear();
    }
}

// The program's own dialog: the user answers twice, ticks the box the third
// time, sees no more questions while the page goes on asking, and then goes
// Home.
TEST_F(ScriptDialogs, TheProgramsDialogOffersTheWayOutOfAnAlertLoop)
{
    wxGetApp().m_pageDialogs = std::make_unique<CPageDialogWindows>();
    m_dialogs = nullptr;
    std::vector<bool> offered;
    wxTimer watcher;
    watcher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CPageDialog* dialog = OpenPageDialog();
        if (!dialog)
            return;
        auto* block = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByName("page-dialog-block", dialog));
        offered.push_back(block != nullptr);
        if (block)
            block->SetValue(true);
        Press(*dialog, wxID_OK);
    });
    watcher.Start(50);
    m_kr->Browser()->Navigate(site::Utf16FromAscii(Url(RegionKr, "game/requests/dialog-loop/?kind=alert&in=ko-kr")));
    ASSERT_TRUE(
        RunUntil([&] { return offered.size() == 3 && AnswersOf(*m_kr) > 3 + kSilentAnswers; }, app_test::kLoadTimeout))
        << offered.size() << " dialogs shown, " << AnswersOf(*m_kr) << " answers";
    watcher.Stop();
    EXPECT_EQ(offered, (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(OpenPageDialog());

    wxCommandEvent home(wxEVT_MENU, res::ID_NAV_HOME);
    app_test::MainFrame().ProcessWindowEvent(home);
    EXPECT_TRUE(WaitForBoth("game/"));
}

using Logins = PageRequestsTest;

bool LoggedIn(const CTALVERNView& view)
{
    return app_test::RunScript(view, "document.body.dataset.page") == "logged-in";
}

TEST_F(Logins, CancelStaysAndALoginLivesForTheSession)
{
    const std::string path = "game/requests/login/";
    // Cancelled: the engine gives the navigation up and the page before it
    // stays, in both editions, each of which asked as the other followed.
    m_kr->Browser()->Navigate(site::Utf16FromAscii(Url(RegionKr, path)));
    ASSERT_TRUE(RunUntil([&] { return m_dialogs->questions.size() == 2; }, app_test::kLoadTimeout));
    app_test::WaitForRest();
    EXPECT_EQ(app_test::SourceOf(*m_kr), Url(RegionKr, "game/"));
    EXPECT_EQ(app_test::SourceOf(*m_us), Url(RegionUs, "game/"));
    EXPECT_EQ(CountRequests(RegionKr, path), 1u);
    ASSERT_EQ(m_dialogs->questions.size(), 2u);
    for (const auto& question : m_dialogs->questions) {
        SCOPED_TRACE(question.asker.region);
        const auto* asked = std::get_if<platform::LoginRequest>(&question.request);
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->realm.utf8_string(), "TALVERN test");
        EXPECT_EQ(asked->host,
                  question.asker.region == RegionKr ? app_test::Site().Hosts().kr : app_test::Site().Hosts().us);
        EXPECT_FALSE(asked->isRetry);
        EXPECT_EQ(question.inFront, question.asker.region);
    }
    EXPECT_NE(m_dialogs->questions[0].asker.region, m_dialogs->questions[1].asker.region);

    // A wrong password is asked again as a retry; the right one logs in, and
    // the US view follows and logs in too.
    m_dialogs->questions.clear();
    m_dialogs->loginFor = [](const PageAsker& asker, const platform::LoginRequest& request) {
        const bool wrong = asker.region == RegionKr && !request.isRetry;
        return std::optional(platform::Login{"talvern", wrong ? "wrong" : "test-password"});
    };
    m_kr->Browser()->Navigate(site::Utf16FromAscii(Url(RegionKr, path)));
    ASSERT_TRUE(WaitForBoth(path));
    EXPECT_TRUE(LoggedIn(*m_kr));
    EXPECT_TRUE(RunUntil([&] { return LoggedIn(*m_us); }, app_test::kLoadTimeout));
    std::vector<bool> koreanRetries;
    for (const auto& question : m_dialogs->questions) {
        EXPECT_EQ(question.inFront, question.asker.region);
        if (question.asker.region == RegionKr)
            koreanRetries.push_back(std::get<platform::LoginRequest>(question.request).isRetry);
    }
    EXPECT_EQ(koreanRetries, (std::vector<bool>{false, true}));
    EXPECT_EQ(m_dialogs->questions.size(), 3u);
    m_dialogs->loginFor = nullptr;

    // Kept for the session: no question the next time.
    ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/news/"));
    m_dialogs->questions.clear();
    m_kr->Browser()->Navigate(site::Utf16FromAscii(Url(RegionKr, path)));
    ASSERT_TRUE(WaitForBoth(path));
    EXPECT_TRUE(m_dialogs->questions.empty());
    EXPECT_TRUE(LoggedIn(*m_kr));
}

} // namespace

// The running application with both editions started, for tests of what
// pages ask: each test begins with both views on their home pages and the
// pages' questions answered by a test's own dialogs, which record what they
// were asked and which view was in front at the time.
#pragma once

#include "browser/PageDialogs.h"
#include "platform/ExternalLaunch.h"
#include "tests/support/AppUnderTest.h"

#include <wx/mousestate.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pages_test {

using namespace std::chrono_literals;

// The edition whose view is active and shown, if one is.
std::optional<site::SiteRegion> ViewInFront();

struct Question {
    std::variant<platform::ScriptDialogRequest, platform::LoginRequest> request;
    PageAsker asker;
    // The edition whose view was the active one, and shown, when asked.
    std::optional<site::SiteRegion> inFront;
    // A script dialog offered the choice to see no more of the page's.
    bool offeredToBlock = false;
};

// Answers at once in the order given, then accepts alerts, confirms and
// leaving, and cancels prompts and logins; takes the choice to block further
// dialogs whenever it is offered, if told to.
class AnsweringDialogs final : public PageDialogs {
public:
    using Answer = std::variant<platform::ScriptDialogAnswer, std::optional<platform::Login>>;

    void AskScript(wxWindow* parent, const PageAsker& asker, const platform::ScriptDialogRequest& request,
                   bool offerToBlock, ScriptReplied replied) override;
    void AskLogin(wxWindow* parent, const PageAsker& asker, const platform::LoginRequest& request,
                  LoginReplied replied) override;
    void GiveUpAll() override {}

    std::deque<Answer> answers;
    // Logins answered by who asks, in place of `answers`, when set.
    std::function<std::optional<platform::Login>(const PageAsker&, const platform::LoginRequest&)> loginFor;
    bool blockWhenOffered = false;
    std::vector<Question> questions;
};

class PageRequestsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Both editions at `path` (below the edition's root, as "game/news/"),
    // the Korean view in front, the request log cleared.
    void ShowInBoth(const std::string& path);
    CTALVERNView& View(site::SiteRegion region) const { return region == site::RegionKr ? *m_kr : *m_us; }
    static std::string Url(site::SiteRegion region, const std::string& path);
    bool WaitForBoth(const std::string& path) const;
    // A real click of the display's pointer on the element with this id.
    void Click(CTALVERNView& view, const std::string& id, int button = wxMOUSE_BTN_LEFT);
    static std::string PageText(const CTALVERNView& view, const std::string& id);
    static wxString StatusText();
    void ShowInFront(CTALVERNView& view);
    static std::size_t CountRequests(site::SiteRegion region, const std::string& path);

    CTALVERNView* m_kr = nullptr;
    CTALVERNView* m_us = nullptr;
    AnsweringDialogs* m_dialogs = nullptr;
    platform::ExternalLaunchCapture m_launches;
};

} // namespace pages_test

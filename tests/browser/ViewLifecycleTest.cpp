// The view's creation chain, sizing and teardown against the scripted
// engine: every failure path, and completions that outlive their view.
#include "FakeBackend.h"
#include "ViewTestHost.h"

#include "browser/TALVERNView.h"
#include "browser/ViewHost.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

namespace {

// Notes whether arguments came instead of keeping their pointer, which is good for the duration of
// the call.
struct MirrorCall {
    const site::MirrorView* view;
    platform::ICoreWebView2* sender;
    bool hadArgs;
};

class TestHost final : public ViewTestHost {
public:
    const site::SiteTable& Site() const override { return table; }
    void MirrorNavigation(const site::MirrorView& view, platform::ICoreWebView2* sender,
                          const platform::ICoreWebView2NavigationCompletedEventArgs* args) override
    {
        mirrorCalls.push_back({&view, sender, args != nullptr});
    }
    const site::SiteTable table{{"kr.talvern.com", "us.talvern.com"}};
    std::vector<MirrorCall> mirrorCalls;
};

// The cast holds because main installs a TestHost as the application.
TestHost& Host()
{
    return static_cast<TestHost&>(*wxTheApp);
}

// Handling one event may queue another, so a single pass is not enough; three rounds keep the wait
// bounded. Yield(true) returns quietly if a yield is already running.
void Pump()
{
    for (int i = 0; i < 3; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

const wxString kCompositionMessage = "Attempting to create WebView using DComp Visual is not supported.\n"
                                     "DComp device creation failed.\n"
                                     "Current OS may not support DComp.\n"
                                     "Create with Windowless DComp Visual Failed";

class ViewLifecycle : public testing::Test {
protected:
    // The test body's locals are gone by now, so views still open are closed without an installed
    // backend. The pairing and the recorded calls are reset after the pump, when the closing has
    // run its course.
    ~ViewLifecycle() override
    {
        Host().manager->CloseDocuments(true);
        Pump();
        Host().pairing = {};
        Host().mirrorCalls.clear();
    }

    // Opens a document and runs its view's initial update.
    CTALVERNView& OpenView()
    {
        // The manager has one template, so creating a document asks no question and also creates
        // its view and frame.
        wxDocument* document = Host().manager->CreateDocument("", wxDOC_NEW);
        Pump();
        return *static_cast<CTALVERNView*>(document->GetFirstView());
    }
};

struct FailureCase {
    const char* name;
    fake::Script script;
    std::vector<wxString> messages;
    int environmentRequests;
    bool controllerRequested;
};

TEST_F(ViewLifecycle, EachFailureStopsTheChainWithItsOwnMessage)
{
    // The cases follow the chain. Both composition failures expect 0 environment requests, since
    // the device comes before the environment; the controller failure is the one case that gets as
    // far as asking for a controller. A missing runtime, unlike another failure of the environment
    // call, expects no message.
    const FailureCase cases[] = {
        {"composition factory missing", {.compositionMissing = true}, {kCompositionMessage}, 0, false},
        {"composition device fails", {.compositionResult = fake::HResult::Fail}, {kCompositionMessage}, 0, false},
        {"runtime missing", {.environmentCall = fake::HResult::FileNotFound}, {}, 1, false},
        {"environment call fails",
         {.environmentCall = fake::HResult::Abort},
         {"Failed to create webview environment"},
         1,
         false},
        {"environment completes without environment",
         {.environmentResult = fake::HResult::Fail, .environmentMissing = true},
         {},
         1,
         false},
        {"controller fails", {.controllerResult = fake::HResult::Fail}, {}, 1, true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake::Backend backend(c.script);
        // Stands before OpenView, because the first failures are reported during the initial
        // update, before anything is delivered.
        platform::MessageBoxCapture messages;
        CTALVERNView& view = OpenView();
        backend.DeliverAll();

        EXPECT_EQ(messages.Messages(), c.messages);
        EXPECT_EQ(backend.environmentRequests, c.environmentRequests);
        EXPECT_EQ(backend.controllers.size(), c.controllerRequested ? 1u : 0u);
        EXPECT_TRUE(view.m_components.empty());
        EXPECT_EQ(view.Browser(), nullptr);

        // Sizing and commands on a view without a browser do nothing.
        view.GetWindow()->SetSize(300, 200);
        view.OnGoHome();
        view.OnGoBack();
        view.OnGoForward();
        Pump();
        // Matters for the controller failure, where a controller exists but was not handed to the
        // view; in the other cases the list is empty.
        for (const auto& controller : backend.controllers)
            EXPECT_TRUE(controller->bounds.empty());
        // Closes the view while this case's backend is still installed and leaves no view to the
        // next case, whose first view would otherwise not be the first one open.
        Host().manager->CloseDocuments(true);
        Pump();
    }
}

TEST_F(ViewLifecycle, SuccessfulChainNavigatesHomeAndFillsTheView)
{
    fake::Backend backend({});
    CTALVERNView& korean = OpenView();
    backend.DeliverAll();

    EXPECT_EQ(backend.factoryLookups, std::vector<std::string>{"DCompositionCreateDevice2"});
    EXPECT_EQ(backend.targetCompatibleBrowserVersion, u"97.0.1072.54");
    EXPECT_FALSE(backend.allowSingleSignOn);
    ASSERT_EQ(backend.controllerParents, std::vector<wxWindow*>{korean.GetWindow()});
    EXPECT_EQ(korean.m_nRegion, site::RegionKr);
    EXPECT_EQ(korean.GetDocument()->GetTitle(), wxString(L"탈버른"));
    ASSERT_EQ(korean.m_components.size(), 1u);

    // Refers to the object, not to its slot in the vector, so it stays valid when the second view
    // below adds another controller.
    const fake::Controller& controller = *backend.controllers[0];
    EXPECT_EQ(controller.webView->navigations, std::vector<std::u16string>{Host().table.m_strKrHomeUrl});
    ASSERT_EQ(controller.webView->handlers.size(), 1u);
    const wxSize client = korean.GetWindow()->GetClientSize();
    ASSERT_FALSE(controller.bounds.empty());
    // The last rectangle counts, as the view may have been sized several times on the way.
    EXPECT_EQ(controller.bounds.back(), (platform::Rect{0, 0, client.x, client.y}));

    korean.GetWindow()->SetSize(321, 123);
    Pump();
    EXPECT_EQ(controller.bounds.back(), (platform::Rect{0, 0, 321, 123}));

    // A completion reaches the mirroring with its sender and arguments.
    controller.webView->handlers[0]->Invoke(controller.webView.Get(), nullptr);
    ASSERT_EQ(Host().mirrorCalls.size(), 1u);
    EXPECT_EQ(Host().mirrorCalls[0].view, &korean);
    EXPECT_EQ(Host().mirrorCalls[0].sender, controller.webView.Get());

    korean.OnGoHome();
    korean.OnGoBack();
    korean.OnGoForward();
    // One navigation from the creation and one from OnGoHome; going back and forward are counted
    // apart.
    EXPECT_EQ(controller.webView->navigations.size(), 2u);
    EXPECT_EQ(controller.webView->backs, 1);
    EXPECT_EQ(controller.webView->forwards, 1);

    // The factory was found once and is kept for later views.
    CTALVERNView& us = OpenView();
    backend.DeliverAll();
    EXPECT_EQ(backend.factoryLookups.size(), 1u);
    EXPECT_EQ(us.m_nRegion, site::RegionUs);
    EXPECT_EQ(us.GetDocument()->GetTitle(), "Talvern");
    EXPECT_EQ(backend.controllers[1]->webView->navigations, std::vector<std::u16string>{Host().table.m_strUsHomeUrl});
}

// The second view is made from the template on the same document, not through a new document. No
// completion is delivered: the edition and the titles are settled by the initial update alone. As
// the title belongs to the document, the Korean view's frame changes with it.
TEST_F(ViewLifecycle, LaterViewOfTheKoreanDocumentIsUsAndRenamesIt)
{
    fake::Backend backend({});
    CTALVERNView& korean = OpenView();
    wxDocument* document = korean.GetDocument();
    auto* second = static_cast<CTALVERNView*>(document->GetDocumentTemplate()->CreateView(document));
    Pump();
    EXPECT_EQ(second->m_nRegion, site::RegionUs);
    EXPECT_EQ(document->GetTitle(), "Talvern");
    EXPECT_EQ(wxDynamicCast(second->GetFrame(), wxFrame)->GetTitle(), "Talvern");
    EXPECT_EQ(wxDynamicCast(korean.GetFrame(), wxFrame)->GetTitle(), "Talvern");
}

TEST_F(ViewLifecycle, CompletionsAfterTheViewIsGoneTouchNothing)
{
    struct Stage {
        const char* name;
        int deliveriesBeforeClose;
    };
    // With no delivery the environment is still to come, and arriving late it must not lead to a
    // controller request. With one delivery the controller has been requested, and arriving late
    // it must be closed without a navigation. Hence the number of controllers equals the number of
    // deliveries, 0 or 1.
    for (const Stage stage : {Stage{"environment pending", 0}, Stage{"controller pending", 1}}) {
        SCOPED_TRACE(stage.name);
        fake::Backend backend({});
        OpenView();
        for (int i = 0; i < stage.deliveriesBeforeClose; ++i) {
            // Delivers a single completion, where DeliverAll would also run the one that this
            // delivery queues.
            auto deliver = std::move(backend.pending.front());
            backend.pending.pop_front();
            deliver();
        }
        Host().manager->CloseDocuments(true);
        Pump();
        backend.DeliverAll();

        // A late controller is closed, not left running.
        EXPECT_EQ(backend.controllers.size(), static_cast<std::size_t>(stage.deliveriesBeforeClose));
        for (const auto& controller : backend.controllers) {
            EXPECT_EQ(controller->closes, 1);
            EXPECT_TRUE(controller->webView->navigations.empty());
        }
    }

    // The last stage is a view whose chain has finished. Its handler is still registered with the
    // engine, so a completion can come after the view is closed and must not reach the mirroring.
    fake::Backend backend({});
    OpenView();
    backend.DeliverAll();
    const auto webView = backend.controllers[0]->webView;
    Host().manager->CloseDocuments(true);
    Pump();
    webView->handlers[0]->Invoke(webView.Get(), nullptr);
    EXPECT_TRUE(Host().mirrorCalls.empty());
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The instance must be set before wxEntryStart, which would otherwise look for another way to
    // create the application.
    wxApp::SetInstance(new TestHost);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    const int result = RUN_ALL_TESTS();
    // The test runs no wxEntry, so the application's own cleanup is called by hand, before
    // wxEntryCleanup destroys the application object.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

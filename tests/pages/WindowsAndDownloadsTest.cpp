// New windows, the context menu and downloads in the running application, on
// the real WebKit against the test site: a page of the site asked for in a
// new window opens in the same view and is followed, one outside the site goes
// to the default browser, a popup without a click is refused and said so;
// every download lands whole in the download folder under a safe name of its
// own, and one that fails leaves nothing.
#include "browser/TALVERNView.h"
#include "platform/PageRequests.h"
#include "platform/WebKitBrowser.h"
#include "res/CommandIds.h"
#include "shell/TALVERNApp.h"
#include "tests/pages/PageTestSupport.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace pages_test;
using platform::ExternalLaunchCapture;
using site::RegionKr;
using site::RegionUs;
using testing_support::PaceInput;
using testing_support::RunUntil;

using NewWindows = PageRequestsTest;

struct NewWindowCase {
    const char* name;
    const char* element;
    int button;
    // The page both editions show afterwards, or "" when the default
    // browser is sent `outside` instead.
    const char* inSite;
    const char* outside;
};

const NewWindowCase kNewWindowCases[] = {
    {"window.open of a page in the site", "open-in-site", wxMOUSE_BTN_LEFT, "game/news/1?tab=b", ""},
    {"window.open of a page outside", "open-outside", wxMOUSE_BTN_LEFT, "", "/outside/popup"},
    {"target=_blank in the site, left click", "blank-in-site", wxMOUSE_BTN_LEFT, "game/news/2?tab=a", ""},
    {"target=_blank in the site, middle click", "blank-in-site", wxMOUSE_BTN_MIDDLE, "game/news/2?tab=a", ""},
    {"target=_blank outside, left click", "blank-outside", wxMOUSE_BTN_LEFT, "", "/outside/blank"},
    {"target=_blank outside, middle click", "blank-outside", wxMOUSE_BTN_MIDDLE, "", "/outside/blank"},
};

TEST_F(NewWindows, OpenInTheViewInTheSiteAndInTheDefaultBrowserOutside)
{
    for (const NewWindowCase& c : kNewWindowCases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/requests/windows/"));
        // Launches pile up over the whole loop, so each case is measured against the count just
        // before its click.
        const std::size_t launched = m_launches.Launches().size();
        ASSERT_NO_FATAL_FAILURE(Click(*m_kr, c.element, c.button));
        if (*c.inSite) {
            EXPECT_TRUE(WaitForBoth(c.inSite)) << app_test::SourceOf(*m_kr) << " and " << app_test::SourceOf(*m_us);
            EXPECT_EQ(m_launches.Launches().size(), launched);
            continue;
        }
        // Fatal on failure, because back() below needs the new entry to be there.
        ASSERT_TRUE(RunUntil([&] { return m_launches.Launches().size() > launched; }, app_test::kLoadTimeout));
        const auto& launch = m_launches.Launches().back();
        EXPECT_EQ(launch.kind, ExternalLaunchCapture::Launch::Kind::Browser);
        EXPECT_EQ(launch.target.utf8_string(), "https://" + app_test::Site().Hosts().kr + c.outside);
        // Waiting for rest first lets a navigation that was wrongly started show itself before the
        // addresses are compared.
        app_test::WaitForRest();
        EXPECT_EQ(app_test::SourceOf(*m_kr), Url(RegionKr, "game/requests/windows/"));
        EXPECT_EQ(app_test::SourceOf(*m_us), Url(RegionUs, "game/requests/windows/"));
    }
}

TEST_F(NewWindows, PopupWithoutAClickIsRefusedAndTheStatusBarSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/requests/popup/"));
    // Values in dataset are strings, so a null result of window.open stored there reads as "null".
    // Waiting for it makes sure that the attempt has been made before anything is checked.
    ASSERT_TRUE(RunUntil([&] { return app_test::RunScript(*m_kr, "document.body.dataset.popup") == "null"; },
                         app_test::kLoadTimeout));
    ASSERT_TRUE(RunUntil([] { return StatusText().StartsWith(L"팝업 창을 막았습니다: "); }, app_test::kLoadTimeout))
        << StatusText().utf8_string();
    app_test::WaitForRest();
    // ShowInBoth cleared the request log, and the sum is zero only if neither edition asked for
    // the popup's page.
    EXPECT_EQ(CountRequests(RegionKr, "game/news/2?tab=b") + CountRequests(RegionUs, "game/news/2?tab=b"), 0u);
    EXPECT_TRUE(m_launches.Launches().empty());
    EXPECT_EQ(app_test::SourceOf(*m_kr), Url(RegionKr, "game/requests/popup/"));
}

// The labels of the menu the engine is about to show, taken by a handler
// that runs after the program's own and shows nothing.
class MenuLabels {
public:
    // GLib runs handlers of equal standing in the order they were connected, so connecting this
    // late shows the menu as the program left it. m_view is declared before m_handler and is
    // therefore set when the connection uses it.
    explicit MenuLabels(const CTALVERNView& view)
        : m_view(platform::NativeWebViewOf(view.Browser())),
          m_handler(g_signal_connect(m_view, "context-menu", G_CALLBACK(&MenuLabels::OnMenu), this))
    {
    }
    ~MenuLabels() { g_signal_handler_disconnect(m_view, m_handler); }
    // The signal holds this object's address, so a copy would disconnect the same handler a second
    // time.
    MenuLabels(const MenuLabels&) = delete;
    MenuLabels& operator=(const MenuLabels&) = delete;

    // Stays unset until the handler has run, which tells a menu that never came from one without
    // items.
    std::optional<std::vector<std::string>> labels;

private:
    static gboolean OnMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer self)
    {
        std::vector<std::string> labels;
        // The list belongs to the menu and is only walked here, not freed.
        for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
            auto* const entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
            // GtkAction is deprecated in GTK 3, but the label is read through it; the pair of
            // macros silences the warnings for these calls only.
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            labels.push_back(webkit_context_menu_item_is_separator(entry)
                                 ? "-"
                                 : gtk_action_get_label(webkit_context_menu_item_get_action(entry)));
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
        static_cast<MenuLabels*>(self)->labels = labels;
        // TRUE stops WebKit from showing the menu, so no open popup is left to swallow the input
        // of the next case.
        return TRUE;
    }

    WebKitWebView* m_view;
    gulong m_handler;
};

using ContextMenu = PageRequestsTest;

TEST_F(ContextMenu, KoreanItemsForLinksPagesAndFields)
{
    // The page items are shared: a link's menu is its four items, a separator and these three,
    // eight entries in all, and a field's is these three, a separator and one more, five in all.
    const std::vector<std::string> page = {"이전", "다음", "새로 고침"};
    std::vector<std::string> link = {"열기", "기본 브라우저에서 열기", "링크 주소 복사", "링크 저장", "-"};
    link.insert(link.end(), page.begin(), page.end());
    std::vector<std::string> field = page;
    field.insert(field.end(), {"-", "붙여넣기"});
    const struct {
        const char* path;
        const char* element;
        std::vector<std::string> labels;
    } cases[] = {
        {"game/requests/windows/", "link-in-site", link},
        {"game/requests/windows/", "heading", page},
        {"game/form/", "field", field},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        ASSERT_NO_FATAL_FAILURE(ShowInBoth(c.path));
        // Made before the click so that the menu cannot be missed, and anew for each case so that
        // the labels start unset and the last case's handler is gone.
        MenuLabels menu(*m_kr);
        ASSERT_NO_FATAL_FAILURE(Click(*m_kr, c.element, wxMOUSE_BTN_RIGHT));
        ASSERT_TRUE(RunUntil([&] { return menu.labels.has_value(); }, app_test::kEventTimeout)) << "no context menu";
        EXPECT_EQ(*menu.labels, c.labels);
    }
}

// Chooses the menu's item at `position` (from 1) with the keyboard.
void ChooseMenuItem(int position)
{
    wxUIActionSimulator input;
    // The first Down is taken to land on item 1, so position 2 means two Downs and then Return.
    // The positions used in these tests, 1, 2 and 4, all lie before the link menu's separator, so
    // it does not affect the count.
    for (int i = 0; i < position; ++i) {
        input.Char(WXK_DOWN);
        PaceInput();
    }
    input.Char(WXK_RETURN);
    PaceInput();
}

TEST_F(ContextMenu, OpenFollowsTheRulesOfNewWindows)
{
    const struct {
        const char* name;
        const char* link;
        // Counted as in the link menu tested above: 1 is 열기, 2 is 기본 브라우저에서 열기.
        int item;
        const char* inSite;
        // In the last case this is a page of the site, with the edition's "/ko-kr/" in its path,
        // because that item goes to the default browser wherever the link leads.
        const char* outside;
    } cases[] = {
        {"열기 on a page of the site", "link-in-site", 1, "game/news/3?tab=a", ""},
        {"열기 on a page outside", "link-outside", 1, "", "/outside/link"},
        {"기본 브라우저에서 열기 on a page of the site", "link-in-site", 2, "", "/ko-kr/game/news/3?tab=a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/requests/windows/"));
        const std::size_t launched = m_launches.Launches().size();
        ASSERT_NO_FATAL_FAILURE(Click(*m_kr, c.link, wxMOUSE_BTN_RIGHT));
        PaceInput();
        ChooseMenuItem(c.item);
        if (*c.inSite) {
            EXPECT_TRUE(WaitForBoth(c.inSite)) << app_test::SourceOf(*m_kr) << " and " << app_test::SourceOf(*m_us);
            EXPECT_EQ(m_launches.Launches().size(), launched);
            continue;
        }
        ASSERT_TRUE(RunUntil([&] { return m_launches.Launches().size() > launched; }, app_test::kLoadTimeout));
        EXPECT_EQ(m_launches.Launches().back().target.utf8_string(),
                  "https://" + app_test::Site().Hosts().kr + c.outside);
        EXPECT_EQ(app_test::SourceOf(*m_kr), Url(RegionKr, "game/requests/windows/"));
    }
}

// A folder that does not exist yet gives an empty set instead of an exception, since the iterator
// is opened with an error code. Subfolders are listed as entries but not entered.
std::set<fs::path> FilesIn(const fs::path& folder)
{
    std::set<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        files.insert(entry.path());
    return files;
}

std::string ContentOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class DownloadsTest : public PageRequestsTest {
protected:
    // The files the download behind `link` added to the download folder,
    // once the status bar says it has ended.
    std::set<fs::path> DownloadFrom(const std::string& link, bool fromContextMenu = false)
    {
        const std::set<fs::path> before = FilesIn(platform::DownloadFolder());
        // Clears the message of an earlier download, which would otherwise end the wait below at
        // once.
        wxGetApp().ShowStatus("");
        if (fromContextMenu) {
            Click(*m_kr, link, wxMOUSE_BTN_RIGHT);
            PaceInput();
            // The fourth item of a link's menu is 링크 저장.
            ChooseMenuItem(4);
        } else {
            Click(*m_kr, link);
        }
        const bool ended = RunUntil(
            [] {
                const wxString status = StatusText();
                return status.StartsWith(L"다운로드 완료: ") || status.StartsWith(L"다운로드 실패: ");
            },
            app_test::kLoadTimeout);
        // Not an ASSERT, because GoogleTest's fatal checks can only stand in functions that return
        // void.
        EXPECT_TRUE(ended) << "the download of #" << link << " did not end: " << StatusText().utf8_string();
        std::set<fs::path> added;
        // Only new paths count. A second download that overwrote the first would add nothing and
        // fail the callers' size check, while a partial file left behind by a failed one would
        // show up here.
        for (const fs::path& file : FilesIn(platform::DownloadFolder()))
            if (!before.contains(file))
                added.insert(file);
        return added;
    }
};

TEST_F(DownloadsTest, TheSameNameTwiceKeepsBothFiles)
{
    ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/requests/downloads/"));
    const fs::path folder = platform::DownloadFolder();
    const auto first = DownloadFrom("download-report");
    const auto second = DownloadFrom("download-report");
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    const fs::path kept = *first.begin();
    const fs::path added = *second.begin();
    EXPECT_EQ(kept.parent_path(), folder);
    EXPECT_EQ(added.parent_path(), folder);
    const std::string firstName = kept.filename().string();
    // Files of earlier downloads may still be in the folder, so even the first copy may have had
    // to take a numbered name.
    EXPECT_TRUE(firstName == "report.txt" || firstName.starts_with("report (")) << firstName;
    EXPECT_NE(kept, added);
    EXPECT_TRUE(added.filename().string().starts_with("report (")) << added;
    // Both whole, each its own answer.
    EXPECT_TRUE(ContentOf(kept).starts_with("report.txt #"));
    EXPECT_TRUE(ContentOf(added).starts_with("report.txt #"));
    // Both bodies begin alike, so the difference lies after the "#": the second file is not a copy
    // of the first.
    EXPECT_NE(ContentOf(kept), ContentOf(added));
    EXPECT_EQ(StatusText(), wxString(L"다운로드 완료: ") + wxString::FromUTF8(added.string()));
}

TEST_F(DownloadsTest, EachKindOfDownloadLandsInTheFolderUnderASafeName)
{
    const struct {
        const char* name;
        const char* link;
        // Null where no exact name is expected; the checks on the name's characters and on the
        // content still apply.
        const char* file;
    } cases[] = {
        {"a body the engine cannot show", "download-octet", "data.bin"},
        {"the download attribute", "download-attribute", "notes.txt"},
        {"a name with backslashes, leading dots and control characters", "download-unsafe", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/requests/downloads/"));
        const auto added = DownloadFrom(c.link);
        ASSERT_EQ(added.size(), 1u);
        const fs::path file = *added.begin();
        EXPECT_EQ(file.parent_path(), platform::DownloadFolder());
        const std::string name = file.filename().string();
        if (c.file) {
            // For "data.bin" the stem is "data", so a name such as "data (1).bin" passes as well
            // as the plain one.
            EXPECT_TRUE(name == c.file || name.starts_with(fs::path(c.file).stem().string() + " (")) << name;
        }
        EXPECT_FALSE(name.starts_with('.')) << name;
        for (const char ch : name)
            EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f || ch == '/' || ch == '\\') << name;
        EXPECT_NE(ContentOf(file).find(" #"), std::string::npos);
    }
}

TEST_F(DownloadsTest, SavingALinkFromTheContextMenuSavesItsFile)
{
    ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/requests/downloads/"));
    const auto added = DownloadFrom("download-attribute", true);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added.begin()->parent_path(), platform::DownloadFolder());
    // The text comes from the link's target; which file name it was saved under is not checked
    // here.
    EXPECT_TRUE(ContentOf(*added.begin()).starts_with("plain.txt #"));
    // Saving must not navigate: the Korean view still shows the page that holds the link.
    EXPECT_EQ(app_test::SourceOf(*m_kr), Url(RegionKr, "game/requests/downloads/"));
}

TEST_F(DownloadsTest, OneCutOffMidwayLeavesNoFile)
{
    ASSERT_NO_FATAL_FAILURE(ShowInBoth("game/requests/downloads/"));
    // An empty set means that no partial or temporary file remains in the folder either. The
    // status bar must still give the name of the file that failed.
    EXPECT_EQ(DownloadFrom("download-cut"), std::set<fs::path>{});
    EXPECT_EQ(StatusText(), wxString(L"다운로드 실패: cut.bin"));
}

TEST_F(DownloadsTest, TheWindowMenuOpensTheDownloadFolder)
{
    wxCommandEvent command(wxEVT_MENU, res::ID_WINDOW_OPEN_DOWNLOADS);
    // The command goes straight to the main window's handlers and is processed before the call
    // returns, so the launch is checked without waiting.
    wxGetApp().GetTopWindow()->ProcessWindowEvent(command);
    ASSERT_FALSE(m_launches.Launches().empty());
    EXPECT_EQ(m_launches.Launches().back().kind, ExternalLaunchCapture::Launch::Kind::Folder);
    EXPECT_EQ(m_launches.Launches().back().target.utf8_string(), platform::DownloadFolder().string());
    // The folder has to exist by the time it is opened, even if nothing has been downloaded yet.
    EXPECT_TRUE(fs::is_directory(platform::DownloadFolder()));
}

} // namespace

// The reference for the whole-program figures: the least a program can do to
// show the two editions with this engine. Two wxWebViews in one frame, WebKit's
// web-process sandbox on, the Korean home at once and the US home 500 ms later,
// and from the third second on each finished page in site sends the other view
// to its counterpart. It reads the hosts and the test certificate from the same
// environment variables as the program:
//
//   TALVERN_KR_HOST=... TALVERN_US_HOST=... TALVERN_EXTRA_CERTIFICATE=cert.pem
//   bench_bare_pair [--side-by-side] [--list=FILE]
//
// Without --side-by-side the views are two tabs of one notebook and the US tab
// is the active one, as in the program's one-group layout.
//
// With --list, the reference for the batch comparison: the views side by
// side load each pair of the list (one /ko-kr/ path a line, the US page under
// /en-us/) at once, the next pair once both have ended, and the program ends
// after the last with "pairs N seconds S" on stdout.
#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/cmdline.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <webkit2/webkit2.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kUsViewDelayMs = 500;
constexpr int kFollowingDelayMs = 3000;

std::string HostWithoutPort(const std::string& host)
{
    return host.substr(0, host.rfind(':'));
}

class BarePairFrame final : public wxFrame {
public:
    BarePairFrame(const std::array<std::string, 2>& hosts, bool sideBySide)
        : wxFrame(nullptr, wxID_ANY, "TALVERN reference pair", wxDefaultPosition, wxSize(1280, 860)),
          m_roots{"https://" + hosts[0] + "/ko-kr/", "https://" + hosts[1] + "/en-us/"}
    {
        if (sideBySide) {
            SetSizer(new wxBoxSizer(wxHORIZONTAL));
        } else {
            m_notebook = new wxAuiNotebook(this, wxID_ANY);
        }
        AddView(0);
        m_usTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { AddView(1); });
        m_followTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_following = true; });
        m_usTimer.StartOnce(kUsViewDelayMs);
        m_followTimer.StartOnce(kFollowingDelayMs);
    }

private:
    void AddView(int index)
    {
        wxWindow* const parent = m_notebook ? static_cast<wxWindow*>(m_notebook) : this;
        wxWebView* const view = wxWebView::New(parent, wxID_ANY, wxString::FromUTF8(m_roots[index] + "game/"));
        view->Bind(wxEVT_WEBVIEW_LOADED, [this, index](wxWebViewEvent& event) { OnLoaded(index, event); });
        m_views[index] = view;
        if (m_notebook) {
            m_notebook->AddPage(view, index == 0 ? wxString::FromUTF8("탈버른") : wxString("Talvern"), true);
        } else {
            GetSizer()->Add(view, 1, wxEXPAND);
            Layout();
        }
    }

    // The translation of `url` into the other edition, when it lies in the site.
    std::optional<std::string> Counterpart(int index, const std::string& url) const
    {
        if (!url.starts_with(m_roots[index]))
            return std::nullopt;
        return m_roots[1 - index] + url.substr(m_roots[index].size());
    }

    void OnLoaded(int index, const wxWebViewEvent& event)
    {
        wxWebView* const other = m_views[1 - index];
        if (!m_following || !other)
            return;
        const auto target = Counterpart(index, event.GetURL().utf8_string());
        if (target && other->GetCurrentURL().utf8_string() != *target)
            other->LoadURL(wxString::FromUTF8(*target));
    }

    const std::array<std::string, 2> m_roots;
    wxAuiNotebook* m_notebook = nullptr;
    std::array<wxWebView*, 2> m_views{};
    wxTimer m_usTimer;
    wxTimer m_followTimer;
    bool m_following = false;
};

// The pairs of a list one after another in two views side by side.
class BareListFrame final : public wxFrame {
public:
    BareListFrame(const std::array<std::string, 2>& hosts, std::vector<std::string> paths)
        : wxFrame(nullptr, wxID_ANY, "TALVERN reference list", wxDefaultPosition, wxSize(1280, 860)), m_hosts(hosts),
          m_paths(std::move(paths)), m_start(std::chrono::steady_clock::now())
    {
        SetSizer(new wxBoxSizer(wxHORIZONTAL));
        for (int index = 0; index < 2; ++index) {
            wxWebView* const view = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr);
            view->Bind(wxEVT_WEBVIEW_LOADED, [this, index](wxWebViewEvent& event) { OnEnded(index, event); });
            view->Bind(wxEVT_WEBVIEW_ERROR, [this, index](wxWebViewEvent& event) { OnEnded(index, event); });
            GetSizer()->Add(view, 1, wxEXPAND);
            m_views[index] = view;
        }
        Layout();
        CallAfter([this] { LoadNext(); });
    }

private:
    void LoadNext()
    {
        if (m_next >= m_paths.size()) {
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - m_start;
            std::cout << "pairs " << m_paths.size() << " seconds " << took.count() << std::endl;
            Close(true);
            return;
        }
        const std::string& path = m_paths[m_next++];
        const std::string rest = path.substr(std::string("/ko-kr/").size());
        m_targets = {"https://" + m_hosts[0] + "/ko-kr/" + rest, "https://" + m_hosts[1] + "/en-us/" + rest};
        m_ended = {false, false};
        for (int index = 0; index < 2; ++index)
            m_views[index]->LoadURL(wxString::FromUTF8(m_targets[index]));
    }

    // The first end of each view's load of its target is the pair's.
    void OnEnded(int index, const wxWebViewEvent& event)
    {
        if (m_ended[index] || event.GetURL().utf8_string() != m_targets[index])
            return;
        m_ended[index] = true;
        if (m_ended[0] && m_ended[1])
            CallAfter([this] { LoadNext(); });
    }

    const std::array<std::string, 2> m_hosts;
    const std::vector<std::string> m_paths;
    const std::chrono::steady_clock::time_point m_start;
    std::array<wxWebView*, 2> m_views{};
    std::array<std::string, 2> m_targets;
    std::array<bool, 2> m_ended{};
    std::size_t m_next = 0;
};

class BarePairApp final : public wxApp {
public:
    void OnInitCmdLine(wxCmdLineParser& parser) override
    {
        wxApp::OnInitCmdLine(parser);
        parser.AddSwitch("", "side-by-side", "the two views side by side instead of two tabs");
        parser.AddOption("", "list", "load the pairs of this list one after another, then end");
    }

    bool OnCmdLineParsed(wxCmdLineParser& parser) override
    {
        m_sideBySide = parser.Found("side-by-side");
        parser.Found("list", &m_list);
        return wxApp::OnCmdLineParsed(parser);
    }

    bool OnInit() override
    {
        if (!wxApp::OnInit())
            return false;
        const char* const kr = std::getenv("TALVERN_KR_HOST");
        const char* const us = std::getenv("TALVERN_US_HOST");
        if (!kr || !us) {
            std::cerr << "bench_bare_pair: set TALVERN_KR_HOST and TALVERN_US_HOST\n";
            return false;
        }
        WebKitWebContext* const context = webkit_web_context_get_default();
        if (const char* certificate = std::getenv("TALVERN_EXTRA_CERTIFICATE")) {
            GError* error = nullptr;
            const std::unique_ptr<GTlsCertificate, decltype(&g_object_unref)> trusted(
                g_tls_certificate_new_from_file(certificate, &error), &g_object_unref);
            if (!trusted) {
                std::cerr << "bench_bare_pair: " << error->message << '\n';
                g_error_free(error);
                return false;
            }
            for (const char* host : {kr, us})
                webkit_web_context_allow_tls_certificate_for_host(context, trusted.get(),
                                                                  HostWithoutPort(host).c_str());
        }
        webkit_web_context_set_sandbox_enabled(context, TRUE);

        if (!m_list.empty()) {
            std::ifstream list(m_list.utf8_string());
            std::vector<std::string> paths;
            for (std::string line; std::getline(list, line);) {
                if (line.starts_with("/ko-kr/"))
                    paths.push_back(line);
            }
            (new BareListFrame({kr, us}, std::move(paths)))->Show();
            return true;
        }
        auto* frame = new BarePairFrame({kr, us}, m_sideBySide);
        frame->Show();
        return true;
    }

private:
    bool m_sideBySide = false;
    wxString m_list;
};

} // namespace

wxIMPLEMENT_APP(BarePairApp);

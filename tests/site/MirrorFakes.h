// Stand-ins for browsers, views and the document list, so that following can
// be driven without a display.
#pragma once

#include "site/NavigationMirror.h"

#include <memory>
#include <string>
#include <vector>

namespace fakes {

using platform::HResult;

class Browser final : public platform::ICoreWebView2 {
public:
    explicit Browser(std::u16string source = {}) : source(std::move(source)) {}

    HResult Navigate(std::u16string_view uri) override
    {
        navigations.emplace_back(uri);
        return HResult::Ok;
    }
    HResult GoBack() override { return HResult::Ok; }
    HResult GoForward() override { return HResult::Ok; }
    HResult get_Source(std::u16string* uri) const override
    {
        if (sourceUnreadable)
            return HResult::Fail;
        *uri = source;
        return HResult::Ok;
    }
    HResult add_NavigationCompleted(platform::ComRef<platform::NavigationCompletedHandler>,
                                    platform::EventRegistrationToken*) override
    {
        return HResult::Ok;
    }

    std::u16string source;
    bool sourceUnreadable = false;
    std::vector<std::u16string> navigations;
};

class Args final : public platform::ICoreWebView2NavigationCompletedEventArgs {
public:
    explicit Args(bool success, HResult result = HResult::Ok) : m_success(success), m_result(result) {}
    HResult get_IsSuccess(bool* isSuccess) const override
    {
        *isSuccess = m_success;
        return m_result;
    }

private:
    bool m_success;
    HResult m_result;
};

class View final : public site::MirrorView {
public:
    View(site::SiteRegion region, bool withBrowser = true)
        : region(region), browser(withBrowser ? platform::MakeRef<fakes::Browser>() : nullptr)
    {
    }
    site::SiteRegion Region() const override { return region; }
    platform::ICoreWebView2* Browser() const override { return browser.Get(); }
    void MoveWithinDocument(std::u16string_view url, bool addsEntry) override { moves.emplace_back(url, addsEntry); }
    bool GoThroughHistoryTo(int offset, std::u16string_view url) override
    {
        steps.emplace_back(offset, url);
        return historyMatches;
    }

    site::SiteRegion region;
    platform::ComRef<fakes::Browser> browser;
    std::vector<std::pair<std::u16string, bool>> moves;
    std::vector<std::pair<int, std::u16string>> steps;
    bool historyMatches = false;
};

class Documents final : public site::ViewDirectory {
public:
    site::MirrorView* FirstViewOfDocument(std::size_t index) const override
    {
        return index < documents.size() && !documents[index].empty() ? documents[index].front() : nullptr;
    }
    void ReportFollowing(const site::FollowingNotice& notice) const override { notices.push_back(notice); }

    std::vector<std::vector<View*>> documents;
    mutable std::vector<site::FollowingNotice> notices;
};

} // namespace fakes

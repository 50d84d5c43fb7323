// The browser layer's completions as following takes them: whatever cannot
// be read is a failure, and a superseded navigation is no failure.
#include "browser/FollowingReports.h"

#include <gtest/gtest.h>

namespace {

using platform::HResult;

class Args final : public platform::ICoreWebView2NavigationCompletedEventArgs {
public:
    Args(HResult readable, bool success, bool superseded = false)
        : m_readable(readable), m_success(success), m_superseded(superseded)
    {
    }
    HResult get_IsSuccess(bool* isSuccess) const override
    {
        *isSuccess = m_success;
        // The flag is written even when the call fails, so the "unreadable" row offers true
        // alongside Fail and still expects Failed: the result code must outweigh the flag.
        return m_readable;
    }
    HResult get_IsSuperseded(bool* superseded) const override
    {
        *superseded = m_superseded;
        return HResult::Ok;
    }
    // Every instance reports ConnectionRefused, even a successful one, so the "succeeded" row
    // expecting Unknown proves the status is not carried into a success.
    HResult get_WebErrorStatus(platform::WebErrorStatus* status) const override
    {
        *status = platform::WebErrorStatus::ConnectionRefused;
        return HResult::Ok;
    }

private:
    HResult m_readable;
    bool m_success;
    bool m_superseded;
};

TEST(FollowingReports, CompletionsBecomeOutcomes)
{
    using site::CompletionKind;
    // Null has no row in the table because each row holds a real Args.
    EXPECT_EQ(OutcomeOf(nullptr).kind, CompletionKind::Failed);
    const struct {
        const char* name;
        Args args;
        // The "superseded" row also has success false, so it expects Superseded to win over Failed
        // while the cause stays ConnectionRefused.
        CompletionKind kind;
        site::LoadFailure cause;
    } cases[] = {
        {"unreadable", {HResult::Fail, true}, CompletionKind::Failed, site::LoadFailure::Unknown},
        {"succeeded", {HResult::Ok, true}, CompletionKind::Succeeded, site::LoadFailure::Unknown},
        {"refused", {HResult::Ok, false}, CompletionKind::Failed, site::LoadFailure::ConnectionRefused},
        {"superseded", {HResult::Ok, false, true}, CompletionKind::Superseded, site::LoadFailure::ConnectionRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const site::NavigationOutcome outcome = OutcomeOf(&c.args);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.cause, c.cause);
    }
}

} // namespace

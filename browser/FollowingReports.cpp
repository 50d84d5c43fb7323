#include "browser/FollowingReports.h"

namespace {

site::LoadFailure FailureOf(platform::WebErrorStatus status)
{
    using platform::WebErrorStatus;
    using site::LoadFailure;
    switch (status) {
    case WebErrorStatus::Unknown:
        return LoadFailure::Unknown;
    case WebErrorStatus::ConnectionRefused:
        return LoadFailure::ConnectionRefused;
    case WebErrorStatus::HostNameNotResolved:
        return LoadFailure::HostNameNotResolved;
    case WebErrorStatus::CertificateIsInvalid:
        return LoadFailure::CertificateIsInvalid;
    case WebErrorStatus::BlockedPort:
        return LoadFailure::BlockedPort;
    case WebErrorStatus::TimedOut:
        return LoadFailure::TimedOut;
    case WebErrorStatus::Disconnected:
        return LoadFailure::Disconnected;
    case WebErrorStatus::ServerUnreachable:
        return LoadFailure::ServerUnreachable;
    case WebErrorStatus::HttpError:
        return LoadFailure::HttpError;
    case WebErrorStatus::PageProcessEnded:
        return LoadFailure::PageProcessEnded;
    case WebErrorStatus::NothingShown:
        return LoadFailure::NothingShown;
    }
    return LoadFailure::Unknown;
}

site::NavigationCause CauseOf(platform::NavigationEvent::Initiator initiator)
{
    switch (initiator) {
    case platform::NavigationEvent::Initiator::Layer:
        return site::NavigationCause::Program;
    case platform::NavigationEvent::Initiator::User:
        return site::NavigationCause::User;
    case platform::NavigationEvent::Initiator::Page:
        return site::NavigationCause::Page;
    }
    return site::NavigationCause::Page;
}

site::ViewEvent::Kind KindOf(platform::NavigationEvent::Kind kind)
{
    using Kind = platform::NavigationEvent::Kind;
    switch (kind) {
    case Kind::UserInput:
        return site::ViewEvent::Kind::UserInput;
    case Kind::Starting:
        return site::ViewEvent::Kind::Starting;
    case Kind::Committed:
        return site::ViewEvent::Kind::Committed;
    case Kind::SameDocument:
        return site::ViewEvent::Kind::SameDocument;
    case Kind::InputTyped:
        return site::ViewEvent::Kind::InputTyped;
    }
    return site::ViewEvent::Kind::UserInput;
}

} // namespace

site::NavigationOutcome OutcomeOf(const platform::ICoreWebView2NavigationCompletedEventArgs* args)
{
    using site::CompletionKind;
    bool success = false;
    if (!args || platform::Failed(args->get_IsSuccess(&success)))
        return {.kind = CompletionKind::Failed};
    if (success)
        return {.kind = CompletionKind::Succeeded};
    bool superseded = false;
    args->get_IsSuperseded(&superseded);
    site::NavigationOutcome outcome{.kind = superseded ? CompletionKind::Superseded : CompletionKind::Failed};
    args->get_HttpStatusCode(&outcome.httpStatus);
    args->get_ErrorText(&outcome.error);
    platform::WebErrorStatus status = platform::WebErrorStatus::Unknown;
    args->get_WebErrorStatus(&status);
    outcome.cause = FailureOf(status);
    return outcome;
}

site::ViewEvent ViewEventOf(const platform::NavigationEvent& event)
{
    return {.kind = KindOf(event.kind),
            .url = event.uri,
            .cause = CauseOf(event.initiator),
            .httpStatus = event.httpStatus,
            .addsHistoryEntry = event.addsHistoryEntry,
            .historyOffset = event.historyOffset,
            .decidedAt = event.decidedAt};
}

/*
 * Turns a finished load's event arguments into the outcome that following works with, adding error
 * details only for a load that did not succeed.
 */
#include "browser/FollowingReports.h"

site::NavigationOutcome OutcomeOf(const platform::ICoreWebView2NavigationCompletedEventArgs* args)
{
    using site::CompletionKind;
    bool success = false;
    // Missing arguments or an unreadable result count as a plain failure without details.
    if (!args || platform::Failed(args->get_IsSuccess(&success)))
        return {.kind = CompletionKind::Failed};
    if (success)
        return {.kind = CompletionKind::Succeeded};
    bool superseded = false;
    args->get_IsSuperseded(&superseded);
    site::NavigationOutcome outcome{.kind = superseded ? CompletionKind::Superseded : CompletionKind::Failed};
    args->get_HttpStatusCode(&outcome.httpStatus);
    args->get_ErrorText(&outcome.error);
    args->get_WebErrorStatus(&outcome.cause);
    return outcome;
}

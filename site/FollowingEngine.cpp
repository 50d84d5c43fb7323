#include "site/FollowingEngine.h"

#include "site/Url.h"

#include <algorithm>
#include <utility>

namespace site {

namespace {

bool IsOtherEdition(const FollowContext& context)
{
    return context.counterpart && context.counterpart->id != context.view.id &&
           context.counterpart->region != context.view.region;
}

FollowingNotice Notice(SiteRegion edition, NotFollowedReason reason)
{
    return {.edition = edition, .reason = reason};
}

// The same document, whatever the fragment.
bool SameDocumentAddress(std::u16string_view a, std::u16string_view b)
{
    return !UrlsDiffer(WithoutFragment(a), WithoutFragment(b));
}

} // namespace

FollowingEngine::Record* FollowingEngine::FindRecord(ViewId view)
{
    const auto found = std::ranges::find(m_records, view, &Record::id);
    return found == m_records.end() ? nullptr : &*found;
}

FollowingEngine::Record& FollowingEngine::RecordOf(const PairView& view)
{
    if (Record* const found = FindRecord(view.id))
        return *found;
    return m_records.emplace_back(Record{.id = view.id, .region = view.region});
}

void FollowingEngine::UserActed()
{
    m_chainStopped = false;
    m_pageFollows = 0;
}

FollowCommands FollowingEngine::UserInput(const FollowContext& context)
{
    RecordOf(context.view).userInput = true;
    UserActed();
    return {};
}

FollowCommands FollowingEngine::NavigationStarted(const FollowContext& context, std::u16string_view url,
                                                  NavigationCause cause, const LoadStart& start)
{
    Record& view = RecordOf(context.view);
    // A navigation following sent before another one here, which takes its
    // place: the browser starts them in the order they were sent.
    if (cause == NavigationCause::Program && std::erase(view.supersededOwedUrls, url) != 0)
        return {};
    const ActionOrder begun = Begun(start.decidedAt.value_or(context.now));
    std::optional<std::u16string> overtakenBy = std::exchange(view.overtakenBy, std::nullopt);
    switch (view.duty) {
    case Duty::OwesNavigation:
        // The navigation the user's overtook, started before the one owed
        // since, which takes its place.
        if (cause == NavigationCause::Program && overtakenBy && !UrlsDiffer(url, *overtakenBy))
            return {};
        // The owed navigation is the one the layer was asked for; the page's
        // own starts reported before it belong to what it superseded.
        if (cause == NavigationCause::Program && (view.firstPage || !UrlsDiffer(url, view.owedUrl))) {
            view.supersededOwedUrls.clear();
            if (std::exchange(view.restoresUserPage, false)) {
                view.duty = Duty::Free;
                view.loading = true;
                view.committed = false;
                return {};
            }
            view.duty = Duty::LoadsOwedNavigation;
            view.owedRedirectedTo.reset();
            return {};
        }
        // A page's own, or a navigation following sent before the one owed:
        // the owed one takes its place. The program's commands come after
        // the user's input in the view.
        if (cause != NavigationCause::User && !view.userInput)
            return {};
        // Begun before what the owed navigation follows, it is the older
        // action: the owed navigation, sent after it, supersedes it.
        if (!view.firstPage && begun < view.owedFor)
            return {};
        // The user's navigation began before the owed one reached the
        // browser, or after it, which is then superseded.
        if (!view.firstPage)
            view.overtakenBy = view.owedUrl;
        break;
    case Duty::OwesMove:
        // A step through the history that the counterpart's own history made
        // a load of.
        if (cause == NavigationCause::Program && !UrlsDiffer(url, view.owedUrl)) {
            view.duty = Duty::LoadsOwedNavigation;
            view.owedRedirectedTo.reset();
            return {};
        }
        break;
    case Duty::Free:
        // The owed navigation came after the user's after all and takes its
        // place in the browser: the user's page, the later action, is loaded
        // again, and followed once it comes.
        if (cause == NavigationCause::Program && overtakenBy && !UrlsDiffer(url, *overtakenBy)) {
            view.supersededOwedUrls.clear();
            view.duty = Duty::OwesNavigation;
            view.owedUrl = view.startedUrl;
            view.restoresUserPage = true;
            return {NavigateView{view.id, view.startedUrl}};
        }
        // The overtaken navigation may still start after this one too.
        view.overtakenBy = std::move(overtakenBy);
        break;
    case Duty::LoadsOwedNavigation:
    case Duty::ShowsOwedPage:
        break;
    }
    view.duty = Duty::Free;
    view.firstPage = false;
    view.restoresUserPage = false;
    // The program's commands and every navigation after user input are the
    // user's; only a page left alone starts its own.
    if (cause != NavigationCause::Page || view.userInput)
        cause = NavigationCause::User;
    if (cause == NavigationCause::User)
        UserActed();
    view.loading = true;
    view.committed = false;
    view.cause = cause;
    view.startedUrl = url;
    view.startedAt = begun;
    view.followedAtStart = false;
    view.expectedAtCommit.reset();
    view.counterpartSentTo.clear();
    view.ownDocument.clear();
    view.waitsForCounterpartPage = false;
    FollowCommands out;
    if (cause != NavigationCause::User)
        return out;
    view.userActedAt = view.startedAt;
    // The counterpart's request leaves with this one. A page outside the
    // edition may still redirect into it, which its commit tells.
    if (!start.sendsData && context.mirrorEnabled && IsOtherEdition(context) &&
        context.table.IsInEdition(url, view.region)) {
        view.followedAtStart = true;
        Follow(context, view, {.url = url, .cause = cause, .historyOffset = start.historyOffset}, out);
    }
    return out;
}

FollowCommands FollowingEngine::NavigationRedirected(const FollowContext& context, std::u16string_view url)
{
    FollowCommands out;
    Record* const view = FindRecord(context.view.id);
    if (view && view->duty == Duty::LoadsOwedNavigation) {
        view->owedRedirectedTo = url;
        return out;
    }
    if (!view || view->duty != Duty::Free || !view->loading || view->committed || !view->followedAtStart ||
        SameDocumentAddress(url, view->startedUrl))
        return out;
    // Sent on out of the edition: its commit tells the user so.
    if (!context.table.IsInEdition(url, view->region))
        return out;
    view->startedUrl = url;
    Follow(context, *view, {.url = url, .cause = view->cause}, out);
    return out;
}

FollowCommands FollowingEngine::NavigationCommitted(const FollowContext& context, std::u16string_view url,
                                                    int httpStatus, int historyOffset)
{
    FollowCommands out;
    Record& view = RecordOf(context.view);
    view.url = url;
    view.documentUrl = url;
    view.typedWork = false;
    view.heldMoveAddsEntry.reset();
    switch (view.duty) {
    case Duty::OwesNavigation:
        // What the owed navigation supersedes.
        return out;
    case Duty::LoadsOwedNavigation:
        view.duty = Duty::ShowsOwedPage;
        view.ownDocument.clear();
        // The view it follows was redirected meanwhile, or its page named
        // another counterpart, and this one was not sent on the same way.
        if (const auto expected = std::exchange(view.expectedAtCommit, std::nullopt);
            expected && !SameDocumentAddress(url, *expected)) {
            view.duty = Duty::OwesNavigation;
            view.owedUrl = *expected;
            out.emplace_back(NavigateView{view.id, *expected, 0, view.expectedSource});
            return out;
        }
        if (httpStatus < 400 && !context.table.IsInEdition(url, view.region) && context.mirrorEnabled &&
            !view.firstPage)
            out.emplace_back(Notice(view.region, NotFollowedReason::OutsideSite));
        return out;
    case Duty::ShowsOwedPage:
    case Duty::OwesMove:
        // A new document the view loaded on its own after all.
        view.duty = Duty::Free;
        view.loading = true;
        view.cause = view.userInput ? NavigationCause::User : NavigationCause::Page;
        view.followedAtStart = false;
        break;
    case Duty::Free:
        if (!view.loading) {
            view.loading = true;
            view.cause = NavigationCause::Program;
            view.followedAtStart = false;
        }
        break;
    }
    view.committed = true;
    // A failing page is reported when it completes; the counterpart, sent
    // as it started, keeps the page it has.
    if (httpStatus >= 400)
        return out;
    view.ownDocument = url;
    FollowHeldPage(context, out);
    // Followed as it started: the counterpart is sent again only if a
    // redirect took this load elsewhere, or its page has gone elsewhere since.
    const bool asPredicted = view.followedAtStart && SameDocumentAddress(url, view.startedUrl);
    const std::u16string followedUrl = asPredicted ? view.startedUrl : std::u16string(url);
    Follow(context, view,
           {.url = followedUrl,
            .cause = view.cause,
            .historyOffset = historyOffset,
            .correctsStart = view.followedAtStart && !asPredicted},
           out);
    return out;
}

FollowCommands FollowingEngine::NavigationCompleted(const FollowContext& context, const NavigationOutcome& outcome)
{
    FollowCommands out;
    Record& view = RecordOf(context.view);
    const bool failed = outcome.kind == CompletionKind::Failed;
    const FollowingNotice failure{.edition = view.region,
                                  .reason = NotFollowedReason::PageFailed,
                                  .httpStatus = outcome.httpStatus,
                                  .error = outcome.error,
                                  .cause = outcome.cause};
    switch (view.duty) {
    case Duty::OwesNavigation:
    case Duty::OwesMove:
        // The end of a navigation the owed one superseded.
        return out;
    case Duty::LoadsOwedNavigation:
    case Duty::ShowsOwedPage:
        if (failed && context.mirrorEnabled && !view.firstPage)
            out.push_back(failure);
        view.duty = Duty::Free;
        view.firstPage = false;
        break;
    case Duty::Free:
        // A counterpart sent as this load started keeps the page it has.
        if (failed && view.loading && context.mirrorEnabled && IsOtherEdition(context) &&
            context.table.IsInEdition(view.startedUrl, view.region))
            out.push_back(failure);
        break;
    }
    view.loading = false;
    view.userInput = false;
    return out;
}

void FollowingEngine::NavigationDropped(const FollowContext& context, std::u16string_view url)
{
    Record& view = RecordOf(context.view);
    // One sent before the owed navigation, which took its place.
    const auto superseded = std::find_if(view.supersededOwedUrls.begin(), view.supersededOwedUrls.end(),
                                         [&](const std::u16string& sent) { return !UrlsDiffer(sent, url); });
    if (superseded != view.supersededOwedUrls.end()) {
        view.supersededOwedUrls.erase(superseded);
        return;
    }
    // The owed navigation itself gave way to the user's own request, which
    // is then the view's latest action, whether it loads anything or not.
    if (view.duty == Duty::OwesNavigation && !view.firstPage && !UrlsDiffer(url, view.owedUrl)) {
        view.duty = Duty::Free;
        view.restoresUserPage = false;
        view.expectedAtCommit.reset();
    }
}

FollowCommands FollowingEngine::PageRead(const FollowContext& context, std::u16string_view url,
                                         const CounterpartFacts& facts)
{
    FollowCommands out;
    Record* const view = FindRecord(context.view.id);
    // A page the view was sent to names nothing for following: the page it
    // follows did that.
    if (!view || view->duty != Duty::Free || view->ownDocument.empty() || !SameDocumentAddress(url, view->ownDocument))
        return out;
    const PinnedPairs none;
    const std::optional<Counterpart> named = ResolveCounterpart(context.table, Utf8FromUtf16(WithoutFragment(url)),
                                                                view->region, facts,
                                                                context.pinned ? *context.pinned : none);
    if (!named || named->source == CounterpartSource::RootSwap || named->source == CounterpartSource::Pinned)
        return out;
    const std::u16string page(WithoutFragment(url));
    std::erase_if(m_learned, [&](const LearnedPair& learned) {
        return learned.region == view->region && SameDocumentAddress(learned.page, page);
    });
    if (m_learned.size() == kLearnedLimit)
        m_learned.pop_front();
    m_learned.push_back({view->region, page, {Utf16FromUtf8(named->url), named->source}});
    if (!context.mirrorEnabled || !m_switchedOn || !IsOtherEdition(context) ||
        SameDocumentAddress(view->counterpartSentTo, m_learned.back().counterpart.url))
        return out;
    Follow(context, *view, {.url = view->url, .cause = view->cause, .correctsStart = true, .pageRead = true}, out);
    return out;
}

FollowCommands FollowingEngine::SameDocumentNavigation(const FollowContext& context, std::u16string_view url,
                                                       bool addsEntry, int historyOffset,
                                                       std::optional<FollowClock::time_point> movedAt)
{
    FollowCommands out;
    Record& view = RecordOf(context.view);
    view.url = url;
    const ActionOrder moved = Begun(movedAt.value_or(context.now));
    const bool usersMove = view.userInput || historyOffset != 0;
    switch (view.duty) {
    case Duty::OwesMove:
        view.duty = Duty::Free;
        return out;
    case Duty::OwesNavigation:
        // The browser found the page it was sent to within the document shown.
        if (!UrlsDiffer(url, view.owedUrl)) {
            view.duty = Duty::Free;
            return out;
        }
        // The user moved after what the owed navigation follows: the owed
        // one, on its way, takes the moved page's place, which is then loaded
        // again, as a user's navigation it overtook.
        if (!usersMove || view.firstPage || moved < view.owedFor)
            return out;
        view.duty = Duty::Free;
        view.overtakenBy = view.owedUrl;
        view.startedUrl = url;
        view.cause = NavigationCause::User;
        break;
    case Duty::LoadsOwedNavigation:
        // The user moved in the leaving document after what the owed load
        // follows: that load would take the moved page's place, which is
        // loaded instead, and followed.
        if (usersMove && !view.firstPage && moved > view.owedFor) {
            view.duty = Duty::OwesNavigation;
            view.owedUrl = url;
            view.restoresUserPage = true;
            view.cause = NavigationCause::User;
            view.startedUrl = url;
            view.startedAt = moved;
            view.userActedAt = moved;
            view.followedAtStart = true;
            view.userInput = false;
            UserActed();
            out.emplace_back(NavigateView{view.id, std::u16string(url)});
            Follow(context, view, {.url = url, .cause = NavigationCause::User}, out);
        }
        // Otherwise the leaving document's.
        return out;
    case Duty::ShowsOwedPage:
        // The owed page settling its own address.
        return out;
    case Duty::Free:
        break;
    }
    if (view.loading)
        return out;
    if (!usersMove) {
        FollowOwnMove(context, view, addsEntry, out);
        return out;
    }
    view.heldMoveAddsEntry.reset();
    view.startedAt = moved;
    UserActed();
    view.userActedAt = view.startedAt;
    view.userInput = false;
    Follow(context, view,
           {.url = url,
            .cause = NavigationCause::User,
            .sameDocumentAddsEntry = addsEntry,
            .historyOffset = historyOffset},
           out);
    return out;
}

// The counterpart's page went on by itself while this view's user page was
// on its way; now that it has come, the user acted later over there.
void FollowingEngine::FollowHeldPage(const FollowContext& context, FollowCommands& out)
{
    if (!context.mirrorEnabled || !IsOtherEdition(context))
        return;
    Record* const other = FindRecord(context.counterpart->id);
    if (!other || !std::exchange(other->waitsForCounterpartPage, false) || other->duty != Duty::Free ||
        !other->committed || RecordOf(context.view).userActedAt > other->userActedAt)
        return;
    FollowContext fromOther = context;
    std::swap(fromOther.view, *fromOther.counterpart);
    const std::u16string url = other->url;
    Follow(fromOther, *other, {.url = url, .cause = NavigationCause::Page}, out);
}

// The page moved by itself: followed at once unless it moved a moment ago,
// and then once the moment is over, to wherever it is by then.
void FollowingEngine::FollowOwnMove(const FollowContext& context, Record& view, bool addsEntry, FollowCommands& out)
{
    const bool held = view.heldMoveAddsEntry.has_value();
    view.heldMoveAddsEntry = addsEntry || view.heldMoveAddsEntry.value_or(false);
    const auto since = context.now - view.ownMoveFollowedAt;
    if (since < kOwnMoveInterval) {
        if (!held)
            out.emplace_back(CallBackLater{kOwnMoveInterval - since});
        return;
    }
    const bool addsAny = *std::exchange(view.heldMoveAddsEntry, std::nullopt);
    view.ownMoveFollowedAt = context.now;
    view.startedAt = Begun(context.now);
    const std::u16string url = view.url;
    Follow(context, view, {.url = url, .cause = NavigationCause::Page, .sameDocumentAddsEntry = addsAny}, out);
}

FollowCommands FollowingEngine::FollowHeldMoves(const FollowContext& context)
{
    FollowCommands out;
    Record& view = RecordOf(context.view);
    if (!view.heldMoveAddsEntry)
        return out;
    // A load of its own has taken the page's place since.
    if (view.duty != Duty::Free || view.loading) {
        view.heldMoveAddsEntry.reset();
        return out;
    }
    const bool addsEntry = *view.heldMoveAddsEntry;
    view.heldMoveAddsEntry.reset();
    FollowOwnMove(context, view, addsEntry, out);
    return out;
}

FollowCommands FollowingEngine::InputTyped(const FollowContext& context)
{
    RecordOf(context.view).typedWork = true;
    return {};
}

void FollowingEngine::ViewClosed(ViewId view)
{
    std::erase_if(m_records, [&](const Record& record) { return record.id == view; });
}

FollowCommands FollowingEngine::SetFollowing(bool on, const std::optional<FollowContext>& active)
{
    FollowCommands out;
    if (std::exchange(m_switchedOn, on) == on || !on || !active)
        return out;
    UserActed();
    Record& view = RecordOf(active->view);
    if (!view.url.empty()) {
        const std::u16string url = view.url;
        Follow(*active, view, {.url = url, .cause = NavigationCause::User, .overridesTypedWork = true}, out);
    }
    return out;
}

void FollowingEngine::OweFirstPage(const PairView& view)
{
    Record& record = RecordOf(view);
    record.duty = Duty::OwesNavigation;
    record.firstPage = true;
}

bool FollowingEngine::OwesNothing() const
{
    return std::all_of(m_records.begin(), m_records.end(),
                       [](const Record& record) { return record.duty == Duty::Free; });
}

FollowingEngine::Duty FollowingEngine::DutyOf(ViewId view) const
{
    const auto found = std::find_if(m_records.begin(), m_records.end(),
                                    [&](const Record& record) { return record.id == view; });
    return found == m_records.end() ? Duty::Free : found->duty;
}

bool FollowingEngine::KeepsTypedPage(ViewId view) const
{
    return std::any_of(m_records.begin(), m_records.end(),
                       [&](const Record& record) { return record.id == view && record.typedWork; });
}

bool FollowingEngine::LoopGuardAllows(const FollowContext& context, SiteRegion counterpartRegion, FollowCommands& out)
{
    if (m_chainStopped)
        return false;
    if (context.now - m_lastPageFollow >= kLoopWindow)
        m_pageFollows = 0;
    if (m_pageFollows == kLoopLimit) {
        m_chainStopped = true;
        out.emplace_back(Notice(counterpartRegion, NotFollowedReason::LoopStopped));
        return false;
    }
    ++m_pageFollows;
    m_lastPageFollow = context.now;
    return true;
}

FollowingEngine::Target FollowingEngine::CounterpartOf(const FollowContext& context, std::u16string_view url,
                                                       SiteRegion fromRegion) const
{
    const std::u16string_view page = WithoutFragment(url);
    const std::u16string_view fragment = url.substr(page.size());
    if (context.pinned) {
        if (const auto pinned = context.pinned->CounterpartOf(Utf8FromUtf16(page), fromRegion))
            return {Utf16FromUtf8(*pinned) + std::u16string(fragment), CounterpartSource::Pinned};
    }
    const auto learned = std::ranges::find_if(m_learned, [&](const LearnedPair& pair) {
        return pair.region == fromRegion && SameDocumentAddress(pair.page, page);
    });
    if (learned != m_learned.end())
        return {learned->counterpart.url + std::u16string(fragment), learned->counterpart.source};
    return {context.table.TranslateUrl(url, fromRegion), CounterpartSource::RootSwap};
}

void FollowingEngine::Follow(const FollowContext& context, Record& from, const Followed& followed, FollowCommands& out)
{
    const std::u16string_view url = followed.url;
    const NavigationCause cause = followed.cause;
    if (!context.mirrorEnabled || !IsOtherEdition(context))
        return;
    const SiteRegion edition = context.counterpart->region;
    const SiteRegion fromRegion = from.region;
    if (!context.table.IsInEdition(url, fromRegion)) {
        out.emplace_back(Notice(edition, NotFollowedReason::OutsideSite));
        return;
    }
    if (!m_switchedOn) {
        out.emplace_back(Notice(edition, NotFollowedReason::FollowingOff));
        return;
    }
    Record& to = RecordOf(*context.counterpart);
    // What the user did later in the counterpart wins; a page that began a
    // navigation by itself never undoes a user navigation whose page has not
    // come yet.
    const bool userBusy = to.duty == Duty::Free && to.loading && !to.committed && to.cause == NavigationCause::User;
    if (to.userActedAt > from.startedAt)
        return;
    if (userBusy && cause == NavigationCause::Page) {
        from.waitsForCounterpartPage = true;
        return;
    }

    Target resolved = CounterpartOf(context, url, fromRegion);
    std::u16string target = std::move(resolved.url);
    // Where the counterpart was sent as this load started, or as it committed.
    std::u16string predicted = std::exchange(from.counterpartSentTo, target);
    if (followed.correctsStart) {
        if (predicted.empty())
            predicted = CounterpartOf(context, from.startedUrl, fromRegion).url;
        // Sent to the page predicted and still on its way: its own commit
        // tells whether it was redirected there too.
        if (to.duty == Duty::LoadsOwedNavigation && !UrlsDiffer(to.owedUrl, predicted)) {
            to.expectedAtCommit = std::move(target);
            to.expectedSource = resolved.source;
            return;
        }
        if (to.duty == Duty::ShowsOwedPage && SameDocumentAddress(to.url, target))
            return;
    }
    const bool settled = (to.duty == Duty::Free && !to.loading) || to.duty == Duty::ShowsOwedPage;
    const bool owesTarget = (to.duty == Duty::OwesNavigation || to.duty == Duty::LoadsOwedNavigation ||
                             to.duty == Duty::OwesMove) &&
                            !UrlsDiffer(to.owedUrl, target);
    // Already there, or on its way there by itself (the owed load sent on
    // there by its own server too).
    const bool goesThere = (to.duty == Duty::Free && to.loading && !UrlsDiffer(to.startedUrl, target)) ||
                           (to.duty == Duty::LoadsOwedNavigation && to.owedRedirectedTo &&
                            SameDocumentAddress(*to.owedRedirectedTo, target));
    if ((settled && !UrlsDiffer(to.url, target)) || owesTarget || goesThere)
        return;
    // A page moving within its own document is no chain between the two.
    // A page read corrects where its own load, already counted, was followed.
    if (cause == NavigationCause::Page && !followed.sameDocumentAddsEntry && !followed.pageRead &&
        !LoopGuardAllows(context, edition, out))
        return;

    // The counterpart shows the document that corresponds to the one moved
    // in: the same address but for the fragment, or loaded from the
    // translation of the moving view's document.
    // Its document counts once it has committed, before its images are in.
    const bool documentShown = (to.duty == Duty::Free && (!to.loading || to.committed)) ||
                               to.duty == Duty::ShowsOwedPage;
    const auto correspondingDocument = [&] {
        return to.duty == Duty::OwesMove ||
               (documentShown &&
                (WithoutFragment(to.url) == WithoutFragment(target) ||
                 !UrlsDiffer(to.documentUrl, CounterpartOf(context, from.documentUrl, fromRegion).url)));
    };
    const bool moves = followed.sameDocumentAddsEntry && correspondingDocument();
    // Typed text is lost to a new document or a route, not to a fragment.
    const bool keepsTypedText = moves && WithoutFragment(to.url) == WithoutFragment(target);
    if (to.typedWork && !followed.overridesTypedWork && !keepsTypedText) {
        out.emplace_back(Notice(edition, NotFollowedReason::UnsentInput));
        return;
    }
    if (to.duty == Duty::OwesNavigation && !to.firstPage)
        to.supersededOwedUrls.push_back(to.owedUrl);
    else if (to.duty == Duty::Free && to.overtakenBy)
        to.supersededOwedUrls.push_back(*to.overtakenBy);
    to.owedUrl = target;
    to.owedFor = from.startedAt;
    to.firstPage = false;
    to.loading = false;
    to.expectedAtCommit.reset();
    to.owedRedirectedTo.reset();
    if (moves) {
        to.duty = Duty::OwesMove;
        out.emplace_back(
            MoveWithinDocument{to.id, std::move(target), *followed.sameDocumentAddsEntry, followed.historyOffset});
    } else {
        to.duty = Duty::OwesNavigation;
        out.emplace_back(NavigateView{to.id, std::move(target), followed.historyOffset, resolved.source});
    }
}

} // namespace site

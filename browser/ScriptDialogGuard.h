// Whether a page's script dialog reaches the user: a document that asks again
// and again is offered a way out, and once the user takes it the rest of that
// document's dialogs are answered at once. A new document starts afresh.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

class ScriptDialogGuard {
public:
    using Clock = std::chrono::steady_clock;

    // The third dialog within this time of the first is offered the way out.
    static constexpr auto kBurstWindow = std::chrono::seconds(10);
    static constexpr std::size_t kBurstCount = 3;

    enum class Verdict {
        Ask,              // shown as it is
        AskOfferingBlock, // shown with the choice to see no more of this document's
        AnswerAtOnce,     // the user chose that already: answered without a word
    };
    struct Decision {
        Verdict verdict;
        // The document asked for; a later Block of an older one blocks nothing.
        std::uint64_t document;
    };

    // An alert, confirm or prompt of `document`, asked at `now`; a document
    // other than the last to ask starts afresh.
    Decision OnDialog(Clock::time_point now, std::uint64_t document);
    // The user ticked the choice in a dialog of `document`; nothing is
    // blocked when another document has asked since.
    void Block(std::uint64_t document);

private:
    std::uint64_t m_document = 0;
    bool m_blocked = false;
    // When the latest dialogs of the document were asked, oldest first.
    std::deque<Clock::time_point> m_recent;
};

/*
 * Keeps the recent dialog times of one document and derives from them whether to ask, to offer the
 * block or to answer at once.
 */
#include "browser/ScriptDialogGuard.h"

ScriptDialogGuard::Decision ScriptDialogGuard::OnDialog(Clock::time_point now, std::uint64_t document)
{
    if (document != m_document) {
        m_document = document;
        m_blocked = false;
        m_recent.clear();
    }
    if (m_blocked)
        return {Verdict::AnswerAtOnce, m_document};
    m_recent.push_back(now);
    while (m_recent.size() > kBurstCount || now - m_recent.front() > kBurstWindow)
        m_recent.pop_front();
    // Dialogs at 0, 4 and 9 seconds reach the count; one at 11 drops the first and reaches it
    // again.
    return {m_recent.size() == kBurstCount ? Verdict::AskOfferingBlock : Verdict::Ask, m_document};
}

void ScriptDialogGuard::Block(std::uint64_t document)
{
    if (document != m_document)
        return;
    m_blocked = true;
    m_recent.clear();
}

// The program's one message box: caption "TALVERN", an OK button and the
// warning icon; and the error box a start ends with. Tests can catch what would be shown instead of showing it,
// and a run no one watches writes it on stderr.
#pragma once

#include <wx/string.h>

#include <vector>

namespace platform {

// Shows `text` modally; CR LF line breaks are shown as line breaks.
void ShowMessageBox(const wxString& text);
// Asks `text` modally with 예 and 아니요; true for 예. Caught or on stderr, it
// is answered 아니요 unless the capture says otherwise.
bool AskYesNo(const wxString& text);

// While one of these lives, messages go to it and are not shown; the one
// made last takes them.
class MessageBoxRedirect {
public:
    MessageBoxRedirect(const MessageBoxRedirect&) = delete;
    MessageBoxRedirect& operator=(const MessageBoxRedirect&) = delete;

protected:
    MessageBoxRedirect();
    ~MessageBoxRedirect();

private:
    friend void ShowErrorBox(const wxString& caption, const wxString& text);
    friend void ShowMessageBox(const wxString& text);
    friend bool AskYesNo(const wxString& text);
    virtual void Take(const wxString& text) = 0;
    virtual bool Answer() const { return false; }

    MessageBoxRedirect* m_previous;
};

class MessageBoxCapture final : public MessageBoxRedirect {
public:
    const std::vector<wxString>& Messages() const { return m_messages; }
    // What questions are answered with.
    bool answerYes = false;

private:
    void Take(const wxString& text) override { m_messages.push_back(text); }
    bool Answer() const override { return answerYes; }

    std::vector<wxString> m_messages;
};

// Each message one line on stderr, in UTF-8, after "TALVERN: ".
class MessageBoxToStderr final : public MessageBoxRedirect {
private:
    void Take(const wxString& text) override;
};

// An error the program cannot go on with, under a caption of its own and
// with the error icon; taken like the others while a redirect lives.
void ShowErrorBox(const wxString& caption, const wxString& text);

} // namespace platform

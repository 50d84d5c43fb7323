// The program's one message box: caption "TALVERN", an OK button and the
// warning icon. Tests can catch what would be shown instead of showing it.
#pragma once

#include <wx/string.h>

#include <vector>

namespace platform {

// Shows `text` modally; CR LF line breaks are shown as line breaks.
void ShowMessageBox(const wxString& text);

// While one of these lives, messages are recorded in it and not shown.
class MessageBoxCapture {
public:
    MessageBoxCapture();
    ~MessageBoxCapture();
    MessageBoxCapture(const MessageBoxCapture&) = delete;
    MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

    const std::vector<wxString>& Messages() const { return m_messages; }

private:
    friend void ShowMessageBox(const wxString& text);
    std::vector<wxString> m_messages;
    MessageBoxCapture* m_previous;
};

} // namespace platform

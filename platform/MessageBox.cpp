#include "platform/MessageBox.h"

#include <wx/msgdlg.h>

namespace platform {

namespace {

MessageBoxCapture* g_capture = nullptr;

} // namespace

MessageBoxCapture::MessageBoxCapture() : m_previous(std::exchange(g_capture, this)) {}

MessageBoxCapture::~MessageBoxCapture()
{
    g_capture = m_previous;
}

void ShowMessageBox(const wxString& text)
{
    wxString shown = text;
    shown.Replace("\r\n", "\n");
    if (g_capture)
        g_capture->m_messages.push_back(shown);
    else
        wxMessageBox(shown, "TALVERN", wxOK | wxICON_WARNING);
}

} // namespace platform

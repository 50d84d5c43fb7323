/*
 * Sends messages to the newest living redirect, or to a modal wxWidgets box when there is none.
 * g_redirect heads a stack linked through m_previous, which the show and ask functions consult at
 * each call.
 */
#include "platform/MessageBox.h"

#include <wx/msgdlg.h>

#include <iostream>

namespace platform {

namespace {

MessageBoxRedirect* g_redirect = nullptr;

} // namespace

MessageBoxRedirect::MessageBoxRedirect() : m_previous(std::exchange(g_redirect, this))
{
}

MessageBoxRedirect::~MessageBoxRedirect()
{
    // Puts back the redirect that was active before, which is right only when redirects are
    // destroyed in the reverse order of their creation.
    g_redirect = m_previous;
}

void MessageBoxToStderr::Take(const wxString& text)
{
    wxString line = text;
    line.Replace("\n", " ");
    std::cerr << "TALVERN: " << line.utf8_string() << std::endl;
}

void ShowErrorBox(const wxString& caption, const wxString& text)
{
    if (g_redirect)
        g_redirect->Take(text);
    else
        wxMessageBox(text, caption, wxOK | wxICON_ERROR);
}

void ShowMessageBox(const wxString& text)
{
    wxString shown = text;
    shown.Replace("\r\n", "\n");
    if (g_redirect)
        g_redirect->Take(shown);
    else
        wxMessageBox(shown, "TALVERN", wxOK | wxICON_WARNING);
}

bool AskYesNo(const wxString& text)
{
    wxString shown = text;
    shown.Replace("\r\n", "\n");
    if (g_redirect) {
        g_redirect->Take(shown);
        return g_redirect->Answer();
    }
    return wxMessageBox(shown, "TALVERN", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
}

} // namespace platform

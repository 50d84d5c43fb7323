/*
 * Leaves both creating and filling the dialog to LoadAboutDialog.
 */
#include "shell/AboutDlg.h"

#include "res/Resources.h"

CAboutDlg::CAboutDlg(wxWindow* parent)
{
    res::LoadAboutDialog(*this, parent);
}

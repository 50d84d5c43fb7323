#include "shell/TabArt.h"

#include <wx/aui/auibook.h>
#include <wx/control.h>
#include <wx/dc.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace shell {
namespace {

// The automatic tab colours, taken in turn by the notebook's pages.
constexpr std::array<std::uint32_t, 7> kPalette{
    0x8DB4E2, 0xF4B183, 0xA9D18E, 0xD9A0C8, 0xFFD966, 0x9DD3D6, 0xC9B3E6,
};
constexpr int kSlant = 10;              // how far the left edge of a tab leans, in DIPs
constexpr double kInactiveShare = 0.55; // how much of its own colour an inactive tab keeps

wxColour Mix(const wxColour& a, const wxColour& b, double shareOfA)
{
    return {wxColour::AlphaBlend(a.Red(), b.Red(), shareOfA), wxColour::AlphaBlend(a.Green(), b.Green(), shareOfA),
            wxColour::AlphaBlend(a.Blue(), b.Blue(), shareOfA)};
}

wxColour InkOn(const wxColour& fill)
{
    return fill.GetLuminance() < 0.5 ? *wxWHITE : *wxBLACK;
}

// The position of `page` among all pages of the notebook that owns the tab
// control, so that a page keeps its colour when the tabs are split apart.
int PageIndex(wxWindow* tabCtrl, wxWindow* page)
{
    const auto* const book = tabCtrl ? wxDynamicCast(tabCtrl->GetParent(), wxAuiNotebook) : nullptr;
    return book ? book->GetPageIndex(page) : wxNOT_FOUND;
}

// A tab from its slanted left edge to its square right one, standing on the
// bottom row of `tab`; the active one is outlined in the look's accent and
// opens onto the band below.
void DrawTabShape(wxDC& dc, const VisualStyle& style, const wxRect& tab, int slant, const wxColour& fill, bool active)
{
    const int left = tab.GetLeft();
    const int right = tab.GetRight();
    const int top = tab.GetTop();
    const int bottom = tab.GetBottom();
    const wxColour gloss = style.themedTabs ? fill.ChangeLightness(150) : fill;
    // Row by row, so that the slanted edge and the gloss need no clipping region.
    for (int y = top + 1; y < bottom; ++y) {
        const double depth = std::min(1.0, 2.0 * (y - top) / (bottom - top));
        const int edge = left + slant * (bottom - y) / (bottom - top);
        dc.SetPen(Mix(fill, gloss, depth));
        dc.DrawLine(edge + 1, y, right, y);
    }
    const wxPoint outline[] = {
        {left, bottom}, {left + slant, top}, {right - 2, top}, {right, top + 2}, {right, bottom},
    };
    dc.SetPen(active ? style.activeTab : style.tabBorder);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawLines(WXSIZEOF(outline), outline);
    if (active) {
        dc.SetPen(wxPen(style.activeTab, 2));
        dc.DrawLine(left + slant, top + 1, right - 1, top + 1);
        dc.SetPen(fill);
        dc.DrawLine(left + 1, bottom, right, bottom);
    }
}

void DrawCloseButton(wxDC& dc, const wxRect& rect, int state, const wxColour& fill, const wxColour& ink)
{
    if (state & (wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_PRESSED)) {
        dc.SetPen(ink);
        dc.SetBrush(fill.ChangeLightness(state & wxAUI_BUTTON_STATE_PRESSED ? 85 : 125));
        dc.DrawRoundedRectangle(rect, 2);
    }
    const wxRect cross = wxRect(rect).Deflate(rect.width / 4);
    dc.SetPen(wxPen(ink, 2));
    dc.DrawLine(cross.GetTopLeft(), cross.GetBottomRight());
    dc.DrawLine(cross.GetTopRight(), cross.GetBottomLeft());
}

} // namespace

OneNoteTabArt::OneNoteTabArt(const VisualStyle& style) : m_style(style)
{
}

wxColour OneNoteTabArt::TabFill(std::size_t pageIndex, bool active) const
{
    const wxColour own = Rgb(kPalette[pageIndex % kPalette.size()]);
    return active ? own : Mix(own, m_style.inactiveTab, kInactiveShare);
}

wxAuiTabArt* OneNoteTabArt::Clone()
{
    return new OneNoteTabArt(*this);
}

void OneNoteTabArt::SetColour(const wxColour& colour)
{
    m_style.tabStrip = colour;
}

void OneNoteTabArt::SetActiveColour(const wxColour& colour)
{
    m_style.activeTab = colour;
}

wxColour OneNoteTabArt::FillOf(wxWindow* tabCtrl, const wxAuiNotebookPage& page) const
{
    const int index = PageIndex(tabCtrl, page.window);
    return TabFill(index == wxNOT_FOUND ? 0 : static_cast<std::size_t>(index), page.active);
}

wxColour OneNoteTabArt::ActiveFill(wxWindow* tabCtrl) const
{
    const auto* const tabs = dynamic_cast<const wxAuiTabCtrl*>(tabCtrl);
    const int active = tabs ? tabs->GetActivePage() : wxNOT_FOUND;
    return active == wxNOT_FOUND ? m_style.tabStrip : FillOf(tabCtrl, tabs->GetPage(active));
}

void OneNoteTabArt::DrawBackground(wxDC& dc, wxWindow* wnd, const wxRect& rect)
{
    const wxRect strip(rect.x, rect.y, rect.width, rect.height - 3);
    const wxColour top = m_style.themedTabs ? m_style.tabStrip.ChangeLightness(115) : m_style.tabStrip;
    dc.GradientFillLinear(strip, top, m_style.tabStrip, wxSOUTH);

    // The band under the tabs has the active tab's colour, so that the tab
    // reads as the top of the page below it.
    dc.SetPen(m_style.tabBorder);
    dc.SetBrush(ActiveFill(wnd));
    dc.DrawRectangle(rect.x - 1, rect.GetBottom() - 3, rect.width + 2, 4);
}

void OneNoteTabArt::DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect,
                            int closeButtonState, wxRect* outTabRect, wxRect* outButtonRect, int* xExtent)
{
    const wxSize size = GetTabSize(dc, wnd, page.caption, page.bitmap, page.active, closeButtonState, xExtent);
    const int left = inRect.x;
    const int right = inRect.x + size.x - 1;
    const int top = inRect.y + 3;
    const int bottom = inRect.GetBottom() - 3; // the top line of the band
    const int slant = wxWindow::FromDIP(kSlant, wnd);
    const wxColour fill = FillOf(wnd, page);
    const wxColour ink = InkOn(fill);
    const wxDCClipper clip(dc, inRect);
    DrawTabShape(dc, m_style, wxRect(wxPoint(left, top), wxPoint(right, bottom)), slant, fill, page.active);

    int textRight = right - wxWindow::FromDIP(4, wnd);
    if (closeButtonState != wxAUI_BUTTON_STATE_HIDDEN) {
        const wxSize button = m_activeCloseBmp.GetPreferredLogicalSizeFor(wnd);
        const wxRect buttonRect(textRight - button.x, (top + bottom - button.y) / 2, button.x, button.y);
        DrawCloseButton(dc, buttonRect, closeButtonState, fill, ink);
        *outButtonRect = buttonRect;
        textRight = buttonRect.x - wxWindow::FromDIP(3, wnd);
    }

    dc.SetFont(page.active ? m_selectedFont : m_normalFont);
    dc.SetTextForeground(ink);
    const int textLeft = left + slant + wxWindow::FromDIP(4, wnd);
    const wxString text = wxControl::Ellipsize(page.caption, dc, wxELLIPSIZE_END, textRight - textLeft);
    dc.DrawText(text, textLeft, (top + bottom - dc.GetCharHeight()) / 2);

    *outTabRect = wxRect(left, top, size.x, inRect.GetBottom() - top + 1);
}

wxSize OneNoteTabArt::GetTabSize(wxDC& dc, wxWindow* wnd, const wxString& caption, const wxBitmapBundle&, bool active,
                                 int closeButtonState, int* xExtent)
{
    // The tabs carry no icons; the slanted edge needs room of its own.
    wxSize size = wxAuiGenericTabArt::GetTabSize(dc, wnd, caption, wxBitmapBundle(), active, closeButtonState, xExtent);
    size.x += wxWindow::FromDIP(kSlant, wnd);
    *xExtent = size.x;
    return size;
}

} // namespace shell

// The main window as built: every control's kind, parent, place, text, font and key styles read
// back from the real window, at the screen's dots per inch and at 144. Places are relative to the
// control's parent, or to the group box for the controls it frames.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "window_fixture.h"

namespace kalvero {
namespace {

using testing::BoundsInParent;
using testing::Text;

using Member = HWND TfrmPrincipalControls::*;

// The logical font a control must report. CheckControls compares all three fields with the
// LOGFONTW behind WM_GETFONT, so `face` is the name the font was asked for by, whatever face
// Windows draws in its place.
struct Font {
  const wchar_t* face;
  // In design units and passed through Scaled like a place. The sign matters: a negative LOGFONT
  // height asks for the height of the characters, a positive one for that of the whole cell.
  int height;
  int weight;
};
constexpr Font kTahoma{L"Tahoma", -11, FW_NORMAL};
constexpr Font kSansSerif{L"MS Sans Serif", -11, FW_NORMAL};
constexpr Font kSansSerifBold{L"MS Sans Serif", -11, FW_BOLD};
constexpr Font kStatus{L"MS Sans Serif", -16, FW_NORMAL};
constexpr Font kStatusBold{L"MS Sans Serif", -16, FW_BOLD};
// For the etched lines, which show no text: a null face makes CheckControls leave the font alone.
constexpr Font kNoFont{nullptr, 0, 0};

// Styles that are a kind (a value under a mask) rather than a flag.
struct Kind {
  // The types of a static or a button are numbers, not bits, so a flag test would accept the wrong
  // one: BS_PUSHBUTTON is 0, and `style & 0` says nothing. Masking first and comparing with
  // `value` tells each type from the others.
  DWORD mask;
  DWORD value;
};
// With a zero mask the comparison is 0 == 0 and holds for any style. It serves the tab strip, the
// edits and the lists, which have no such type to check.
constexpr Kind kAnyKind{0, 0};
constexpr Kind kCentredText{SS_TYPEMASK, SS_CENTER};
constexpr Kind kText{SS_TYPEMASK, SS_LEFTNOWORDWRAP};
constexpr Kind kEtchedLine{SS_TYPEMASK, SS_ETCHEDHORZ};
constexpr Kind kPushButton{BS_TYPEMASK, BS_PUSHBUTTON};
constexpr Kind kGroupBox{BS_TYPEMASK, BS_GROUPBOX};

// One row of the tables below: what a control must look like when read back from the window.
// CheckControls goes through the rows in turn.
struct ControlCase {
  const char* name;
  // A pointer to member rather than a handle, so the tables can be constants made before any
  // window exists; each test applies it to the Controls() of its own window.
  Member control;
  Member within;  // null: placed in its parent; GroupBox34: placed relative to the group box
  const wchar_t* windowClass;
  const char* text;
  DesignBounds bounds;  // for labels sized to their text only left and top count
  // When true the size must equal what TextSize measures in the control's own font, and the width
  // and height in `bounds` are ignored; the tables of the newer pages leave them 0.
  bool sizedToText;
  Kind kind;
  // All of these bits must be set, and none of those in `stylesOff`. A bit named in neither is not
  // checked, so a style that matters has to be listed in one of them.
  DWORD stylesOn;
  DWORD stylesOff;
  DWORD exStylesOn;
  Font font;
};

using C = TfrmPrincipalControls;

// clang-format off
const ControlCase kControls[] = {
    {"pcPrincipal", &C::pcPrincipal, nullptr, WC_TABCONTROLW, "", {0, 0, 579, 298}, false,
     kAnyKind, WS_TABSTOP, 0, 0, kTahoma},
    {"lblVersao", &C::lblVersao, nullptr, WC_STATICW, "VERSÃO:", {144, 7, 225, 13}, false,
     kCentredText, SS_NOPREFIX, WS_TABSTOP, 0, kTahoma},
    {"Bevel1", &C::Bevel1, nullptr, WC_STATICW, "", {0, 29, 633, 6}, false,
     kEtchedLine, 0, WS_TABSTOP, 0, kNoFont},
    {"GroupBox34", &C::GroupBox34, nullptr, WC_BUTTONW,
     "Monitoramento para Impressão de Etiquetas na Impressora Argox", {5, 41, 563, 144}, false,
     kGroupBox, 0, WS_TABSTOP, 0, kSansSerifBold},
    {"Label152", &C::Label152, &C::GroupBox34, WC_STATICW, "Pasta sendo monitorada",
     {11, 17, 114, 13}, true, kText, SS_NOPREFIX, WS_TABSTOP, 0, kSansSerif},
    {"mskPastaLeituraArquivo", &C::mskPastaLeituraArquivo, &C::GroupBox34, WC_EDITW, "",
     {11, 36, 511, 21}, false, kAnyKind, ES_READONLY | ES_AUTOHSCROLL, WS_TABSTOP,
     WS_EX_CLIENTEDGE, kSansSerif},
    {"spPastaMonitorArgox", &C::spPastaMonitorArgox, &C::GroupBox34, WC_BUTTONW, "",
     {528, 36, 25, 21}, false, kPushButton, 0, WS_TABSTOP, 0, kSansSerif},
    {"Label1", &C::Label1, &C::GroupBox34, WC_STATICW,
     "A impressão será feita pela porta LPT1 em uma impressora Argox OS 214 Plus ou compatível.",
     {11, 73, 441, 13}, true, kText, SS_NOPREFIX, WS_TABSTOP, 0, kSansSerif},
    {"btnAbrirPastaSelecionada", &C::btnAbrirPastaSelecionada, &C::GroupBox34, WC_BUTTONW,
     "Abrir Pasta Monitorada", {11, 111, 158, 25}, false, kPushButton, WS_TABSTOP, 0, 0,
     kSansSerif},
    {"Label12", &C::Label12, nullptr, WC_STATICW, "Situação:", {5, 202, 77, 20}, true,
     kText, SS_NOPREFIX, WS_TABSTOP, 0, kStatusBold},
    {"lblSituacao", &C::lblSituacao, nullptr, WC_STATICW, "DORMINDO", {93, 202, 89, 20}, true,
     kText, SS_NOPREFIX, WS_TABSTOP, 0, kStatus},
    {"Bevel3", &C::Bevel3, nullptr, WC_STATICW, "", {0, 235, 600, 4}, false,
     kEtchedLine, 0, WS_TABSTOP, 0, kNoFont},
    {"btnMinimizar", &C::btnMinimizar, nullptr, WC_BUTTONW, "Minimizar", {416, 242, 147, 25},
     false, kPushButton, WS_TABSTOP, 0, 0, kTahoma},
};

// The page "Impressora". It and "Histórico" share one grid: a 5-pixel margin, labels 19 above
// their controls, 147 x 25 buttons at the right margin; and the font of "Controle"'s texts.
constexpr Kind kWrappedText{SS_TYPEMASK, SS_LEFT};
// These rows place each control in the page itself: `within` is null throughout, as the page has
// no group box. TheImpressoraAndHistoricoPagesFitTheWindow reads this table too, so a control
// added here is also checked for fitting.
const ControlCase kImpressoraControls[] = {
    {"lblImpressoras", &C::lblImpressoras, nullptr, WC_STATICW,
     "Portas e impressoras deste computador (clique em uma para escolhê-la):", {5, 5, 0, 0},
     true, kText, SS_NOPREFIX, WS_TABSTOP, 0, kSansSerif},
    {"lstImpressoras", &C::lstImpressoras, nullptr, WC_LISTBOXW, "", {5, 24, 561, 140}, false,
     kAnyKind, WS_TABSTOP | LBS_NOTIFY, 0, WS_EX_CLIENTEDGE, kSansSerif},
    {"lblPorta", &C::lblPorta, nullptr, WC_STATICW,
     "Porta, impressora ou endereço de rede (como 192.168.0.50:9100):", {5, 176, 0, 0}, true,
     kText, SS_NOPREFIX, WS_TABSTOP, 0, kSansSerif},
    {"edtPorta", &C::edtPorta, nullptr, WC_EDITW, "", {5, 197, 408, 21}, false, kAnyKind,
     WS_TABSTOP | ES_AUTOHSCROLL, ES_READONLY, WS_EX_CLIENTEDGE, kSansSerif},
    {"btnGravarPorta", &C::btnGravarPorta, nullptr, WC_BUTTONW, "Gravar", {419, 195, 147, 25},
     false, kPushButton, WS_TABSTOP, 0, 0, kSansSerif},
    {"lblMensagemPorta", &C::lblMensagemPorta, nullptr, WC_STATICW, "", {5, 226, 561, 39}, false,
     kWrappedText, SS_NOPREFIX, WS_TABSTOP, 0, kSansSerif},
};

// The page "Histórico".
constexpr DWORD kList = WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
// Like kImpressoraControls, this table serves both the check of each control and the check that
// the page fits the window.
const ControlCase kHistoricoControls[] = {
    {"lvHistorico", &C::lvHistorico, nullptr, WC_LISTVIEWW, "", {5, 5, 561, 104}, false,
     kAnyKind, kList, 0, WS_EX_CLIENTEDGE, kSansSerif},
    {"lblRegistroEscolhido", &C::lblRegistroEscolhido, nullptr, WC_STATICW, "", {5, 115, 408, 39},
     false, kWrappedText, SS_NOPREFIX, WS_TABSTOP, 0, kSansSerif},
    {"btnVerEtiqueta", &C::btnVerEtiqueta, nullptr, WC_BUTTONW, "Ver etiqueta",
     {419, 115, 147, 25}, false, kPushButton, WS_TABSTOP, 0, 0, kSansSerif},
    {"lblEtiquetasGuardadas", &C::lblEtiquetasGuardadas, nullptr, WC_STATICW,
     "Etiquetas guardadas que podem ser impressas de novo:", {5, 166, 0, 0}, true, kText,
     SS_NOPREFIX, WS_TABSTOP, 0, kSansSerif},
    {"lvReimpressao", &C::lvReimpressao, nullptr, WC_LISTVIEWW, "", {5, 185, 408, 80}, false,
     kAnyKind, kList, 0, WS_EX_CLIENTEDGE, kSansSerif},
    {"btnImprimirDeNovo", &C::btnImprimirDeNovo, nullptr, WC_BUTTONW, "Imprimir de novo",
     {419, 185, 147, 25}, false, kPushButton, WS_TABSTOP, 0, 0, kSansSerif},
};

// The pages in the tab strip's order.
struct PageCase {
  // The tests take the position in kPages as the tab's index, and expect index 0 to be the one
  // selected and visible at the start.
  Member page;
  const wchar_t* caption;
};
const PageCase kPages[] = {
    {&C::TabSheet1, L"Controle"},
    {&C::tsImpressora, L"Impressora"},
    {&C::TabSheetHistorico, L"Hist\u00f3rico"},
};
// clang-format on

std::wstring ClassOf(HWND window) {
  // Zeroed first, so a failed call gives an empty name, which matches no expected class. The
  // comparison made with the result is case-sensitive.
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The size a label of this font takes for its text.
SIZE TextSize(HWND label) {
  // Measures with the font the label itself reports, so a label sized before its font was set, or
  // with another font, fails the comparison in CheckControls.
  const std::wstring text = Widen(Text(label));
  const HDC dc = GetDC(label);
  const HGDIOBJ previous =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT size{};
  // DT_CALCRECT draws nothing and only stretches the rectangle, which starts at 0, 0, so right and
  // bottom are the width and height. DT_NOPREFIX counts "&" as a plain character, in step with the
  // SS_NOPREFIX the tables ask of the labels.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &size,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  // The font belongs to the label, so it is only taken out of the device context again and not
  // deleted.
  SelectObject(dc, previous);
  ReleaseDC(label, dc);
  return SIZE{size.right, size.bottom};
}

int ScreenDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// Built at the screen's setting (0) and at 144 dots per inch.
class WindowLayoutTest : public testing::WindowTest, public ::testing::WithParamInterface<int> {
 protected:
  // Form() calls this when a test first needs the window, not from the constructor, so the
  // override and the test's parameter are in force by then. Everything but the dpi stays as the
  // fixture sets it.
  Win32ProgramOptions Options() override {
    Win32ProgramOptions options = WindowTest::Options();
    options.dpi = GetParam();
    return options;
  }
  // The parameter 0 means the screen's own setting, which must be looked up here to know what
  // sizes to expect.
  int Dpi() const { return GetParam() ? GetParam() : ScreenDpi(); }
  // MulDiv rounds to the nearest whole number: at a dpi one and a half times kDpiDoProjeto, 25
  // gives 37.5 and so 38. Expected values must go through the same rounding, one design value at a
  // time, or they may differ by a pixel.
  int Scaled(int designValue) const { return MulDiv(designValue, Dpi(), kDpiDoProjeto); }
  // Every control of `cases` on `page`, as the table says.
  void CheckControls(std::span<const ControlCase> cases, Member page);
};

// Handle() builds the program on its first call, and nothing in this test shows the window, so
// what is read is its state straight after creation.
TEST_P(WindowLayoutTest, TheWindowIsAFixedToolWindowOfTheDesignClientSizeAndStaysHidden) {
  const HWND window = Handle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Form().Janela().Dpi(), Dpi());
  EXPECT_EQ(ClassOf(window), L"TfrmPrincipal");
  EXPECT_EQ(Text(window), "kalvero Monitor Argox");
  // A client rectangle starts at 0, 0, so right and bottom are its width and height.
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, Scaled(579));
  EXPECT_EQ(client.bottom, Scaled(298));

  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole value asks for
  // both, where a plain truth test would pass with one.
  EXPECT_EQ(style & WS_CAPTION, DWORD{WS_CAPTION});
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_POPUP | WS_CHILD));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(window, WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_P(WindowLayoutTest, EveryControlHasItsKindParentPlaceTextFontAndStyles) {
  // The table also holds the tab strip, which is not on this page; CheckControls expects the main
  // window as its parent instead.
  CheckControls(kControls, &C::TabSheet1);
}

TEST_P(WindowLayoutTest, TheImpressoraPageHasItsControls) {
  CheckControls(kImpressoraControls, &C::tsImpressora);
}

TEST_P(WindowLayoutTest, TheHistoricoPageHasItsControlsAndTheListsTheirColumns) {
  CheckControls(kHistoricoControls, &C::TabSheetHistorico);
  struct Columns {
    Member list;
    std::vector<std::wstring> captions;
  };
  const Columns lists[] = {
      {&C::lvHistorico, {L"Data e hora", L"Resultado", L"Impressora", L"Bytes", L"Motivo"}},
      {&C::lvReimpressao, {L"Etiqueta", L"Gravada em"}},
  };
  for (const Columns& list : lists) {
    std::vector<std::wstring> captions;
    // The loop ends when the list refuses an index, not at an expected count, so a column too many
    // shows up in the comparison just as a missing one does.
    for (int index = 0;; ++index) {
      wchar_t caption[64] = {};
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT;
      column.pszText = caption;
      column.cchTextMax = 64;
      if (!SendMessageW(Controls().*list.list, LVM_GETCOLUMNW, index,
                        reinterpret_cast<LPARAM>(&column))) {
        break;
      }
      captions.push_back(caption);
    }
    EXPECT_EQ(captions, list.captions);
  }
  // Seven digits fit "Bytes" whole, with the room the list leaves around a column's text.
  constexpr int kColumnTextPadding = 12;
  // Zero-based place of "Bytes" in the captions of lvHistorico above; it has to move with them.
  constexpr int kBytesColumn = 3;
  const HWND history = Controls().lvHistorico;
  // The list measures the text in its own font and adds no padding, hence the separate allowance
  // in the comparison.
  const auto digits = static_cast<int>(
      SendMessageW(history, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(L"1048576")));
  EXPECT_LE(digits + kColumnTextPadding,
            static_cast<int>(SendMessageW(history, LVM_GETCOLUMNWIDTH, kBytesColumn, 0)));
}

// The newer pages were drawn on a grid rather than measured: at the window's size every control
// (labels as wide as their text) must still lie within its page, and the record's columns within
// their list beside a vertical scroll bar, or texts are cut.
TEST_P(WindowLayoutTest, TheImpressoraAndHistoricoPagesFitTheWindow) {
  const TfrmPrincipalControls& controls = Controls();
  const struct {
    Member page;
    std::span<const ControlCase> cases;
  } pages[] = {
      {&C::tsImpressora, kImpressoraControls},
      {&C::TabSheetHistorico, kHistoricoControls},
  };
  for (const auto& page : pages) {
    RECT area;
    GetClientRect(controls.*page.page, &area);
    for (const ControlCase& c : page.cases) {
      SCOPED_TRACE(c.name);
      // The controls are children of the page, so these bounds and the page's client area share
      // one origin. They come from the live window because the tables give no width for labels
      // sized to their text.
      const RECT bounds = BoundsInParent(controls.*c.control);
      EXPECT_GE(bounds.left, area.left);
      EXPECT_GE(bounds.top, area.top);
      EXPECT_LE(bounds.right, area.right);
      EXPECT_LE(bounds.bottom, area.bottom);
    }
  }

  for (const Member list : {&C::lvHistorico, &C::lvReimpressao}) {
    const HWND control = controls.*list;
    const HWND header = reinterpret_cast<HWND>(SendMessageW(control, LVM_GETHEADER, 0, 0));
    int width = 0;
    for (int index = 0; index < Header_GetItemCount(header); ++index) {
      width += static_cast<int>(SendMessageW(control, LVM_GETCOLUMNWIDTH, index, 0));
    }
    RECT client;
    GetClientRect(control, &client);
    // The client area leaves out a vertical scroll bar only while one is showing, so its width is
    // taken off here to hold the columns to the narrower space.
    EXPECT_LE(width, client.right - GetSystemMetrics(SM_CXVSCROLL));
  }
}

// A failed ASSERT leaves only this function: the remaining rows are skipped, but the calling test
// carries on with what follows its call.
void WindowLayoutTest::CheckControls(std::span<const ControlCase> cases, Member page) {
  const TfrmPrincipalControls& controls = Controls();
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND control = controls.*c.control;
    ASSERT_NE(control, nullptr);
    // Everything but the tab strip is on a page; the group box frames its controls there.
    const bool strip = c.control == &TfrmPrincipalControls::pcPrincipal;
    EXPECT_EQ(GetParent(control), strip ? Handle() : controls.*page);
    EXPECT_EQ(ClassOf(control), c.windowClass);
    EXPECT_EQ(Text(control), c.text);

    RECT bounds = BoundsInParent(control);
    if (c.within) {
      // Framed controls are siblings of the group box, not its children, so both are measured in
      // the page and the frame's corner is subtracted. Label152 at 11, 17 in GroupBox34 at 5, 41
      // stands at 16, 58 in the page. Corner and offset are scaled separately: at one and a half
      // times the design dpi the top is 62 + 26 = 88, while 58 scaled at once would give 87.
      const RECT frame = BoundsInParent(controls.*c.within);
      OffsetRect(&bounds, -frame.left, -frame.top);
    }
    EXPECT_EQ(bounds.left, Scaled(c.bounds.left));
    EXPECT_EQ(bounds.top, Scaled(c.bounds.top));
    if (c.sizedToText) {
      const SIZE text = TextSize(control);
      EXPECT_EQ(bounds.right - bounds.left, text.cx);
      EXPECT_EQ(bounds.bottom - bounds.top, text.cy);
    } else {
      EXPECT_EQ(bounds.right - bounds.left, Scaled(c.bounds.width));
      EXPECT_EQ(bounds.bottom - bounds.top, Scaled(c.bounds.height));
    }

    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_EXSTYLE));
    EXPECT_EQ(style & c.kind.mask, c.kind.value);
    EXPECT_EQ(style & c.stylesOn, c.stylesOn);
    EXPECT_EQ(style & c.stylesOff, 0u);
    EXPECT_EQ(exStyle & c.exStylesOn, c.exStylesOn);
    // Reads the control's own bit. IsWindowVisible would be false here, since it also asks about
    // the parents and the main window is hidden.
    EXPECT_TRUE(style & WS_VISIBLE);

    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    // The font comes last in the loop body, so `continue` skips nothing else; a check added below
    // this line would be missed for the etched lines.
    if (!c.font.face) continue;
    LOGFONTW logFont{};
    // GetObjectW returns the number of bytes it filled in, and 0 for a null handle, so a control
    // that was given no font stops here.
    ASSERT_EQ(GetObjectW(font, sizeof logFont, &logFont), int{sizeof logFont});
    EXPECT_STREQ(logFont.lfFaceName, c.font.face);
    EXPECT_EQ(logFont.lfHeight, Scaled(c.font.height));
    EXPECT_EQ(logFont.lfWeight, c.font.weight);
  }
}

TEST_P(WindowLayoutTest, EveryPageFillsTheTabControlsDisplayAreaAndOnlyTheFirstShows) {
  const TfrmPrincipalControls& controls = Controls();
  EXPECT_EQ(SendMessageW(controls.pcPrincipal, TCM_GETITEMCOUNT, 0, 0), std::ssize(kPages));
  EXPECT_EQ(SendMessageW(controls.pcPrincipal, TCM_GETCURSEL, 0, 0), 0);
  RECT display;
  GetClientRect(controls.pcPrincipal, &display);
  // Turns the strip's whole area into the part left beside the tabs. The result is in the strip's
  // coordinates and the pages are measured in the main window's; the two agree because pcPrincipal
  // sits at 0, 0 of the client area.
  TabCtrl_AdjustRect(controls.pcPrincipal, FALSE, &display);
  for (int index = 0; index < std::ssize(kPages); ++index) {
    const PageCase& c = kPages[index];
    SCOPED_TRACE(index);
    wchar_t caption[32] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    item.cchTextMax = 32;
    ASSERT_TRUE(
        SendMessageW(controls.pcPrincipal, TCM_GETITEMW, index, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(caption, c.caption);

    const HWND sheet = controls.*c.page;
    EXPECT_EQ(GetParent(sheet), Handle());
    EXPECT_EQ(ClassOf(sheet), L"TTabSheet");
    const RECT page = BoundsInParent(sheet);
    EXPECT_EQ(page.left, display.left);
    EXPECT_EQ(page.top, display.top);
    EXPECT_EQ(page.right, display.right);
    EXPECT_EQ(page.bottom, display.bottom);
    // This style lets dialog keyboard navigation go into the page; without it Tab would not reach
    // the buttons the page holds.
    EXPECT_TRUE(GetWindowLongPtrW(sheet, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    // Only the page's own style bit is looked at, because the main window is still hidden.
    EXPECT_EQ((GetWindowLongPtrW(sheet, GWL_STYLE) & WS_VISIBLE) != 0, index == 0);
  }
}

// The suffixes become "AtScreen" and "At144". GoogleTest needs them unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Dpi, WindowLayoutTest, ::testing::Values(0, 144), [](const auto& info) {
  return info.param ? "At" + std::to_string(info.param) : "AtScreen";
});

using WindowControlsTest = testing::WindowTest;

TEST_F(WindowControlsTest, TabCyclesThroughTheStripMinimizarAndAbrirPastaSelecionada) {
  const TfrmPrincipalControls& c = Controls();
  const HWND window = Handle();
  const std::vector<HWND> order{c.pcPrincipal, c.btnMinimizar, c.btnAbrirPastaSelecionada};
  // Each neighbouring pair is checked in both directions, and the remainder closes the ring: after
  // the last stop, i = 2, the next is order[0].
  for (std::size_t i = 0; i < order.size(); ++i) {
    const HWND next = order[(i + 1) % order.size()];
    EXPECT_EQ(GetNextDlgTabItem(window, order[i], FALSE), next) << "after stop " << i;
    EXPECT_EQ(GetNextDlgTabItem(window, next, TRUE), order[i]) << "before stop " << i + 1;
  }

  // The Tab key itself, through the event loop's keyboard navigation.
  ShowWindow(window, SW_SHOW);
  // Only a visible window can take the keyboard focus. The assertion on GetFocus below ends the
  // test early when the focus was not obtained, before the keys give misleading results.
  SetForegroundWindow(window);
  SetFocus(c.pcPrincipal);
  ASSERT_EQ(GetFocus(), c.pcPrincipal);
  // Starts at 1 because the focus is already on order[0]. The third Tab gives 3 % 3 = 0, back at
  // the strip.
  for (std::size_t i = 1; i <= order.size(); ++i) {
    // Posted rather than sent: a sent message goes straight to the control's window procedure and
    // never passes through the message loop, where dialog navigation picks up the Tab key.
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    loop.ProcessMessages();
    EXPECT_EQ(GetFocus(), order[i % order.size()]) << "Tab " << i;
  }
}

TEST_F(WindowControlsTest, TheFolderPictureButtonLeavesTheFocusWhereItWas) {
  const TfrmPrincipalControls& c = Controls();
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  SetFocus(c.btnMinimizar);
  ASSERT_EQ(GetFocus(), c.btnMinimizar);

  Click(c.spPastaMonitorArgox);

  // The click reached the folder browser's recorder, which returns at once with `answer`, still
  // empty here, so no real dialog opens and the focus can be read right after.
  EXPECT_EQ(browsed.size(), 1u);
  EXPECT_EQ(GetFocus(), c.btnMinimizar);
  // The button must also have come back up once the click was handled.
  EXPECT_FALSE(SendMessageW(c.spPastaMonitorArgox, BM_GETSTATE, 0, 0) & BST_PUSHED);
}

// The folder's picture button says what it does; Label1's tip is empty until its sentence is
// shortened (tested with the printer page).
TEST_F(WindowControlsTest, TheFolderPictureButtonHasItsTooltipAndLabel1One) {
  const TfrmPrincipalControls& c = Controls();
  ASSERT_NE(c.hint, nullptr);
  std::vector<std::pair<UINT_PTR, std::string>> tools;
  const auto count = static_cast<UINT>(SendMessageW(c.hint, TTM_GETTOOLCOUNT, 0, 0));
  for (UINT index = 0; index < count; ++index) {
    wchar_t text[256] = {};
    TTTOOLINFOW tool{};
    // Tells the tooltip control which layout of the structure it is given, so it has to be set
    // before the message.
    tool.cbSize = sizeof tool;
    tool.lpszText = text;
    ASSERT_TRUE(SendMessageW(c.hint, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&tool)));
    // With this flag uId holds a window handle, which is what makes the comparison with the
    // controls' handles below meaningful.
    EXPECT_TRUE(tool.uFlags & TTF_IDISHWND);
    tools.emplace_back(tool.uId, Narrow(text));
  }
  const std::vector<std::pair<UINT_PTR, std::string>> expected{
      {reinterpret_cast<UINT_PTR>(c.spPastaMonitorArgox), "Selecionar a pasta monitorada"},
      {reinterpret_cast<UINT_PTR>(c.Label1), ""},
  };
  // Compares order and number as well as content, so a tool added to the window must be added to
  // the expected list at the same place.
  EXPECT_EQ(tools, expected);
  // The mouse reaches the label only when it notifies its parent.
  EXPECT_TRUE(GetWindowLongPtrW(c.Label1, GWL_STYLE) & SS_NOTIFY);
}

// The colours a picture shows when drawn on a green background.
std::vector<COLORREF> Drawn(HIMAGELIST list, int image) {
  int width = 0, height = 0;
  ImageList_GetIconSize(list, &width, &height);
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  // Made compatible with the screen, not with `dc`: a new memory context holds a single monochrome
  // pixel, and a bitmap made to match it would lose the colours.
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ previous = SelectObject(dc, bitmap);
  const HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, green);
  ImageList_Draw(list, image, dc, 0, 0, ILD_NORMAL);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(GetPixel(dc, x, y));
  }
  DeleteObject(green);
  // The bitmap must be out of the device context before it is deleted, because GDI does not delete
  // one that is still selected.
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return pixels;
}

struct PictureCase {
  const char* name;
  Member button;
  // Width and height in pixels, compared as they stand and not scaled.
  int side;
  // A button with a single picture uses it for all its states; with six it takes the one for its
  // current state.
  int images;
  UINT alignment;
};

TEST_F(WindowControlsTest, TheButtonsShowTheirPicturesWithTheKeyColourTransparent) {
  const PictureCase cases[] = {
      {"spPastaMonitorArgox", &TfrmPrincipalControls::spPastaMonitorArgox, 20, 1,
       BUTTON_IMAGELIST_ALIGN_CENTER},
      {"btnAbrirPastaSelecionada", &TfrmPrincipalControls::btnAbrirPastaSelecionada, 20, 1,
       BUTTON_IMAGELIST_ALIGN_LEFT},
      // One picture per button state; the fourth is the disabled one.
      {"btnMinimizar", &TfrmPrincipalControls::btnMinimizar, 16, 6, BUTTON_IMAGELIST_ALIGN_LEFT},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    BUTTON_IMAGELIST images{};
    ASSERT_TRUE(
        SendMessageW(Controls().*c.button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images)));
    ASSERT_NE(images.himl, nullptr);
    EXPECT_EQ(images.uAlign, c.alignment);
    EXPECT_EQ(ImageList_GetImageCount(images.himl), c.images);
    int width = 0, height = 0;
    ImageList_GetIconSize(images.himl, &width, &height);
    EXPECT_EQ(width, c.side);
    EXPECT_EQ(height, c.side);
    for (int i = 0; i < c.images; ++i) {
      const std::vector<COLORREF> pixels = Drawn(images.himl, i);
      // Three checks on the green background: no magenta left means the key colour was masked out,
      // some green means parts of the picture are transparent, and fewer green pixels than the
      // whole means something was drawn.
      EXPECT_EQ(std::count(pixels.begin(), pixels.end(), RGB(255, 0, 255)), 0) << "image " << i;
      EXPECT_GT(std::count(pixels.begin(), pixels.end(), RGB(0, 255, 0)), 0) << "image " << i;
      EXPECT_LT(std::count(pixels.begin(), pixels.end(), RGB(0, 255, 0)),
                static_cast<std::ptrdiff_t>(pixels.size()))
          << "image " << i;
    }
    if (c.images == 6) {
      const std::vector<COLORREF> normal = Drawn(images.himl, 0);
      // Indexes are zero-based, so the disabled picture is 3. The other four must look exactly
      // like the normal one at 0, and only the disabled one may differ.
      for (const int state : {1, 2, 4, 5}) EXPECT_EQ(Drawn(images.himl, state), normal) << state;
      EXPECT_NE(Drawn(images.himl, 3), normal);
    }
  }
}

}  // namespace
}  // namespace kalvero

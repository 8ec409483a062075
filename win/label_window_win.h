// The window "Etiqueta" in Win32: a window of its own, resizable, that shows an archived label as
// the printer would draw it (at the scale the program gives, scrolled when larger than its area),
// what it says and what the renderer left out, the record's line, and the search over every kept
// label with what it found. Its names, texts, sizes and keyboard order are the program layer's
// (program/label_window.h); it draws what LabelWindowView is given and forwards what the user
// does to LabelWindowEvents, deciding nothing itself.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/label_window.h"
#include "support/handle_win.h"
#include "win/dialogs_win.h"
#include "win/picture_view_win.h"
#include "win/window_parts_win.h"

namespace kalvero {

// Window class of the window.
inline constexpr wchar_t kClasseFrmEtiqueta[] = L"TfrmEtiqueta";

// Asks where a picture goes: the file chooser titled `title`, modal to `owner`, starting at the
// file name `suggested`; nothing when the user cancels.
using ImageFileDialog = std::function<std::optional<std::filesystem::path>(
    HWND owner, const std::string& title, const std::string& suggested)>;
// The system's "Save as" (GetSaveFileNameW) for PNG files, in the user's pictures folder.
std::optional<std::filesystem::path> AskImageFile(HWND owner, const std::string& title,
                                                  const std::string& suggested);

// The window's controls, by the program layer's names; they belong to the window and go with it.
struct TfrmEtiquetaControls {
  HWND lblProcurar = nullptr;
  HWND edtProcurar = nullptr;
  HWND lblResultado = nullptr;
  HWND cbResultado = nullptr;
  HWND lblDia = nullptr;
  HWND edtDia = nullptr;
  HWND lblEncontradas = nullptr;
  HWND lvEncontradas = nullptr;
  HWND pbEtiqueta = nullptr;        // the picture (PictureView), or its message
  HWND edtTextoTrabalho = nullptr;  // in the picture's place: a job that is no label, as text
  HWND btnAjustar = nullptr;
  HWND btnTamanhoReal = nullptr;
  HWND btnMenos = nullptr;
  HWND btnMais = nullptr;
  HWND lblZoom = nullptr;
  HWND lblRegistro = nullptr;
  HWND lblDetalhes = nullptr;
  HWND lblConteudo = nullptr;
  HWND lvConteudo = nullptr;
  HWND lblIgnorados = nullptr;
  HWND lvIgnorados = nullptr;
  HWND btnImprimirDeNovo = nullptr;
  HWND btnSalvarImagem = nullptr;
  HWND hint = nullptr;  // the tooltip window of the zoom buttons
};

struct TfrmEtiquetaOptions {
  // Dots per inch the window is built for; 0: the screen's setting.
  int dpi = 0;
  // Where the errors of the window's own handlers go; empty: the error box.
  ErrorBoxSink errorBox;
  ImageFileDialog imageFile = AskImageFile;
};

class TfrmEtiqueta final : public LabelWindowView {
 public:
  // Builds the window hidden with all its controls. Throws std::runtime_error when the window
  // cannot be made.
  explicit TfrmEtiqueta(TfrmEtiquetaOptions options = {});
  ~TfrmEtiqueta() override;
  TfrmEtiqueta(const TfrmEtiqueta&) = delete;
  TfrmEtiqueta& operator=(const TfrmEtiqueta&) = delete;

  // Where the window's events go; null: nowhere.
  void SetEvents(LabelWindowEvents* events) { events_ = events; }
  // Destroys the window now, if it still exists, without reporting it: its owner is ending.
  void Destroy();

  // Null once the window has been destroyed.
  HWND Handle() const { return handle_; }
  // While the program handles one of this window's events: a question it asks then is this
  // window's.
  bool Reporting() const { return reporting_ > 0; }
  const TfrmEtiquetaControls& Controls() const { return controls_; }
  const PictureView& Picture() const { return *picture_; }
  int Dpi() const { return dpi_; }

  // LabelWindowView.
  void ShowLabelWindow() override;
  void ShowSearch(const std::string& text, std::size_t outcomeChoice,
                  const std::string& day) override;
  void ShowFound(const std::vector<FoundRow>& rows, std::optional<std::size_t> chosen) override;
  void ShowSearchMessage(const std::string& text, bool problem) override;
  void ShowEntry(const LabelWindowEntry& entry) override;
  void ShowZoom(double scale, const std::string& text) override;
  std::optional<std::filesystem::path> ChooseImageFile(const std::string& title,
                                                       const std::string& suggested) override;
  void HideLabelWindow() override;

 private:
  friend struct WindowProcedure;
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The fields' and the lists' own: the zoom keys (in the lists) and the wheel.
  static LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self) noexcept;
  // A turn of the wheel over the picture passed to it; false for any other message or place.
  bool RodaSobreAImagem(UINT message, WPARAM wParam, LPARAM lParam);

  int Escalar(int designValue) const;
  void CriarRecursos();
  void CriarJanela();
  void CriarComponentes();
  // Places every control for the client area's size.
  void Dispor();
  // The picture's room, in the design's pixels, told to the program.
  void InformarArea();
  // A typed character that asks for a zoom, told to the program; false for any other.
  bool TeclaDeZoom(wchar_t character);
  LabelSearch PesquisaDigitada() const;
  void FormCommand(int id, int code);
  void FormNotify(const NMHDR& header);
  LRESULT FormCtlColorStatic(HDC dc, HWND control);
  void FormActivate(bool active);
  void FormClose();
  // Passes an event on to the program, if it listens, inside the window procedure's boundary.
  template <typename Event>
  void Forward(Event&& event) noexcept;

  TfrmEtiquetaOptions options_;
  int dpi_ = 96;
  FontHandle fonte_;
  FontHandle fonteFixa_;
  FontHandle fonteSinais_;
  AppIcons icones_;
  HWND handle_ = nullptr;
  TfrmEtiquetaControls controls_;
  std::unique_ptr<PictureView> picture_;
  KeptFocus focoSalvo_;
  LabelWindowEvents* events_ = nullptr;
  // The program is filling the controls: what they report is its own doing, not the user's.
  bool preenchendo_ = false;
  bool mensagemProblema_ = false;
  bool destruindo_ = false;
  int reporting_ = 0;
};

}  // namespace kalvero

// The window "Etiqueta"'s logic (program/label_window.h): which entry it shows, the picture's
// scale, the texts, the search, and what its buttons do. It runs on the window's thread; the
// archive is asked on the archive's worker and the picture drawn on a worker of its own, and what
// they find comes back through the window loop's queue. An answer overtaken by a newer request
// (the user moved on) is dropped.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/label_archive.h"
#include "history/label_log.h"
#include "history/local_time.h"
#include "program/label_window.h"
#include "render/preview.h"

namespace kalvero {

// The steps of the zoom, in logical pixels per printer dot; "+" and "−" go to the next step from
// the scale shown, whatever it is (a fitted scale lies between steps).
inline constexpr double kZoomSteps[] = {0.1,  0.125, 0.25, 0.33, 0.5, 0.67, 0.75, 1.0,
                                        1.25, 1.5,   2.0,  3.0,  4.0, 6.0,  8.0};
// Fitting never goes beyond the steps: a tiny label is not blown up past the largest.
inline constexpr double kMinScale = kZoomSteps[0];
inline constexpr double kMaxScale = kZoomSteps[std::size(kZoomSteps) - 1];

// The scale that shows a picture of `pictureWidth` × `pictureHeight` dots whole in an area of
// `areaWidth` × `areaHeight` logical pixels, within the steps; 1 when either is empty.
double FitScale(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);
// The step after `scale`, larger (`in`) or smaller; the same at either end.
double NextZoomStep(double scale, bool in);
// lblZoom's text: "Ajustada: 37 %", "150 %".
std::string ZoomText(double scale, bool fitted);

// The day of edtDia: "15/12/2026" (one-digit day and month too); nothing for any other text.
// Empty is no day (`empty` true).
std::optional<LocalTime> ParseDay(const std::string& text);

// The window's texts.
inline constexpr char kEtiquetaTitle[] = "Etiqueta de ";
inline constexpr char kEtiquetaLoading[] = "Carregando a etiqueta…";
inline constexpr char kEtiquetaNotKept[] = "A etiqueta deste registro não foi guardada.";
inline constexpr char kEtiquetaNoArchive[] =
    "As etiquetas não estão sendo guardadas: não há o que mostrar.";
inline constexpr char kEtiquetaNoneChosen[] = "Escolha uma etiqueta na lista.";
inline constexpr char kEtiquetaNoPicture[] = "O trabalho não desenha nenhuma etiqueta.";
inline constexpr char kFoundNone[] = "Nenhuma etiqueta encontrada.";
inline constexpr char kFoundOne[] = "1 etiqueta encontrada.";
inline constexpr char kFoundSome[] = " etiquetas encontradas.";
inline constexpr char kFoundLatest[] = "As mais recentes entre muitas: refine a busca.";
inline constexpr char kFoundSearching[] = "Procurando…";
inline constexpr char kDayInvalid[] = "Dia inválido: escreva como 15/12/2026.";
inline constexpr char kSaveImageTitle[] = "Salvar a imagem da etiqueta";
inline constexpr char kSaveImageName[] = "etiqueta-";
inline constexpr char kSaveImageExtension[] = ".png";
inline constexpr char kSaveImageFailed[] = "Não foi possível salvar a imagem: ";

// What the viewer needs around it; every function is called on the window's thread.
struct LabelViewerParts {
  LabelWindowView& view;
  // Warnings and the error box of the program.
  std::function<void(const std::string&)> warn;
  // Runs `work` on the archive's worker with the archive (null when there is none).
  std::function<void(std::function<void(LabelArchive*)>)> onArchive;
  // Runs `work` on the picture's worker.
  std::function<void(std::function<void()>)> onRender;
  // Queues `task` for the window's thread (callable from any thread).
  std::function<void(std::function<void()>)> toWindow;
  // "Imprimir de novo" of the entry shown, with its label's bytes.
  std::function<void(const ArchivedEntry&, const std::string&)> reprint;
};

class LabelViewer final : public LabelWindowEvents {
 public:
  explicit LabelViewer(LabelViewerParts parts);

  // The window shows the archived entry of `record` (found in the archive by its line), in front;
  // the list shows the search in force. From the history page and the balloon.
  void Open(const LogEntry& record);
  // The history's choice moved: an open window follows it; a closed one stays closed.
  void Follow(const LogEntry& record);
  // The window is on the screen (opened and not closed since).
  bool IsOpen() const { return open_; }
  // The window goes (the program ends).
  void Close();

  // LabelWindowEvents.
  void PictureAreaResized(int width, int height) override;
  void Zoom(ZoomCommand command) override;
  void ZoomWheel(int notches) override;
  void FoundChosen(std::size_t index) override;
  void SearchChanged(const LabelSearch& search) override;
  void btnImprimirDeNovoEtiquetaClick() override;
  void btnSalvarImagemClick() override;
  void LabelWindowClosed() override;

  // What it shows now, for whoever tests it.
  const std::optional<ArchivedEntry>& Shown() const { return shown_; }
  double Scale() const { return scale_; }
  bool Fitted() const { return fitted_; }
  const std::vector<ArchivedEntry>& Found() const { return found_; }

 private:
  // What a search asks the archive; nothing when the day cannot be read.
  std::optional<ArchiveQuery> QueryOf(const LabelSearch& search) const;
  void RunSearch();
  void ShowFound();
  // Shows `record` (its archived entry when `known`, else found by its line) and asks for its
  // label's bytes and picture.
  void Load(const LogEntry& record, std::optional<ArchivedEntry> known);
  void ShowRendered(std::uint64_t request, std::shared_ptr<const render::Preview> preview);
  void ShowEntryTexts();
  void ApplyZoom();
  const render::LabelPicture* Picture() const;

  LabelViewerParts parts_;
  bool open_ = false;
  LabelSearch search_;
  std::vector<ArchivedEntry> found_;
  std::optional<ArchivedEntry> shown_;
  // What was read and drawn of the entry shown; null while it is under way or there is none.
  std::shared_ptr<const std::string> bytes_;
  std::shared_ptr<const render::Preview> preview_;
  std::string message_;
  int areaWidth_ = 0;
  int areaHeight_ = 0;
  bool fitted_ = true;
  double scale_ = 1.0;
  // The latest request of each kind: an answer to an older one is dropped (shared with the
  // workers, which skip what is overtaken before they start it).
  std::shared_ptr<std::atomic<std::uint64_t>> entryRequest_ =
      std::make_shared<std::atomic<std::uint64_t>>(0);
  std::shared_ptr<std::atomic<std::uint64_t>> searchRequest_ =
      std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace kalvero

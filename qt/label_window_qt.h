// The window "Etiqueta" in Qt Widgets (program/label_window.h): the search and the entries found
// at the left, the label's picture (or the job's text) with its zoom, and under it the record's
// line, what the label says, what was not drawn and the buttons. It draws what the program gives
// and forwards the controls' events; it decides nothing itself.
#pragma once

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/design_scale.h"
#include "program/label_window.h"

class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTreeWidget;

namespace kalvero {

// The file chooser of "Salvar imagem…": the file, or nothing when the user cancels.
using ImageFileChooser = std::function<std::optional<std::filesystem::path>(
    QWidget* owner, const std::string& title, const std::string& suggested)>;
// QFileDialog's, at `suggested` in the user's pictures folder, PNG files only.
std::optional<std::filesystem::path> ChooseImageFileWithQt(QWidget* owner, const std::string& title,
                                                           const std::string& suggested);

class TfrmEtiquetaQt final : public QWidget, public LabelWindowView {
 public:
  // Built hidden, its design at `scale` (the main window's: program/design_scale.h).
  explicit TfrmEtiquetaQt(const DesignScale& scale = {},
                          ImageFileChooser chooser = ChooseImageFileWithQt);
  TfrmEtiquetaQt(const TfrmEtiquetaQt&) = delete;
  TfrmEtiquetaQt& operator=(const TfrmEtiquetaQt&) = delete;

  // Where the window's events go; null: nowhere.
  void SetEvents(LabelWindowEvents* events) { events_ = events; }
  // The picture as drawn now, at its scale (null when none is shown), for whoever tests it.
  const QImage& ShownImage() const { return scaled_; }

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

 protected:
  // Only hidden: shown again on the next entry; the program is told.
  void closeEvent(QCloseEvent* event) override;
  // The zoom keys and the wheel over the picture, and the picture area's size.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CriarComponentes();
  void DesenharImagem();
  void ReportarArea();
  void ReportarBusca();
  template <typename Event>
  void Forward(Event&& event) noexcept;

  DesignScale scale_;
  ImageFileChooser chooser_;
  LabelWindowEvents* events_ = nullptr;
  bool shownOnce_ = false;
  QLineEdit* edtProcurar_ = nullptr;
  QComboBox* cbResultado_ = nullptr;
  QLineEdit* edtDia_ = nullptr;
  QTreeWidget* lvEncontradas_ = nullptr;
  QLabel* lblEncontradas_ = nullptr;
  QScrollArea* pbEtiqueta_ = nullptr;
  // In pbEtiqueta_: the picture, or the job's text, or why there is neither.
  QLabel* imagem_ = nullptr;
  QLabel* lblZoom_ = nullptr;
  QLabel* lblRegistro_ = nullptr;
  QLabel* lblDetalhes_ = nullptr;
  QListWidget* lvConteudo_ = nullptr;
  QListWidget* lvIgnorados_ = nullptr;
  QPushButton* btnImprimirDeNovo_ = nullptr;
  QPushButton* btnSalvarImagem_ = nullptr;
  std::shared_ptr<const render::LabelPicture> picture_;
  // The picture's scale the program gave (logical pixels per dot).
  double zoom_ = 1.0;
  QImage scaled_;
  QSize areaReported_;
  // What the wheel turned short of a whole notch (a touchpad's small steps).
  int restoDaRoda_ = 0;
};

}  // namespace kalvero

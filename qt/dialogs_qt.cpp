#include "qt/dialogs_qt.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "program/app_info.h"

namespace kalvero {

namespace {

// The answers, in the users' language whatever translations Qt has.
constexpr char kSim[] = "Sim";
constexpr char kNao[] = "Não";

void Caixa(QWidget* owner, QMessageBox::Icon icon, const char* title, const std::string& text) {
  QMessageBox box(icon, QString::fromUtf8(title), QString::fromStdString(text), QMessageBox::Ok,
                  owner && owner->isVisible() ? owner : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// Qt's own folder browser, where the desktop offers none of its own, sized to its words: the
// Portuguese headers and dates are longer than the English ones its columns were made for. Each
// column but the name's is as wide as its header and its texts, and the browser grows by what
// they take beyond its list, as far as its screen allows.
class TamanhoDoNavegador final : public QObject {
 public:
  explicit TamanhoDoNavegador(QFileDialog& dialog) : dialog_(dialog) {
    dialog.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &dialog_ && event->type() == QEvent::Show) {
      // Its widgets exist once it is shown; the folder's rows come later, from Qt's own thread.
      for (QTreeView* list : dialog_.findChildren<QTreeView*>()) {
        if (auto* model = qobject_cast<QFileSystemModel*>(list->model())) {
          connect(
              model, &QFileSystemModel::directoryLoaded, this, [this] { Ajustar(); },
              Qt::UniqueConnection);
        }
      }
      Ajustar();
    }
    return false;
  }

 private:
  void Ajustar() {
    for (QTreeView* list : dialog_.findChildren<QTreeView*>()) {
      QHeaderView* header = list->header();
      for (int column = 1; column < header->count(); ++column) {
        if (!header->isSectionHidden(column)) list->resizeColumnToContents(column);
      }
      const int falta = header->length() - list->viewport()->width();
      if (falta <= 0) continue;
      int width = dialog_.width() + falta;
      if (const QScreen* screen = dialog_.screen()) {
        width = std::min(width, screen->availableSize().width());
      }
      dialog_.resize(width, dialog_.height());
    }
  }

  QFileDialog& dialog_;
};

}  // namespace

std::string FolderChooserStart(const FolderRequest& request) {
  std::error_code ignored;
  if (!request.initialSelection.empty() &&
      std::filesystem::is_directory(std::filesystem::path(request.initialSelection), ignored)) {
    return request.initialSelection;
  }
  return QDir::homePath().toStdString();
}

std::optional<std::string> ChooseFolderWithQt(QWidget* owner, const FolderRequest& request) {
  // The desktop's own chooser where it has one (GNOME's, KDE's, through the portal); else Qt's.
  QFileDialog dialog(owner && owner->isVisible() ? owner : nullptr,
                     QString::fromStdString(request.title),
                     QString::fromStdString(FolderChooserStart(request)));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  const TamanhoDoNavegador tamanho(dialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
  return chosen.front().toStdString();
}

void ShowWarningBox(QWidget* owner, const std::string& text) {
  Caixa(owner, QMessageBox::Warning, kTituloAviso, text);
}

void ShowErrorBox(QWidget* owner, const std::string& text) {
  Caixa(owner, QMessageBox::Critical, kApplicationTitle, text);
}

bool AskYesNo(QWidget* owner, const std::string& question) {
  QMessageBox box(QMessageBox::Question, QString::fromUtf8(kApplicationTitle),
                  QString::fromStdString(question), QMessageBox::Yes | QMessageBox::No,
                  owner && owner->isVisible() ? owner : nullptr);
  box.setTextFormat(Qt::PlainText);
  box.button(QMessageBox::Yes)->setText(QString::fromUtf8(kSim));
  box.button(QMessageBox::No)->setText(QString::fromUtf8(kNao));
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace kalvero

// The label job: one pass over the monitored folder. Finds the label file that another program
// leaves there, sends it unchanged to the label printer and files it away.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "monitor/platform.h"
#include "monitor/status.h"

namespace kalvero {

// The only file a pass looks for, directly inside the monitored folder.
inline constexpr std::string_view kLabelFileName = "Etiqueta_OS214Plus.txt";
// Subfolders (without their separator) for labels sent to the printer and for failed ones.
inline constexpr std::string_view kPrintedFolderName = "Impressos";
inline constexpr std::string_view kFailedFolderName = "Erro";

// Yields the monitored folder text; read anew at every pass.
using FolderSource = std::function<std::string()>;

// Identifies one version of a label file: another program writing a new label changes it.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type lastWrite{};
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const std::filesystem::path& file);

class LabelJob {
 public:
  LabelJob(FolderSource folderSource, StatusIndicator& status, Dispatcher& dispatcher)
      : folderSource_(std::move(folderSource)), status_(status), dispatcher_(dispatcher) {}

  // One pass. Reports only through the status indicator.
  void MonitorarPasta();

  // Dispatches one file: shows "Imprimindo", then hands the file to the printer unless it is
  // gone or still being written.
  DispatchResult ImprimirEtiqueta(const std::filesystem::path& file);

  // Moves `file` into `folder`, replacing a file of the same name there. True when it moved.
  static bool MoverArquivo(const std::filesystem::path& file, const std::filesystem::path& folder);

 private:
  // A label that reached the printer but could not be filed. While the same unchanged file is
  // still there, later passes only retry the filing: printing it again would waste a label.
  struct UnfiledLabel {
    std::filesystem::path file;
    FileStamp stamp;
    std::filesystem::path target;
  };

  FolderSource folderSource_;
  StatusIndicator& status_;
  Dispatcher& dispatcher_;
  std::optional<UnfiledLabel> unfiled_;
  bool running_ = false;
};

}  // namespace kalvero

// "Porta" must never name one of the program's own files: a device file path that is the settings
// file, the record (or its older generation) or a file inside the monitored folder would have the
// labels' bytes appended to it and recorded "impressa". The check stands in front of the system's
// printers, so the page "Impressora" refuses such a choice at "Gravar" and a stored one refuses
// every label, each with the same reason.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/program_ports.h"

namespace kalvero {

// How file names compare on this system: without case on Windows, as they are elsewhere.
enum class NameCase { Sensitive, Insensitive };
inline constexpr NameCase kSystemNameCase = std::filesystem::path::preferred_separator == '\\'
                                                ? NameCase::Insensitive
                                                : NameCase::Sensitive;

// The program's files as they are now.
struct OwnFiles {
  std::optional<std::filesystem::path> settingsFile;
  std::vector<std::filesystem::path> record;  // the record and its older generation
  std::optional<std::filesystem::path> monitoredFolder;
};

// Why the labels may not be written into `file`: the short Brazilian Portuguese reason that names
// which of the program's files it is; empty when it is none of them. The paths are compared
// through links and ".." (and as the same file, for a second name of it), the monitored folder
// with everything below it.
std::string OwnFileFault(const std::filesystem::path& file, const OwnFiles& own,
                         NameCase nameCase = kSystemNameCase);

// The system's printers, refusing a "Porta" whose file is one of the program's own: Meaning says
// why, MakeDispatcher's dispatcher refuses every label with that reason.
class OwnFilesGuard final : public Printers {
 public:
  // `printers` outlives this object; `own` is asked at every check, on the caller's thread.
  OwnFilesGuard(Printers& printers, std::function<OwnFiles()> own)
      : printers_(printers), own_(std::move(own)) {}

  std::string DefaultTarget() override { return printers_.DefaultTarget(); }
  PortaMeaning Meaning(const std::string& porta) override;
  std::unique_ptr<Dispatcher> MakeDispatcher(const std::string& porta) override;
  std::optional<std::filesystem::path> FileOf(const std::string& porta) override {
    return printers_.FileOf(porta);
  }
  std::vector<PrinterChoice> Available() override { return printers_.Available(); }
  bool Present(const std::string& porta) override { return printers_.Present(porta); }

 private:
  std::string Fault(const std::string& porta);

  Printers& printers_;
  std::function<OwnFiles()> own_;
};

}  // namespace kalvero

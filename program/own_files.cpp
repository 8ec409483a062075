#include "program/own_files.h"

#include <system_error>

#include "support/ascii_text.h"
#include "support/path_text.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {

constexpr char kFaultSettings[] = "\"Porta\" indica o arquivo de configurações do programa (";
constexpr char kFaultRecord[] = "\"Porta\" indica o histórico do programa (";
constexpr char kFaultMonitored[] = "\"Porta\" indica um arquivo dentro da pasta monitorada (";
constexpr char kFaultEnd[] = "), não uma impressora";

// The path as the system resolves it: absolute, its links and ".." followed as far as it exists.
fs::path Resolved(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) absolute = path;
  fs::path resolved = fs::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : resolved);
}

bool SameName(const fs::path& a, const fs::path& b, NameCase nameCase) {
  const std::string left = TextFromPath(a);
  const std::string right = TextFromPath(b);
  return nameCase == NameCase::Insensitive ? EqualsIgnoringAsciiCase(left, right) : left == right;
}

bool SameFile(const fs::path& a, const fs::path& b, NameCase nameCase) {
  if (SameName(Resolved(a), Resolved(b), nameCase)) return true;
  // A second name (a hard link) of the same file.
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

// True when `file` is `folder` or anything below it.
bool Inside(const fs::path& file, const fs::path& folder, NameCase nameCase) {
  const fs::path resolvedFile = Resolved(file);
  fs::path resolvedFolder = Resolved(folder);
  // "/srv/etiquetas/" ends in an empty part that no file's path has.
  if (!resolvedFolder.has_filename()) resolvedFolder = resolvedFolder.parent_path();
  auto part = resolvedFile.begin();
  for (const fs::path& folderPart : resolvedFolder) {
    if (part == resolvedFile.end() || !SameName(*part, folderPart, nameCase)) return false;
    ++part;
  }
  return true;
}

std::string Fault(const char* start, const fs::path& named) {
  return start + TextFromPath(named) + kFaultEnd;
}

}  // namespace

std::string OwnFileFault(const fs::path& file, const OwnFiles& own, NameCase nameCase) {
  if (own.settingsFile && SameFile(file, *own.settingsFile, nameCase)) {
    return Fault(kFaultSettings, *own.settingsFile);
  }
  for (const fs::path& record : own.record) {
    if (SameFile(file, record, nameCase)) return Fault(kFaultRecord, record);
  }
  if (own.monitoredFolder && !own.monitoredFolder->empty() &&
      Inside(file, *own.monitoredFolder, nameCase)) {
    return Fault(kFaultMonitored, *own.monitoredFolder);
  }
  return {};
}

std::string OwnFilesGuard::Fault(const std::string& porta) {
  const std::optional<fs::path> file = printers_.FileOf(porta);
  if (!file) return {};
  return OwnFileFault(*file, own_());
}

PortaMeaning OwnFilesGuard::Meaning(const std::string& porta) {
  PortaMeaning meaning = printers_.Meaning(porta);
  if (!meaning.error.empty()) return meaning;
  if (std::string fault = Fault(porta); !fault.empty()) return {std::move(fault), {}};
  return meaning;
}

std::unique_ptr<Dispatcher> OwnFilesGuard::MakeDispatcher(const std::string& porta) {
  if (std::string fault = Fault(porta); !fault.empty()) {
    return std::make_unique<RefusingDispatcher>(std::move(fault));
  }
  return printers_.MakeDispatcher(porta);
}

}  // namespace kalvero

#include "labeltool/label_tool.h"

#include <filesystem>
#include <optional>

#include "labeltool/job_file.h"
#include "labeltool/report.h"
#include "render/preview.h"
#include "support/path_text.h"

namespace kalvero::labeltool {
namespace {

constexpr std::string_view kOptionOutput = "-o";
constexpr std::string_view kOptionTextOnly = "--texto";
constexpr std::string_view kOptionHelp = "--help";
constexpr std::string_view kOptionHelpShort = "-h";
constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kPictureExtension = ".png";

constexpr std::string_view kHelp =
    "Uso: kalveroVerEtiqueta ARQUIVO [-o IMAGEM.png] [--texto]\n"
    "\n"
    "Mostra o que um trabalho de etiqueta (PPLA, PPLB ou ZPL) imprime, sem impressora: grava a\n"
    "imagem de cada etiqueta como a impressora a desenharia (203 dpi, preto no branco, PNG) e\n"
    "escreve a linguagem, o tamanho (pontos e mm), as cópias, os textos, os códigos de barras\n"
    "(simbologia e dados), os comandos que não foram desenhados e os problemas encontrados.\n"
    "As letras são desenhadas com uma fonte aberta do tamanho das da impressora: tamanhos e\n"
    "posições conferem, o desenho de cada letra difere.\n"
    "\n"
    "  -o IMAGEM.png  nome da imagem (padrão: o nome do ARQUIVO com .png, na pasta atual);\n"
    "                 com várias etiquetas no trabalho: IMAGEM-1.png, IMAGEM-2.png, ...\n"
    "  --texto        só o relatório, sem gravar imagens\n"
    "  -h, --help     esta ajuda\n"
    "\n"
    "Códigos de saída:\n"
    "  0  etiqueta lida e desenhada sem problemas\n"
    "  1  o arquivo não está em nenhuma linguagem de etiqueta (o início dele é mostrado)\n"
    "  2  uso incorreto (opção desconhecida, ARQUIVO faltando ou repetido)\n"
    "  3  o ARQUIVO não pôde ser lido (não existe, é uma pasta, um link ou um dispositivo)\n"
    "  4  desenhada, mas com problemas (listados em \"Problemas\")\n"
    "  5  uma imagem não pôde ser gravada\n";

struct Options {
  std::string file;
  std::optional<std::string> output;
  bool textOnly = false;
  bool help = false;
};

// False with the reason (Portuguese) in `error`.
bool ParseArguments(const std::vector<std::string>& arguments, Options& options,
                    std::string& error) {
  bool optionsEnded = false;
  bool haveFile = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == kEndOfOptions) {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == kOptionHelp || argument == kOptionHelpShort)) {
      options.help = true;
    } else if (!optionsEnded && argument == kOptionTextOnly) {
      options.textOnly = true;
    } else if (!optionsEnded && argument == kOptionOutput) {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        error = "falta o nome da imagem depois de -o";
        return false;
      }
      options.output = arguments[++i];
    } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
      error = "opção desconhecida: " + Showable(argument);
      return false;
    } else if (haveFile) {
      error = "só um ARQUIVO por vez (a mais: " + Showable(argument) + ")";
      return false;
    } else {
      options.file = argument;
      haveFile = true;
    }
  }
  if (!haveFile && !options.help) {
    error = "falta o ARQUIVO";
    return false;
  }
  return true;
}

// The picture's name without -o: the job's own name with .png, in the current folder.
std::filesystem::path DefaultPicture(const std::filesystem::path& job) {
  std::filesystem::path name = job.filename();
  name.replace_extension(PathFromText(kPictureExtension));
  return name;
}

}  // namespace

int RunLabelTool(const std::vector<std::string>& arguments, ToolConsole& console) {
  Options options;
  std::string error;
  if (!ParseArguments(arguments, options, error)) {
    console.Err(std::string(kToolName) + ": " + error + "\n");
    console.Err(std::string(kToolName) + " --help mostra o uso.\n");
    return kExitUsage;
  }
  if (options.help) {
    console.Out(kHelp);
    return kExitOk;
  }

  const std::filesystem::path file = PathFromText(options.file);
  JobFile job;
  if (!ReadJobFile(file, render::kMaxJobBytes, job, error)) {
    console.Err(std::string(kToolName) + ": não foi possível ler \"" + Showable(options.file) +
                "\": " + error + "\n");
    return kExitUnreadable;
  }

  render::Preview preview = render::PreviewLabelJob(job.bytes);
  if (job.cut) {
    preview.problems.push_back("o arquivo passa de " +
                               std::to_string(render::kMaxJobBytes / (1024 * 1024)) +
                               " MB: só o começo foi lido");
  }
  if (preview.language == render::Language::NotALabel) {
    console.Out(Report(options.file, preview, {}));
    return kExitNotALabel;
  }

  std::vector<std::filesystem::path> pictures;
  bool allWritten = true;
  if (!options.textOnly && !preview.labels.empty()) {
    const std::filesystem::path base =
        options.output ? PathFromText(*options.output) : DefaultPicture(file);
    pictures = PictureFiles(base, preview.labels.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      if (!render::WritePng(preview.labels[i], pictures[i], error)) {
        console.Err(std::string(kToolName) + ": a imagem \"" + Showable(TextFromPath(pictures[i])) +
                    "\" não foi gravada: " + error + "\n");
        allWritten = false;
        pictures[i].clear();  // the report names only the pictures there are
      }
    }
  }
  console.Out(Report(options.file, preview, pictures));
  if (!allWritten) return kExitPictureNotWritten;
  return preview.problems.empty() ? kExitOk : kExitProblems;
}

}  // namespace kalvero::labeltool

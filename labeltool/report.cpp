#include "labeltool/report.h"

#include <cstdint>
#include <cstdio>

#include "support/path_text.h"

namespace kalvero::labeltool {
namespace {

using render::FoundContent;
using render::LabelPicture;
using render::Language;
using render::Preview;

constexpr double kMillimetresPerInch = 25.4;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The length of the UTF-8 sequence that starts `text` at `at`, or 0 when it is not one (an
// overlong form, a surrogate or a code point beyond U+10FFFF counts as not one).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

void AppendHex(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

std::string Quoted(std::string_view text) {
  return "\"" + Showable(text) + "\"";
}

void AppendSize(std::string& out, const LabelPicture& label) {
  out += Millimetres(label.width) + " x " + Millimetres(label.height) + " mm (" +
         std::to_string(label.width) + " x " + std::to_string(label.height) + " pontos";
  out += label.sizeFromJob ? ", tamanho do trabalho)"
                           : ", largura da impressora e comprimento do desenho)";
}

void AppendContent(std::string& out, const FoundContent& content) {
  if (content.kind == FoundContent::Kind::Text) {
    out += "    texto: " + Quoted(content.text) + "\n";
  } else {
    out += "    código ";
    out += render::SymbologyName(content.symbology);
    out += ": " + Quoted(content.text) + "\n";
  }
}

void AppendLabel(std::string& out, const LabelPicture& label, std::size_t number,
                 const std::filesystem::path* picture) {
  out += "\nEtiqueta " + std::to_string(number) + ": ";
  AppendSize(out, label);
  out += "\n  Cópias: " + std::to_string(label.copies) + "\n";
  if (picture && !picture->empty()) out += "  Imagem: " + Showable(TextFromPath(*picture)) + "\n";
  if (label.clipped) {
    out += "  Cortada: parte do desenho ficou fora da etiqueta ou além do comprimento máximo.\n";
  }
  if (label.contents.empty()) {
    out += "  Nenhum texto ou código de barras.\n";
    return;
  }
  out += "  Textos e códigos de barras, na ordem de leitura:\n";
  for (const FoundContent& content : label.contents) AppendContent(out, content);
}

void AppendList(std::string& out, std::string_view title, const std::vector<std::string>& items) {
  out += "\n";
  out += title;
  out += ":";
  if (items.empty()) {
    out += " nenhum\n";
    return;
  }
  out += "\n";
  for (const std::string& item : items) out += "  " + Showable(item) + "\n";
}

// A text of several lines, each made showable; its line ends (LF or CR LF) kept as line ends.
void AppendLines(std::string& out, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out += Showable(line) + "\n";
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string Millimetres(int dots) {
  // Tenths of a millimetre, rounded half away from zero.
  const double tenths = dots * kMillimetresPerInch * 10.0 / render::kDotsPerInch;
  const long long rounded = static_cast<long long>(tenths < 0 ? tenths - 0.5 : tenths + 0.5);
  const long long whole = rounded / 10;
  const long long tenth = (rounded < 0 ? -rounded : rounded) % 10;
  std::string text = (rounded < 0 && whole == 0) ? "-0" : std::to_string(whole);
  return text + "," + std::to_string(tenth);
}

std::string Showable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      AppendHex(out, byte);
      ++at;
    } else if (byte == '\\') {
      out += "\\\\";
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::vector<std::filesystem::path> PictureFiles(const std::filesystem::path& base,
                                                std::size_t count) {
  if (count == 1) return {base};
  std::vector<std::filesystem::path> files;
  files.reserve(count);
  const std::filesystem::path folder = base.parent_path();
  const std::filesystem::path stem = base.stem();
  const std::filesystem::path extension = base.extension();
  for (std::size_t number = 1; number <= count; ++number) {
    std::filesystem::path name = stem;
    name += "-" + std::to_string(number);
    name += extension;
    files.push_back(folder / name);
  }
  return files;
}

std::string Report(const std::string& fileName, const Preview& preview,
                   const std::vector<std::filesystem::path>& pictures) {
  std::string out = "Arquivo: " + Showable(fileName) + "\n";
  if (preview.language == Language::NotALabel) {
    out += "Linguagem: nenhuma linguagem de etiqueta";
    if (!preview.notALabelReason.empty()) out += " (" + Showable(preview.notALabelReason) + ")";
    out += "\n\nInício do arquivo:\n";
    AppendLines(out, preview.plainView);
    AppendList(out, "Problemas", preview.problems);
    return out;
  }
  out += "Linguagem: ";
  out += render::LanguageName(preview.language);
  out += "\nEtiquetas: " + std::to_string(preview.labels.size()) + "\n";
  for (std::size_t i = 0; i < preview.labels.size(); ++i) {
    AppendLabel(out, preview.labels[i], i + 1, i < pictures.size() ? &pictures[i] : nullptr);
  }
  AppendList(out, "Comandos não desenhados", preview.skipped);
  AppendList(out, "Problemas", preview.problems);
  return out;
}

}  // namespace kalvero::labeltool

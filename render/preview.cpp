#include "render/preview.h"

#include "render/detect.h"
#include "render/interpreters.h"
#include "render/raster.h"

namespace kalvero::render {
namespace {

// The pictures of one job together: a job of hundreds of labels shows the first ones and says
// so, rather than holding gigabytes.
constexpr std::size_t kMaxPictureBytesPerJob = 256u * 1024 * 1024;
constexpr std::string_view kJobCut = "O arquivo passa de 64 MB: só o começo foi lido.";
static_assert(kMaxJobBytes == 64ull * 1024 * 1024);
// "O trabalho tem 500 etiquetas; só as 240 primeiras foram desenhadas."
constexpr std::string_view kLabelsCutStart = "O trabalho tem ";
constexpr std::string_view kLabelsCutMiddle = " etiquetas; só as ";
constexpr std::string_view kLabelsCutEnd = " primeiras foram desenhadas.";
constexpr std::string_view kNoLanguage = "nenhuma";

std::string Sentence(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text;
}

}  // namespace

Preview PreviewLabelJob(std::string_view job) {
  Preview preview;
  if (job.size() > kMaxJobBytes) {
    job = job.substr(0, kMaxJobBytes);
    preview.problems.emplace_back(kJobCut);
  }
  preview.language = DetectLanguage(job);
  Interpretation read;
  switch (preview.language) {
    case Language::NotALabel:
      preview.notALabelReason = NotALabelReason(job);
      preview.plainView = PlainView(job);
      return preview;
    case Language::Zpl:
      read = ReadZpl(job);
      break;
    case Language::Pplb:
      read = ReadPplb(job);
      break;
    case Language::Ppla:
      read = ReadPpla(job);
      break;
  }
  preview.skipped = std::move(read.skipped);
  for (std::string& p : read.problems) AddProblem(preview.problems, std::move(p));

  RenderBudget budget;
  std::size_t pictureBytes = 0;
  for (std::size_t n = 0; n < read.labels.size(); ++n) {
    std::vector<std::string> problems;
    LabelPicture picture = RenderLabel(read.labels[n], budget, problems);
    for (std::string& p : problems) AddProblem(preview.problems, Sentence(std::move(p)));
    pictureBytes += picture.pixels.size();
    if (pictureBytes > kMaxPictureBytesPerJob) {
      AddProblem(preview.problems, std::string(kLabelsCutStart) +
                                       std::to_string(read.labels.size()) +
                                       std::string(kLabelsCutMiddle) + std::to_string(n) +
                                       std::string(kLabelsCutEnd));
      break;
    }
    preview.labels.push_back(std::move(picture));
  }
  return preview;
}

std::string_view LanguageName(Language language) {
  switch (language) {
    case Language::Ppla:
      return "PPLA";
    case Language::Pplb:
      return "PPLB";
    case Language::Zpl:
      return "ZPL";
    case Language::NotALabel:
      break;
  }
  return kNoLanguage;
}

std::string_view SymbologyName(Symbology symbology) {
  switch (symbology) {
    case Symbology::Code39:
      return "Code 39";
    case Symbology::Code39WithCheck:
      return "Code 39 com dígito verificador";
    case Symbology::Code93:
      return "Code 93";
    case Symbology::Code128:
      return "Code 128";
    case Symbology::Code128A:
      return "Code 128 A";
    case Symbology::Code128B:
      return "Code 128 B";
    case Symbology::Code128C:
      return "Code 128 C";
    case Symbology::Gs1_128:
      return "GS1-128";
    case Symbology::Ean13:
      return "EAN-13";
    case Symbology::Ean8:
      return "EAN-8";
    case Symbology::UpcA:
      return "UPC-A";
    case Symbology::UpcE:
      return "UPC-E";
    case Symbology::Interleaved2of5:
      return "Interleaved 2 of 5";
    case Symbology::Interleaved2of5WithCheck:
      return "Interleaved 2 of 5 com dígito verificador";
    case Symbology::Itf14:
      return "ITF-14";
    case Symbology::Codabar:
      return "Codabar";
    case Symbology::Qr:
      return "QR Code";
    case Symbology::DataMatrix:
      return "Data Matrix";
    case Symbology::Pdf417:
      return "PDF417";
    case Symbology::MaxiCode:
      return "MaxiCode";
  }
  return "?";
}

}  // namespace kalvero::render

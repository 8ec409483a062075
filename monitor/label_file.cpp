#include "monitor/label_file.h"

namespace kalvero {

namespace {

constexpr char kReasonLink[] =
    "a etiqueta é um atalho (link) para outro arquivo e não foi impressa";
constexpr char kReasonFifo[] = "a etiqueta é uma fila (FIFO) e não foi impressa";
constexpr char kReasonDevice[] = "a etiqueta é um dispositivo e não foi impressa";
constexpr char kReasonSocket[] = "a etiqueta é um soquete e não foi impressa";
constexpr char kReasonOther[] = "a etiqueta não é um arquivo comum e não foi impressa";

}  // namespace

std::string NotALabelReason(LabelKind kind) {
  switch (kind) {
    case LabelKind::Link:
    case LabelKind::Redirected:
      return kReasonLink;
    case LabelKind::Fifo:
      return kReasonFifo;
    case LabelKind::Device:
      return kReasonDevice;
    case LabelKind::Socket:
      return kReasonSocket;
    case LabelKind::Other:
      return kReasonOther;
    case LabelKind::Missing:
    case LabelKind::File:
    case LabelKind::Directory:
      break;
  }
  return {};
}

}  // namespace kalvero

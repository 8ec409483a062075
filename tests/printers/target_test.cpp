// Reading the setting "Porta": every form it takes, the mistakes users make, and the texts the
// window shows for a target.
#include "printers/target.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kalvero {
namespace {

struct GoodCase {
  const char* porta;
  PrinterTarget target;
};

SerialPort Com(int number, SerialLine line = {}) {
  return {number, line};
}

const GoodCase kGoodCases[] = {
    // Missing or empty: the first parallel port, as before this setting existed.
    {"", ParallelPort{1}},
    {"   ", ParallelPort{1}},
    {"LPT1:", ParallelPort{1}},
    {"LPT9:", ParallelPort{9}},
    {"LPT2", ParallelPort{2}},
    // The system's device names take any case; spaces around are a typing slip.
    {"  lpt3:\t", ParallelPort{3}},
    {"COM1:", Com(1)},
    {"COM256:", Com(256)},
    {"com7", Com(7)},
    {"COM1:9600,n,8,1", Com(1)},
    {"COM2:19200", Com(2, {19200})},
    {"COM2:115200,E,7,2", Com(2, {115200, Parity::Even, 7, StopBits::Two})},
    {"COM3:4800,o,8,1.5,x",
     Com(3, {4800, Parity::Odd, 8, StopBits::OneAndHalf, Handshake::XonXoff})},
    {"COM4:9600,n,8,1,P", Com(4, {9600, Parity::None, 8, StopBits::One, Handshake::Hardware})},
    {"COM5:9600, m ,5,1,n", Com(5, {9600, Parity::Mark, 5})},
    {"COM6:,s,,2", Com(6, {9600, Parity::Space, 8, StopBits::Two})},
    {"192.168.0.50:9100", NetworkPrinter{"192.168.0.50", 9100}},
    {"localhost:1", NetworkPrinter{"localhost", 1}},
    {"etiquetas-01.loja.example:65535", NetworkPrinter{"etiquetas-01.loja.example", 65535}},
    {"[::1]:9100", NetworkPrinter{"::1", 9100}},
    {"[fe80::1:2ff:fe3:4]:515", NetworkPrinter{"fe80::1:2ff:fe3:4", 515}},
    {"[::ffff:127.0.0.1]:9100", NetworkPrinter{"::ffff:127.0.0.1", 9100}},
    {"Argox OS-214 plus", SpoolerPrinter{"Argox OS-214 plus"}},
    {"\\\\balcao\\Argox", SpoolerPrinter{"\\\\balcao\\Argox"}},
    {"Etiquetas (cópia 2)", SpoolerPrinter{"Etiquetas (cópia 2)"}},
    // Names that only start like a port, or hold a colon without a port number, are printers.
    {"Comercial", SpoolerPrinter{"Comercial"}},
    {"LPT1 da loja", SpoolerPrinter{"LPT1 da loja"}},
    {"Argox:rascunho", SpoolerPrinter{"Argox:rascunho"}},
    // Quotes and percent signs reach no shell: the spooler judges the name.
    {"\"Argox\" 100%", SpoolerPrinter{"\"Argox\" 100%"}},
};

class GoodPortaTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodPortaTest, NamesItsTarget) {
  const ParsedPorta parsed = ParsePorta(GetParam().porta);
  ASSERT_TRUE(parsed.target) << parsed.error;
  EXPECT_EQ(*parsed.target, GetParam().target);
  EXPECT_EQ(parsed.error, "");
  // What the page will store reads back as the same target.
  const ParsedPorta again = ParsePorta(PortaText(*parsed.target));
  ASSERT_TRUE(again.target) << again.error;
  EXPECT_EQ(*again.target, GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(Porta, GoodPortaTest, ::testing::ValuesIn(kGoodCases));

struct BadCase {
  std::string porta;
  const char* reason;
};

const BadCase kBadCases[] = {
    {"LPT0:", "a porta LPT0 não existe (use LPT1 a LPT9)"},
    {"LPT10:", "a porta LPT10 não existe (use LPT1 a LPT9)"},
    {"lpt01", "a porta LPT01 não existe (use LPT1 a LPT9)"},
    {"LPT99999999999999999999:", "a porta LPT99999999999999999999 não existe (use LPT1 a LPT9)"},
    {"LPT1:9600", "a porta LPT1 não aceita configuração: \"9600\""},
    {"COM0:", "a porta COM0 não existe (use COM1 a COM256)"},
    {"COM257:9600", "a porta COM257 não existe (use COM1 a COM256)"},
    {"COM1:9601,n,8,1",
     "velocidade \"9601\" inválida para a porta COM1 (use 1200, 2400, 4800, 9600, 19200, 38400, "
     "57600 ou 115200)"},
    {"COM1:rapido",
     "velocidade \"rapido\" inválida para a porta COM1 (use 1200, 2400, 4800, 9600, "
     "19200, 38400, 57600 ou 115200)"},
    {"COM1:9600,q,8,1", "paridade \"q\" inválida (use n, e, o, m ou s)"},
    {"COM1:9600,n,9,1", "bits de dados \"9\" inválidos (use 5, 6, 7 ou 8)"},
    {"COM1:9600,n,4,1", "bits de dados \"4\" inválidos (use 5, 6, 7 ou 8)"},
    {"COM1:9600,n,8,3", "bits de parada \"3\" inválidos (use 1, 1.5 ou 2)"},
    {"COM1:9600,n,8,1,h",
     "controle de fluxo \"h\" inválido (use x para XON/XOFF, p para RTS/CTS ou n para nenhum)"},
    {"COM1:9600,n,8,1,x,x",
     "configuração da porta COM1 com campos demais (use velocidade,paridade,dados,parada[,x|p], "
     "como 9600,n,8,1)"},
    {"COM 1:9600,n,8,1",
     "nome de impressora inválido: \"COM 1:9600,n,8,1\" (o Windows não aceita vírgula no nome)"},
    {"192.168.0.50:",
     "falta o número da porta de rede depois de \"192.168.0.50:\" (como "
     "192.168.0.50:9100)"},
    {"192.168.0.50",
     "falta a porta de rede depois do endereço \"192.168.0.50\" (como "
     "192.168.0.50:9100)"},
    {"192.168.0.50:91OO", "a porta de rede \"91OO\" não existe (use 1 a 65535, em geral 9100)"},
    {"impressora:0", "a porta de rede \"0\" não existe (use 1 a 65535, em geral 9100)"},
    {"impressora:65536", "a porta de rede \"65536\" não existe (use 1 a 65535, em geral 9100)"},
    {"-impressora:9100", "nome de rede \"-impressora\" inválido"},
    {"impressora..loja:9100", "nome de rede \"impressora..loja\" inválido"},
    {"::1:9100",
     "endereço IPv6 sem colchetes: \"::1:9100\" (escreva o endereço IPv6 entre "
     "colchetes, como [::1]:9100)"},
    {"[::1]", "falta a porta de rede depois de \"[::1]\" (como [::1]:9100)"},
    {"[::1:9100",
     "falta o \"]\" do endereço IPv6 (escreva o endereço IPv6 entre colchetes, como "
     "[::1]:9100)"},
    {"[impressora]:9100",
     "endereço IPv6 \"impressora\" inválido (escreva o endereço IPv6 entre "
     "colchetes, como [::1]:9100)"},
    {"Argox\r\nLPT1:", "o texto de \"Porta\" tem caracteres de controle"},
    {std::string("Argox\0x", 7), "o texto de \"Porta\" tem caracteres de controle"},
    {std::string(2047, 'A'), "o texto de \"Porta\" tem 2047 caracteres; o máximo é 259"},
    // Characters, not bytes: "ç" takes two bytes.
    {std::string(260, 'A') + "ç", "o texto de \"Porta\" tem 261 caracteres; o máximo é 259"},
};

class BadPortaTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPortaTest, SaysWhyItNamesNoTarget) {
  const ParsedPorta parsed = ParsePorta(GetParam().porta);
  EXPECT_FALSE(parsed.target);
  EXPECT_EQ(parsed.error, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Porta, BadPortaTest, ::testing::ValuesIn(kBadCases));

TEST(PortaLimitTest, ThePrinterNameAtTheLimitIsStillAName) {
  const std::string name(259, 'n');
  const ParsedPorta parsed = ParsePorta(name);
  ASSERT_TRUE(parsed.target) << parsed.error;
  EXPECT_EQ(*parsed.target, PrinterTarget{SpoolerPrinter{name}});
}

// Linux's grammar: device files and CUPS queues beside the network forms, which keep their
// faults; what only Windows has is refused with the forms to write instead.
struct LinuxCase {
  std::string porta;
  std::optional<PrinterTarget> target;
  // A part of the reason when there is no target.
  const char* reason = "";
};

const LinuxCase kLinuxCases[] = {
    {"", DeviceFile{"/dev/lp0"}},
    {" /dev/usb/lp0\t", DeviceFile{"/dev/usb/lp0"}},
    // A path is as long as the file system allows.
    {"/" + std::string(300, 'd'), DeviceFile{"/" + std::string(300, 'd')}},
    {"cups:Argox", CupsQueue{"Argox"}},
    {"CUPS: Argox_OS214 ", CupsQueue{"Argox_OS214"}},
    {"[::1]:9100", NetworkPrinter{"::1", 9100}},
    {"etiquetas.local:9101", NetworkPrinter{"etiquetas.local", 9101}},
    {"cups:" + std::string(128, 'q'), std::nullopt, "nome de fila do CUPS inválido"},
    {"cups:Fila#1", std::nullopt, "nome de fila do CUPS inválido"},
    {"LPT1:", std::nullopt, "\"LPT1:\" não é uma impressora deste computador (use um dispositivo"},
    {"com3:9600,n,8,1", std::nullopt, "\"com3:9600,n,8,1\" não é uma impressora deste computador"},
    {"Argox OS-214 plus", std::nullopt, "\"Argox OS-214 plus\" não é uma impressora deste"},
    // A comma is no fault of a Windows printer's name here: there are none.
    {"Argox,2", std::nullopt, "\"Argox,2\" não é uma impressora deste computador"},
    {"192.168.0.50:", std::nullopt, "falta o número da porta de rede"},
    {std::string(260, 'A'), std::nullopt, "o texto de \"Porta\" tem 260 caracteres"},
    {"/dev/lp0\x7F", std::nullopt, "caracteres de controle"},
};

TEST(LinuxPortaTest, NamesItsTargetOrSaysWhyNot) {
  for (const LinuxCase& c : kLinuxCases) {
    SCOPED_TRACE(c.porta);
    const ParsedPorta parsed = ParseLinuxPorta(c.porta);
    EXPECT_EQ(parsed.target, c.target);
    if (!c.target) {
      EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
      continue;
    }
    EXPECT_EQ(parsed.error, "");
    // What the page will store reads back as the same target.
    EXPECT_EQ(ParseLinuxPorta(PortaText(*c.target)).target, c.target);
  }
}

struct ShownCase {
  PrinterTarget target;
  const char* porta;
  const char* name;
  const char* sentence;
};

const ShownCase kShownCases[] = {
    {ParallelPort{1}, "LPT1:", "LPT1",
     "A impressão será feita pela porta LPT1 em uma impressora Argox OS 214 Plus ou compatível."},
    {Com(3, {19200, Parity::Even, 7, StopBits::Two, Handshake::XonXoff}), "COM3:19200,e,7,2,x",
     "COM3 (19200,e,7,2,x)",
     "A impressão será feita pela porta COM3 (19200,e,7,2,x) em uma impressora Argox OS 214 Plus "
     "ou compatível."},
    {Com(1, {9600, Parity::None, 8, StopBits::OneAndHalf, Handshake::Hardware}),
     "COM1:9600,n,8,1.5,p", "COM1 (9600,n,8,1.5,p)",
     "A impressão será feita pela porta COM1 (9600,n,8,1.5,p) em uma impressora Argox OS 214 Plus "
     "ou compatível."},
    {NetworkPrinter{"192.168.0.50", 9100}, "192.168.0.50:9100", "192.168.0.50:9100",
     "A impressão será feita pela rede, no endereço 192.168.0.50:9100, em uma impressora Argox OS "
     "214 Plus ou compatível."},
    {NetworkPrinter{"::1", 9100}, "[::1]:9100", "[::1]:9100",
     "A impressão será feita pela rede, no endereço [::1]:9100, em uma impressora Argox OS 214 "
     "Plus ou compatível."},
    {SpoolerPrinter{"Argox"}, "Argox", "\"Argox\"",
     "A impressão será feita pela impressora \"Argox\" do Windows, uma Argox OS 214 Plus ou "
     "compatível."},
    {DeviceFile{"/dev/usb/lp0"}, "/dev/usb/lp0", "/dev/usb/lp0",
     "A impressão será feita pelo dispositivo /dev/usb/lp0 em uma impressora Argox OS 214 Plus ou "
     "compatível."},
    {CupsQueue{"Argox"}, "cups:Argox", "\"Argox\"",
     "A impressão será feita pela fila \"Argox\" do CUPS, uma Argox OS 214 Plus ou compatível."},
};

class ShownTargetTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownTargetTest, ReadsAsTheUserWroteIt) {
  EXPECT_EQ(PortaText(GetParam().target), GetParam().porta);
  EXPECT_EQ(TargetName(GetParam().target), GetParam().name);
  EXPECT_EQ(PrintTargetSentence(GetParam().target), GetParam().sentence);
}

INSTANTIATE_TEST_SUITE_P(Porta, ShownTargetTest, ::testing::ValuesIn(kShownCases));

// The reasons' subject for every kind of target: a serial port without its line settings, a
// Windows printer cut short like the list, a CUPS queue whole, as CUPS knows it.
TEST(TargetSubjectTest, NamesThePrinterAsTheReasonsDo) {
  const std::string longName(70, 'a');
  const struct {
    PrinterTarget target;
    std::string subject;
  } cases[] = {
      {ParallelPort{2}, "a porta LPT2"},
      {Com(3, {19200, Parity::Even, 7, StopBits::Two, Handshake::XonXoff}), "a porta COM3"},
      {NetworkPrinter{"::1", 9100}, "a impressora de rede [::1]:9100"},
      {SpoolerPrinter{"Argox"}, "a impressora \"Argox\""},
      {SpoolerPrinter{longName}, "a impressora " + QuotedPrinterName(longName)},
      {DeviceFile{"/dev/usb/lp0"}, "o dispositivo /dev/usb/lp0"},
      {CupsQueue{longName}, "a fila \"" + longName + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    EXPECT_EQ(TargetSubject(c.target), c.subject);
  }
}

TEST(QuotedPrinterNameTest, ALongNameIsCutOnACharacterBoundary) {
  const std::string name = std::string(59, 'a') + "çççç";
  const std::string cut = std::string(59, 'a') + "ç…";
  EXPECT_EQ(QuotedPrinterName(name), '"' + cut + '"');
  EXPECT_EQ(QuotedPrinterName("Argox"), "\"Argox\"");
}

}  // namespace
}  // namespace kalvero
